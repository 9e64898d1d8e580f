// The sent-file log "SendFileLog.xml": one child of the root element `rootrec` per uploaded batch
// file, named by the file, with the upload date in the attribute `Time` ("yyyymmdd") and, as text,
// the keys (FPID) of the invoices the batch carried, separated by commas. The result download and
// the error-file query work through it; the keys let them show a batch's invoices again with a bound
// query, so the log never holds a statement to run.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/xml/XmlDocument.h"

namespace velto::results {

struct SentFileEntry {
    std::string name;                 // the element name: the sent file's name
    std::optional<std::string> time;  // the Time attribute, absent when missing
    std::vector<std::string> keys;    // invoice keys; empty when the text holds none readable
};

class SendFileLog {
public:
    // The file name below the enterprise folder's "DATA" folder.
    static constexpr const char* kFileName = "SendFileLog.xml";

    // An empty log (declaration and an empty root) written at `path`. False when it cannot be written.
    static bool CreateEmpty(const std::string& path);

    // Reads the log. False, with the reason in *error, when the file is missing or not a log.
    bool Load(const std::string& path, std::string* error = nullptr);
    // Writes the log back (GB2312, as the file has always been declared). False on a write failure.
    bool Save(const std::string& path) const;

    std::vector<SentFileEntry> Entries() const;
    // Appends an entry at the end. False when the name cannot be an element name (it then names no
    // file this program writes) or no log is loaded.
    bool Append(const std::string& name, const std::string& time, const std::vector<std::string>& keys);
    // Removes the first entry of that name; false when there is none.
    bool Remove(const std::string& name);

    // The keys of a log text: comma-separated letters and digits; empty for any other text.
    static std::vector<std::string> ParseKeys(const std::string& text);

private:
    platform::xml::XmlDoc doc_;
};

}  // namespace velto::results
