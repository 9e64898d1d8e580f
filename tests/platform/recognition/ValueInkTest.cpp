// The ink around a value's word: what stands beside the characters tesseract boxed makes the value
// doubtful (a character the word left out, however thin), while the form's rules through the line
// and the value's own characters do not.
#include <gtest/gtest.h>

#include <cctype>

#include "platform/recognition/FieldConfirmation.h"
#include "platform/recognition/ForeignInk.h"

namespace rec = platform::recognition;

namespace {

constexpr int kTop = 40, kHeight = 24, kWidth = 14, kPitch = 22, kLeft = 60, kCount = 10;

struct BesideMark {
    int left, top, width, height;
};

struct InkCase {
    const char* name;
    std::vector<BesideMark> extra;  // besides the ten characters of the value
    int boxed;                // how many of them the word's box holds
    bool foreign;
};

void PrintTo(const InkCase& c, std::ostream* os) { *os << c.name; }

class ValueInk : public ::testing::TestWithParam<InkCase> {};

TEST_P(ValueInk, FindsWhatStandsBesideTheWord) {
    const InkCase& c = GetParam();
    platform::image::GreyImage page;
    page.width = 500, page.height = 120;
    page.pixels.assign(static_cast<std::size_t>(page.width) * page.height, 250);
    auto fill = [&](const BesideMark& m) {
        for (int y = m.top; y < m.top + m.height; ++y)
            for (int x = m.left; x < m.left + m.width; ++x) page.pixels[static_cast<std::size_t>(y) * page.width + x] = 10;
    };
    // Characters as rings, so that each is one blob of a character's size.
    for (int i = 0; i < kCount; ++i) {
        const int x = kLeft + i * kPitch;
        fill({x, kTop, kWidth, 3}), fill({x, kTop + kHeight - 3, kWidth, 3});
        fill({x, kTop, 3, kHeight}), fill({x + kWidth - 3, kTop, 3, kHeight});
    }
    for (const BesideMark& m : c.extra) fill(m);
    const rec::FormPlacement form;
    const rec::PageText text(page, form);
    rec::Word word;
    word.left = kLeft, word.top = kTop, word.right = kLeft + (c.boxed - 1) * kPitch + kWidth, word.bottom = kTop + kHeight;
    const rec::ValueInk ink = rec::ValueCells(page, text, word);
    EXPECT_EQ(ink.foreign, c.foreign) << ink.why;
    if (!c.foreign) {
        EXPECT_EQ(ink.cells.size(), static_cast<std::size_t>(c.boxed));
    }
}

const int kAfter = kLeft + (kCount - 1) * kPitch + kWidth;

INSTANTIATE_TEST_SUITE_P(
    Cases, ValueInk,
    ::testing::Values(InkCase{"the whole value", {}, kCount, false},
                      InkCase{"a rule through the band beside it", {{kAfter + 10, 0, 2, 120}}, kCount, false},
                      InkCase{"a rule along the line under it", {{0, kTop + kHeight + 6, 500, 2}}, kCount, false},
                      InkCase{"its last character left out of the word", {}, kCount - 1, true},
                      InkCase{"a thin character left out, close after it", {{kAfter + 12, kTop, 4, kHeight}}, kCount, true},
                      InkCase{"a stroke taller than the characters", {{kLeft + 30, kTop - 14, 3, kHeight + 28}}, kCount, true}),
    [](const auto& info) {
        std::string name;
        for (const char* c = info.param.name; *c != '\0'; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

// Only a character with a descender reaches below the line of the others: a "Q" read as "0" (both
// readings alike) does not pass.
TEST(CellsFitCharacters, OnlyADescenderReachesBelowTheLine) {
    std::vector<rec::InkBlob> cells;
    for (int i = 0; i < 6; ++i) cells.push_back(rec::InkBlob{i * 22, 10, i * 22 + 14, 34, 100, 0});
    EXPECT_TRUE(rec::CellsFitCharacters(cells, "912345"));
    cells[3].bottom += 6;
    EXPECT_FALSE(rec::CellsFitCharacters(cells, "912045"));
    EXPECT_TRUE(rec::CellsFitCharacters(cells, "912Q45"));
    cells[3].bottom -= 4;  // within a print's jitter of the line
    EXPECT_TRUE(rec::CellsFitCharacters(cells, "912045"));
    // A line scanned askew slopes: its last characters stand lower than the first ones, none below
    // the line itself; a tail still reaches below it.
    std::vector<rec::InkBlob> askew;
    for (int i = 0; i < 20; ++i) askew.push_back(rec::InkBlob{i * 22, 10 + i / 3, i * 22 + 14, 34 + i / 3, 100, 0});
    EXPECT_TRUE(rec::CellsFitCharacters(askew, "91234567890123456789"));
    askew[18].bottom += 6;
    EXPECT_FALSE(rec::CellsFitCharacters(askew, "91234567890123456709"));
    EXPECT_TRUE(rec::CellsFitCharacters(askew, "912345678901234567Q9"));
}

}  // namespace
