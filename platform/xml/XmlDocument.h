// XML documents over libxml2. Files and replies from outside are parsed without loading any DTD,
// without expanding entities and without network access; a document that declares entities is
// refused, so no file can make the reader fetch, expand or include anything.
#pragma once

#include <libxml/tree.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::xml {

struct DocDeleter {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using XmlDoc = std::unique_ptr<xmlDoc, DocDeleter>;

// Parses the bytes as one well-formed document (its own declaration names the encoding). Null, with
// the reason in *error, for malformed input, a document that declares entities, or more than maxBytes.
XmlDoc ParseXml(std::string_view bytes, std::string* error = nullptr, std::size_t maxBytes = 64u << 20);
// The same for a file; a missing or unreadable file is an error too.
XmlDoc ParseXmlFile(const std::string& path, std::string* error = nullptr, std::size_t maxBytes = 64u << 20);

// The document element, or null.
xmlNode* RootElement(const XmlDoc& doc);
// Child elements of a node, in document order.
std::vector<xmlNode*> ChildElements(const xmlNode* node);
// The first child element with the name (compared exactly), or null.
xmlNode* FirstChildElement(const xmlNode* node, std::string_view name);
// The element's name and its text content, as UTF-8.
std::string ElementName(const xmlNode* node);
std::string ElementText(const xmlNode* node);
// An attribute's value (UTF-8); false when absent.
bool AttributeText(const xmlNode* node, std::string_view name, std::string& value);

// Writes the document to the file in the named encoding ("GB2312", "GBK", "UTF-8"), replacing the
// file through a temporary name. False when it cannot be written.
bool SaveXmlFile(const XmlDoc& doc, const std::string& path, const char* encoding);

}  // namespace platform::xml
