// Whole-matrix decoding against symbols made by zint: every data mode, versions across the range,
// all levels and masks, the complete version table, and damaged or malformed matrices.
#include <gtest/gtest.h>

#include <random>
#include <thread>

#include "tests/hanxin/ZintFixture.h"
#include "hanxin/BitStream2DataDecoder.h"
#include "hanxin/BitStreamAnalyser.h"
#include "hanxin/CCodeMatrixExtract.h"
#include "hanxin/FunctionInformation.h"
#include "hanxin/HanxinTypes.h"
#include "hanxin/HighSpeedDecoder.h"
#include "hanxin/SymbolDecoder.h"
#include "hanxin/VersionLib.h"

using hanxin_test::Gb18030;
using hanxin_test::Matrix;
using hanxin_test::ZintSymbol;

namespace {

// The length is passed explicitly, so a payload with zero bytes, such as the binary fixture that
// starts with \x00, is compared whole instead of being cut at the first zero. Call it after a
// decode that returned kOk.
std::string Decoded(const hanxin::SymbolDecoder& decoder) {
    return std::string(reinterpret_cast<const char*>(decoder.Data()), static_cast<std::size_t>(decoder.Length()));
}

// The mode indicators of the segments of a decoded symbol, to show which modes a fixture exercises.
std::vector<int> SegmentModes(const Matrix& m, const hanxin::SymbolDecoder& decoder) {
    // Version, level and mask come from the finished decode, so the decoder must already have
    // returned kOk. The table row is dereferenced without a check of its own.
    const hanxin::VersionInfo* info = hanxin::VersionLib::Instance().Find(decoder.Version(), decoder.Level());
    hanxin::CCodeMatrixExtract extract(m.modules.data(), m.n, *info, decoder.Mask());
    EXPECT_EQ(extract.Extract(), hanxin::kOk);
    // The data decoder and the analyser work on the same buffer, owned by extract, so extract must
    // outlive both and the steps must keep this order.
    hanxin::BitStream2DataDecoder data(extract.Bits().data(), *info);
    EXPECT_EQ(data.Decode(), hanxin::kOk);
    // The analyser counts in bits, hence eight for each data codeword of the table row.
    hanxin::BitStreamAnalyser analyser(extract.Bits().data(), info->dataCodewords * 8);
    EXPECT_EQ(analyser.Analyse(), hanxin::kOk);
    std::vector<int> modes;
    // A segment begins with its 4-bit mode indicator. The ECI cases expect just {2}, so a
    // designator is expected to add no entry of its own.
    for (const auto& segment : analyser.Segments()) modes.push_back(hanxin::ReadBits(segment->Begin(), 4));
    return modes;
}

// A fixed seed gives the same bytes on every run and platform, because the standard defines the
// output of mt19937. A failing symbol can therefore be made again.
std::string RandomBytes(std::size_t count, unsigned seed) {
    std::mt19937 rng(seed);
    std::string bytes(count, '\0');
    for (auto& b : bytes) b = static_cast<char>(rng() & 0xFF);
    return bytes;
}

}  // namespace

TEST(HanxinSymbolMatrix, EveryDataModeDecodesByteExact) {
    REQUIRE_ZINT();
    // Chinese input reaches zint as UTF-8, while the payload is expected in GB 18030. The modes
    // are checked as well because text that zint encoded in another mode would still decode, and
    // the case would no longer exercise what it is there for. With both regions the expected list
    // is {4}: changing region inside a segment does not start a new one.
    struct Case {
        const char* name;
        std::string input;      // given to zint
        std::string options;    // extra zint options
        std::string expected;   // payload bytes
        std::vector<int> modes; // mode indicators zint chose
    } cases[] = {
        {"numeric", "0123456789012", "", "0123456789012", {1}},
        {"numeric one digit left", "1234567", "", "1234567", {1}},
        {"text with text 2 punctuation", "HELLO, world! ab", "", "HELLO, world! ab", {2}},
        {"text then numeric", "Invoice 1234567890123", "", "Invoice 1234567890123", {2, 1}},
        {"binary every byte", std::string("\x00\x01\x7f\x80\xfe\xff", 6), "--binary", std::string("\x00\x01\x7f\x80\xfe\xff", 6), {3}},
        {"region 1 with punctuation and pinyin", "啊啊啊啊　ā啊", "", Gb18030("啊啊啊啊　ā啊"), {4}},
        {"region 2 first", "亍亍亍亍啊啊啊啊", "", Gb18030("亍亍亍亍啊啊啊啊"), {5}},
        {"both regions", "啊啊啊啊亍亍亍亍啊啊", "", Gb18030("啊啊啊啊亍亍亍亍啊啊"), {4}},
        {"GB 18030 two-byte", "丂丂丂丂丂", "--fullmultibyte", Gb18030("丂丂丂丂丂"), {6}},
        {"GB 18030 four-byte", "𠀀", "", Gb18030("𠀀"), {7}},
        {"ECI designator of 8 bits", "text", "--eci=3", "text", {2}},
        {"ECI designator of 16 bits", "text", "--eci=899", "text", {2}},
        {"ECI designator of 24 bits", "text", "--eci=123456", "text", {2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Matrix m = ZintSymbol(c.input, 5, 1, 1, c.options);
        ASSERT_FALSE(m.Empty());
        hanxin::SymbolDecoder decoder;
        ASSERT_EQ(decoder.Decode(m.modules.data(), m.n, m.n), hanxin::kOk);
        // Hex keeps a mismatch readable when the payload holds control bytes or GB 18030
        // sequences.
        EXPECT_EQ(testsupport::ToHex(Decoded(decoder)), testsupport::ToHex(c.expected));
        EXPECT_EQ(SegmentModes(m, decoder), c.modes);
    }
}

// Covers 5 versions x 4 levels x 4 masks, 80 symbols, each made by its own call to zint.
TEST(HanxinSymbolMatrix, VersionsLevelsAndMasks) {
    REQUIRE_ZINT();
    const std::string text = "Han Xin 汉信码 0123456789 发票密文";
    const std::string expected = Gb18030(text);
    for (int version : {1, 4, 11, 22, 84}) {
        for (int level = 0; level < 4; ++level) {
            for (int mask = 0; mask < 4; ++mask) {
                SCOPED_TRACE("version " + std::to_string(version) + " level " + std::to_string(level) + " mask " + std::to_string(mask));
                // Versions 1 and 4 get shorter inputs, since the same input has to fit at all four
                // levels, including the one with the least room for data.
                const std::string input = version == 1 ? std::string("12345") : version == 4 ? std::string("汉字0123456789") : text;
                Matrix m = ZintSymbol(input, version, level, mask);
                ASSERT_FALSE(m.Empty());
                // The side grows by two modules a version: 23 for version 1, 43 for version 11,
                // 189 for version 84. This also confirms that zint kept the requested version.
                ASSERT_EQ(m.n, 21 + 2 * version);
                hanxin::SymbolDecoder decoder;
                ASSERT_EQ(decoder.Decode(m.modules.data(), m.n, m.n), hanxin::kOk);
                // The long text was converted once before the loops. Only the short inputs go
                // through iconv here.
                EXPECT_EQ(Decoded(decoder), version == 11 || version == 22 || version == 84 ? expected : Gb18030(input));
                // Decode receives nothing but the modules and the side, so these three values must
                // have been read from the symbol itself.
                EXPECT_EQ(decoder.Version(), version);
                EXPECT_EQ(decoder.Level(), level);
                EXPECT_EQ(decoder.Mask(), mask);
            }
        }
    }
}

// Every row of the version table: a symbol of each version and level filled with binary data up to
// what the table says the level holds decodes, each block passing its Reed-Solomon check.
TEST(HanxinSymbolMatrix, EveryVersionAndLevelOfTheTable) {
    REQUIRE_ZINT();
    const auto& table = hanxin::VersionLib::Instance();
    ASSERT_EQ(table.VersionCount(), 84);
    // Each version and level twice: filled to what the level holds, and two bytes over it.
    std::vector<hanxin_test::ZintRequest> requests;
    for (int version = 1; version <= 84; ++version) {
        for (int level = 0; level < 4; ++level) {
            // Every row must exist before its capacity is used below; a gap in the table ends the
            // test here, before zint is started.
            const hanxin::VersionInfo* info = table.Find(version, level);
            ASSERT_NE(info, nullptr) << "version " << version << " level " << level;
            // indicator 4 + count 13 + end 4 bits leave dataCodewords - 3 whole bytes
            const std::string data = RandomBytes(static_cast<std::size_t>(info->dataCodewords - 3), version * 4 + level);
            // Requests go in as pairs, the fitting one at an even index and the oversized one
            // right after it; the checking loop relies on this. The mask (version + level) % 4
            // varies along the table, for example 1 for version 1 level 0 and 0 for version 1
            // level 3.
            requests.push_back({data, version, level, (version + level) % 4, "--binary"});
            // With 21 data codewords there are 168 bits: 18 bytes need 18 * 8 + 21 = 165 and fit,
            // while these 20 bytes need 181. Their content does not matter, so one seed serves for
            // all.
            requests.push_back({RandomBytes(data.size() + 2, 1), version, level, 0, "--binary"});
        }
    }
    // All 84 * 4 * 2 = 672 requests go through a single shell. The results keep the order of the
    // requests, so an index means the same in both vectors.
    const std::vector<Matrix> symbols = hanxin_test::ZintSymbols(requests);
    for (std::size_t i = 0; i < requests.size(); i += 2) {
        const hanxin_test::ZintRequest& r = requests[i];
        SCOPED_TRACE("version " + std::to_string(r.version) + " level " + std::to_string(r.level));
        const Matrix& m = symbols[i];
        ASSERT_FALSE(m.Empty()) << "zint refused " << r.data.size() << " bytes";
        hanxin::SymbolDecoder decoder;
        ASSERT_EQ(decoder.Decode(m.modules.data(), m.n, m.n), hanxin::kOk);
        EXPECT_EQ(Decoded(decoder), r.data);
        // dataCodewords - 1 bytes need more bits than the level holds: zint must refuse them
        EXPECT_TRUE(symbols[i + 1].Empty());
    }
}

TEST(HanxinSymbolMatrix, RefusesMatricesOfTheWrongShape) {
    // Large enough for every non-null call below, even 23 x 24, so a wrongly accepted shape would
    // show up as a wrong result code and not as a read past the buffer.
    std::vector<uint8_t> modules(24 * 24, 0);
    hanxin::SymbolDecoder decoder;
    EXPECT_EQ(decoder.Decode(nullptr, 23, 23), hanxin::kBadArgument);
    EXPECT_EQ(decoder.Decode(modules.data(), 22, 22), hanxin::kBadArgument);
    EXPECT_EQ(decoder.Decode(modules.data(), 23, 24), hanxin::kBadArgument);
    // 23 is a valid side, so the shape passes and the all-light content is what gets refused, with
    // a different code.
    EXPECT_EQ(decoder.Decode(modules.data(), 23, 23), hanxin::kNothingFound);
    // After four failures on one decoder there must be no payload to pick up.
    EXPECT_EQ(decoder.Data(), nullptr);
    EXPECT_EQ(decoder.Length(), 0);
}

TEST(HanxinSymbolMatrix, DamagedFunctionInformationStrips) {
    REQUIRE_ZINT();
    Matrix original = ZintSymbol("certified", 11, 1, 1);
    ASSERT_FALSE(original.Empty());
    // Inverts each module of the strip, so no bit of it stays right. Applying it twice to one
    // corner would restore the strip.
    auto wipe = [](Matrix& m, int corner) {
        for (int i = 0; i < hanxin::kInfoStripLength; ++i) {
            auto p = hanxin::InfoStripModule(m.n, corner, i);
            m.At(p.column, p.row) ^= 1;
        }
    };
    // Strips 0 and 2 carry the first half of the word, strips 1 and 3 the second. One intact strip
    // of each half is enough: with 0 and 3 damaged, 2 and 1 still make a whole word, but with 0
    // and 2 damaged the first half is lost.
    struct Case { const char* name; std::vector<int> damaged; int expected; } cases[] = {
        {"strips 0 and 1 damaged, 2 and 3 decode", {0, 1}, hanxin::kOk},
        {"strips 0 and 3 damaged, 2 and 1 decode", {0, 3}, hanxin::kOk},
        {"strips 2 and 3 damaged, 0 and 1 decode", {2, 3}, hanxin::kOk},
        {"both first halves damaged", {0, 2}, hanxin::kNothingFound},
        {"both second halves damaged", {1, 3}, hanxin::kNothingFound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh copy, otherwise the damage of earlier cases would add up.
        Matrix m = original;
        for (int corner : c.damaged) wipe(m, corner);
        hanxin::SymbolDecoder decoder;
        ASSERT_EQ(decoder.Decode(m.modules.data(), m.n, m.n), c.expected);
        if (c.expected == hanxin::kOk) {
            EXPECT_EQ(Decoded(decoder), "certified");
        }
    }
}

TEST(HanxinSymbolMatrix, FunctionInformationOutsideTheTableIsNotDecodable) {
    REQUIRE_ZINT();
    Matrix m = ZintSymbol("12345", 1, 0, 0);
    ASSERT_FALSE(m.Empty());
    // Find, by trying every check-symbol pattern, words whose version field is 20
    // (version 0) and 105 (version 85), and write them into all four strips.
    for (int field : {20, 105}) {
        SCOPED_TRACE(field);
        std::vector<uint8_t> word(hanxin::kInfoWordLength, 0);
        // The first 8 bits hold version + 20, most significant bit first, so 21 to 104 stand for
        // versions 1 to 84 and the two fields tried lie just outside. 20 becomes 00010100. Bits 8
        // to 11 stay zero, for level 0 and mask 0.
        for (int b = 0; b < 8; ++b) word[b] = static_cast<uint8_t>((field >> (7 - b)) & 1);
        bool found = false;
        // Trying all 65536 patterns of the 16 check bits avoids needing an encoder for them. The
        // loop ends before the next pattern is written, so word still holds the match.
        for (int check = 0; check < (1 << 16) && !found; ++check) {
            for (int b = 0; b < 16; ++b) word[12 + b] = static_cast<uint8_t>((check >> (15 - b)) & 1);
            int version = 0, level = -1, mask = -1;
            // The word decoder itself accepts these versions, so the refusal expected below has to
            // come from a later step of SymbolDecoder.
            found = hanxin::DecodeFunctionInformation(word.data(), &version, &level, &mask) == hanxin::kOk &&
                    version == field - 20 && level == 0 && mask == 0;
        }
        ASSERT_TRUE(found);
        Matrix bad = m;
        for (int corner = 0; corner < 4; ++corner) {
            for (int i = 0; i < hanxin::kInfoStripLength; ++i) {
                auto p = hanxin::InfoStripModule(m.n, corner, i);
                // Even corners take the first half of the word and odd corners the second, so all
                // four strips agree and none can supply a valid version.
                bad.At(p.column, p.row) = word[static_cast<std::size_t>((corner % 2) * hanxin::kInfoStripLength + i)];
            }
        }
        hanxin::SymbolDecoder decoder;
        EXPECT_EQ(decoder.Decode(bad.modules.data(), bad.n, bad.n), hanxin::kNothingFound);
    }
}

TEST(HanxinSymbolMatrix, VersionDisagreeingWithTheMatrixSize) {
    REQUIRE_ZINT();
    Matrix m = ZintSymbol("12345", 2, 0, 0);  // 25 x 25
    ASSERT_FALSE(m.Empty());
    // A 27 x 27 matrix whose four strips state version 2: it must be refused, not read past.
    Matrix larger;
    larger.n = 27;
    larger.modules.assign(27 * 27, 0);
    for (int corner = 0; corner < 4; ++corner) {
        for (int i = 0; i < hanxin::kInfoStripLength; ++i) {
            auto from = hanxin::InfoStripModule(25, corner, i);
            auto to = hanxin::InfoStripModule(27, corner, i);
            // Module i of a strip moves to module i of the same strip at the larger size, so the
            // word stays readable. A side of 27 belongs to version 3, hence a bad argument and not
            // "nothing found".
            larger.At(to.column, to.row) = m.At(from.column, from.row);
        }
    }
    hanxin::SymbolDecoder decoder;
    EXPECT_EQ(decoder.Decode(larger.modules.data(), 27, 27), hanxin::kBadArgument);
}

TEST(HanxinSymbolMatrix, DecodingLeavesTheMatrixUnchanged) {
    REQUIRE_ZINT();
    Matrix m = ZintSymbol("same bytes twice", 11, 1, 1);
    ASSERT_FALSE(m.Empty());
    const std::vector<uint8_t> before = m.modules;
    const hanxin::VersionInfo* info = hanxin::VersionLib::Instance().Find(11, 1);
    // The symbol was made with mask 1. The failed attempt runs on the same modules first, so the
    // decodes after it also show that it left nothing behind.
    hanxin::HighSpeedDecoder wrongMask(*info, 2, m.modules.data(), m.n);
    EXPECT_NE(wrongMask.Decode(), hanxin::kOk);
    hanxin::HighSpeedDecoder decoder(*info, 1, m.modules.data(), m.n);
    ASSERT_EQ(decoder.Decode(), hanxin::kOk);
    // Copied out before the second Decode, so the comparison does not depend on what that call
    // does to the decoder's buffer.
    std::string first(reinterpret_cast<const char*>(decoder.Data()), static_cast<std::size_t>(decoder.Length()));
    ASSERT_EQ(decoder.Decode(), hanxin::kOk);
    std::string second(reinterpret_cast<const char*>(decoder.Data()), static_cast<std::size_t>(decoder.Length()));
    EXPECT_EQ(first, "same bytes twice");
    EXPECT_EQ(second, first);
    EXPECT_EQ(m.modules, before);
}

// The tables are built on first use; several threads decoding at once must all see them whole.
TEST(HanxinSymbolMatrix, ConcurrentDecodesAgree) {
    REQUIRE_ZINT();
    Matrix m = ZintSymbol("parallel 并行", 22, 2, 3);
    ASSERT_FALSE(m.Empty());
    // Converted before the threads start, so they only compare against it and never launch iconv.
    const std::string expected = Gb18030("parallel 并行");
    std::vector<std::thread> threads;
    std::vector<int> ok(4, 0);
    for (int t = 0; t < 4; ++t) {
        // The index is captured by value because the loop variable goes on changing. Each thread
        // has its own decoder and counts in its own element of ok, so only the matrix and the
        // expected text are shared, and both are just read.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 5; ++i) {
                hanxin::SymbolDecoder decoder;
                if (decoder.Decode(m.modules.data(), m.n, m.n) == hanxin::kOk && Decoded(decoder) == expected) ++ok[t];
            }
        });
    }
    // The counters may be read only after every thread has been joined.
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(ok, std::vector<int>(4, 5));
}
