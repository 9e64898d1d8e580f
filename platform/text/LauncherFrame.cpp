// Reading of the launcher's parameter frame.
#include "platform/text/LauncherFrame.h"

#include "platform/text/Base64.h"

namespace platform::text {

// Checks the "$" frame and its code, decodes the Base64 between them and splits the result into
// fields, refusing a wrong field count. The splitter appends to the caller's vector without
// clearing it, so the decoder hands it a fresh one.
void SplitByDelimiter(std::string_view text, std::string_view delimiter, std::vector<std::string>& pieces) {
    if (delimiter.empty()) {
        pieces.emplace_back(text);
        return;
    }
    std::size_t at;
    while ((at = text.find(delimiter)) != std::string_view::npos) {
        pieces.emplace_back(text.substr(0, at));
        text.remove_prefix(at + delimiter.size());
    }
    pieces.emplace_back(text);
}

std::optional<std::vector<std::string>> DecodeLauncherFrame(std::string_view param, std::string_view requiredCode,
                                                            std::size_t fieldCount) {
    if (param.empty()) return std::nullopt;
    if (param.find('$') != 0 || param.rfind('$') != param.size() - 1) return std::nullopt;
    // A lone "$" passes the test above, and below four characters the length size - 4 would wrap
    // around.
    if (param.size() < 4) return std::nullopt;
    if (!requiredCode.empty() && param.substr(1, 2) != requiredCode) return std::nullopt;
    // "$01QQ==$" has 8 characters, so this takes 4 from position 3: "QQ==".
    std::string text = Base64DecodeText(param.substr(3, param.size() - 4));
    std::vector<std::string> fields;
    SplitByDelimiter(text, kLauncherDelimiter, fields);
    if (fields.size() != fieldCount) return std::nullopt;
    return fields;
}

}  // namespace platform::text
