// Rows from an XML document, as client datasets were filled from XML files through mapping files:
// the row elements are the children of one element reached by a path of names from the document
// element; each row's child elements give its fields by name (their text), and the elements of one
// repeated name are kept in order with their own child fields (goods lines of an invoice).
#pragma once

#include <map>
#include <string>
#include <vector>

#include <libxml/tree.h>

namespace platform::db {

struct XmlRowMapping {
    std::vector<std::string> rowsPath;  // element names from the document element to the rows' parent
    std::vector<std::string> fields;    // field names; a row lacking one has it empty
    std::string repeated;               // name of the repeated element, empty when none
};

struct XmlRow {
    std::map<std::string, std::string> fields;               // every mapped field, UTF-8
    std::vector<std::map<std::string, std::string>> repeated; // child fields of each repeated element
    // The field's text, empty when the row has none.
    const std::string& Field(const std::string& name) const;
};

// The rows of the document under `root` (the document element). No rows when the path does not lead
// to an element.
std::vector<XmlRow> MapXmlRows(const xmlNode* root, const XmlRowMapping& mapping);

}  // namespace platform::db
