// Galois-field arithmetic against carry-less multiplication, and Reed-Solomon correction of the
// function information and of data blocks taken from zint symbols: t errors corrected, t+1 refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

#include "tests/hanxin/ZintFixture.h"
#include "hanxin/BitStream2DataDecoder.h"
#include "hanxin/CCodeMatrixExtract.h"
#include "hanxin/FunctionInformation.h"
#include "hanxin/GaloisFieldElement.h"
#include "hanxin/HanxinTypes.h"
#include "hanxin/RsDecoder.h"
#include "hanxin/VersionLib.h"

using hanxin_test::Matrix;
using hanxin_test::ZintSymbol;

namespace {

// Product in GF(2^m) by shift and add, reduced by the full polynomial `poly`.
int SlowMultiply(int a, int b, int m, int poly) {
    // Horner's scheme over b, highest bit first: double the running product, then add a when the
    // bit is set. A product that reaches bit m is cut back below it by poly, whose own top bit is
    // bit m. With m 4 and poly 0x13, 8 times 2 goes 8, 16, then 16 ^ 19 = 3.
    int product = 0;
    for (int i = m - 1; i >= 0; --i) {
        product <<= 1;
        if (product & (1 << m)) product ^= poly;
        if (b & (1 << i)) product ^= a;
    }
    return product;
}

// Stream position -> index in the order the codewords are read from the matrix (period 13).
int ReadIndex(int position, int total) {
    // The matrix is read one residue modulo 13 at a time, so all positions with a smaller residue
    // come first; (total - s + 12) / 13 counts those of residue s, rounding up. With total 30,
    // position 15 has residue 2: 1 + 3 + 3 = 7.
    int index = position / 13;
    for (int s = 0; s < position % 13; ++s) index += (total - s + 12) / 13;
    return index;
}

void CorruptCodeword(std::vector<uint8_t>& bits, int readIndex, int pattern) {
    // One byte holds one bit, highest bit of the codeword first, so pattern 0x80 flips the first
    // of the eight. A pattern of 0 would change nothing.
    for (int b = 0; b < 8; ++b) bits[static_cast<std::size_t>(readIndex * 8 + b)] ^= static_cast<uint8_t>((pattern >> (7 - b)) & 1);
}

}  // namespace

TEST(HanxinGaloisField, TablesAgreeWithCarrylessMultiplication) {
    struct Case { int m; int poly; } cases[] = {{4, 0x13}, {8, 0x163}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m);
        hanxin::GaloisField field(c.m);
        const int size = 1 << c.m;
        EXPECT_EQ(field.Exp(size - 1), 1);
        // Zero has no logarithm; the table answers size - 1 for it, one past the largest exponent
        // a nonzero element needs, since the powers repeat after size - 1 steps.
        EXPECT_EQ(field.Log(0), size - 1);
        for (int a = 0; a < size; ++a) {
            for (int b = 0; b < size; ++b) {
                ASSERT_EQ(field.Multiply(a, b), SlowMultiply(a, b, c.m, c.poly)) << a << " x " << b;
                if (b != 0) {
                    // Checked by multiplying back, which needs no second division routine; a = 0
                    // is covered too.
                    ASSERT_EQ(field.Multiply(field.Divide(a, b), b), a);
                }
            }
            EXPECT_EQ(field.Divide(a, 0), -1);
        }
    }
}

TEST(HanxinGaloisField, ElementsPropagateAnUndefinedQuotient) {
    hanxin::GaloisFieldElement a(0x53), b(0xCA), zero(0);
    EXPECT_EQ((a * b).Value(), SlowMultiply(0x53, 0xCA, 8, 0x163));
    EXPECT_EQ((a + b).Value(), 0x53 ^ 0xCA);
    EXPECT_EQ(((a * b) / b).Value(), 0x53);
    EXPECT_FALSE((a / zero).Defined());
    // An undefined operand must survive later arithmetic, so a caller can test once at the end of
    // a chain.
    EXPECT_FALSE(((a / zero) + b).Defined());
    hanxin::GaloisField small(4);
    // A value too wide for the field keeps only its low bits: 0x1F becomes 0xF in the 16-element
    // field.
    EXPECT_EQ(hanxin::GaloisFieldElement(0x1F, &small).Value(), 0xF);
}

TEST(HanxinRsDecoder, FunctionInformationWithTwoWrongSymbolsIsCorrected) {
    REQUIRE_ZINT();
    Matrix m = ZintSymbol("12345", 11, 2, 3);
    ASSERT_FALSE(m.Empty());
    std::vector<uint8_t> word;
    // The strips at corners 0 and 1 are joined in this order to make one word.
    for (int corner : {0, 1})
        for (int i = 0; i < hanxin::kInfoStripLength; ++i) {
            auto p = hanxin::InfoStripModule(m.n, corner, i);
            word.push_back(m.At(p.column, p.row));
        }
    int version = 0, level = 0, mask = 0;
    ASSERT_EQ(hanxin::DecodeFunctionInformation(word.data(), &version, &level, &mask), hanxin::kOk);
    EXPECT_EQ(version, 11);
    EXPECT_EQ(level, 2);
    EXPECT_EQ(mask, 3);

    int trials = 0;
    for (int first = 0; first < 7; ++first) {
        for (int second = first + 1; second < 7; ++second) {
            // Flips one bit, two bits or all four bits of a symbol, so the correction has to find
            // the error's value as well as its place.
            for (int pattern : {0x1, 0x9, 0xF}) {
                std::vector<uint8_t> damaged = word;
                for (int symbol : {first, second})
                    for (int b = 0; b < 4; ++b) damaged[static_cast<std::size_t>(symbol * 4 + b)] ^= static_cast<uint8_t>((pattern >> (3 - b)) & 1);
                int v = 0, l = 0, k = 0;
                ASSERT_EQ(hanxin::DecodeFunctionInformation(damaged.data(), &v, &l, &k), hanxin::kOk) << first << "," << second;
                EXPECT_EQ(v * 100 + l * 10 + k, 11 * 100 + 2 * 10 + 3);
                ++trials;
            }
        }
    }
    // 21 pairs out of seven symbols times three patterns; guards against loops that silently run
    // short.
    EXPECT_EQ(trials, 63);
}

TEST(HanxinRsDecoder, ValidWordIsLeftUntouched) {
    REQUIRE_ZINT();
    Matrix m = ZintSymbol("untouched", 11, 0, 0);
    ASSERT_FALSE(m.Empty());
    const hanxin::VersionInfo* info = hanxin::VersionLib::Instance().Find(11, 0);
    hanxin::CCodeMatrixExtract extract(m.modules.data(), m.n, *info, 0);
    ASSERT_EQ(extract.Extract(), hanxin::kOk);
    // Reorders the bits in place from matrix order to stream order, so that the first block starts
    // at bit 0 and can go straight to the block decoder below.
    ASSERT_EQ(hanxin::DeinterleaveCodewords(extract.Bits().data(), extract.BitCount()), hanxin::kOk);
    const std::vector<uint8_t> before = extract.Bits();
    EXPECT_EQ(hanxin::RsDecoder::DataBlockDecoder().Decode(extract.Bits().data(), 161 * 8, 26 * 8), hanxin::kOk);
    EXPECT_EQ(extract.Bits(), before);
    // lengths a GF(2^8) word cannot have
    EXPECT_EQ(hanxin::RsDecoder::DataBlockDecoder().Decode(extract.Bits().data(), 0, 0), hanxin::kBadArgument);
    std::vector<uint8_t> tooLong(256 * 8, 0);
    EXPECT_EQ(hanxin::RsDecoder::DataBlockDecoder().Decode(tooLong.data(), 256 * 8, 16), hanxin::kBadArgument);
}

// Up to t wrong codewords in every block are corrected; t + 1 in one block make the stream
// unreadable (-9) rather than wrong.
TEST(HanxinRsDecoder, DataBlocksCorrectUpToTErrors) {
    REQUIRE_ZINT();
    struct Case { int version; int level; } cases[] = {{11, 0}, {11, 2}, {5, 3}, {84, 3}, {1, 3}};
    // The fixed seed lets a failing case be run again with the same data.
    std::mt19937 rng(20);
    for (const auto& c : cases) {
        SCOPED_TRACE("version " + std::to_string(c.version) + " level " + std::to_string(c.level));
        const hanxin::VersionInfo* info = hanxin::VersionLib::Instance().Find(c.version, c.level);
        ASSERT_NE(info, nullptr);
        // Three codewords are left free, because the encoded stream holds more than the bare data
        // bytes.
        std::string data(static_cast<std::size_t>(info->dataCodewords - 3), '\0');
        for (auto& b : data) b = static_cast<char>(rng() & 0xFF);
        Matrix m = ZintSymbol(data, c.version, c.level, 1, "--binary");
        ASSERT_FALSE(m.Empty());

        for (int extra : {0, 1}) {
            // Extracted afresh on each pass, so the damage done for extra 0 does not add to that
            // for extra 1.
            hanxin::CCodeMatrixExtract extract(m.modules.data(), m.n, *info, 1);
            ASSERT_EQ(extract.Extract(), hanxin::kOk);
            // A reference into the extractor: the damage goes straight into its buffer, which has
            // to outlive the decoder reading it. The bits are still in matrix order here, hence
            // ReadIndex.
            std::vector<uint8_t>& bits = extract.Bits();
            int start = 0;
            for (std::size_t b = 0; b < info->blocks.size(); ++b) {
                const auto& block = info->blocks[b];
                std::vector<int> offsets(static_cast<std::size_t>(block.codewords));
                std::iota(offsets.begin(), offsets.end(), 0);
                // Shuffled offsets are distinct, so each error hits another codeword; drawing them
                // independently could hit one twice and leave fewer errors than intended. The
                // pattern, 1 + rng() % 255, runs from 1 to 255 and so is never an empty change.
                std::shuffle(offsets.begin(), offsets.end(), rng);
                // the extra error goes into the last block only
                const int errors = block.t + (extra && b + 1 == info->blocks.size() ? 1 : 0);
                for (int e = 0; e < errors; ++e)
                    CorruptCodeword(bits, ReadIndex(start + offsets[static_cast<std::size_t>(e)], info->totalCodewords), 1 + static_cast<int>(rng() % 255));
                // Blocks follow one another in the stream, so start is the sum of the lengths of
                // those before.
                start += block.codewords;
            }
            hanxin::BitStream2DataDecoder decoder(bits.data(), *info);
            if (extra == 0) {
                ASSERT_EQ(decoder.Decode(), hanxin::kOk);
                EXPECT_EQ(std::string(decoder.Output().begin(), decoder.Output().end()), data);
            } else {
                EXPECT_EQ(decoder.Decode(), hanxin::kUnreadable);
                // The earlier blocks are still correctable here, yet nothing of them may be handed
                // out.
                EXPECT_TRUE(decoder.Output().empty());
            }
        }
    }
}
