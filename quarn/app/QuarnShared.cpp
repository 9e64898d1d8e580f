// The shared values and small functions of Quarn.
#include "quarn/app/QuarnShared.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/text/Base64.h"
#include "platform/text/LauncherFrame.h"
#include "platform/win/PrivateProfile.h"
#include "platform/win/WinPath.h"
#include "platform/xml/XmlErrors.h"

namespace quarn {

namespace {

constexpr char kKeyFileName[] = "quarn-db.key";
// Written as 64 hexadecimal digits, the length DatabasePassword insists on.
constexpr std::size_t kKeyBytes = 32;

// A missing or unreadable file gives the same empty text as an empty one; callers treat them
// alike.
std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string HexOf(const unsigned char* bytes, std::size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < n; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

std::string TrimLineEnd(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    return text;
}

// Creates the key file race-free: of two processes starting at once, one creates it, the other reads
// what the first wrote.
std::string ReadOrCreateKey(const std::string& path) {
    std::string existing = TrimLineEnd(ReadWhole(path));
    // Whatever text is found is returned without a check of its length, which DatabasePassword
    // makes, so an odd key file is refused there and not overwritten here.
    if (!existing.empty()) return existing;
    unsigned char raw[kKeyBytes];
    std::size_t got = 0;
    // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop goes
    // on from `got`. Any other failure gives no key at all instead of a partly filled one.
    while (got < kKeyBytes) {
        ssize_t n = getrandom(raw + got, kKeyBytes - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return {};
        got += static_cast<std::size_t>(n);
    }
    std::string key = HexOf(raw, kKeyBytes);
    // O_EXCL makes the call fail when the file already exists, and the key is then read from that
    // file. Without it, two starting processes could each write a different key, and databases
    // made with the losing one could not be opened again.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return TrimLineEnd(ReadWhole(path));
    std::string line = key + "\n";
    bool ok = write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    // The key has to be on disk before a database is encrypted with it. fsync stands on the left
    // of && so that it runs even after a short write.
    ok = (fsync(fd) == 0) && ok;
    close(fd);
    if (!ok) {
        // Removing the partial file lets a later call make a new key instead of reading a cut one.
        unlink(path.c_str());
        return {};
    }
    return key;
}

std::string WithSlash(std::string folder) {
    // An empty folder stays empty; turning it into "/" would point at the root and get past the
    // emptiness test in DatabasePassword.
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

}  // namespace

std::string QuarnProgramFolder() { return platform::win::ResolveProgramFolder("QUARN_HOME", "Quarn"); }

// ShDbPath is not set here, because it depends on the taxpayer as well as on the folder. This has
// to run before anything that reads the key, a database or the settings.
void SetProgramFolder(const std::string& folder) {
    appPath = WithSlash(folder);
    DbPath = appPath + "Zede.mdb";
    resPath = appPath + "res/";
}

std::string TaxpayerDatabasePath(const std::string& nsrsbh) { return appPath + nsrsbh + "/" + nsrsbh + ".mdb"; }

std::string DatabasePassword() {
    // Without a program folder the key file would be looked for, and made, in the current
    // directory.
    if (appPath.empty()) return {};
    std::string key = ReadOrCreateKey(appPath + kKeyFileName);
    if (key.size() != 2 * kKeyBytes) return {};
    // A random 256-bit key needs no stretching: handed to the engine as a raw key, every open of a
    // database skips the password derivation.
    return "x'" + key + "'";
}

// Tests the form only: no check character is computed, and lower-case letters fail, so a caller
// that takes them has to convert first.
bool CheckQYSH(std::string_view nsrsbh) {
    std::size_t n = nsrsbh.size();
    if (n != 15 && n != 17 && n != 18 && n != 20) return false;
    for (char c : nsrsbh)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'))) return false;
    return true;
}

std::string CheckStr(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        out += c;
        if (c == '\'') out += '\'';
    }
    return out;
}

void FormatAmountText(std::string& text, int /*digits*/) {
    if (text.empty()) {
        text = "0.00";
        return;
    }
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    // `end` equal to the start means that no number was found. isfinite also refuses "nan", "inf"
    // and values too large for a double, such as "1e999".
    if (end == text.c_str() || !std::isfinite(value)) throw std::invalid_argument("not a number: " + text);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", value);
    text = buffer;
}

std::string GetRQ(std::string_view dateText) {
    std::string text(dateText.substr(0, dateText.find(' ')));
    int year = 0, month = 0, day = 0;
    char sep1 = 0, sep2 = 0;
    int used = 0;
    // %n stores how many characters were consumed and does not count among the 5 results;
    // comparing it with the length rejects trailing text. "2023/7/5 08:30" is cut at the blank,
    // passes, and becomes "2023年07月05日", while "2023-7/5" fails on its unequal separators.
    if (std::sscanf(text.c_str(), "%4d%c%2d%c%2d%n", &year, &sep1, &month, &sep2, &day, &used) != 5 ||
        used != static_cast<int>(text.size()) || sep1 != sep2 || (sep1 != '-' && sep1 != '/') || month < 1 ||
        month > 12 || day < 1 || year < 1)
        throw std::invalid_argument("not a date: " + std::string(dateText));
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Century years are leap years only when divisible by 400: 2000 has 29 days in February, 1900
    // has 28.
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    int last = days[month - 1] + (month == 2 && leap ? 1 : 0);
    if (day > last) throw std::invalid_argument("not a date: " + std::string(dateText));
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d年%02d月%02d日", year, month, day);
    return buffer;
}

void SplitStringByStr(std::string_view text, std::string_view separator, std::vector<std::string>& list) {
    platform::text::SplitByDelimiter(text, separator, list);
}

int Base64Encode(const unsigned char* source, char* destination, int length) {
    // Bad arguments still leave a terminated empty text when there is a destination, so the caller
    // can read it without looking at the result first.
    if (source == nullptr || destination == nullptr || length <= 0) {
        if (destination != nullptr) destination[0] = 0;
        return 0;
    }
    return platform::text::Base64EncodeBuffer(destination, source, length);
}

std::string Base64EncodeStr(std::string_view text) { return platform::text::Base64EncodeText(text); }

int Base64Decode(const char* source, unsigned char* destination, int length) {
    if (source == nullptr || destination == nullptr || length <= 0) {
        if (destination != nullptr) destination[0] = 0;
        return 0;
    }
    // The length is cut to whole groups of four: 10 characters are read as 8, and 3 as none.
    return platform::text::Base64Decode(destination, source, length - length % 4);
}

std::string Base64DecodeStr(std::string_view text) {
    // Only whole groups of four characters are read; fewer than four give nothing.
    return platform::text::Base64DecodeText(text.substr(0, text.size() - text.size() % 4));
}

bool XGSF(const std::string& sfxh) {
    return platform::win::WriteProfileString("Setting", "sfxh", sfxh, appPath + "config.ini");
}

bool GetSFUrl(const std::string& sfxh) {
    // Cleared first, so that after a failure the addresses of a previously chosen province are not
    // used for this one.
    F_SfUrl.clear();
    F_SFBYUrl.clear();
    try {
        std::string bytes = ReadWhole(appPath + "config.xml");
        if (bytes.empty()) return false;
        // The file is ours, but it is still read without network access or entity expansion.
        platform::xml::XmlErrorScope reports;
        xmlDocPtr doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), "config.xml", nullptr,
                                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        if (doc == nullptr) return false;
        bool found = false;
        xmlNodePtr root = xmlDocGetRootElement(doc);
        // Looks only at direct children of the root and stops at the first complete entry. An
        // entry with the right xh but an empty url or backup is passed over and the search goes
        // on.
        for (xmlNodePtr node = root ? root->children : nullptr; node != nullptr && !found; node = node->next) {
            if (node->type != XML_ELEMENT_NODE || xmlStrcmp(node->name, BAD_CAST "province") != 0) continue;
            auto attribute = [node](const char* name) {
                // xmlGetProp returns an allocated copy, or null when the attribute is absent; the
                // text is copied out and the original released with xmlFree. An absent attribute
                // reads as "".
                xmlChar* value = xmlGetProp(node, BAD_CAST name);
                std::string text = value ? reinterpret_cast<const char*>(value) : "";
                xmlFree(value);
                return text;
            };
            if (attribute("xh") != sfxh) continue;
            std::string url = attribute("url");
            std::string backup = attribute("backup");
            if (!url.empty() && !backup.empty()) {
                F_SfUrl = url;
                F_SFBYUrl = backup;
                found = true;
            }
        }
        xmlFreeDoc(doc);
        return found;
    } catch (...) {
        // An exception may arrive after one address was set, so both are cleared and the pair is
        // either complete or empty.
        F_SfUrl.clear();
        F_SFBYUrl.clear();
        return false;
    }
}

}  // namespace quarn
