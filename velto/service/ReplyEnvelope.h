// The XML document in which the certification service answers every JSON request: CODE, MESSAGE,
// RZJGCODE, RZJGMSG, RZSJ and DATA among the children of the document element, and the meaning of
// the certification result codes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velto {

struct ReplyEnvelope {
    // Texts (UTF-8) of the first child of the document element with each name; absent when missing.
    std::optional<std::string> code;
    std::optional<std::string> message;
    std::optional<std::string> rzjgCode;
    std::optional<std::string> rzjgMessage;
    std::optional<std::string> rzsj;
    // The DATA element as UTF-8 XML text (for the query readers); absent when missing.
    std::optional<std::string> dataXml;
};

// Parses the reply bytes. They are decoded as the service actually sends them, whatever the
// declaration says: valid UTF-8 as UTF-8, anything else as GB18030. False, with a reason in *error,
// when the bytes are not one well-formed document (a reply cut short is not).
bool ParseReplyEnvelope(std::string_view bytes, ReplyEnvelope& out, std::string* error = nullptr);

// The rows of a DATA element as the service lists them: one entry per child element of DATA (whatever
// its name), each holding the name and text of that child's own child elements in document order.
// `fields` receives DATA's direct children by name and text (the summary's HS, JESUM, ...). False
// when the text is not one well-formed element.
struct DataRow {
    std::vector<std::pair<std::string, std::string>> fields;
};
bool ParseDataRows(std::string_view dataXml, std::vector<DataRow>& rows,
                   std::vector<std::pair<std::string, std::string>>* fields = nullptr);

// RZJGCODE values that count as certified: "0", "1002", "10010200", "10010202".
bool IsAcceptedRzjgCode(std::string_view code);

// The four refusals whose message the client builds itself; empty for any other code.
std::string SpecialRzjgMessage(std::string_view code);

}  // namespace velto
