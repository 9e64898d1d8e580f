// Field access for the scan records and the small checks the stores and the scan window share.
#include "velto/records/ScanRecords.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "platform/text/TextCodec.h"

namespace velto::scan {

// Moves texts and numbers in and out of fixed byte layouts, and supplies the shared checks on
// amounts, taxpayer numbers and paths. The record classes hand their offsets to the ByteRecord
// accessors, which assemble numbers byte by byte, low byte first, so the layout does not depend on
// the host's byte order. The seal is computed from the source path bytes and stored in the flags
// word, so the path has to be set before sealing. Glyph reads go through the size check first,
// because width and height come from the record itself.
template <std::size_t Size>
std::string ByteRecord<Size>::Text(std::size_t offset, std::size_t width) const {
    const char* p = reinterpret_cast<const char*>(bytes_.data() + offset);
    // The width bounds the scan, so a field without a NUL ends at its own last byte.
    std::size_t n = 0;
    while (n < width && p[n] != '\0') ++n;
    return std::string(p, n);
}

template <std::size_t Size>
void ByteRecord<Size>::SetText(std::size_t offset, std::size_t width, std::string_view gbk) {
    // One byte is held back for the NUL that the memset leaves after the text.
    std::size_t n = platform::text::GbkCutLength(gbk, width - 1);
    // The whole field is cleared, not just ended: the seal runs over every byte of the source path
    // field, so remains of a longer earlier path would change it.
    std::memset(bytes_.data() + offset, 0, width);
    std::memcpy(bytes_.data() + offset, gbk.data(), n);
}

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
    // One 16-bit unit is kept for the NUL: 256 bytes hold 127 units of text, 260 bytes hold 129.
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
    // Each byte is widened to unsigned before its shift; as a plain int, a top byte of 0x80 or
    // more would be shifted into the sign bit.
    std::uint32_t v = std::uint32_t(bytes_[offset]) | std::uint32_t(bytes_[offset + 1]) << 8 |
                      std::uint32_t(bytes_[offset + 2]) << 16 | std::uint32_t(bytes_[offset + 3]) << 24;
    return static_cast<std::int32_t>(v);
}

template <std::size_t Size>
void ByteRecord<Size>::SetInt32(std::size_t offset, std::int32_t value) {
    auto v = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) bytes_[offset + static_cast<std::size_t>(i)] = static_cast<unsigned char>(v >> (8 * i));
}

template <std::size_t Size>
std::uint16_t ByteRecord<Size>::UInt16(std::size_t offset) const {
    return static_cast<std::uint16_t>(bytes_[offset] | bytes_[offset + 1] << 8);
}

template <std::size_t Size>
void ByteRecord<Size>::SetUInt16(std::size_t offset, std::uint16_t value) {
    bytes_[offset] = static_cast<unsigned char>(value & 0xFF);
    bytes_[offset + 1] = static_cast<unsigned char>(value >> 8);
}

// The member templates are defined in this source, so other sources link against these
// instantiations. A record of a new size needs its own line here.
template class ByteRecord<RecognitionRecord::kSize>;
template class ByteRecord<InvoiceDetailRecord::kSize>;
template class ByteRecord<GlyphRecord::kSize>;

// These checks stop the build when a changed width or offset moves a boundary of the exchanged
// layouts.
static_assert(RecognitionRecord::kSize == 852);
static_assert(RecognitionRecord::kTempPathOffset + RecognitionRecord::kTempPathWidth ==
              RecognitionRecord::kCipherAreaAddressOffset);
static_assert(RecognitionRecord::kFlagsOffset + 4 == RecognitionRecord::kSize);
static_assert(InvoiceDetailRecord::kSize == 7396);
static_assert(InvoiceDetailRecord::kSellerOffset + InvoiceDetailRecord::kSellerWidth == InvoiceDetailRecord::kLinesOffset);
static_assert(InvoiceDetailRecord::kLinesOffset + InvoiceDetailRecord::kLineSize * InvoiceDetailRecord::kLineCapacity ==
              InvoiceDetailRecord::kSize);
static_assert(InvoiceDetailRecord::kQuantityOffset + InvoiceDetailRecord::kQuantityWidth == InvoiceDetailRecord::kLineSize);

static_assert(GlyphRecord::kSize == 2084);
static_assert(GlyphRecord::kBitmapOffset + GlyphRecord::kBitmapBytes == GlyphRecord::kSize);

// The seal covers the same bytes the engine checks it over.
static_assert(RecognitionRecord::kSourcePathOffset == platform::recognition::recognition_record::kSourcePath.offset &&
              RecognitionRecord::kSourcePathWidth == platform::recognition::recognition_record::kSourcePath.width &&
              RecognitionRecord::kFlagsOffset == platform::recognition::recognition_record::kFlags);

std::uint32_t SealWordOf(const RecognitionRecord& record, std::uint16_t start) {
    std::uint16_t x = start;
    const unsigned char* p = record.Data() + RecognitionRecord::kSourcePathOffset;
    // The full width is read in pairs, including the zeros after the path; the width must stay
    // even for p[i + 1] to remain inside the field.
    for (std::size_t i = 0; i < RecognitionRecord::kSourcePathWidth; i += 2)
        x = static_cast<std::uint16_t>(x ^ (p[i] | p[i + 1] << 8));
    // The inner cast drops the upper bits that ~ gains from promotion to int. An x of 0x1234 gives
    // 0xEDCB1234.
    return static_cast<std::uint32_t>(static_cast<std::uint16_t>(~x)) << 16 | x;
}

void SealRecognitionRecord(RecognitionRecord& record, std::uint16_t start) {
    // This overwrites all four flag bytes, so sealing a record after recognition loses its result
    // flags.
    record.SetFlags(static_cast<std::int32_t>(SealWordOf(record, start)));
}

std::string CipherArea::HzmwText() const {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(2 * kHzmwBytes);
    for (std::size_t i = 0; i < kHzmwBytes; ++i) {
        text += kDigits[bytes[kHzmwOffset + i] >> 4];
        text += kDigits[bytes[kHzmwOffset + i] & 0x0F];
    }
    return text;
}

bool GlyphRecord::BitmapFits() const {
    // A glyph 128 wide and 128 high needs 16 * 128 = 2048 bytes and just fits; at 129 wide a row
    // takes 17 bytes and it does not.
    return Width() > 0 && Height() > 0 && RowBytes() * static_cast<std::size_t>(Height()) <= kBitmapBytes;
}

bool GlyphRecord::Ink(int x, int y) const {
    if (!BitmapFits() || x < 0 || y < 0 || x >= Width() || y >= Height()) return false;
    // In a glyph 20 wide a row takes 3 bytes, so (10, 2) lies in byte 36 + 6 + 1 = 43, and the
    // shift below is 7 - 2 = 5.
    const std::size_t at = kBitmapOffset + static_cast<std::size_t>(y) * RowBytes() + static_cast<std::size_t>(x) / 8;
    return (bytes_[at] >> (7 - x % 8) & 1) != 0;
}

bool GlyphRecord::SetGlyph(int width, int height, const std::uint8_t* bits, std::size_t size) {
    // Both sizes are stored in 16 bits; a larger one would be cut by the casts below and describe
    // a different bitmap.
    if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF) return false;
    const std::size_t need = (static_cast<std::size_t>(width) + 7) / 8 * static_cast<std::size_t>(height);
    if (need > kBitmapBytes || bits == nullptr || size < need) return false;
    SetUInt16(kWidthOffset, static_cast<std::uint16_t>(width));
    SetUInt16(kHeightOffset, static_cast<std::uint16_t>(height));
    // Clears what a larger earlier glyph left behind the new rows. Cell index, flag and character
    // stay as they were.
    std::memset(bytes_.data() + kBitmapOffset, 0, kBitmapBytes);
    std::memcpy(bytes_.data() + kBitmapOffset, bits, need);
    return true;
}

bool InvoiceDetailRecord::LineEmpty(std::size_t i) const {
    return LineName(i).empty() && LineUnit(i).empty() && LineQuantity(i).empty();
}

void SetFieldText(char* field, std::size_t width, std::string_view gbk) {
    // The width must be at least 1, since width - 1 would wrap around at 0.
    std::size_t n = platform::text::GbkCutLength(gbk, width - 1);
    std::memset(field, 0, width);
    std::memcpy(field, gbk.data(), n);
}

int CheckTaxpayerIdLength(const char* id) {
    if (id == nullptr) return 0;
    std::size_t n = std::strlen(id);
    // Only the byte count is tested, not which characters the number holds.
    return n >= 15 && n <= 20 ? 1 : 0;
}

int CheckAmountText(const char* text, int* negativeFlag) {
    // The flag tells the red-letter message apart: it follows the text just checked, whatever else
    // is wrong with it.
    if (negativeFlag) *negativeFlag = text != nullptr && text[0] == '-' ? 1 : 0;
    // A minus anywhere fails the text, but only a leading one sets the flag: "-12.00" returns 0
    // with flag 1, "1-2.00" returns 0 with flag 0.
    if (text == nullptr || std::strchr(text, '-') != nullptr) return 0;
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
    // "123456789.00" and ".50" pass; "12.5", "12" and "1.2.3" fail.
    return dots == 1 && before <= 9 && after == 2 ? 1 : 0;
}

int CreatePathDirectories(const char* filePath) {
    if (filePath == nullptr) return 0;
    std::string path(filePath);
    std::size_t last = path.find_last_of("\\/");
    // A bare file name has no folder to create, which counts as success.
    if (last == std::string::npos) return 1;
    std::string folder = path.substr(0, last);
    for (char& c : folder)
        if (c == '\\') c = '/';
    // Each prefix ending before a "/" is created in turn: for /a/b/f.tif that is /a, then /a/b.
    // Starting at 1 skips the root.
    for (std::size_t pos = 1; pos <= folder.size(); ++pos) {
        if (pos != folder.size() && folder[pos] != '/') continue;
        std::string part = folder.substr(0, pos);
        // A doubled separator gives a prefix ending in "/", whose folder was already handled.
        if (part.empty() || part.back() == '/') continue;
        if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return 0;
        struct stat st;
        // EEXIST is also reported for a plain file of that name, so the entry must prove to be a
        // folder. On failure the parents created so far remain.
        if (stat(part.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return 0;
    }
    return 1;
}

bool ParentDirectory(const char* path, char* out, std::size_t outSize) {
    if (path == nullptr || out == nullptr || outSize == 0) return false;
    // Working on a copy lets out be the same buffer as path.
    std::string p(path);
    while (!p.empty() && (p.back() == '\\' || p.back() == '/')) p.pop_back();
    std::size_t last = p.find_last_of("\\/");
    if (last == std::string::npos) return false;
    std::string parent = p.substr(0, last + 1);  // with its separator, ready for a name to follow
    // The extra byte is for the closing NUL, which the copy below includes.
    if (parent.size() + 1 > outSize) return false;
    std::memcpy(out, parent.c_str(), parent.size() + 1);
    return true;
}

}  // namespace velto::scan
