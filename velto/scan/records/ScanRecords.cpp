// Field access for the scan records and the small checks the stores and the scan window share.
#include "velto/scan/records/ScanRecords.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "platform/text/TextCodec.h"

namespace velto::scan {

// A slot filled to its last byte has no zero, so the width ends the scan as well. Offsets are not
// checked here or in the methods below: offset + width must stay within Size.
template <std::size_t Size>
std::string ByteRecord<Size>::Text(std::size_t offset, std::size_t width) const {
    const char* p = reinterpret_cast<const char*>(bytes_.data() + offset);
    std::size_t n = 0;
    while (n < width && p[n] != '\0') ++n;
    return std::string(p, n);
}

// The width must be at least 1, as one byte is kept for the terminator. The text must not point
// into the slot itself, because the slot is cleared before the copy.
template <std::size_t Size>
void ByteRecord<Size>::SetText(std::size_t offset, std::size_t width, std::string_view gbk) {
    std::size_t n = platform::text::GbkCutLength(gbk, width - 1);
    // Clearing the whole slot removes the tail of a longer earlier text and supplies the
    // terminator.
    std::memset(bytes_.data() + offset, 0, width);
    std::memcpy(bytes_.data() + offset, gbk.data(), n);
}

// Units are stored low byte first whatever the host's byte order: bytes 2D 4E give U+4E2D. A zero
// unit or the end of the slot ends the text.
template <std::size_t Size>
std::u16string ByteRecord<Size>::Wide(std::size_t offset, std::size_t width) const {
    std::u16string out;
    for (std::size_t i = 0; i + 1 < width; i += 2) {
        char16_t c = static_cast<char16_t>(bytes_[offset + i] | bytes_[offset + i + 1] << 8);
        if (c == 0) break;
        out += c;
    }
    return out;
}

template <std::size_t Size>
void ByteRecord<Size>::SetWide(std::size_t offset, std::size_t width, std::u16string_view text) {
    // One unit is kept for the terminator: a 10-byte slot takes 4 units. A width below 2 would
    // wrap around.
    std::size_t room = width / 2 - 1;
    std::size_t n = std::min(text.size(), room);
    // Never leave half a surrogate pair at the cut.
    if (n > 0 && n < text.size() && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) --n;
    std::memset(bytes_.data() + offset, 0, width);
    for (std::size_t i = 0; i < n; ++i) {
        bytes_[offset + 2 * i] = static_cast<unsigned char>(text[i] & 0xFF);
        bytes_[offset + 2 * i + 1] = static_cast<unsigned char>(text[i] >> 8);
    }
}

template <std::size_t Size>
std::int32_t ByteRecord<Size>::Int32(std::size_t offset) const {
    // The bytes are widened to unsigned before shifting, so a top byte of 0x80 or more does not
    // shift into a sign bit. Bytes 54 03 00 00 give 852.
    std::uint32_t v = std::uint32_t(bytes_[offset]) | std::uint32_t(bytes_[offset + 1]) << 8 |
                      std::uint32_t(bytes_[offset + 2]) << 16 | std::uint32_t(bytes_[offset + 3]) << 24;
    return static_cast<std::int32_t>(v);
}

template <std::size_t Size>
void ByteRecord<Size>::SetInt32(std::size_t offset, std::int32_t value) {
    auto v = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) bytes_[offset + static_cast<std::size_t>(i)] = static_cast<unsigned char>(v >> (8 * i));
}

// The template bodies live in this source file, so each record size used elsewhere needs its
// instantiation here.
template class ByteRecord<RecognitionRecord::kSize>;
template class ByteRecord<InvoiceDetailRecord::kSize>;

// These assertions pin the byte layout: a changed width or offset stops the build instead of
// silently moving the fields behind it.
static_assert(RecognitionRecord::kSize == 852);
static_assert(RecognitionRecord::kTempPathOffset + RecognitionRecord::kTempPathWidth ==
              RecognitionRecord::kCipherAreaAddressOffset);
static_assert(RecognitionRecord::kFlagsOffset + 4 == RecognitionRecord::kSize);
static_assert(InvoiceDetailRecord::kSize == 7396);
static_assert(InvoiceDetailRecord::kSellerOffset + InvoiceDetailRecord::kSellerWidth == InvoiceDetailRecord::kLinesOffset);
static_assert(InvoiceDetailRecord::kLinesOffset + InvoiceDetailRecord::kLineSize * InvoiceDetailRecord::kLineCapacity ==
              InvoiceDetailRecord::kSize);
static_assert(InvoiceDetailRecord::kQuantityOffset + InvoiceDetailRecord::kQuantityWidth == InvoiceDetailRecord::kLineSize);

bool InvoiceDetailRecord::LineEmpty(std::size_t i) const {
    return LineName(i).empty() && LineUnit(i).empty() && LineQuantity(i).empty();
}

// The counterpart of SetText for a plain char array, such as the session's hzmw; width is the size
// of the whole array.
void SetFieldText(char* field, std::size_t width, std::string_view gbk) {
    std::size_t n = platform::text::GbkCutLength(gbk, width - 1);
    std::memset(field, 0, width);
    std::memcpy(field, gbk.data(), n);
}

// Tests the length only, 15 to 20 bytes inclusive, not the characters.
int CheckTaxpayerIdLength(const char* id) {
    if (id == nullptr) return 0;
    std::size_t n = std::strlen(id);
    return n >= 15 && n <= 20 ? 1 : 0;
}

// Accepts up to nine digits, one dot and exactly two decimals: "123.45" and ".50" give 1, "12.5"
// and "1234567890.00" give 0. A minus is refused as well, but "-5.00" sets the flag to 1, so a
// caller can tell a negative amount. Other refusals leave the flag untouched, so it should be
// initialised before the call.
int CheckAmountText(const char* text, int* negativeFlag) {
    if (text == nullptr) return 0;
    if (const char* minus = std::strchr(text, '-')) {
        if (negativeFlag) *negativeFlag = minus == text ? 1 : 0;
        return 0;
    }
    int before = 0, after = 0, dots = 0;
    for (const char* p = text; *p; ++p) {
        if (*p == '.') {
            ++dots;
        } else if (*p >= '0' && *p <= '9') {
            (dots == 0 ? before : after)++;
        } else {
            return 0;
        }
    }
    if (dots != 1 || before > 9 || after != 2) return 0;
    if (negativeFlag) *negativeFlag = 0;
    return 1;
}

// What follows the last separator counts as the file name and is not created; a bare file name
// needs no folder and gives 1.
int CreatePathDirectories(const char* filePath) {
    if (filePath == nullptr) return 0;
    std::string path(filePath);
    std::size_t last = path.find_last_of("\\/");
    if (last == std::string::npos) return 1;
    std::string folder = path.substr(0, last);
    for (char& c : folder)
        if (c == '\\') c = '/';
    // Each prefix ending before a slash or at the end is created in turn, parents first: "/x/y"
    // makes "/x", then "/x/y". Starting at 1 skips the root.
    for (std::size_t pos = 1; pos <= folder.size(); ++pos) {
        if (pos != folder.size() && folder[pos] != '/') continue;
        std::string part = folder.substr(0, pos);
        if (part.empty() || part.back() == '/') continue;
        // An existing entry is fine here, but it may be a plain file, hence the stat that follows.
        if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return 0;
        struct stat st;
        if (stat(part.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return 0;
    }
    return 1;
}

// Trailing separators are dropped first, so "/a/b/" gives "/a" and "/a" gives "/". A bare name or
// the root alone gives false, and on false the buffer is not written.
bool ParentDirectory(const char* path, char* out, std::size_t outSize) {
    if (path == nullptr || out == nullptr || outSize == 0) return false;
    std::string p(path);
    while (!p.empty() && (p.back() == '\\' || p.back() == '/')) p.pop_back();
    std::size_t last = p.find_last_of("\\/");
    if (last == std::string::npos) return false;
    std::string parent = p.substr(0, last);
    if (parent.empty()) parent = p.substr(0, 1);  // the root itself
    if (parent.size() + 1 > outSize) return false;
    std::memcpy(out, parent.c_str(), parent.size() + 1);
    return true;
}

}  // namespace velto::scan
