// The command table: registered commands run with their mode, a missing right runs nothing, a name
// without an entry says so, queries answer, and a command may replace its own entry while it runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/CommandTable.h"

using platform::ui::CommandTable;

TEST(CommandTable, RunsTheOpenerWithItsModeAndRespectsRights) {
    CommandTable table;
    std::vector<std::string> ran;
    std::string rights = "YYNY";
    table.SetRightCheck([&](int right) { return right < static_cast<int>(rights.size()) && rights[right] == 'Y'; });
    table.Register("ShowQueryForm", [&](int mode) { ran.push_back("query " + std::to_string(mode)); });
    table.Register("btnScanReco", [&](int mode) { ran.push_back("scan " + std::to_string(mode)); }, 2);
    table.Register("dxBarButton10", [&](int) { ran.push_back("export"); }, 4);

    struct Case {
        const char* name;
        int mode;
        CommandTable::Outcome outcome;
    } cases[] = {
        {"ShowQueryForm", 8, CommandTable::Outcome::Ran},
        {"btnScanReco", 0, CommandTable::Outcome::NoRight},     // "N" at position 2
        {"dxBarButton10", 0, CommandTable::Outcome::NoRight},   // the text is shorter than position 4
        {"ShowScanForm", 5, CommandTable::Outcome::Missing},
    };
    for (const Case& c : cases) EXPECT_EQ(table.Run(c.name, c.mode), c.outcome) << c.name;
    EXPECT_EQ(ran, std::vector<std::string>({"query 8"}));

    rights = "YYYYY";
    EXPECT_EQ(table.Run("btnScanReco", 1), CommandTable::Outcome::Ran);
    EXPECT_EQ(table.Run("dxBarButton10"), CommandTable::Outcome::Ran);
    EXPECT_EQ(ran, std::vector<std::string>({"query 8", "scan 1", "export"}));
    EXPECT_EQ(table.RightOf("btnScanReco"), 2);
    EXPECT_EQ(table.RightOf("ShowQueryForm"), CommandTable::kNoRight);
}

TEST(CommandTable, QueriesAnswerAndEntriesCanBeReplacedOrRemoved) {
    CommandTable table;
    table.RegisterQuery("DetectScanner", [](int) { return 1; });
    int answer = -1;
    EXPECT_EQ(table.Run("DetectScanner", 0, &answer), CommandTable::Outcome::Ran);
    EXPECT_EQ(answer, 1);

    // A command replacing itself while it runs finishes its own run and leaves the new entry.
    int first = 0, second = 0;
    table.Register("ShowAboutBox", [&](int) {
        ++first;
        table.Register("ShowAboutBox", [&](int) { ++second; });
    });
    table.Run("ShowAboutBox");
    table.Run("ShowAboutBox");
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);

    table.Register("ShowAboutBox", nullptr);  // an empty opener removes the entry
    EXPECT_FALSE(table.Has("ShowAboutBox"));
    table.Remove("DetectScanner");
    EXPECT_EQ(table.Run("DetectScanner"), CommandTable::Outcome::Missing);
}
