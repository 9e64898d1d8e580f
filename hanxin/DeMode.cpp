// Byte forms of the Han Xin data modes: ASCII for numeric and text, raw bytes for binary, GB 2312 /
// GB 18030 codes for the Chinese-character modes.
#include "hanxin/DeMode.h"

#include "hanxin/HanxinTypes.h"

namespace hanxin {

namespace {

// Turns the bits of one data segment into bytes appended to the caller's vector. The bits arrive
// one per array element; ReadBits joins them into numbers, and each mode's Decode maps those
// numbers to digits, letters, raw bytes or character codes. Numeric, text, region and two-byte
// segments reserve their highest unit values for ending or switching tables, so these must be
// tested before a unit is mapped.
constexpr int kNumericEndOneDigit = 1021;
constexpr int kNumericEndTwoDigits = 1022;
constexpr int kNumericEndThreeDigits = 1023;
constexpr int kTextShift = 62;
constexpr int kTextEnd = 63;
constexpr int kRegionShift = 4094;
constexpr int kRegionEnd = 4095;
constexpr int kByte2End = 32767;
constexpr int kRowSize = 94;  // characters in one GB 2312 row

// Each offset joins a run of units to its ASCII run: 10 + 55 = 65 is "A" and 36 + 61 = 97 is "a".
// The caller has already taken out 62 and 63.
uint8_t TextOneByte(int u) {
    if (u <= 9) return static_cast<uint8_t>(u + 48);   // "0"-"9"
    if (u <= 35) return static_cast<uint8_t>(u + 55);  // "A"-"Z"
    return static_cast<uint8_t>(u + 61);               // "a"-"z"
}

// Covers the ASCII characters that TextOneByte lacks, closing the gaps left by digits and letters:
// unit 28 becomes 32, the space, and unit 44 becomes 58, the colon.
uint8_t TextTwoByte(int u) {
    if (u <= 27) return static_cast<uint8_t>(u);       // control characters 0x00-0x1B
    if (u <= 43) return static_cast<uint8_t>(u + 4);   // 0x20-0x2F
    if (u <= 50) return static_cast<uint8_t>(u + 14);  // 0x3A-0x40
    if (u <= 56) return static_cast<uint8_t>(u + 40);  // 0x5B-0x60
    return static_cast<uint8_t>(u + 66);               // 0x7B-0x7F
}

}  // namespace

int ReadBits(const uint8_t* bits, int count) {
    int value = 0;
    for (int i = 0; i < count; ++i) value = (value << 1) | (bits[i] & 1);
    return value;
}

// Digits are filled in from the right, so 7 with count 3 gives "007". Digits beyond count would be
// dropped, which is why callers check the range first.
void WriteDecimal(int value, int count, std::vector<uint8_t>& out) {
    std::size_t start = out.size();
    out.resize(start + static_cast<std::size_t>(count));
    for (int i = count - 1; i >= 0; --i, value /= 10) out[start + static_cast<std::size_t>(i)] = static_cast<uint8_t>('0' + value % 10);
}

void PackBits(const uint8_t* bits, int count, std::vector<uint8_t>& out) {
    // A tail of fewer than 8 bits is not written.
    for (int i = 0; i + 8 <= count; i += 8) out.push_back(static_cast<uint8_t>(ReadBits(bits + i, 8)));
}

int NumberDeMode::Decode(std::vector<uint8_t>& out) const {
    const int units = UnitCount();  // data groups and the terminator
    if (units < 2) return kBadDataStream;
    const int terminator = Unit(units - 1);
    // The terminator also tells how many digits the group before it stands for, so leading zeros
    // survive: 123, 7, 1022 gives "12307".
    const int lastDigits = terminator == kNumericEndOneDigit ? 1 : terminator == kNumericEndTwoDigits ? 2 : 3;
    const int lastLimit = lastDigits == 1 ? 10 : lastDigits == 2 ? 100 : 1000;
    for (int i = 0; i < units - 2; ++i) {
        const int group = Unit(i);
        // Groups written before a bad one stay in the output when the error is returned.
        if (group > 999) return kBadDataStream;
        WriteDecimal(group, 3, out);
    }
    const int last = Unit(units - 2);
    // A last group too large for its digit count is refused, such as 45 before 1021.
    if (last >= lastLimit) return kBadDataStream;
    WriteDecimal(last, lastDigits, out);
    return kOk;
}

int TextDeMode::Decode(std::vector<uint8_t>& out) const {
    bool textTwo = false;
    for (int i = 0, units = UnitCount(); i < units; ++i) {
        const int u = Unit(i);
        if (u == kTextEnd) break;
        if (u == kTextShift) {
            // The shift is a toggle that writes nothing: 10, 62, 28, 62, 36 gives "A", a space and
            // "a".
            textTwo = !textTwo;
            continue;
        }
        out.push_back(textTwo ? TextTwoByte(u) : TextOneByte(u));
    }
    return kOk;
}

int BinaryDeMode::Decode(std::vector<uint8_t>& out) const {
    const int count = ReadBits(begin_ + kIndicatorWidth, kCountWidth);
    // The count is in bytes, hence the factor 8, and the data starts right after its 13 bits.
    PackBits(begin_ + kIndicatorWidth + kCountWidth, count * 8, out);
    return kOk;
}

int GB18030TEXTDeMode::Decode(std::vector<uint8_t>& out) const {
    // Indicator 5 starts in region two, any other value in region one; a shift unit then switches
    // between them.
    bool regionTwo = ReadBits(begin_, kIndicatorWidth) == 5;
    int last0 = 0, last1 = 0;  // the pair written last in this segment
    for (int i = 0, units = UnitCount(); i < units; ++i) {
        const int v = Unit(i);
        if (v == kRegionEnd) break;
        if (v == kRegionShift) {
            regionTwo = !regionTwo;
            continue;
        }
        int b0, b1;
        if (regionTwo) {
            b0 = (v / kRowSize + 0xD8) & 0xFF;
            b1 = (v % kRowSize + 0xA1) & 0xFF;
        } else if (v < 3760) {  // GB 2312 rows 0xB0-0xD7: the first-level characters
            // Forty rows of 94 make 3760 values: v = 94 opens the second row as B1 A1.
            b0 = v / kRowSize + 0xB0;
            b1 = v % kRowSize + 0xA1;
        } else if (v < 4042) {  // rows 0xA1-0xA3: punctuation and full-width forms
            b0 = (v - 3760) / kRowSize + 0xA1;
            b1 = (v - 3760) % kRowSize + 0xA1;
        } else if (v < 4074) {  // row 0xA8: pinyin letters
            b0 = 0xA8;
            b1 = v - 4042 + 0xA1;
        } else {  // values the region leaves unassigned repeat the last pair
            // Values 4074 to 4093 land here; with no pair written yet they give two zero bytes.
            b0 = last0;
            b1 = last1;
        }
        out.push_back(static_cast<uint8_t>(b0));
        out.push_back(static_cast<uint8_t>(b1));
        last0 = b0;
        last1 = b1;
    }
    return kOk;
}

int GB18030Byte2DeMode::Decode(std::vector<uint8_t>& out) const {
    for (int i = 0, units = UnitCount(); i < units; ++i) {
        const int v = Unit(i);
        if (v == kByte2End) break;
        // Each lead byte has 190 second bytes: w = 62 gives 0x7E and w = 63 gives 0x80.
        const int w = v % 190;
        out.push_back(static_cast<uint8_t>(v / 190 + 0x81));
        out.push_back(static_cast<uint8_t>(w < 63 ? w + 0x40 : w + 0x41));  // second bytes skip 0x7F
    }
    return kOk;
}

int GB18030Byte4DeMode::Decode(std::vector<uint8_t>& out) const {
    // A single 21-bit unit is split into digits of base 10, 126 and 10 below the lead byte: 13871
    // gives 82 31 82 31.
    const int v = Unit(0);
    out.push_back(static_cast<uint8_t>(v / 12600 + 0x81));
    out.push_back(static_cast<uint8_t>((v % 12600) / 1260 + 0x30));
    out.push_back(static_cast<uint8_t>((v % 1260) / 10 + 0x81));
    out.push_back(static_cast<uint8_t>(v % 10 + 0x30));
    return kOk;
}

}  // namespace hanxin
