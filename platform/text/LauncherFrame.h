// The frame both programs receive from the desktop launcher: "$", a two-character code, the Base64
// text of GBK fields joined by "</>", and "$". Only the frame is read here; what the fields mean is
// each program's own business.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::text {

inline constexpr std::string_view kLauncherDelimiter = "</>";

// Appends the pieces of `text` between occurrences of `delimiter` to `pieces`: n delimiters always
// give n+1 pieces, the last one empty when the text ends in the delimiter; an empty delimiter gives
// the whole text as one piece.
void SplitByDelimiter(std::string_view text, std::string_view delimiter, std::vector<std::string>& pieces);

// The GBK fields of a framed parameter: the first "$" must open it and the last "$" close it; the
// code must equal `requiredCode` unless that is empty. Nullopt when the frame, the code or the
// number of fields is wrong.
std::optional<std::vector<std::string>> DecodeLauncherFrame(std::string_view param, std::string_view requiredCode,
                                                            std::size_t fieldCount);

}  // namespace platform::text
