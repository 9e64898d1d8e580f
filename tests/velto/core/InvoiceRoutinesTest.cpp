// Invoice key against Python's hashlib, and the date, month-code and amount routines from tables.
#include <gtest/gtest.h>

#include "tests/support/Oracle.h"
#include "velto/core/InvoiceRoutines.h"

using namespace velto;

using testsupport::RunCommand;

// Each case hashes the cipher first and the taxpayer number second, although MakeInvoiceId takes
// the taxpayer number as its first argument; swapping the two inside the routine would change the
// key of any invoice whose two texts differ. The oracle prints hex digits 17 to 32 of the MD5, so
// a key has 16 characters.
TEST(InvoiceRoutines, InvoiceKeyIsTheLastHalfOfTheMd5OfCipherAndTaxpayer) {
    struct Case { std::string cipher, taxNumber; } cases[] = {
        {"", ""},
        {"0123<>+-*/4567", "110101199001011234"},
        {std::string(112, '9'), "91440300MA5ABCDE1X"},
        {"3>12-<*8/+9*<+2>4-1*33<61+3/*32-4<09-*>2*<0<<0/>97-/61+<<4>55*97*>3<6/0+7+-4>*00<", "440300123456789"},
    };
    for (const Case& c : cases) {
        auto oracle = RunCommand("python3 -c 'import hashlib,sys; print(hashlib.md5(sys.stdin.buffer.read()).hexdigest()[16:])'",
                                 c.cipher + c.taxNumber);
        ASSERT_EQ(oracle.exitCode, 0);
        // Python's print ends the line, so the 16 digits are cut out before the comparison.
        std::string expected = oracle.out.substr(0, 16);
        char out[160];
        // The buffer form returns the caller's own buffer and the string form builds the same key,
        // so callers of either can look up rows saved through the other.
        EXPECT_EQ(MakeInvoiceId(c.taxNumber.c_str(), c.cipher.c_str(), out), out);
        EXPECT_STREQ(out, expected.c_str()) << c.cipher << " + " << c.taxNumber;
        EXPECT_EQ(MakeInvoiceId(c.taxNumber, c.cipher), expected);
    }
    EXPECT_NE(MakeInvoiceId("110101199001011234", "0123"), MakeInvoiceId("110101199001011235", "0123"))
        << "the same cipher of two enterprises gives two keys";
}

// A date out of range is pulled to the nearest valid one and the call still returns 0, so a caller
// can't tell from the return value that the text was wrong. With six digits the century is chosen
// from the year: 89 gives 2089 and 99 gives 1999. "2019" is split as year 20, month 19 and no day,
// which clamps to 2020-12-01.
TEST(InvoiceRoutines, ParseInvoiceDateClampsAsTheStoresExpect) {
    struct Case { const char* text; int y, m, d; } cases[] = {
        {"20190827", 2019, 8, 27},
        {"190827", 2019, 8, 27},
        {"20190229", 2019, 2, 28},   // not a leap year
        {"20200229", 2020, 2, 29},
        {"19000229", 1900, 2, 28},   // a century
        {"20000229", 2000, 2, 29},   // but every 400 years a leap year
        {"990315", 1999, 3, 15},
        {"890315", 2089, 3, 15},
        {"20191301", 2019, 12, 1},   // month 13
        {"20191241", 2019, 12, 31},  // day 41
        {"20190400", 2019, 4, 1},    // day 00
        {"20190431", 2019, 4, 30},
        {"20190015", 2019, 1, 15},
        {"2019", 2020, 12, 1},       // short: year "20", month "19", no day
    };
    for (const Case& c : cases) {
        std::uint16_t y = 0, m = 0, d = 0;
        EXPECT_EQ(ParseInvoiceDate(c.text, &y, &m, &d), 0);
        EXPECT_EQ(y, c.y) << c.text;
        EXPECT_EQ(m, c.m) << c.text;
        EXPECT_EQ(d, c.d) << c.text;
    }
}

// Fields are taken from fixed offsets without looking at the separators. In "20190827" the month
// is read from the sixth and seventh characters, "82", and clamps to 12, while the later fields
// lie past the end and come out at their maximum. The day is limited by the month already clamped,
// so 2019-02-29 becomes the 28th.
TEST(InvoiceRoutines, ParseResultTimeReadsFixedPositionsAndClamps) {
    struct Case { const char* text; int y, mo, d, h, mi, s; } cases[] = {
        {"2019-08-27 16:00:05", 2019, 8, 27, 16, 0, 5},
        {"2019-08-27 25:61:75", 2019, 8, 27, 23, 59, 59},
        {"1899-01-01 00:00:00", 1900, 1, 1, 0, 0, 0},
        {"2150-06-15 12:00:00", 2099, 6, 15, 12, 0, 0},
        {"2019-02-29 10:11:12 认证通过", 2019, 2, 28, 10, 11, 12},
        {"2020-02-29 10:11:12", 2020, 2, 29, 10, 11, 12},
        {"2019-00-00 00:00:00", 2019, 1, 1, 0, 0, 0},
        {"2019-04-31 00:00:00", 2019, 4, 30, 0, 0, 0},
        {"", 2099, 12, 31, 23, 59, 59},        // no time: every field wraps past its maximum
        {"20190827", 2019, 12, 31, 23, 59, 59},  // not the expected form: read as it stands
    };
    for (const Case& c : cases) {
        // The variables start without values, so the comparison below relies on the call writing
        // all six, even for an empty text.
        std::uint16_t y, mo, d, h, mi, s;
        EXPECT_EQ(ParseResultTime(c.text, &y, &mo, &d, &h, &mi, &s), 0);
        EXPECT_EQ((std::vector<int>{y, mo, d, h, mi, s}), (std::vector<int>{c.y, c.mo, c.d, c.h, c.mi, c.s})) << c.text;
    }
}

// Amounts are cut after two decimals, not rounded: -12.345 gives -12.34. Reading stops at the
// first character that doesn't fit, such as a second point or a letter. The rate is rounded to a
// whole percent, so 5.49 on 100.00 gives 5 and 5.50 gives 6, but 18 comes back as 17.
TEST(InvoiceRoutines, AmountsAndTaxRates) {
    struct AmountCase { const char* text; double value; } amounts[] = {
        {"1234.56", 1234.56}, {"-12.345", -12.34}, {"1.2.3", 1.2}, {"12a3", 12}, {"5-", 5},
        {"", 0},              {"-0.5", -0.5},      {"0.05", 0.05}, {".7", 0.7},
    };
    for (const AmountCase& c : amounts) EXPECT_NEAR(ParseAmount2(c.text), c.value, 1e-9) << c.text;

    struct RateCase { const char* amount; const char* tax; int rate; } rates[] = {
        {"100.00", "16.00", 16}, {"100.00", "17.00", 17}, {"100.00", "18.00", 17}, {"100.00", "13.00", 13},
        {"100.00", "2.994", 3},  {"100.00", "5.49", 5},   {"100.00", "5.50", 6},   {"-100.00", "-13.00", 13},
        {"0.00", "5.00", 0},     {"", "", 0},  // no amount, no rate (and no division by zero)
    };
    for (const RateCase& c : rates) EXPECT_EQ(TaxRatePercent(c.amount, c.tax), c.rate) << c.amount << " " << c.tax;
}

TEST(InvoiceRoutines, DateTextAndMonthCodes) {
    // Ten characters of date and the terminating zero; a year below 1000 is padded to four digits
    // to keep that width.
    char out[11];
    EXPECT_STREQ(FormatDateYmd(DbDateTime{2019, 8, 27, 16, 0, 0}, out), "2019-08-27");
    EXPECT_STREQ(FormatDateYmd(DbDateTime{999, 1, 2}, out), "0999-01-02");

    // These codes equal (year - 1900) * 16 + month: August 2019 is 119 * 16 + 8 = 1912. They keep
    // date order but leave gaps between years, 1916 for December 2019 and 1921 for January 2020,
    // so adding 1 to a December code doesn't give the next month.
    struct Case { int year, month, code; } cases[] = {{2019, 8, 1912}, {2000, 1, 1601}, {2019, 12, 1916}, {2020, 1, 1921}};
    for (const Case& c : cases) {
        EXPECT_EQ(MonthCode(c.year, c.month), c.code);
        EXPECT_EQ(MonthCodeYear(c.code), c.year);
        EXPECT_EQ(MonthCodeMonth(c.code), c.month);
    }
}
