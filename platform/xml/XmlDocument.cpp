// Safe parsing and saving of XML documents over libxml2.
#include "platform/xml/XmlDocument.h"

#include <libxml/parser.h>
#include <libxml/xmlsave.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "platform/xml/XmlErrors.h"

namespace platform::xml {
namespace {

// No DTD loading, no entity substitution, no network; errors are returned, never printed.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
// Beyond this many bytes the library needs to be told that the document may be large.
constexpr std::size_t kLibraryPlainBytes = 10'000'000;

// Callers may pass no error string; the reason is then dropped.
void Fail(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

// Looks at general and parameter entities in both the internal and the external subset. A document
// type declaration without entities passes.
bool DeclaresEntities(const xmlDoc* doc) {
    for (const xmlDtd* dtd : {doc->intSubset, doc->extSubset})
        if (dtd && (dtd->entities || dtd->pentities)) return true;
    return false;
}

// Takes over a string that libxml2 allocated for the caller, copies it and frees it; null gives an
// empty text. It must not get a string the tree still owns, such as a node's name.
std::string Owned(xmlChar* text) {
    std::string result = text ? reinterpret_cast<const char*>(text) : "";
    xmlFree(text);
    return result;
}

}  // namespace

XmlDoc ParseXml(std::string_view bytes, std::string* error, std::size_t maxBytes) {
    // The second limit holds even when the caller allows more, because xmlCtxtReadMemory takes the
    // length as an int.
    if (bytes.size() > maxBytes || bytes.size() > static_cast<std::size_t>(INT32_MAX)) {
        Fail(error, "document too large");
        return nullptr;
    }
    // Has to be in place before the parse, so that messages sent to the thread's handlers are
    // collected for the fallback reason below.
    XmlErrorScope reports;
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    if (!context) {
        Fail(error, "out of memory");
        return nullptr;
    }
    // The library refuses a document over 10 MB ("Huge input lookup") unless told it may be large; the
    // size is capped above by the caller's limit, so a larger one (a backup file of some thousands of
    // invoices) is read whole. Entities stay refused whatever the size.
    const int options = kParseOptions | (bytes.size() > kLibraryPlainBytes ? XML_PARSE_HUGE : 0);
    XmlDoc doc(xmlCtxtReadMemory(context, bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr, options));
    if (!doc) {
        // The last error belongs to the context, so its message is copied before the context is
        // freed.
        const xmlError* last = xmlCtxtGetLastError(context);
        std::string reason = last && last->message ? std::string(last->message) : reports.FirstMessage();
        while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' ')) reason.pop_back();
        Fail(error, reason.empty() ? "not a well-formed document" : reason);
    } else if (DeclaresEntities(doc.get())) {
        Fail(error, "entity declarations are not accepted");
        doc.reset();
    } else if (!xmlDocGetRootElement(doc.get())) {
        Fail(error, "no document element");
        doc.reset();
    }
    // The branches above set the error without returning, so each outcome of the parse frees the
    // context here. The tree does not depend on it and lives on in `doc`.
    xmlFreeParserCtxt(context);
    return doc;
}

XmlDoc ParseXmlFile(const std::string& path, std::string* error, std::size_t maxBytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Fail(error, "cannot open " + path);
        return nullptr;
    }
    std::string bytes;
    char buffer[65536];
    // The last, shorter block makes read fail although it delivered bytes, hence the gcount test.
    // A file of 70000 bytes arrives as 65536 and then 4464.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
        // Checked after each block, so an oversized file is given up at most one block past the
        // limit instead of being read whole.
        if (bytes.size() > maxBytes) {
            Fail(error, "document too large");
            return nullptr;
        }
    }
    return ParseXml(bytes, error, maxBytes);
}

xmlNode* RootElement(const XmlDoc& doc) { return doc ? xmlDocGetRootElement(doc.get()) : nullptr; }

// Text, comments and other nodes between the elements are skipped. The pointers belong to the
// document and are valid only while it lives.
std::vector<xmlNode*> ChildElements(const xmlNode* node) {
    std::vector<xmlNode*> children;
    if (!node) return children;
    for (xmlNode* child = node->children; child; child = child->next)
        if (child->type == XML_ELEMENT_NODE) children.push_back(child);
    return children;
}

// Searches direct children only, not deeper levels. libxml2 keeps a bound namespace prefix apart
// from the name, so "Item" also finds <a:Item>.
xmlNode* FirstChildElement(const xmlNode* node, std::string_view name) {
    if (!node) return nullptr;
    for (xmlNode* child = node->children; child; child = child->next)
        if (child->type == XML_ELEMENT_NODE && ElementName(child) == name) return child;
    return nullptr;
}

std::string ElementName(const xmlNode* node) {
    return node && node->name ? reinterpret_cast<const char*>(node->name) : "";
}

// The content includes the text of all descendants: <a>1<b>2</b></a> gives "12".
std::string ElementText(const xmlNode* node) { return node ? Owned(xmlNodeGetContent(node)) : ""; }

bool AttributeText(const xmlNode* node, std::string_view name, std::string& value) {
    if (!node) return false;
    // A string_view need not end in NUL, which xmlGetProp requires, hence the copy.
    const std::string key(name);
    xmlChar* text = xmlGetProp(node, reinterpret_cast<const xmlChar*>(key.c_str()));
    // `value` stays untouched when the attribute is absent; an attribute present but empty returns
    // true with an empty text.
    if (!text) return false;
    value = Owned(text);
    return true;
}

bool SaveXmlFile(const XmlDoc& doc, const std::string& path, const char* encoding) {
    if (!doc) return false;
    // The temporary file lies in the same folder, so the rename stays within one file system and
    // replaces the old file in one step.
    const std::string temporary = path + ".part";
    xmlSaveCtxtPtr save = xmlSaveToFilename(temporary.c_str(), encoding, XML_SAVE_FORMAT);
    if (!save) return false;
    long written = xmlSaveDoc(save, doc.get());
    // xmlSaveClose comes first in the test so that it runs even after a failed save: it frees the
    // save context and flushes the remaining output, whose failure shows only here.
    if (xmlSaveClose(save) < 0 || written < 0) {
        std::remove(temporary.c_str());
        return false;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace platform::xml
