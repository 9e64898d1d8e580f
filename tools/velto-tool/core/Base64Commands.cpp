// base64-encode and base64-decode over standard input, with the launcher's lax decoder.
#include <iostream>

#include "tools/velto-tool/ToolCommand.h"
#include "velto/core/Base64.h"

using namespace velto;

namespace velto_tool {
namespace {

int Base64EncodeCommand(const Args& args) {
    if (!args.empty()) return Usage("base64-encode");
    std::cout << Base64EncodeText(ReadStdin()) << '\n';
    return 0;
}

int Base64DecodeCommand(const Args& args) {
    if (!args.empty()) return Usage("base64-decode");
    std::string text = ReadStdin();
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    std::string input;
    for (char c : text)
        if (c != '\n' && c != '\r') input += c;
    std::string out(static_cast<std::size_t>(Base64DecodedCapacity(static_cast<int>(input.size()))), '\0');
    int n = Base64Decode(reinterpret_cast<unsigned char*>(out.data()), input.c_str(), static_cast<int>(input.size()));
    std::cout.write(out.data(), n);
    return 0;
}

}  // namespace

VELTO_TOOL_COMMAND("base64-encode", " (stdin -> stdout, standard Base64, one line)", Base64EncodeCommand);
VELTO_TOOL_COMMAND("base64-decode", " (stdin -> stdout; line breaks in the input are ignored)", Base64DecodeCommand);

}  // namespace velto_tool
