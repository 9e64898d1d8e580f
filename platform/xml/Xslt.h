// Style sheets applied with libxslt: a document transformed into the text its style sheet outputs
// (the result lists become HTML this way). The style sheets are the program's own; they may neither
// write files nor reach the network.
#pragma once

#include <optional>
#include <string>

namespace platform::xml {

// The output of the style sheet at xsltPath over the document at xmlPath, as the style sheet
// serialises it; nullopt, with the reason in *error, when either file does not parse or the
// transformation fails.
std::optional<std::string> ApplyXsltFile(const std::string& xmlPath, const std::string& xsltPath,
                                         std::string* error = nullptr);

}  // namespace platform::xml
