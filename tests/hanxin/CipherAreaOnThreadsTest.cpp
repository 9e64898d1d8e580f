// The cipher-area reader with its attempts shared out over threads gives exactly the answer and the
// arrays of the reader that runs them in order: over random pages (inks that need different
// thresholds, unreadable codes, inverted; printed without blur or noise, so that the repeated
// binarisations are skipped and a page reads quickly even through all attempts) and thread counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <random>
#include <sched.h>
#include <string>

#include "tests/hanxin/CipherPage.h"
#include "tests/hanxin/ZintFixture.h"
#include "hanxin/CipherAreaDecoder.h"

using hanxin_test::ComposePage;
using hanxin_test::Ink;
using hanxin_test::Matrix;
using hanxin_test::PageLayout;
using hanxin_test::Picture;

namespace {

// The caller's arrays after a read; they start filled with one byte value so that untouched parts
// compare too.
struct Arrays {
    int result = 99;
    std::array<std::uint8_t, 2000> payloads;
    std::array<std::int32_t, 4> lengths;
    std::array<hanxin::Point, 4> corners;
    Arrays() {
        payloads.fill(0x5A);
        std::memset(lengths.data(), 0x5A, sizeof lengths);
        std::memset(static_cast<void*>(corners.data()), 0x5A, sizeof corners);
    }
    bool operator==(const Arrays& o) const {
        return result == o.result && payloads == o.payloads && lengths == o.lengths &&
               std::memcmp(corners.data(), o.corners.data(), sizeof corners) == 0;
    }
};

Arrays InOrder(const Picture& page, int mode, int scannerClass) {
    Arrays a;
    a.result = hanxin::DecodeCipherAreaCodes(page.pixels.data(), page.width, page.height, page.width, a.payloads.data(),
                                             a.lengths.data(), a.corners.data(), mode, scannerClass);
    return a;
}

Arrays OnThreads(const Picture& page, int mode, int scannerClass, int threads) {
    Arrays a;
    a.result = hanxin::DecodeCipherAreaCodesOnThreads(page.pixels.data(), page.width, page.height, page.width,
                                                      a.payloads.data(), a.lengths.data(), a.corners.data(), mode,
                                                      scannerClass, threads);
    return a;
}

// A stand-in for the symbol reader that answers at once from the window it is given: a window
// "decodes" when a hash of its binarised pixels says so, into 8 bytes of that hash. Each attempt
// binarises the band its own way, so codes read at some thresholds and not at others, as on real
// pages, and every ordering question (first full reading, merge) comes up quickly.
int HashingDecodeImage(int, int, hanxin::SymbolImageParams* params, hanxin::SymbolResult** out, int* count) {
    std::uint64_t hash = 1469598103934665603ull;
    for (std::uint32_t y = 0; y < params->height; ++y)
        for (std::uint32_t x = 0; x < params->width; ++x) {
            hash ^= params->image[static_cast<std::size_t>(y) * params->stride + x];
            hash *= 1099511628211ull;
        }
    if ((hash >> 17) % 3 != 0) return -2;
    auto* result = new hanxin::SymbolResult{};
    result->data = new std::uint8_t[9];
    std::memcpy(result->data, &hash, 8);
    result->data[8] = 0;
    result->length = 8;
    result->corners[0] = {static_cast<int>(hash % 97), static_cast<int>(hash % 89)};
    result->corners[2] = {static_cast<int>(hash % 83), static_cast<int>(hash % 79)};
    *out = result;
    if (count != nullptr) *count = 1;
    return 0;
}

int FreeHashingResults(hanxin::SymbolResult* results, int) {
    if (results != nullptr) delete[] results->data;
    delete results;
    return 0;
}

const hanxin::SymbologyModule* HashingModule() {
    static const hanxin::SymbologyModule module = [] {
        hanxin::SymbologyModule m = *hanxin::GetSymbologyModule();
        m.decodeImage = HashingDecodeImage;
        m.freeResults = FreeHashingResults;
        return m;
    }();
    return &module;
}

Arrays InOrderWith(const Picture& page, int mode, int scannerClass, const hanxin::SymbologyModule* module) {
    Arrays a;
    a.result = hanxin::DecodeCipherAreaCodes(page.pixels.data(), page.width, page.height, page.width, a.payloads.data(),
                                             a.lengths.data(), a.corners.data(), mode, scannerClass, module);
    return a;
}

Arrays OnThreadsWith(const Picture& page, int mode, int scannerClass, int threads, const hanxin::SymbologyModule* module) {
    Arrays a;
    a.result = hanxin::DecodeCipherAreaCodesOnThreads(page.pixels.data(), page.width, page.height, page.width,
                                                      a.payloads.data(), a.lengths.data(), a.corners.data(), mode,
                                                      scannerClass, threads, 0, module);
    return a;
}

class CipherAreaOnThreads : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!hanxin_test::HaveZint()) return;
        for (int k = 0; k < 4; ++k) {
            std::mt19937 random(2600 + k);
            std::string data(111, '\0');
            for (char& c : data) c = static_cast<char>(random() & 0xFF);
            symbols_[k] = hanxin_test::ZintSymbol(data, 11, 0, k, "--binary");
        }
    }
    void SetUp() override {
        REQUIRE_ZINT();
        for (const Matrix& m : symbols_) ASSERT_EQ(m.n, 43) << "zint made no version 11 symbol";
    }
    static std::array<Matrix, 4> symbols_;
};

std::array<Matrix, 4> CipherAreaOnThreads::symbols_;

}  // namespace

TEST_F(CipherAreaOnThreads, RandomPagesReadAsInOrder) {
    std::mt19937 random(26);
    const Ink kInks[] = {Ink{0, 255}, Ink{60, 150}, Ink{170, 255}, Ink{90, 235}, Ink{20, 60}, Ink{110, 140}};
    int full = 0, partial = 0;
    for (int n = 0; n < 16; ++n) {
        PageLayout layout;
        for (Ink& ink : layout.inks) ink = kInks[random() % std::size(kInks)];
        std::array<Matrix, 4> symbols = symbols_;
        if (random() % 3 == 0) hanxin_test::BlotModules(symbols[random() % 4], 9, 9, 34, 34);
        if (n % 8 == 7) layout.noise = 5.0;  // every grey value: no two attempts alike
        layout.inverted = random() % 5 == 0;
        layout.seed = static_cast<unsigned>(random());
        const int mode = layout.inverted ? 2 : 0;
        const int scannerClass = static_cast<int>(random() % 5);
        const Picture page = ComposePage(symbols, layout);
        const Arrays expected = InOrderWith(page, mode, scannerClass, HashingModule());
        (expected.result == hanxin::kAllCodesRead ? full : partial)++;
        for (int threads : {2, 8}) {
            const Arrays got = OnThreadsWith(page, mode, scannerClass, threads, HashingModule());
            EXPECT_TRUE(got == expected) << "page " << n << ", " << threads << " threads: " << got.result << " against "
                                         << expected.result;
        }
    }
    EXPECT_GT(full, 2) << "pages read in full";
    EXPECT_GT(partial, 1) << "pages not read in full";
}

TEST_F(CipherAreaOnThreads, ZintPagesReadAsInOrder) {
    // A page read at the first attempt; codes readable only at different thresholds (every attempt
    // runs and the merge decides); and a page with one code wiped (no full reading).
    std::array<Matrix, 4> wiped = symbols_;
    hanxin_test::BlotModules(wiped[2], 9, 9, 34, 34);
    PageLayout merged;
    merged.inks = {Ink{60, 150}, Ink{60, 150}, Ink{170, 255}, Ink{170, 255}};
    struct Case { const char* name; Picture page; int expected; } cases[] = {
        {"clean page", ComposePage(symbols_, PageLayout{}), hanxin::kAllCodesRead},
        {"merged codes", ComposePage(symbols_, merged), hanxin::kAllCodesRead},
        {"one code wiped", ComposePage(wiped, PageLayout{}), 13},
    };
    for (const Case& c : cases) {
        const Arrays expected = InOrder(c.page, 0, 1);
        EXPECT_EQ(expected.result, c.expected) << c.name;
        EXPECT_TRUE(OnThreads(c.page, 0, 1, 8) == expected) << c.name;
    }
}

TEST(CipherAreaOnThreadsEntry, RefusalsAsInOrder) {
    std::uint8_t grey[16] = {};
    std::uint8_t payloads[2000];
    std::int32_t lengths[4];
    hanxin::Point corners[4];
    EXPECT_EQ(hanxin::DecodeCipherAreaCodesOnThreads(nullptr, 4, 4, 4, payloads, lengths, corners, 0, 1, 4), -3);
    EXPECT_EQ(hanxin::DecodeCipherAreaCodesOnThreads(grey, 4, 4, 4, nullptr, lengths, corners, 0, 1, 4), -3);
    EXPECT_EQ(hanxin::DecodeCipherAreaCodesOnThreads(grey, 4, 4, 3, payloads, lengths, corners, 0, 1, 4), -5);
    EXPECT_EQ(hanxin::DecodeCipherAreaCodesOnThreads(grey, 4, 4, 4, payloads, lengths, corners, 0, 1, 0),
              hanxin::DecodeCipherAreaCodes(grey, 4, 4, 4, payloads, lengths, corners, 0, 1))
        << "a tiny page, default thread count";
    EXPECT_GE(hanxin::DefaultAttemptThreads(), 1);
    EXPECT_LE(hanxin::DefaultAttemptThreads(), hanxin::kMaxAttemptThreads);
}

// The attempt threads follow the CPUs the process may run on (as taskset or a container sets them),
// not the machine's cores.
TEST(CipherAreaOnThreadsEntry, ThreadsFollowTheCpusTheProcessMayUse) {
    cpu_set_t saved;
    ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
    const int allowed = CPU_COUNT(&saved);
    const int usable = hanxin::UsableCpus();  // fewer than allowed only under a CPU quota
    EXPECT_LE(usable, allowed);
    EXPECT_EQ(hanxin::DefaultAttemptThreads(), std::min(hanxin::UsableCpus(), hanxin::kMaxAttemptThreads));
    int first = 0;
    while (!CPU_ISSET(first, &saved)) ++first;
    for (int wanted : {1, 2}) {
        if (wanted > allowed) continue;
        cpu_set_t fewer;
        CPU_ZERO(&fewer);
        for (int cpu = first, taken = 0; taken < wanted && cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &saved)) CPU_SET(cpu, &fewer), ++taken;
        ASSERT_EQ(sched_setaffinity(0, sizeof fewer, &fewer), 0);
        EXPECT_EQ(hanxin::UsableCpus(), std::min(wanted, usable));
        EXPECT_EQ(hanxin::DefaultAttemptThreads(), std::min(wanted, usable));
        ASSERT_EQ(sched_setaffinity(0, sizeof saved, &saved), 0);
    }
}

TEST_F(CipherAreaOnThreads, AWorkBudgetDropsAttemptsOnlyWhenNothingWasRead) {
    // No code readable anywhere: the budget changes nothing but the work.
    std::array<Matrix, 4> wiped = symbols_;
    for (Matrix& m : wiped) hanxin_test::BlotModules(m, 9, 9, 34, 34);
    const Picture unreadable = ComposePage(wiped, PageLayout{});
    Arrays withBudget;
    withBudget.result = hanxin::DecodeCipherAreaCodesOnThreads(
        unreadable.pixels.data(), unreadable.width, unreadable.height, unreadable.width, withBudget.payloads.data(),
        withBudget.lengths.data(), withBudget.corners.data(), 0, 1, 8, 16);
    EXPECT_TRUE(withBudget == InOrder(unreadable, 0, 1));

    // Codes read within the budget: the other attempts may still run, and the codes' bytes are those
    // read in order (the corner points may come from another attempt).
    PageLayout merged;
    merged.inks = {Ink{60, 150}, Ink{60, 150}, Ink{170, 255}, Ink{170, 255}};
    const Picture page = ComposePage(symbols_, merged);
    Arrays budgeted;
    budgeted.result = hanxin::DecodeCipherAreaCodesOnThreads(page.pixels.data(), page.width, page.height, page.width,
                                                             budgeted.payloads.data(), budgeted.lengths.data(),
                                                             budgeted.corners.data(), 0, 1, 8, 2);
    const Arrays mergedInOrder = InOrder(page, 0, 1);
    EXPECT_EQ(budgeted.result, mergedInOrder.result);
    EXPECT_EQ(budgeted.payloads, mergedInOrder.payloads);
    EXPECT_EQ(budgeted.lengths, mergedInOrder.lengths);

    // Codes readable only with thresholds in (104, 106], class 2's attempts 37 and 38, and at no
    // earlier attempt: the budget's attempts span the table's thresholds, so they are read all the same.
    PageLayout late;
    late.inks = {Ink{104, 106}, Ink{104, 106}, Ink{104, 106}, Ink{104, 106}};
    late.otherPrinting = false;
    const Picture latePage = ComposePage(symbols_, late);
    const Arrays inOrder = InOrder(latePage, 0, 2);
    for (int threads : {1, 2, 8}) {
        Arrays cut;
        cut.result = hanxin::DecodeCipherAreaCodesOnThreads(latePage.pixels.data(), latePage.width, latePage.height,
                                                            latePage.width, cut.payloads.data(), cut.lengths.data(),
                                                            cut.corners.data(), 0, 2, threads, 8);
        EXPECT_EQ(inOrder.result, hanxin::kAllCodesRead);
        EXPECT_EQ(cut.result, inOrder.result) << threads << " threads";
        EXPECT_EQ(cut.payloads, inOrder.payloads) << threads << " threads";
        EXPECT_EQ(cut.lengths, inOrder.lengths) << threads << " threads";
    }
}
