// The version table's geometry, the function-pattern map and the codeword de-interleaving.
#include <gtest/gtest.h>

#include "hanxin/CCodeMatrixExtract.h"
#include "hanxin/HanxinTypes.h"
#include "hanxin/VersionLib.h"

namespace {

// Draws the version's function map and counts the entries marked kDataModule; each comparison adds
// 0 or 1.
int DataModules(const hanxin::VersionInfo& info) {
    hanxin::CCodeMatrixOperator op(info);
    std::vector<uint8_t> map;
    op.DrawFunctionMap(map);
    int count = 0;
    for (uint8_t v : map) count += v == hanxin::CCodeMatrixOperator::kDataModule;
    return count;
}

}  // namespace

TEST(HanxinCodewordMatrix, GeometryOfTellingVersions) {
    // The columns hang together as n = r + k * m, for example 17 + 16 * 3 = 65 for version 22, and
    // total = dataModules / 8 rounded down, 3383 / 8 = 422. A changed row has to keep both
    // relations.
    struct Case { int version; int n; int r; int k; int m; int dataModules; int total; } cases[] = {
        {1, 23, 23, 0, 0, 205, 25},
        {3, 27, 27, 0, 0, 405, 50},
        {4, 29, 15, 14, 1, 439, 54},
        {11, 43, 15, 14, 2, 1289, 161},
        {22, 65, 17, 16, 3, 3383, 422},
        {84, 189, 19, 17, 10, 31091, 3886},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        const hanxin::VersionInfo* info = hanxin::VersionLib::Instance().Find(c.version, 0);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->size, c.n);
        EXPECT_EQ(info->r, c.r);
        EXPECT_EQ(info->k, c.k);
        EXPECT_EQ(info->m, c.m);
        EXPECT_EQ(info->totalCodewords, c.total);
        EXPECT_EQ(DataModules(*info), c.dataModules);
    }
}

// Every version leaves its codeword bits plus 0 to 7 remainder modules, the same at every level;
// every level's blocks add up and hold t = (codewords - data) / 2.
TEST(HanxinCodewordMatrix, EveryVersionHoldsItsCodewords) {
    const auto& table = hanxin::VersionLib::Instance();
    for (int version = 1; version <= 84; ++version) {
        SCOPED_TRACE(version);
        // Counted once at level 0; the loop below holds all four levels to this one number.
        // Version 11 has 1289 data modules and 161 codewords, which leaves 1289 - 1288 = 1
        // remainder module.
        const int modules = DataModules(*table.Find(version, 0));
        for (int level = 0; level < 4; ++level) {
            const hanxin::VersionInfo* info = table.Find(version, level);
            EXPECT_GE(modules - info->totalCodewords * 8, 0);
            EXPECT_LE(modules - info->totalCodewords * 8, 7);
            EXPECT_EQ(info->totalCodewords, table.Find(version, 0)->totalCodewords);
            int total = 0, data = 0;
            for (const auto& block : info->blocks) {
                total += block.codewords;
                data += block.data;
                EXPECT_EQ(block.t, (block.codewords - block.data) / 2);
                // 255 is the longest Reed-Solomon block over eight-bit symbols.
                EXPECT_LE(block.codewords, 255);
            }
            EXPECT_EQ(total, info->totalCodewords);
            EXPECT_EQ(data, info->dataCodewords);
            EXPECT_EQ(static_cast<int>(info->blocks.size()), info->blockCount);
            // The total is equal at every level, so strictly less data means more check codewords
            // with each step up.
            if (level > 0) {
                EXPECT_LT(info->dataCodewords, table.Find(version, level - 1)->dataCodewords);
            }
        }
    }
}

TEST(HanxinCodewordMatrix, OutOfRangeVersionOrLevelHasNoRecord) {
    const auto& table = hanxin::VersionLib::Instance();
    EXPECT_EQ(table.Find(0, 0), nullptr);
    EXPECT_EQ(table.Find(85, 0), nullptr);
    EXPECT_EQ(table.Find(11, -1), nullptr);
    EXPECT_EQ(table.Find(11, 4), nullptr);
    // The highest valid pair, so that the refusals above mark the exact limits of 1 to 84 and 0 to
    // 3.
    EXPECT_NE(table.Find(84, 3), nullptr);
}

TEST(HanxinCodewordMatrix, MasksUseOneBasedCoordinates) {
    EXPECT_FALSE(hanxin::MaskBit(0, 1, 1));
    EXPECT_TRUE(hanxin::MaskBit(1, 1, 1));   // module (0, 0): i + j = 2
    EXPECT_FALSE(hanxin::MaskBit(1, 1, 2));
    EXPECT_TRUE(hanxin::MaskBit(2, 1, 2));   // ((3 mod 3) + (2 mod 3)) mod 2 = 0
    // Here i + j = 2 and j = 1: (2 + 1) mod 2 = 1, so the bit is not set.
    EXPECT_FALSE(hanxin::MaskBit(2, 1, 1));
    EXPECT_TRUE(hanxin::MaskBit(3, 1, 1));   // 0 + 0 + 1 + 1
    EXPECT_FALSE(hanxin::MaskBit(3, 2, 3));  // 2 + 1 + 2 + 0
}

TEST(HanxinCodewordMatrix, DeinterleavingTakesEveryThirteenthCodeword) {
    constexpr int kTotal = 161;
    std::vector<uint8_t> bits(kTotal * 8);
    // Each codeword holds its own read index, most significant bit first; 161 values fit in eight
    // bits, so a position's value tells where it was read from.
    for (int q = 0; q < kTotal; ++q)
        for (int b = 0; b < 8; ++b) bits[static_cast<std::size_t>(q * 8 + b)] = static_cast<uint8_t>((q >> (7 - b)) & 1);
    ASSERT_EQ(hanxin::DeinterleaveCodewords(bits.data(), kTotal * 8), hanxin::kOk);
    auto at = [&](int position) {
        int v = 0;
        for (int b = 0; b < 8; ++b) v = (v << 1) | bits[static_cast<std::size_t>(position * 8 + b)];
        return v;
    };
    // read order: 0, 13, ..., 156, then 1, 14, ..., 157, ..., then 12, 25, ..., 155
    EXPECT_EQ(at(0), 0);
    EXPECT_EQ(at(13), 1);
    EXPECT_EQ(at(156), 12);
    EXPECT_EQ(at(1), 13);
    EXPECT_EQ(at(157), 25);
    // 161 = 12 * 13 + 5, so the read passes starting at 0 to 4 have 13 codewords and those
    // starting at 5 to 12 have 12. Position 12 starts the last pass, after 65 + 84 = 149
    // codewords.
    EXPECT_EQ(at(12), 5 * 13 + 7 * 12);
    EXPECT_EQ(at(155), kTotal - 1);
}
