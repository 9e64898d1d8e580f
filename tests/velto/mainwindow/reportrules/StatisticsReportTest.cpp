// The statistics reply parsed exactly (tabs and line breaks end every later token, zeros, missing
// tokens), the month code (December 2019 included), the table's exact text and the result-list file.
#include <gtest/gtest.h>

#include "velto/mainwindow/reportrules/StatisticsReport.h"
#include "velto/mainwindow/reportrules/VehicleScanProgram.h"

using namespace velto;

// Checks pure functions that need no fixture, database or window. A server reply is parsed into
// five groups of count, amount and tax; the groups are then laid out as a fixed text table whose
// every tab and blank is compared. The month code and the path of the result list are computed
// from year and month. The last test covers how the vehicle scan program is chosen, started and
// placed on the screen.
TEST(StatisticsReport, MonthCodes) {
    // The index counts months from 0. August 2019 gives (2019 - 1900) * 16 + 7 + 1 = 1912. A year
    // spans 16 codes but uses only 12, hence the step from 1916 to 1921 at the turn of the year.
    struct Case {
        int year, index, code;
    } cases[] = {
        {2019, 7, 1912},   // August 2019, as the month codes of the results store
        {2019, 11, 1916},  // December 2019
        {2020, 0, 1921},   // January 2020 follows December 2019 by 5: the code jumps at each year
        {2002, 0, 1633},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReportMonthCode(c.year, c.index), c.code) << c.year << "/" << c.index;
        EXPECT_EQ(ReportMonthCode(c.year, c.index), (c.year - 1900) * 16 + c.index + 1);
    }
}

TEST(StatisticsReport, RepliesParsedAsTheTokenSplitterReadsThem) {
    // The first five tokens are skipped, then 15 follow as five groups of count, amount and tax.
    // Tokens that are missing or not numeric give 0. In the NUL case the explicit length keeps the
    // bytes after the NUL in the string, so the parser itself has to stop there.
    struct Case {
        const char* name;
        std::string reply;
        StatisticsReply expected;
    } cases[] = {
        {"blanks between all tokens",
         "91440300MA5ABCDE1X 1916 TJ 0 END 12 12345.60 1604.93 10 11000.00 1430.00 1 345.60 44.93 1 1000.00 130.00 "
         "2 1345.60 174.93",
         {{{12, 12345.60, 1604.93}, {10, 11000.00, 1430.00}, {1, 345.60, 44.93}, {1, 1000.00, 130.00},
           {2, 1345.60, 174.93}}}},
        {"repeated blanks", "a  b   c d e    3 30.5 3.9      0 0 0 0 0 0 0 0 0 1 1.00 0.13",
         {{{3, 30.5, 3.9}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {1, 1.00, 0.13}}}},
        {"a tab ends every later token", "a b c d e 3 30.5\t3.9 1 1 1 1 1 1 1 1 1 1 1 1",
         {{{3, 30.5, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}}},
        {"a line break too", "a b c d e\r\n3 30.5 3.9", StatisticsReply{}},
        {"zeros", "a b c d e 0 0.00 0.00 0 0 0 0 0 0 0 0 0 0 0 0", StatisticsReply{}},
        {"cut short", "a b c d e 7 70", {{{7, 70, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}}},
        {"empty", "", StatisticsReply{}},
        {"not numbers", "a b c d e x y z", StatisticsReply{}},
        {"a NUL ends the reply", std::string("a b c d e 5 5 5\0 9 9 9", 23), {{{5, 5, 5}, {}, {}, {}, {}}}},
        {"a count beyond any count is held, never wrapped", "a b c d e 4294967297 1 1 -4294967297 2 2 99999999999999999999999 3 3",
         {{{2147483647, 1, 1}, {-2147483647 - 1, 2, 2}, {2147483647, 3, 3}, {}, {}}}},
    };
    // In the overflow case 4294967297 is 2^32 + 1 and would wrap to 1 in 32 bits; it is held at
    // 2147483647 instead, and the negative count at the lowest int value.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StatisticsReply got = ParseStatisticsReply(c.reply);
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].count, c.expected[i].count) << "group " << i;
            EXPECT_DOUBLE_EQ(got[i].amount, c.expected[i].amount) << "group " << i;
            EXPECT_DOUBLE_EQ(got[i].tax, c.expected[i].tax) << "group " << i;
        }
    }
}

TEST(StatisticsReport, TheTableText) {
    // The groups are not printed in the order they are stored: group 1 comes first, then group 4,
    // its two parts 2 and 3, and last group 0 with the totals.
    StatisticsReply g{{{12, 12345.6, 1604.93}, {10, 11000, 1430}, {1, 345.6, 44.93}, {1, 1000, 130}, {2, 1345.6, 174.93}}};
    EXPECT_EQ(FormatStatisticsReport(2019, 12, g),
              "\n\t\t\t\t网上认证结果统计表\n\n\t认证月份: 2019年12月\n\n"
              "\t  认证相符发票:     份数:    10\t相符金额:    11000.00\t相符税额:    1430.00\n\n"
              "\t提交未通过发票:     份数:     2\t提交金额:     1345.60\t提交税额:     174.93\n"
              "\t其中, 提交未通过发票包括 --\n"
              "\t  密文无法解密发票: 份数:     1\t提交金额:      345.60\t提交税额:      44.93\n"
              "\t  比对不符发票:     份数:     1\t提交金额:     1000.00\t提交税额:     130.00\n"
              "\t--------------------------------------------------------------------------------\n"
              "\t  提交认证发票: 合计份数:    12\t合计金额:    12345.60\t合计税额:    1604.93\n\n");
    // A one-digit month is padded to two digits, so January appears as 01.
    EXPECT_NE(FormatStatisticsReport(2020, 1, StatisticsReply{}).find("认证月份: 2020年01月"), std::string::npos);
}

TEST(StatisticsReport, HugeAmountsNeverCutTheTotalsLine) {
    // Each of the ten amounts prints with 301 digits before the decimal point, over 3000
    // characters together, so a fixed buffer of 2048 would lose the end of the text.
    const StatisticsReply g = ParseStatisticsReply("a b c d e 1 1e300 1e300 2 1e300 1e300 3 1e300 1e300 4 1e300 1e300 5 1e300 1e300");
    const std::string text = FormatStatisticsReport(2019, 12, g);
    EXPECT_GT(text.size(), 2048u);
    // The digits after the first 17 or so are not zeros because 1e300 has no exact binary form;
    // the text shows the value of the nearest double.
    const std::size_t totals = text.find("合计份数:     1\t合计金额: 1000000000000000052504760255204420248704468");
    ASSERT_NE(totals, std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 5), ".00\n\n") << "the totals line is whole";
}

TEST(StatisticsReport, ResultListFile) {
    // The folder is passed with its trailing slash, and the month is padded: 8 becomes "08".
    EXPECT_EQ(ResultListPath("/ent/", 2019, 8), "/ent/REPT/201908.pdf");
    EXPECT_EQ(ResultListPath("/ent/", 2020, 12), "/ent/REPT/202012.pdf");
}

TEST(VehicleScanProgram, KindsCommandAndPlace) {
    // An unknown name gives 2, the same as the third known one, so callers always receive a usable
    // kind.
    EXPECT_EQ(VehicleScanKind("TYSAutoScanForm"), 0);
    EXPECT_EQ(VehicleScanKind("THyfpAutoScanFrm"), 1);
    EXPECT_EQ(VehicleScanKind("TJdcfpAutoScanFrm"), 2);
    EXPECT_EQ(VehicleScanKind("TAnyOther"), 2);
    // The folder travels as one argument, blanks, quotes and semicolons included.
    VehicleScanStart start = VehicleScanCommand("/opt/velto/", "/opt/velto/9144 0300'; rm -rf x/");
    EXPECT_EQ(start.program, "/opt/velto/YSFP/Vandrik.exe");
    EXPECT_EQ(start.arguments, std::vector<std::string>({"/opt/velto/9144 0300'; rm -rf x/"}));
    // In this example the width is 6 less than the 1117 passed in, and the height 105 less than
    // 660.
    WindowPlace place = VehicleScanWindowPlace(1117, 660);
    EXPECT_EQ(place.x, 0);
    EXPECT_EQ(place.y, 48);
    EXPECT_EQ(place.width, 1111);
    EXPECT_EQ(place.height, 555);
}
