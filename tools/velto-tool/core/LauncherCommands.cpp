// callparams-decode and callparams-encode: the launcher parameter in and out, for support staff,
// the demo and checks. Fields are shown and taken in UTF-8; the parameter holds them in GBK.
#include <iostream>

#include "platform/text/TextCodec.h"
#include "tools/velto-tool/ToolCommand.h"
#include "velto/core/Base64.h"
#include "velto/core/LauncherEntry.h"
#include "velto/core/LauncherParam.h"

using namespace velto;

namespace velto_tool {
namespace {

// Which check of the launcher parameter fails, for support staff (the program itself only says that
// the parameter does not decode).
std::string ParamProblem(const std::string& param) {
    if (param.size() < 4 || param.front() != '$' || param.back() != '$' ||
        param.find('$', 1) != param.size() - 1)
        return "the parameter must be \"$\", a two-character code, Base64 text and \"$\"";
    if (param.compare(1, 2, kLauncherCode) != 0)
        return "the code is \"" + param.substr(1, 2) + "\", not \"" + std::string(kLauncherCode) + "\"";
    std::vector<std::string> fields;
    SplitByDelimiter(Base64DecodeText(std::string_view(param).substr(3, param.size() - 4)), kLauncherDelimiter, fields);
    return "the Base64 text holds " + std::to_string(fields.size()) + " fields joined by \"</>\", not " +
           std::to_string(kLauncherFieldCount);
}

int CallParamsDecode(const Args& args) {
    if (args.size() != 1) return Usage("callparams-decode");
    std::optional<std::vector<std::string>> fields = DecodeLauncherParam(args[0]);
    if (!fields) {
        std::cerr << kBadParamMessage << '\n' << "velto-tool: " << ParamProblem(args[0]) << '\n';
        return 1;
    }
    for (const std::string& field : *fields) std::cout << platform::text::GbkToUtf8(field) << '\n';
    return 0;
}

int CallParamsEncode(const Args& args) {
    if (!args.empty()) return Usage("callparams-encode");
    std::string input = ReadStdin();
    if (!input.empty() && input.back() == '\n') input.pop_back();
    std::vector<std::string> lines;
    SplitByDelimiter(input, "\n", lines);
    for (std::string& line : lines)
        if (!line.empty() && line.back() == '\r') line.pop_back();
    if (lines.size() != kLauncherFieldCount)
        return Fail("expected " + std::to_string(kLauncherFieldCount) + " lines, got " + std::to_string(lines.size()));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const std::string which = "field " + std::to_string(i + 1);
        if (!platform::text::IsValidUtf8(line)) return Fail(which + " is not UTF-8");
        // The decoder splits at every "</>" and stops at a NUL: such a field would not come back.
        if (line.find(kLauncherDelimiter) != std::string::npos) return Fail(which + " holds \"</>\", the field separator");
        if (line.find('\0') != std::string::npos) return Fail(which + " holds a NUL character");
    }
    std::cout << EncodeLauncherParam(lines) << '\n';
    return 0;
}

}  // namespace

VELTO_TOOL_COMMAND("callparams-decode", "PARAM (prints the 13 launcher fields, one per line)", CallParamsDecode);
VELTO_TOOL_COMMAND("callparams-encode", " (13 lines of fields on stdin -> launcher parameter)", CallParamsEncode);

}  // namespace velto_tool
