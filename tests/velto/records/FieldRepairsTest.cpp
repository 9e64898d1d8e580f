// The scan run's repairs of recognised fields and the stepping of numbered image files, as tables.
#include <gtest/gtest.h>

#include <string>

#include "velto/records/FieldRepairs.h"

using namespace velto::scan;

// Runs the field repairs and the stepping of image names over tables of input and expected text.
// The repair functions take a text and return the repaired one, while the stepping functions
// change the string they are given. The year is passed in, so the date results do not depend on
// the day of the run. After the single repairs, one test sends whole records through
// RepairRecognisedFields to show which fields it reaches and what the cipher decides.
TEST(FieldRepairs, AmountDecimals) {
    // A second point is read as a misread 5, and the text ends after two decimals: 123.4. becomes
    // 123.45 and 1.2.3 becomes 1.25. A single point is left alone, even at the end.
    struct Case { const char* in; const char* out; } cases[] = {
        {"123.4.", "123.45"}, {"12.3", "12.3"},   {"12..", "12.5"},  {"1.2.3", "1.25"}, {"100", "100"},
        {"100.00", "100.00"}, {"..", ".5"},       {"5.", "5."},      {"", ""},          {"1..9", "1.59"},
    };
    for (const Case& c : cases) EXPECT_EQ(RepairAmountDecimals(c.in), c.out) << c.in;
}

TEST(FieldRepairs, DateYears) {
    // A year from one before to one after the given year is kept; others become the given year, or
    // the year before it for December. In 2026 that leaves 25 and 27 alone, turns 280101 into
    // 260101 and 991231 into 251231.
    struct Case { const char* in; int year; const char* out; } cases[] = {
        {"011231", 2026, "251231"}, {"010131", 2026, "260131"}, {"251231", 2026, "251231"},
        {"270101", 2026, "270101"}, {"280101", 2026, "260101"}, {"991231", 2026, "251231"},
        {"a11231", 2026, "a11231"}, {"0", 2026, "0"},           {"", 2026, ""},
        {"261231", 2028, "271231"},  // December, two years back
    };
    for (const Case& c : cases) EXPECT_EQ(RepairDateYear(c.in, c.year), c.out) << c.in << " in " << c.year;
}

TEST(FieldRepairs, BuyerIdSnapsToTheEnterprise) {
    const std::string own = "110101123456789012";
    // Thirteen matching places are enough and twelve are not. A hit returns the full 18-character
    // own number, even for an input of 13 or 15 characters.
    std::string thirteen = own.substr(0, 15);
    thirteen[0] = 'X';
    thirteen[14] = 'X';
    std::string twelve = thirteen;
    twelve[7] = 'X';
    struct Case { const char* name; std::string buyer; std::string out; } cases[] = {
        {"13 of 15 right", thirteen, own},
        {"12 of 15 right", twelve, twelve},
        {"exact", own, own},
        {"empty", "", ""},
        {"short but equal", own.substr(0, 13), own},
    };
    for (const Case& c : cases) EXPECT_EQ(SnapBuyerId(c.buyer, own), c.out) << c.name;
}

TEST(FieldRepairs, AgentIssuedSeller) {
    // Places 8 and 9, counted from 0, become DK: the 7 and 6 of 440301987654321 go.
    EXPECT_EQ(MarkAgentIssuedSeller("440301987654321"), "44030198DK54321");
    EXPECT_EQ(MarkAgentIssuedSeller("123456789"), "123456789") << "too short to carry the mark";
}

TEST(FieldRepairs, AllRepairsOnARecord) {
    RecognitionRecord r;
    std::string cipher(84, '0');
    cipher.replace(64, 3, "1-3");  // issued on the seller's behalf
    r.SetCipher(cipher);
    r.SetSellerId("440301987654321");
    r.SetAmount("123.4.");
    r.SetDate("011231");
    r.SetBuyerId("X10101123456789");
    RepairRecognisedFields(r, "110101123456789", 2026);
    EXPECT_EQ(r.SellerId(), "44030198DK54321");
    // Tax was never set here and still comes out as 0.00; the plain record below keeps its seller
    // and has 1.2. repaired to 1.25.
    EXPECT_EQ(r.Tax(), "0.00");
    EXPECT_EQ(r.Amount(), "123.45");
    EXPECT_EQ(r.Date(), "251231");
    EXPECT_EQ(r.BuyerId(), "110101123456789");

    RecognitionRecord plain;
    plain.SetCipher(std::string(84, '0'));
    plain.SetSellerId("440301987654321");
    plain.SetTax("1.2.");
    RepairRecognisedFields(plain, "110101123456789", 2026);
    EXPECT_EQ(plain.SellerId(), "440301987654321");
    EXPECT_EQ(plain.Tax(), "1.25");
}

TEST(FieldRepairs, ImageFileStepping) {
    // The number steps modulo 10000 and is padded to at least its old width: 10000 plus 1 gives
    // 00001. Runs of 10 and 11 digits come back with four. Stepping back stops at 0000 instead of
    // wrapping to 9999.
    struct Case { const char* path; const char* next; const char* prev; } cases[] = {
        {"C:\\VAVER\\FIMG\\A0001.tif", "C:\\VAVER\\FIMG\\A0002.tif", "C:\\VAVER\\FIMG\\A0000.tif"},
        {"A9999.tif", "A0000.tif", "A9998.tif"},
        {"A0000.tif", "A0001.tif", "A0000.tif"},
        {"A9.bmp", "A10.bmp", "A8.bmp"},
        {"A000123.tif", "A000124.tif", "A000122.tif"},
        {"A12345678901.tif", "A8902.tif", "A8900.tif"},
        {"A0000000000.tif", "A0001.tif", "A0000.tif"},
        {"A10000.tif", "A00001.tif", "A09999.tif"},
        {"scan.tif", "scan.tif", "scan.tif"},
        {"7.tif", "8.tif", "6.tif"},
        {".tif", ".tif", ".tif"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        std::string next = c.path, prev = c.path;
        NextImageFileName(next);
        PrevImageFileName(prev);
        EXPECT_EQ(next, c.next) << c.path;
        EXPECT_EQ(prev, c.prev) << c.path;
    }
    std::string path = "C:\\VAVER\\FIMG\\A0001.tif";
    NextImageFileName(path);
    NextImageFileName(path);
    PrevImageFileName(path);
    EXPECT_EQ(path, "C:\\VAVER\\FIMG\\A0002.tif") << "a rescan reads the same file again";
}
