// Model matching over an ordered table: table order decides between attached devices, prefixes are
// tried in order within an entry, matching is by prefix and case matters, and a range of the table
// can be probed on its own.
#include <gtest/gtest.h>

#include "platform/scanner/ScannerModels.h"

using namespace platform::scanner;

namespace {

// Checks how a scanner's reported name is turned into a model text and how such texts are looked
// up in an ordered table. The small table here repeats prefixes across entries on purpose, so that
// a result shows which entry was reached first. The matching cases run MatchModel over a part of
// this table, and the remaining cases run ModelText on device descriptions.
const std::vector<ModelEntry>& Table() {
    static const std::vector<ModelEntry> table = {
        {"a.dll", {{"C100", "C100", 3}, {"F1300", "F1300", 3}}},
        {"b.dll", {{"F1300", "F1300 second", 2}}},
        {"c.dll", {{"AV710", "AV 710", 1}}},
        {"d.dll", {{"AV710", "AV 710 New", 3}}},
        {"e.dll", {{"D2220", "D2220", kKeepClass}}},
    };
    return table;
}

struct MatchCase {
    const char* name;
    std::vector<std::string> texts;
    // One past the last entry probed: D2220 sits at index 4, so it is found with 5 and missed with
    // 4.
    std::size_t last;
    const char* display;  // empty: no match
    // Index of the entry expected to match; it is not looked at when no match is expected.
    std::size_t entry;
};

class ModelMatching : public ::testing::TestWithParam<MatchCase> {};

TEST_P(ModelMatching, FindsTheFirstEntryInTableOrder) {
    const MatchCase& c = GetParam();
    auto match = MatchModel(Table(), 0, c.last, c.texts);
    if (std::string(c.display).empty()) {
        EXPECT_FALSE(match.has_value());
        return;
    }
    ASSERT_TRUE(match.has_value());
    EXPECT_EQ(match->model.displayName, c.display);
    // The index tells apart entries sharing a prefix: AV710X fits entries 2 and 3, and 2 must win.
    EXPECT_EQ(match->entry, c.entry);
}

// The table is the outer order and the device texts the inner one: with AV710 listed before C100,
// the answer is still C100, because its entry comes first.
INSTANTIATE_TEST_SUITE_P(
    Cases, ModelMatching,
    ::testing::Values(MatchCase{"SecondPrefixOfAnEntry", {"F1300"}, 5, "F1300", 0},
                      MatchCase{"PrefixOfALongerText", {"C1000"}, 5, "C100", 0},
                      MatchCase{"EarlierEntryWinsOverLater", {"AV710X"}, 5, "AV 710", 2},
                      MatchCase{"TableOrderBeatsDeviceOrder", {"AV710", "C100"}, 5, "C100", 0},
                      MatchCase{"CaseMatters", {"av710"}, 5, "", 0},
                      MatchCase{"ShorterTextDoesNotMatch", {"C10"}, 5, "", 0},
                      MatchCase{"EmptyTextMatchesNothing", {""}, 5, "", 0},
                      MatchCase{"OutsideTheRange", {"D2220"}, 4, "", 0},
                      MatchCase{"InsideTheRange", {"D2220"}, 5, "D2220", 4}),
    [](const auto& info) { return std::string(info.param.name); });

// The 60 letters are cut to 43 rather than refused.
TEST(ModelText, KeepsAtMost43Characters) {
    ScannerDevice device{"x:0", "Vendor", std::string(60, 'M'), "scanner"};
    EXPECT_EQ(ModelText(device), std::string(43, 'M'));
}

struct SaneCase {
    const char* name;
    const char* vendor;
    const char* model;
    const char* text;
};

class ModelTextOfSane : public ::testing::TestWithParam<SaneCase> {};

// The expected text has the maker's name removed from the front whatever its case, spaces dropped
// and letters raised to capitals: "Avision AV180+" from AVISION becomes "AV180+". A model that is
// only the maker's name is kept, as otherwise nothing would be left to match.
TEST_P(ModelTextOfSane, IsTheDriversModelWord) {
    ScannerDevice device{"avision:libusb:001:004", GetParam().vendor, GetParam().model, "sheetfed scanner"};
    EXPECT_EQ(ModelText(device), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Reports, ModelTextOfSane,
    ::testing::Values(SaneCase{"AsTheDriver", "Avision", "AV210C2", "AV210C2"},
                      SaneCase{"Spaced", "Avision", "AV 830C", "AV830C"},
                      SaneCase{"MakerRepeated", "Avision", "Avision AV121", "AV121"},
                      SaneCase{"MakerRepeatedInOtherCase", "AVISION", "Avision AV180+", "AV180+"},
                      SaneCase{"LowerCase", "Avision", "av710", "AV710"},
                      SaneCase{"MakerAloneIsKept", "Avision", "Avision", "AVISION"},
                      SaneCase{"OtherMaker", "FUJITSU", "fi-7160", "FI-7160"},
                      SaneCase{"TestBackend", "Noname", "frontend-tester", "FRONTEND-TESTER"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
