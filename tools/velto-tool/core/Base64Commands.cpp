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

// Standard Base64 (RFC 4648): alphabet characters in groups of four, "=" only as the fill of the
// last group. The launcher's lax decoder below accepts more; the command does not.
std::string Base64Problem(const std::string& text) {
    std::size_t fill = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool alphabet = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
        if (c == '=') {
            ++fill;
        } else if (!alphabet || fill > 0) {
            return "character " + std::to_string(i + 1) + " is not Base64";
        }
    }
    if (text.size() % 4 != 0) return "the length is not a multiple of 4";
    if (fill > 2) return "more than two \"=\" at the end";
    return {};
}

int Base64DecodeCommand(const Args& args) {
    if (!args.empty()) return Usage("base64-decode");
    std::string text = ReadStdin();
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    std::string input;
    for (char c : text)
        if (c != '\n' && c != '\r') input += c;
    if (std::string problem = Base64Problem(input); !problem.empty()) return Fail("not Base64 text: " + problem);
    std::string out(static_cast<std::size_t>(Base64DecodedCapacity(static_cast<int>(input.size()))), '\0');
    int n = Base64Decode(reinterpret_cast<unsigned char*>(out.data()), input.c_str(), static_cast<int>(input.size()));
    std::cout.write(out.data(), n);
    return 0;
}

}  // namespace

VELTO_TOOL_COMMAND("base64-encode", " (stdin -> stdout, standard Base64, one line)", Base64EncodeCommand);
VELTO_TOOL_COMMAND("base64-decode", " (stdin -> stdout, standard Base64 only; line breaks in the input are ignored)", Base64DecodeCommand);

}  // namespace velto_tool
