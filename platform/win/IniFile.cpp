// INI parsing and rewriting as the Windows profile functions do it, over GBK files.
#include "platform/win/IniFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/text/AsciiText.h"
#include "platform/text/TextCodec.h"

namespace platform::win {
namespace {

// Keeps an INI file as a list of UTF-8 lines and works on those lines directly, so comments, blank
// lines and unknown text survive a change. Load decodes and splits the file, Get, Set and Remove
// locate their line through FindKey, and Save encodes the list again. Nothing reaches the disk
// before Save. Lines are parsed anew on each lookup, so there is no index to keep in step when
// lines are inserted or erased.
std::string_view Trim(std::string_view s) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

bool SameName(std::string_view a, std::string_view b) { return platform::text::EqualsIgnoreAsciiCase(a, b); }

// The name of a "[section]" line, or nullopt for any other line.
std::optional<std::string_view> SectionName(std::string_view line) {
    std::string_view t = Trim(line);
    if (t.size() < 2 || t.front() != '[') return std::nullopt;
    // The first ']' ends the name and what follows is ignored: "[ Main ] x" gives "Main". A line
    // with no ']' is not a header and does not end the section before it.
    std::size_t close = t.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    return Trim(t.substr(1, close - 1));
}

bool IsComment(std::string_view line) {
    std::string_view t = Trim(line);
    return !t.empty() && t.front() == ';';
}

// Key and raw value of a "key=value" line.
std::optional<std::pair<std::string_view, std::string_view>> KeyValue(std::string_view line) {
    // Comments and headers are ruled out first, since ";a=1" and "[a=b]" also contain '='.
    if (IsComment(line) || SectionName(line)) return std::nullopt;
    // The first '=' splits the line: "url=a=b" gives the key "url" and the value "a=b".
    std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    return std::make_pair(Trim(line.substr(0, eq)), line.substr(eq + 1));
}

std::string CleanValue(std::string_view raw) {
    std::string_view v = Trim(raw);
    // The length test keeps a lone quote as it is. Blanks inside the quotes stay, since trimming
    // is done before the pair is removed.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return std::string(v);
}

}  // namespace

IniFile IniFile::Load(const std::string& path) {
    IniFile file;
    std::ifstream in(path, std::ios::binary);
    if (!in) return file;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // Decoded before any parsing: the second byte of a GBK character can equal '[' or ']', which a
    // search of the raw bytes would mistake for a bracket.
    std::string text = text::GbkToUtf8(bytes.str());
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // A last line without a line end still counts, while a final line end adds no empty line
        // after it.
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        file.lines_.push_back(std::move(line));
        start = end + 1;
    }
    return file;
}

std::size_t IniFile::FindSection(std::string_view section) const {
    std::string_view wanted = Trim(section);
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        auto name = SectionName(lines_[i]);
        // The first section of that name wins; a later one with the same name is not searched.
        if (name && SameName(*name, wanted)) return i;
    }
    return lines_.size();
}

std::size_t IniFile::SectionEnd(std::size_t header) const {
    std::size_t i = header + 1;
    while (i < lines_.size() && !SectionName(lines_[i])) ++i;
    return i;
}

std::optional<std::size_t> IniFile::FindKey(std::string_view section, std::string_view key) const {
    std::size_t header = FindSection(section);
    if (header == lines_.size()) return std::nullopt;
    std::string_view wanted = Trim(key);
    std::size_t end = SectionEnd(header);
    for (std::size_t i = header + 1; i < end; ++i) {
        auto kv = KeyValue(lines_[i]);
        // Within the section the first matching key wins.
        if (kv && SameName(kv->first, wanted)) return i;
    }
    return std::nullopt;
}

std::optional<std::string> IniFile::Get(std::string_view section, std::string_view key) const {
    auto at = FindKey(section, key);
    if (!at) return std::nullopt;
    // KeyValue can be dereferenced unchecked because FindKey returns just lines that parsed as a
    // key and value.
    return CleanValue(KeyValue(lines_[*at])->second);
}

bool IniFile::Set(std::string_view section, std::string_view key, std::string_view value) {
    for (std::string_view part : {section, key, value})
        if (part.find_first_of("\r\n") != std::string_view::npos) return false;
    if (auto at = FindKey(section, key)) {
        // The key keeps the spelling it has in the file.
        lines_[*at] = std::string(KeyValue(lines_[*at])->first) + "=" + std::string(value);
        return true;
    }
    std::string line = std::string(Trim(key)) + "=" + std::string(value);
    std::size_t header = FindSection(section);
    if (header == lines_.size()) {
        // Separates the new section with one empty line, unless the file is empty or already ends
        // in a blank one.
        if (!lines_.empty() && !Trim(lines_.back()).empty()) lines_.emplace_back();
        // Appended piece by piece: g++ 12 warns falsely (-Wrestrict) on "literal" + temporary string.
        std::string header = "[";
        header += Trim(section);
        header += "]";
        lines_.push_back(std::move(header));
        lines_.push_back(std::move(line));
        return true;
    }
    // After the last non-blank line of the section, so blank separator lines stay between sections.
    std::size_t insert = SectionEnd(header);
    while (insert > header + 1 && Trim(lines_[insert - 1]).empty()) --insert;
    // With "[A]" at 0, "x=1" at 1, a blank at 2 and "[B]" at 3, the section end 3 steps back to 2
    // and the new key lands right after "x=1". For a section without keys the loop stops just
    // below the header.
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insert), std::move(line));
    return true;
}

void IniFile::Remove(std::string_view section, std::string_view key) {
    if (auto at = FindKey(section, key)) lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(*at));
}

bool IniFile::Save(const std::string& path) const {
    std::string bytes;
    for (const std::string& line : lines_) bytes += text::Utf8ToGbk(line) + "\r\n";

    std::filesystem::path target(path);
    std::string hidden = ".";
    hidden += target.filename().string();
    hidden += ".XXXXXX";
    // The temporary file sits in the target's own folder because rename replaces a file in one
    // step only within one file system.
    std::string temp = (target.parent_path() / hidden).string();
    int fd = mkstemp(temp.data());
    if (fd < 0) return false;
    // A settings file keeps the mode it had; a new one is private to the user.
    struct stat st {};
    fchmod(fd, stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0600);
    std::size_t done = 0;
    bool ok = true;
    while (done < bytes.size()) {
        // write may take fewer bytes than asked or be interrupted by a signal, so the loop goes on
        // from what was written.
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    // The data is forced to disk before the rename, so that after a crash the name does not point
    // to contents that were never stored.
    if (ok && fsync(fd) != 0) ok = false;
    if (close(fd) != 0) ok = false;
    if (ok && std::rename(temp.c_str(), path.c_str()) != 0) ok = false;
    // After a failure the temporary file is removed, and the target still has its former contents.
    if (!ok) unlink(temp.c_str());
    return ok;
}

}  // namespace platform::win
