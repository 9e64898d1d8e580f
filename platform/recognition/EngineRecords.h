// The byte records the recognition engine exchanges with the programs, as the engine lays them out:
// the recognition record of one sheet (852 bytes), the names-and-goods record (7396 bytes), the glyph
// record of one cipher character and the 440-byte cipher area. The programs keep their own typed views
// of the same bytes; these offsets are the engine's side of that contract.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::recognition {

inline constexpr std::size_t kRecognitionRecordSize = 852;
inline constexpr std::size_t kDetailRecordSize = 7396;
inline constexpr std::size_t kGlyphHeaderSize = 36;
inline constexpr std::size_t kGlyphBitmapSize = 2048;
inline constexpr std::size_t kGlyphRecordSize = kGlyphHeaderSize + kGlyphBitmapSize;
inline constexpr std::size_t kCipherAreaSize = 440;
inline constexpr std::size_t kDetailBlockSize = 50;

// A text field of a record: offset and width (the width includes the terminating NUL).
struct Field {
    std::size_t offset;
    std::size_t width;
};

namespace recognition_record {
inline constexpr Field kCipher{0, 124};
inline constexpr Field kCode{124, 16};
inline constexpr Field kNumber{140, 16};
inline constexpr Field kDate{156, 8};
inline constexpr Field kBuyerId{164, 22};
inline constexpr Field kSellerId{186, 22};
inline constexpr Field kAmount{208, 48};
inline constexpr Field kTax{256, 64};
inline constexpr Field kMachine{320, 16};
inline constexpr Field kSourcePath{336, 256};
inline constexpr Field kTempPath{592, 252};
inline constexpr std::size_t kFlags = 848;  // seal word before recognition, result flags after it
}  // namespace recognition_record

namespace detail_record {
inline constexpr Field kBuyerName{0, 256};   // UTF-16LE
inline constexpr Field kSellerName{256, 260};
inline constexpr std::size_t kLines = 516, kLineSize = 344, kLineCapacity = 20;
inline constexpr Field kLineName{0, 256};    // within a line, UTF-16LE
inline constexpr Field kLineUnit{256, 64};   // UTF-16LE
inline constexpr Field kLineQuantity{320, 24};
}  // namespace detail_record

namespace glyph_record {
inline constexpr std::size_t kCell = 4;        // in: row x row length + column
inline constexpr std::size_t kConfident = 8;   // out: 0 draws even a confident character as doubtful
inline constexpr std::size_t kCharacter = 12;  // out: the character, then its confidence
inline constexpr std::size_t kWidth = 32, kHeight = 34, kBitmap = 36;
}  // namespace glyph_record

// The start value of the seal word the engine accepts a request record by.
inline constexpr std::uint16_t kSealStartValue = 0x5A3C;

// The seal word over the source image path field (bytes 336 to 591): x starts at `start` and takes
// the XOR of the 128 little-endian 16-bit words; the word is (NOT x) << 16 | x.
std::uint32_t SealWord(const std::uint8_t* record, std::uint16_t start = kSealStartValue);

// GBK text of a field up to its NUL; writing cuts at a GBK character boundary to leave room for the NUL.
std::string GetText(const std::uint8_t* record, Field field);
void PutText(std::uint8_t* record, Field field, std::string_view gbk);
// UTF-16LE text of a wide field; writing cuts before a surrogate pair would be split.
std::u16string GetWide(const std::uint8_t* record, Field field);
void PutWide(std::uint8_t* record, Field field, std::u16string_view text);

std::int32_t GetInt32(const std::uint8_t* record, std::size_t offset);
void PutInt32(std::uint8_t* record, std::size_t offset, std::int32_t value);
std::uint16_t GetUint16(const std::uint8_t* record, std::size_t offset);
void PutUint16(std::uint8_t* record, std::size_t offset, std::uint16_t value);

// The cipher area from the four decoded payloads (500 bytes a slot): bytes 1 to 110 of payload i go
// to offset 109 x i, each later copy overwriting the last byte of the one before, so payloads 0 to 2
// give 109 bytes and payload 3 gives 110; bytes 437 to 439 stay zero.
std::array<std::uint8_t, kCipherAreaSize> AssembleCipherArea(const std::uint8_t* payloads);

}  // namespace platform::recognition
