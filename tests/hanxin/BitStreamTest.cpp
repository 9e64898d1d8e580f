// Data modes and segment splitting over hand-built bit streams: the mode tables, ECI designators,
// and streams that are truncated or carry values no mode allows.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/Oracle.h"
#include "hanxin/BitStream2DataDecoder.h"
#include "hanxin/BitStreamAnalyser.h"
#include "hanxin/HanxinTypes.h"

namespace {

using Field = std::pair<int, int>;  // value, width in bits

// Writes each value most significant bit first, one bit per byte, so {2, 4} becomes 0, 0, 1, 0.
// Bits above the stated width are dropped.
std::vector<uint8_t> Stream(std::initializer_list<Field> fields, int padTo = 0) {
    std::vector<uint8_t> bits;
    for (auto [value, width] : fields)
        for (int b = width - 1; b >= 0; --b) bits.push_back(static_cast<uint8_t>((value >> b) & 1));
    // padTo is a total length, not an amount to add. A stream already that long stays as it is,
    // and the default 0 leaves it ending at its last field, which the cut-short cases depend on.
    if (static_cast<int>(bits.size()) < padTo) bits.resize(static_cast<std::size_t>(padTo), 0);
    return bits;
}

struct Decoded {
    int code;
    std::string hex;
};

// The length passed is a count of bits, which equals the vector's size because each element holds
// one bit. The output is converted to hex whatever the code, so a test can also check what a
// failed decode left behind.
Decoded Decode(const std::vector<uint8_t>& bits) {
    std::vector<uint8_t> out;
    int code = hanxin::BitStream2DataDecoder::DecodeDataBits(bits.data(), static_cast<int>(bits.size()), out);
    return {code, testsupport::ToHex(std::string(out.begin(), out.end()))};
}

// Zeros after the last segment read as mode 0, which ends the data. Streams over 64 bits get none:
// "region 1 then 2" has 76 and ends right at its terminator.
constexpr int kPad = 64;

}  // namespace

TEST(HanxinBitStream, ModeTables) {
    // The last numeric field tells how many digits the group before it holds: 1021 one, 1022 two,
    // 1023 three, so 5, 0, 1023 gives 005000. Region 1 has 94 values to a row: 3760 is 40 * 94,
    // just past rows b0 to d7, and gives a1a1. An unassigned value repeats the pair before it, or
    // gives 0000 when its segment has none yet. In GB 18030 two-byte mode 63 gives 8180, because
    // 7f is skipped as a second byte.
    struct Case { const char* name; std::vector<uint8_t> bits; const char* hex; } cases[] = {
        {"empty stream", Stream({{0, 4}}, kPad), ""},
        {"numeric 12345", Stream({{1, 4}, {123, 10}, {45, 10}, {1022, 10}, {0, 4}}, kPad), "3132333435"},
        {"numeric one digit", Stream({{1, 4}, {7, 10}, {1021, 10}}, kPad), "37"},
        {"numeric zero padding", Stream({{1, 4}, {5, 10}, {0, 10}, {1023, 10}}, kPad), "303035303030"},
        {"text 1", Stream({{2, 4}, {0, 6}, {10, 6}, {36, 6}, {61, 6}, {63, 6}}, kPad), "3041617a"},
        {"text 2 and back", Stream({{2, 4}, {62, 6}, {29, 6}, {0, 6}, {62, 6}, {1, 6}, {63, 6}}, kPad), "210031"},
        {"text 2 table edges", Stream({{2, 4}, {62, 6}, {27, 6}, {28, 6}, {43, 6}, {44, 6}, {50, 6}, {51, 6}, {56, 6}, {57, 6}, {61, 6}, {63, 6}}, kPad + 40),
         "1b202f3a405b607b7f"},
        {"binary", Stream({{3, 4}, {2, 13}, {0xAB, 8}, {0x00, 8}}, kPad), "ab00"},
        {"region 1 rows", Stream({{4, 4}, {0, 12}, {3760, 12}, {4042, 12}, {4095, 12}}, kPad), "b0a1a1a1a8a1"},
        {"region 1 unassigned values repeat the last pair", Stream({{4, 4}, {0, 12}, {4074, 12}, {4095, 12}, {4, 4}, {4093, 12}, {4095, 12}}, kPad), "b0a1b0a10000"},
        {"region 1 then 2", Stream({{4, 4}, {0, 12}, {4094, 12}, {0, 12}, {4094, 12}, {1, 12}, {4095, 12}}, kPad), "b0a1d8a1b0a2"},
        {"region 2 start", Stream({{5, 4}, {95, 12}, {4095, 12}}, kPad), "d9a2"},
        {"GB 18030 two-byte", Stream({{6, 4}, {0, 15}, {63, 15}, {190, 15}, {32767, 15}}, kPad), "814081808240"},
        {"GB 18030 four-byte", Stream({{7, 4}, {0, 21}}, kPad), "81308130"},
        {"two segments", Stream({{2, 4}, {10, 6}, {63, 6}, {1, 4}, {9, 10}, {1021, 10}}, kPad), "4139"},
        {"ECI between two segments", Stream({{2, 4}, {10, 6}, {63, 6}, {8, 4}, {26, 8}, {2, 4}, {11, 6}, {63, 6}}, kPad), "4142"},
        {"ECI of 16 bits", Stream({{8, 4}, {0x8000 | 899, 16}, {2, 4}, {11, 6}, {63, 6}}, kPad), "42"},
        {"ECI of 24 bits", Stream({{8, 4}, {0xC00000 | 123456, 24}, {2, 4}, {11, 6}, {63, 6}}, kPad), "42"},
        {"fewer than 5 bits after a segment", Stream({{2, 4}, {10, 6}, {63, 6}, {2, 4}}), "41"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Decoded d = Decode(c.bits);
        EXPECT_EQ(d.code, hanxin::kOk);
        EXPECT_EQ(d.hex, c.hex);
    }
}

TEST(HanxinBitStream, MalformedAndTruncatedStreams) {
    // Padded cases fail on a value or on a count larger than the stream: 100 binary bytes need 800
    // bits and only 64 exist. Unpadded ones run out of bits, since padding could supply the fields
    // they lack.
    struct Case { const char* name; std::vector<uint8_t> bits; } cases[] = {
        {"mode indicator 9", Stream({{9, 4}}, kPad)},
        {"mode indicator 15", Stream({{2, 4}, {10, 6}, {63, 6}, {15, 4}}, kPad)},
        {"numeric group above 999", Stream({{1, 4}, {1000, 10}, {5, 10}, {1023, 10}}, kPad)},
        {"numeric last group too large for one digit", Stream({{1, 4}, {45, 10}, {1021, 10}}, kPad)},
        {"numeric last group 10 for one digit", Stream({{1, 4}, {10, 10}, {1021, 10}}, kPad)},
        {"numeric without a data group", Stream({{1, 4}, {1023, 10}}, kPad)},
        {"numeric without terminator", Stream({{1, 4}, {123, 10}, {456, 10}})},
        {"text without end", Stream({{2, 4}, {10, 6}, {11, 6}, {12, 6}})},
        {"binary count past the data", Stream({{3, 4}, {100, 13}, {0xFF, 8}}, kPad)},
        {"binary count cut short", Stream({{3, 4}, {1, 5}})},
        {"region without end", Stream({{4, 4}, {1, 12}, {2, 12}})},
        {"two-byte without end", Stream({{6, 4}, {1, 15}, {2, 15}})},
        {"four-byte cut short", Stream({{7, 4}, {0, 20}})},
        {"ECI designator cut short", Stream({{8, 4}, {(0x8000 | 899) >> 4, 12}})},
        {"ECI designator of an unknown form", Stream({{8, 4}, {7, 3}}, kPad)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Decoded d = Decode(c.bits);
        EXPECT_EQ(d.code, hanxin::kBadDataStream);
        // Output is all or nothing: in "mode indicator 15" a valid text segment holding "A" comes
        // before the bad indicator, yet no byte is returned.
        EXPECT_EQ(d.hex, "");
    }
}

TEST(HanxinBitStream, AnalyserCountsOutputAndSkipsEci) {
    // Digits 123 and 45, an ECI designator, then a region segment that moves from region 1 to
    // region 2 through 4094. The fields take 102 bits, so the padding adds two.
    auto bits = Stream({{1, 4}, {123, 10}, {45, 10}, {1022, 10}, {8, 4}, {3, 8}, {4, 4}, {0, 12}, {4094, 12}, {1, 12}, {4095, 12}, {0, 4}}, kPad + 40);
    hanxin::BitStreamAnalyser analyser(bits.data(), static_cast<int>(bits.size()));
    ASSERT_EQ(analyser.Analyse(), hanxin::kOk);
    // Stops the test here on a wrong count, because the next checks index both segments. The ECI
    // designator adds no segment of its own.
    ASSERT_EQ(analyser.Segments().size(), 2u);
    EXPECT_EQ(analyser.Segments()[0]->Mode(), 1);
    EXPECT_EQ(analyser.Segments()[1]->Mode(), 0);  // the region segments keep mode 0
    // Five digits plus two pairs of two bytes; the region switch and the ECI designator add
    // nothing.
    EXPECT_EQ(analyser.OutputLength(), 5 + 4);
}
