// The sent-file log of batch uploads.
#include "velto/results/files/SendFileLog.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cctype>

namespace velto::results {
namespace {

// Keeps the log as a libxml2 document in memory: Load reads it, Append and Remove change the tree,
// and nothing reaches the disk until Save is called. Entries turns the tree into plain records.
// ParseKeys is the one rule for what counts as a key text, used both when reading entries and when
// checking keys before they are written. CreateEmpty makes a first file for Load to read.
const xmlChar* X(const std::string& text) { return reinterpret_cast<const xmlChar*>(text.c_str()); }

constexpr char kEmptyLog[] = "<?xml version=\"1.0\" encoding=\"GB2312\" standalone=\"no\"?>\n<rootrec/>\n";

}  // namespace

// The parse result is not tested here because Save returns false when there is no document.
bool SendFileLog::CreateEmpty(const std::string& path) {
    SendFileLog log;
    log.doc_ = platform::xml::ParseXml(kEmptyLog);
    return log.Save(path);
}

bool SendFileLog::Load(const std::string& path, std::string* error) {
    platform::xml::XmlDoc doc = platform::xml::ParseXmlFile(path, error);
    if (!doc) return false;
    if (platform::xml::ElementName(platform::xml::RootElement(doc)) != "rootrec") {
        if (error) *error = "the document element is not rootrec";
        return false;
    }
    // The member is replaced only once the root has been checked, so a failed Load keeps whatever
    // log was loaded before.
    doc_ = std::move(doc);
    return true;
}

bool SendFileLog::Save(const std::string& path) const {
    if (!doc_) return false;
    // A value of 0 makes libxml2 write standalone="no" in the declaration, as in the empty log.
    doc_->standalone = 0;
    return platform::xml::SaveXmlFile(doc_, path, "GB2312");
}

std::vector<SentFileEntry> SendFileLog::Entries() const {
    std::vector<SentFileEntry> entries;
    for (xmlNode* child : platform::xml::ChildElements(platform::xml::RootElement(doc_))) {
        SentFileEntry entry;
        entry.name = platform::xml::ElementName(child);
        std::string time;
        // The return value tells a missing attribute from an empty one, so an empty Time still
        // sets the optional.
        if (platform::xml::AttributeText(child, "Time", time)) entry.time = time;
        entry.keys = ParseKeys(platform::xml::ElementText(child));
        entries.push_back(std::move(entry));
    }
    return entries;
}

bool SendFileLog::Append(const std::string& name, const std::string& time, const std::vector<std::string>& keys) {
    xmlNode* root = platform::xml::RootElement(doc_);
    // The name becomes an element name and must follow XML's rules: one starting with a digit,
    // such as "20240305.zip", is refused, while one starting with "RZ00100" can pass.
    if (!root || name.empty() || xmlValidateName(X(name), 0) != 0) return false;
    std::string text;
    for (const std::string& key : keys) {
        // A key must parse to exactly one key: "A,B" gives two and "A-1" none, so both are
        // skipped. One bad key written here would make ParseKeys return nothing for the entire
        // entry.
        if (ParseKeys(key).size() != 1) continue;
        if (!text.empty()) text += ',';
        text += key;
    }
    xmlNode* entry = xmlNewChild(root, nullptr, X(name), nullptr);
    if (!entry) return false;
    xmlNodeAddContent(entry, X(text));
    xmlNewProp(entry, reinterpret_cast<const xmlChar*>("Time"), X(time));
    return true;
}

bool SendFileLog::Remove(const std::string& name) {
    for (xmlNode* child : platform::xml::ChildElements(platform::xml::RootElement(doc_))) {
        if (platform::xml::ElementName(child) != name) continue;
        // The node is detached first because xmlFreeNode releases the memory without taking the
        // node out of its parent's list.
        xmlUnlinkNode(child);
        xmlFreeNode(child);
        return true;
    }
    return false;
}

std::vector<std::string> SendFileLog::ParseKeys(const std::string& text) {
    std::vector<std::string> keys;
    std::string key;
    std::size_t start = 0;
    // The comparison includes the end of the text, so an empty last piece is still examined. "A1,
    // B2" gives A1 and B2, but "A1," reaches an empty piece and yields no keys at all, as does an
    // empty text.
    while (start <= text.size()) {
        std::size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        key = text.substr(start, end - start);
        while (!key.empty() && std::isspace(static_cast<unsigned char>(key.front()))) key.erase(0, 1);
        while (!key.empty() && std::isspace(static_cast<unsigned char>(key.back()))) key.pop_back();
        if (key.empty() || key.size() > 64) return {};
        for (char c : key)
            if (!std::isalnum(static_cast<unsigned char>(c))) return {};
        keys.push_back(key);
        start = end + 1;
    }
    return keys;
}

}  // namespace velto::results
