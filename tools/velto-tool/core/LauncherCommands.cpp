// callparams-decode and callparams-encode: the launcher parameter in and out, for support staff,
// the demo and checks. Fields are shown and taken in UTF-8; the parameter holds them in GBK.
#include <iostream>

#include "platform/text/TextCodec.h"
#include "tools/velto-tool/ToolCommand.h"
#include "velto/core/LauncherEntry.h"
#include "velto/core/LauncherParam.h"

using namespace velto;

namespace velto_tool {
namespace {

int CallParamsDecode(const Args& args) {
    if (args.size() != 1) return Usage("callparams-decode");
    std::optional<std::vector<std::string>> fields = DecodeLauncherParam(args[0]);
    if (!fields) {
        std::cerr << kBadParamMessage << '\n';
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
    for (const std::string& line : lines)
        if (!platform::text::IsValidUtf8(line)) return Fail("input is not UTF-8");
    std::cout << EncodeLauncherParam(lines) << '\n';
    return 0;
}

}  // namespace

VELTO_TOOL_COMMAND("callparams-decode", "PARAM (prints the 13 launcher fields, one per line)", CallParamsDecode);
VELTO_TOOL_COMMAND("callparams-encode", " (13 lines of fields on stdin -> launcher parameter)", CallParamsEncode);

}  // namespace velto_tool
