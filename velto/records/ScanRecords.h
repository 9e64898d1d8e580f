// The three records that carry one VAT invoice through a scan run. RecognitionRecord and
// InvoiceDetailRecord keep the byte layouts the recognition engine exchanges (offsets and widths are
// fixed); ScanInvoiceRecord is the run's in-memory state of the current invoice.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/recognition/EngineRecords.h"

namespace velto::scan {

// A fixed-size byte record: 8-bit texts are GBK, NUL-terminated within their width; wide texts are
// UTF-16LE, NUL-terminated within their width. Setters cut at a character boundary so that a field
// never runs into its neighbour.
template <std::size_t Size>
class ByteRecord {
public:
    static constexpr std::size_t kSize = Size;

    void Clear() { bytes_.fill(0); }
    unsigned char* Data() { return bytes_.data(); }
    const unsigned char* Data() const { return bytes_.data(); }

protected:
    std::string Text(std::size_t offset, std::size_t width) const;
    void SetText(std::size_t offset, std::size_t width, std::string_view gbk);
    std::u16string Wide(std::size_t offset, std::size_t width) const;
    void SetWide(std::size_t offset, std::size_t width, std::u16string_view text);
    std::int32_t Int32(std::size_t offset) const;
    void SetInt32(std::size_t offset, std::int32_t value);
    std::uint16_t UInt16(std::size_t offset) const;
    void SetUInt16(std::size_t offset, std::uint16_t value);

    std::array<unsigned char, Size> bytes_{};
};

// The engine's request and result record of one recognised sheet (852 bytes).
class RecognitionRecord : public ByteRecord<852> {
public:
    static constexpr std::size_t kCipherOffset = 0, kCipherWidth = 124;
    static constexpr std::size_t kCodeOffset = 124, kCodeWidth = 16;
    static constexpr std::size_t kNumberOffset = 140, kNumberWidth = 16;
    static constexpr std::size_t kDateOffset = 156, kDateWidth = 8;
    static constexpr std::size_t kBuyerIdOffset = 164, kBuyerIdWidth = 22;
    static constexpr std::size_t kSellerIdOffset = 186, kSellerIdWidth = 22;
    static constexpr std::size_t kAmountOffset = 208, kAmountWidth = 48;
    static constexpr std::size_t kTaxOffset = 256, kTaxWidth = 64;
    static constexpr std::size_t kMachineOffset = 320, kMachineWidth = 16;
    static constexpr std::size_t kSourcePathOffset = 336, kSourcePathWidth = 256;
    static constexpr std::size_t kTempPathOffset = 592, kTempPathWidth = 252;
    // A 32-bit address slot of the engine's own decoded cipher area. A 64-bit process cannot store an
    // address in four bytes, so this stays 0 and the cipher area is always decoded from the image.
    static constexpr std::size_t kCipherAreaAddressOffset = 844;
    static constexpr std::size_t kFlagsOffset = 848;
    // Result flag bytes: 848 non-zero for an anti-counterfeit invoice (its cipher comes from the four
    // codes of its cipher area), 849 equal to 1 when the engine has decoded that area itself.
    static constexpr int kAntiCounterfeitFlag = 0;
    static constexpr int kEngineAreaFlag = 1;

    std::string Cipher() const { return Text(kCipherOffset, kCipherWidth); }
    void SetCipher(std::string_view v) { SetText(kCipherOffset, kCipherWidth, v); }
    std::string Code() const { return Text(kCodeOffset, kCodeWidth); }
    void SetCode(std::string_view v) { SetText(kCodeOffset, kCodeWidth, v); }
    std::string Number() const { return Text(kNumberOffset, kNumberWidth); }
    void SetNumber(std::string_view v) { SetText(kNumberOffset, kNumberWidth, v); }
    std::string Date() const { return Text(kDateOffset, kDateWidth); }  // "yymmdd"
    void SetDate(std::string_view v) { SetText(kDateOffset, kDateWidth, v); }
    std::string BuyerId() const { return Text(kBuyerIdOffset, kBuyerIdWidth); }
    void SetBuyerId(std::string_view v) { SetText(kBuyerIdOffset, kBuyerIdWidth, v); }
    std::string SellerId() const { return Text(kSellerIdOffset, kSellerIdWidth); }
    void SetSellerId(std::string_view v) { SetText(kSellerIdOffset, kSellerIdWidth, v); }
    std::string Amount() const { return Text(kAmountOffset, kAmountWidth); }
    void SetAmount(std::string_view v) { SetText(kAmountOffset, kAmountWidth, v); }
    std::string Tax() const { return Text(kTaxOffset, kTaxWidth); }
    void SetTax(std::string_view v) { SetText(kTaxOffset, kTaxWidth, v); }
    std::string MachineNumber() const { return Text(kMachineOffset, kMachineWidth); }
    void SetMachineNumber(std::string_view v) { SetText(kMachineOffset, kMachineWidth, v); }
    std::string SourceImagePath() const { return Text(kSourcePathOffset, kSourcePathWidth); }
    void SetSourceImagePath(std::string_view v) { SetText(kSourcePathOffset, kSourcePathWidth, v); }
    std::string TempImagePath() const { return Text(kTempPathOffset, kTempPathWidth); }
    void SetTempImagePath(std::string_view v) { SetText(kTempPathOffset, kTempPathWidth, v); }

    // The seal word before recognition, the engine's result flags after it; in a record rebuilt from
    // a stored row, 1 when the invoice has a goods list. Read as a signed 32-bit value.
    std::int32_t Flags() const { return Int32(kFlagsOffset); }
    void SetFlags(std::int32_t v) { SetInt32(kFlagsOffset, v); }
    std::uint8_t FlagByte(int index) const { return bytes_[kFlagsOffset + static_cast<std::size_t>(index & 3)]; }
    void SetFlagByte(int index, std::uint8_t v) { bytes_[kFlagsOffset + static_cast<std::size_t>(index & 3)] = v; }
    bool IsAntiCounterfeit() const { return FlagByte(kAntiCounterfeitFlag) != 0; }
    bool EngineDecodedArea() const { return FlagByte(kEngineAreaFlag) == 1; }
};

// The start value of the seal word is the recognition engine's: the program seals with the value the
// engine accepts.
using platform::recognition::kSealStartValue;

// Writes the seal word at 848 over the source image path (bytes 336..591, 128 little-endian 16-bit
// words XORed into `start`): the inverted value in the upper half, the value in the lower half.
void SealRecognitionRecord(RecognitionRecord& record, std::uint16_t start = kSealStartValue);
// The seal the record would carry; the engine compares it with the word at 848.
std::uint32_t SealWordOf(const RecognitionRecord& record, std::uint16_t start = kSealStartValue);

// The 440-byte cipher area of an anti-counterfeit invoice, restored from its four codes or handed
// over by the engine: the 108-character cipher as 54 bytes, the Chinese-character cipher (HZMW) as
// 336 bytes, and the 50-byte block from which the engine reads names and goods lines.
struct CipherArea {
    static constexpr std::size_t kSize = 440;
    static constexpr std::size_t kCipherOffset = 0, kCipherBytes = 54;
    static constexpr std::size_t kHzmwOffset = 54, kHzmwBytes = 336;
    static constexpr std::size_t kBlockOffset = 390, kBlockBytes = 50;

    std::array<std::uint8_t, kSize> bytes{};

    void Clear() { bytes.fill(0); }
    const std::uint8_t* CipherBytes() const { return bytes.data() + kCipherOffset; }
    const std::uint8_t* HzmwBytes() const { return bytes.data() + kHzmwOffset; }
    const std::uint8_t* Block() const { return bytes.data() + kBlockOffset; }
    // HZMW as 672 uppercase hexadecimal characters, high nibble first.
    std::string HzmwText() const;
};
static_assert(CipherArea::kHzmwOffset + CipherArea::kHzmwBytes == CipherArea::kBlockOffset);
static_assert(CipherArea::kBlockOffset + CipherArea::kBlockBytes == CipherArea::kSize);

// The glyph of one cipher character as the engine answers it (36-byte header, then up to 2048 bytes
// of bitmap). Width and height come from the engine: the bitmap is read only when its rows of
// (width + 7) / 8 bytes, height of them, fit the 2048 bytes.
class GlyphRecord : public ByteRecord<36 + 2048> {
public:
    static constexpr std::size_t kCellOffset = 4, kFlagOffset = 8, kCharacterOffset = 12;
    static constexpr std::size_t kWidthOffset = 32, kHeightOffset = 34;
    static constexpr std::size_t kBitmapOffset = 36, kBitmapBytes = 2048;
    // Cell size the window takes when the engine has no glyph.
    static constexpr int kDefaultWidth = 20, kDefaultHeight = 30;

    // Before a call: the record cleared, then the cell index (row x row length + column).
    void Prepare(std::int32_t cellIndex) {
        Clear();
        SetInt32(kCellOffset, cellIndex);
    }
    std::int32_t CellIndex() const { return Int32(kCellOffset); }
    // 0 makes the window draw even a confident character in the doubtful colour.
    std::int32_t Flag() const { return Int32(kFlagOffset); }
    void SetFlag(std::int32_t v) { SetInt32(kFlagOffset, v); }
    char Character() const { return static_cast<char>(bytes_[kCharacterOffset]); }
    std::uint8_t Confidence() const { return bytes_[kCharacterOffset + 1]; }
    void SetCharacter(char c, std::uint8_t confidence) {
        bytes_[kCharacterOffset] = static_cast<unsigned char>(c);
        bytes_[kCharacterOffset + 1] = confidence;
    }
    int Width() const { return UInt16(kWidthOffset); }
    int Height() const { return UInt16(kHeightOffset); }
    std::size_t RowBytes() const { return (static_cast<std::size_t>(Width()) + 7) / 8; }
    // True when the width and height describe a non-empty bitmap inside the 2048 bytes.
    bool BitmapFits() const;
    // Ink at (x, y): a set bit, most significant first. False outside the glyph or when it does not fit.
    bool Ink(int x, int y) const;
    // The engine side: size and rows of (width + 7) / 8 bytes. False, leaving the record unchanged,
    // when they do not fit or `bits` is short.
    bool SetGlyph(int width, int height, const std::uint8_t* bits, std::size_t size);
};

// Names and goods lines of an invoice (7396 bytes). The seller name may use 260 bytes (129
// characters); the goods-list import of a remote query writes its decimal line count into the last
// four of them (offset 512) and keeps the seller name to 127 characters.
class InvoiceDetailRecord : public ByteRecord<7396> {
public:
    static constexpr std::size_t kBuyerOffset = 0, kBuyerWidth = 256;
    static constexpr std::size_t kSellerOffset = 256, kSellerWidth = 260;
    static constexpr std::size_t kLineCountOffset = 512, kLineCountWidth = 4;
    static constexpr std::size_t kLinesOffset = 516, kLineSize = 344, kLineCapacity = 20;
    static constexpr std::size_t kNameWidth = 256, kUnitOffset = 256, kUnitWidth = 64;
    static constexpr std::size_t kQuantityOffset = 320, kQuantityWidth = 24;

    std::u16string BuyerName() const { return Wide(kBuyerOffset, kBuyerWidth); }
    void SetBuyerName(std::u16string_view v) { SetWide(kBuyerOffset, kBuyerWidth, v); }
    std::u16string SellerName() const { return Wide(kSellerOffset, kSellerWidth); }
    void SetSellerName(std::u16string_view v) { SetWide(kSellerOffset, kSellerWidth, v); }
    std::string LineCountText() const { return Text(kLineCountOffset, kLineCountWidth); }
    void SetLineCountText(std::string_view v) { SetText(kLineCountOffset, kLineCountWidth, v); }

    std::u16string LineName(std::size_t i) const { return Wide(LineAt(i), kNameWidth); }
    void SetLineName(std::size_t i, std::u16string_view v) { SetWide(LineAt(i), kNameWidth, v); }
    std::u16string LineUnit(std::size_t i) const { return Wide(LineAt(i) + kUnitOffset, kUnitWidth); }
    void SetLineUnit(std::size_t i, std::u16string_view v) { SetWide(LineAt(i) + kUnitOffset, kUnitWidth, v); }
    std::string LineQuantity(std::size_t i) const { return Text(LineAt(i) + kQuantityOffset, kQuantityWidth); }
    void SetLineQuantity(std::size_t i, std::string_view v) { SetText(LineAt(i) + kQuantityOffset, kQuantityWidth, v); }
    // A line whose three fields are empty ends the list.
    bool LineEmpty(std::size_t i) const;

private:
    static std::size_t LineAt(std::size_t i) { return kLinesOffset + kLineSize * (i < kLineCapacity ? i : kLineCapacity - 1); }
};

// Result code of a sheet that has no certification result yet.
inline constexpr std::int32_t kNoResult = 255;

// The current invoice of a scan run (in memory only). Texts are GBK with the widths the run keeps.
struct ScanInvoiceRecord {
    std::array<char, 32> taxpayerNumber{};
    std::array<char, 16> operatorCode{};
    std::array<char, 32> operatorPassword{};  // never logged
    std::array<char, 160> fpid{};
    std::array<char, 780> hzmw{};          // 672 uppercase hexadecimal characters of the cipher
    std::array<char, 514> goodsListText{};
    std::array<char, 10> bdjg{};           // nine "0"/"1" marks
    std::int32_t rzjg = kNoResult;
    std::int32_t tjcs = 0;
    std::int32_t rgjz = 0;
    std::int32_t wxyy = 0;
    RecognitionRecord* recognition = nullptr;
    InvoiceDetailRecord* detail = nullptr;
    std::int32_t saveResult = 0;      // result of the last store; 2 = no further stored invoice
    std::int32_t selectionCount = 0;  // invoices found by the last selection for submission
    // Goods-list mark of a certification result being imported ("Y" the result carries names and
    // goods lines, "N" none); read only by the result store.
    std::array<char, 2> qdBz{'N', '\0'};
};

// Reads and writes a text member of the record (GBK, cut to fit with its NUL).
template <std::size_t N>
std::string FieldText(const std::array<char, N>& field) {
    std::size_t n = 0;
    while (n < N && field[n] != '\0') ++n;
    return std::string(field.data(), n);
}
void SetFieldText(char* field, std::size_t width, std::string_view gbk);
template <std::size_t N>
void SetFieldText(std::array<char, N>& field, std::string_view gbk) { SetFieldText(field.data(), N, gbk); }

// 1 when the text is 15 to 20 bytes long (both included), else 0.
int CheckTaxpayerIdLength(const char* id);

// 1 when the text is digits with exactly one "." and at most 9 digits before it and exactly 2 after
// (an empty integer part allowed), else 0. A "-" makes it 0 at once. When negativeFlag is given it
// becomes 1 for a text starting with "-" and 0 otherwise, valid or not; checks of reply words pass none, so they
// never touch the scan's negative-invoice flag.
int CheckAmountText(const char* text, int* negativeFlag = nullptr);

// Creates every missing folder on the folder path of the file (the part before the last "\" or "/"),
// parent first. 1 on success, 0 when a folder cannot be created.
int CreatePathDirectories(const char* filePath);

// Writes the parent folder of the path into out (outSize bytes), with its closing separator, trailing
// separators of the path ignored: C:\a\b\file.txt and C:\a\b\c\ both give C:\a\b\. False, leaving
// out untouched, when there is none or it does not fit.
bool ParentDirectory(const char* path, char* out, std::size_t outSize);

}  // namespace velto::scan
