// The XML-to-rows mapper.
#include "platform/db/XmlRows.h"

#include "platform/xml/XmlDocument.h"

namespace platform::db {

// Follows the mapped path down from the document element and turns every child of the element it
// reaches into one row, holding a text per mapped name and a map per repeated element. Lookup is
// by exact, case-sensitive name; an unknown name gives a reference to one shared empty string, so
// the result is usable without a test for absence.
const std::string& XmlRow::Field(const std::string& name) const {
    static const std::string kEmpty;
    auto found = fields.find(name);
    return found == fields.end() ? kEmpty : found->second;
}

std::vector<XmlRow> MapXmlRows(const xmlNode* root, const XmlRowMapping& mapping) {
    std::vector<XmlRow> rows;
    const xmlNode* parent = root;
    for (const std::string& name : mapping.rowsPath) {
        parent = platform::xml::FirstChildElement(parent, name);
        if (!parent) return rows;
    }
    for (const xmlNode* element : platform::xml::ChildElements(parent)) {
        XmlRow row;
        // Creates each mapped field empty first. These keys then decide which children are taken:
        // an element whose name is not among them is dropped.
        for (const std::string& field : mapping.fields) row.fields[field];
        for (const xmlNode* child : platform::xml::ChildElements(element)) {
            const std::string name = platform::xml::ElementName(child);
            if (!mapping.repeated.empty() && name == mapping.repeated) {
                std::map<std::string, std::string> line;
                for (const xmlNode* part : platform::xml::ChildElements(child))
                    line[platform::xml::ElementName(part)] = platform::xml::ElementText(part);
                row.repeated.push_back(std::move(line));
                continue;
            }
            auto field = row.fields.find(name);
            // The first element of a name gives the field, as a dataset column holds one value.
            if (field != row.fields.end() && field->second.empty()) field->second = platform::xml::ElementText(child);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace platform::db
