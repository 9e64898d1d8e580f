// Reading the certification service's reply envelope with libxml2.
#include "velto/service/ReplyEnvelope.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <climits>
#include <cstring>
#include <memory>

#include "platform/net/HttpClient.h"
#include "platform/text/TextCodec.h"
#include "platform/xml/XmlErrors.h"

namespace velto {

namespace {

// Turns the service's XML answer into plain strings in two stages. ParseReplyEnvelope decodes and
// parses the bytes and copies the wanted children of the root, keeping DATA as markup;
// ParseDataRows parses such markup again into rows. Both return copies, so no libxml2 pointer
// outlives the document that a call owns. The last two functions work on the result code alone.
std::string NodeText(xmlNode* node) {
    // The content is an allocated copy that is freed below. It joins the text of nested elements:
    // an element holding "1" and a child element holding "2" gives "12".
    xmlChar* content = xmlNodeGetContent(node);
    std::string text = content != nullptr ? reinterpret_cast<const char*>(content) : "";
    xmlFree(content);
    return text;
}

// Level 0 and format 0 keep libxml2 from adding indentation. A failed dump gives an empty string,
// which ParseDataRows refuses.
std::string NodeXml(xmlDoc* doc, xmlNode* node) {
    std::unique_ptr<xmlBuffer, decltype(&xmlBufferFree)> buffer(xmlBufferCreate(), xmlBufferFree);
    if (!buffer || xmlNodeDump(buffer.get(), doc, node, 0, 0) < 0) return {};
    return std::string(reinterpret_cast<const char*>(xmlBufferContent(buffer.get())),
                       static_cast<std::size_t>(xmlBufferLength(buffer.get())));
}

}  // namespace

bool ParseReplyEnvelope(std::string_view bytes, ReplyEnvelope& out, std::string* error) {
    out = ReplyEnvelope{};
    if (bytes.size() > platform::net::kMaxReplyBytes) {
        if (error != nullptr) *error = "reply larger than 64 MB";
        return false;
    }
    std::string text = platform::text::DecodeReplyText(bytes);
    // xmlReadMemory takes its length as an int, so a longer text must not reach the cast below.
    if (text.empty() || text.size() > INT_MAX) {
        if (error != nullptr) *error = "empty reply";
        return false;
    }
    // The text is UTF-8 now; the declaration's encoding, whatever it names, is overridden.
    platform::xml::XmlErrorScope reports;
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
        xmlReadMemory(text.data(), static_cast<int>(text.size()), "reply.xml", "UTF-8",
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
        xmlFreeDoc);
    xmlNode* root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    // Without the recover option libxml2 returns no document for malformed input, so such a reply
    // ends here with out still empty.
    if (root == nullptr) {
        if (error != nullptr) {
            const xmlError* last = xmlGetLastError();
            *error = last != nullptr && last->message != nullptr ? last->message : reports.FirstMessage();
            if (error->empty()) *error = "not a well-formed document";
            while (!error->empty() && error->back() == '\n') error->pop_back();
        }
        return false;
    }
    struct Slot { const char* name; std::optional<std::string>* text; };
    const Slot slots[] = {{"CODE", &out.code},         {"MESSAGE", &out.message}, {"RZJGCODE", &out.rzjgCode},
                          {"RZJGMSG", &out.rzjgMessage}, {"RZSJ", &out.rzsj}};
    for (xmlNode* child = root->children; child != nullptr; child = child->next) {
        if (child->type != XML_ELEMENT_NODE) continue;
        const char* name = reinterpret_cast<const char*>(child->name);
        // The first occurrence wins, even an empty one: an empty CODE followed by a CODE with "1"
        // leaves "", because the optional is already set.
        for (const Slot& slot : slots)
            if (std::strcmp(name, slot.name) == 0 && !*slot.text) *slot.text = NodeText(child);
        if (std::strcmp(name, "DATA") == 0 && !out.dataXml) out.dataXml = NodeXml(doc.get(), child);
    }
    // Success says nothing about which elements were found; a caller has to test the optionals.
    return true;
}

// Each child element of DATA adds one entry to rows and, if asked for, one to fields, so the two
// lists run in parallel. With a child HS holding "2" and a child ROW holding A "1" and B "x", rows
// gets an empty entry and then A and B, while fields gets HS "2" and ROW "1x".
bool ParseDataRows(std::string_view dataXml, std::vector<DataRow>& rows,
                   std::vector<std::pair<std::string, std::string>>* fields) {
    rows.clear();
    if (fields != nullptr) fields->clear();
    if (dataXml.empty() || dataXml.size() > INT_MAX) return false;
    platform::xml::XmlErrorScope reports;
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
        xmlReadMemory(dataXml.data(), static_cast<int>(dataXml.size()), "data.xml", "UTF-8",
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
        xmlFreeDoc);
    xmlNode* data = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    if (data == nullptr) return false;
    for (xmlNode* row = data->children; row != nullptr; row = row->next) {
        if (row->type != XML_ELEMENT_NODE) continue;
        if (fields != nullptr) fields->emplace_back(reinterpret_cast<const char*>(row->name), NodeText(row));
        DataRow entry;
        for (xmlNode* field = row->children; field != nullptr; field = field->next)
            if (field->type == XML_ELEMENT_NODE)
                entry.fields.emplace_back(reinterpret_cast<const char*>(field->name), NodeText(field));
        rows.push_back(std::move(entry));
    }
    return true;
}

// The comparison is by text, with no trimming or numeric reading, so "01002" is not accepted.
bool IsAcceptedRzjgCode(std::string_view code) {
    return code == "0" || code == "1002" || code == "10010200" || code == "10010202";
}

std::string SpecialRzjgMessage(std::string_view code) {
    if (code == "100101010701" || code == "30020101" || code == "30020201" || code == "10010205")
        return "错误代码：" + std::string(code) + ",认证失败，请核对票面密文信息后重试。";
    return {};
}

}  // namespace velto
