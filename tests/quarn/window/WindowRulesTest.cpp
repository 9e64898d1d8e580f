// Key filters, the manual insert checks and the main window's texts, as tables.
#include <gtest/gtest.h>

#include "quarn/window/rules/KeyFilters.h"
#include "quarn/window/rules/MainWindowRules.h"
#include "quarn/window/rules/ManualInsertRules.h"

using namespace quarn;

namespace {

// Checks the window's rules as plain functions, with no window and no database: which keys an edit
// takes, which manual entries pass, and which texts and dates the main window shows. Most tests
// are tables whose rows hold an input and the expected answer, so a new case is one more row. The
// same rules show through in the window tests, where the edits, the taxpayer label and the start
// dates follow them.
TEST(KeyFilters, AcceptedKeys) {
    struct Case {
        char32_t key;
        bool code;
        bool taxNumber;
        bool dateBox;
    };
    // The columns are code, tax number and date box. Letters separate the first two, the control
    // codes 13 and 127 pass in both, and the date box takes Backspace (8) alone of the keys
    // listed.
    const Case cases[] = {
        {U'0', true, true, false}, {U'9', true, true, false},   {U'a', false, true, false}, {U'Z', false, true, false},
        {8, true, true, true},     {13, true, true, false},     {127, true, true, false},   {U' ', false, false, false},
        {U'-', false, false, false}, {U'中', false, false, false}, {U'.', false, false, false},
    };
    for (const Case& c : cases) {
        // The key is printed as a number on failure, because control codes such as 8 would not be
        // readable.
        EXPECT_EQ(AcceptCodeKey(c.key), c.code) << static_cast<unsigned>(c.key);
        EXPECT_EQ(AcceptTaxNumberKey(c.key), c.taxNumber) << static_cast<unsigned>(c.key);
        EXPECT_EQ(AcceptDateBoxKey(c.key), c.dateBox) << static_cast<unsigned>(c.key);
    }
}

TEST(KeyFilters, ResetPasswordStopsAtSixteen) {
    // The second argument is the length already in the box: at 15 one more character still fits
    // and makes 16.
    EXPECT_TRUE(AcceptResetPasswordKey(U'a', 15));
    EXPECT_FALSE(AcceptResetPasswordKey(U'a', 16));  // the 17th character
    EXPECT_TRUE(AcceptResetPasswordKey(8, 16));       // Backspace still works
    EXPECT_FALSE(AcceptResetPasswordKey(U'#', 0));
    // Enter is refused here, unlike in the code and tax number filters, which accept 13.
    EXPECT_FALSE(AcceptResetPasswordKey(13, 0));
}

TEST(KeyFilters, AmountKeys) {
    struct Case {
        const char* name;
        char32_t key;
        std::u32string text;
        // The caret is the position where the key would go in. It matters for the minus sign,
        // which is accepted at 0 and refused at 1 in "12".
        int caret;
        bool accepted;
    };
    // A dot or a minus is accepted once only: "1.2" takes no second dot, and "-12" no second minus
    // even at the start. Backspace passes whatever the text is.
    const Case cases[] = {
        {"digit", U'5', U"12", 2, true},
        {"first dot", U'.', U"12", 2, true},
        {"second dot", U'.', U"1.2", 3, false},
        {"minus at the start", U'-', U"12", 0, true},
        {"minus after the start", U'-', U"12", 1, false},
        {"second minus", U'-', U"-12", 0, false},
        {"letter", U'e', U"12", 2, false},
        {"backspace", 8, U"1.2", 3, true},
    };
    for (const Case& c : cases) EXPECT_EQ(AcceptAmountKey(c.key, c.text, c.caret), c.accepted) << c.name;
}

TEST(KeyFilters, PastedCodeWithALetterIsCleared) {
    EXPECT_EQ(DigitsOrEmpty("12345"), "12345");
    // The whole text is dropped, not just the letter: 123a45 does not become 12345. A leading
    // blank has the same effect.
    EXPECT_EQ(DigitsOrEmpty("123a45"), "");
    EXPECT_EQ(DigitsOrEmpty(" 12"), "");
    EXPECT_EQ(DigitsOrEmpty(""), "");
}

TEST(ManualInsert, ChecksInOrder) {
    struct Case {
        const char* name;
        // The four values are code, number, date and amount, in this order. Only the number must
        // be filled in; the others may be empty.
        ManualInsertValues values;
        const char* notice;
        ManualInsertField focus;
    };
    // The number is checked before the code: with both wrong, only the number's notice appears and
    // the focus goes there. The number needs exactly 8 bytes, while the code has an upper limit
    // only: 1100 passes and 13 digits do not. An amount may have a leading minus and up to two
    // decimals but needs a digit, and a date must exist in the calendar, so 2019-02-30 fails and
    // 2020-02-29 passes.
    const Case cases[] = {
        {"all good", {"110019113011", "00000001", "2019-08-05", "100.5"}, "", ManualInsertField::None},
        {"empty code, date and amount pass", {"", "00000001", "", ""}, "", ManualInsertField::None},
        {"leading minus and no decimals", {"1100", "00000001", "", "-12"}, "", ManualInsertField::None},
        {"two decimals", {"", "00000001", "", "0.25"}, "", ManualInsertField::None},
        {"number of 7", {"", "0000001", "", ""}, "请输入8位发票号码", ManualInsertField::Number},
        {"number of 9", {"", "000000001", "", ""}, "请输入8位发票号码", ManualInsertField::Number},
        {"number checked before code", {"1234567890123", "1", "", ""}, "请输入8位发票号码", ManualInsertField::Number},
        {"code of 13", {"1234567890123", "00000001", "", ""}, "请输入12位发票代码", ManualInsertField::Code},
        {"three decimals", {"", "00000001", "", "1.234"}, "小数位最多为2位", ManualInsertField::Amount},
        {"lone dot", {"", "00000001", "", "."}, "金额不合法", ManualInsertField::Amount},
        {"lone minus", {"", "00000001", "", "-"}, "金额不合法", ManualInsertField::Amount},
        {"letters", {"", "00000001", "", "12a"}, "金额不合法", ManualInsertField::Amount},
        {"date not a date", {"", "00000001", "2019-02-30", "1"}, "开票日期不合法，请选择开票日期", ManualInsertField::Date},
        {"date of another form", {"", "00000001", "2019/08/05", "1"}, "开票日期不合法，请选择开票日期",
         ManualInsertField::Date},
        {"leap day", {"", "00000001", "2020-02-29", "1"}, "", ManualInsertField::None},
        // Lengths count stored bytes: two Chinese characters are four.
        {"number of four Chinese characters", {"", "发票号码", "", ""}, "", ManualInsertField::None},
    };
    for (const Case& c : cases) {
        ManualInsertCheck check = CheckManualInsert(c.values);
        // An entry is good exactly when its expected notice is empty, so the table needs no column
        // of its own for ok.
        EXPECT_EQ(check.ok, std::string(c.notice).empty()) << c.name;
        EXPECT_EQ(check.notice, c.notice) << c.name;
        EXPECT_EQ(check.focus, c.focus) << c.name;
    }
}

TEST(MainWindowTexts, TaxpayerLineCutsTheNameAtTenCharacters) {
    // Ten characters still fit, so nothing is cut and the hint stays empty. The limit counts
    // characters, not bytes, as each of these takes several bytes.
    TaxpayerLine ten = MakeTaxpayerLine("91110000600037341X", "一二三四五六七八九十");
    EXPECT_EQ(ten.text, "税号：91110000600037341X | 名称：一二三四五六七八九十");
    EXPECT_EQ(ten.hint, "");
    // From the eleventh character on, the text keeps ten and adds dots, and the hint carries the
    // full name.
    TaxpayerLine eleven = MakeTaxpayerLine("91110000600037341X", "一二三四五六七八九十A");
    EXPECT_EQ(eleven.text, "税号：91110000600037341X | 名称：一二三四五六七八九十...");
    EXPECT_EQ(eleven.hint, "一二三四五六七八九十A");
}

TEST(MainWindowTexts, PeriodAndStartRange) {
    EXPECT_EQ(MonthText("201908"), "2019年08月");
    // The arguments are the stored period, the range's start and end, and today. Without a range,
    // the start is the period's first day and the end is today.
    StartRange stored = MakeStartRange("201908", "", "", "2026-12-14");
    EXPECT_TRUE(stored.fromStoredPeriod);
    EXPECT_EQ(stored.start, "2019-08-01");
    EXPECT_EQ(stored.end, "2026-12-14");
    EXPECT_EQ(stored.monthLabel, "勾选月份：2019年08月");
    // A range given with a stored period replaces both of those dates.
    StartRange range = MakeStartRange("201908", "2019-07-01", "2019-08-31", "2026-12-14");
    EXPECT_EQ(range.start, "2019-07-01");
    EXPECT_EQ(range.end, "2019-08-31");
    // Without a stored period the given start is ignored: the range runs from the first of today's
    // month, 2026-12-01, to today, and there is no month label.
    StartRange none = MakeStartRange("", "2019-07-01", "", "2026-12-14");
    EXPECT_FALSE(none.fromStoredPeriod);
    EXPECT_EQ(none.start, "2026-12-01");
    EXPECT_EQ(none.end, "2026-12-14");
    EXPECT_EQ(none.monthLabel, "");
}

TEST(MainWindowTexts, SelectionDeviceSetting) {
    // Only a 1, with or without blanks around it, means the scanner. Everything else here, the
    // empty setting included, falls back to the scan gun.
    const std::pair<const char*, SelectionDevice> cases[] = {{"1", SelectionDevice::Scanner},
                                                             {" 1 ", SelectionDevice::Scanner},
                                                             {"2", SelectionDevice::ScanGun},
                                                             {"", SelectionDevice::ScanGun},
                                                             {"0", SelectionDevice::ScanGun}};
    for (const auto& [value, device] : cases) EXPECT_EQ(DeviceFromSetting(value), device) << '"' << value << '"';
    EXPECT_STREQ(SettingOfDevice(SelectionDevice::Scanner), "1");
    // Writing does not give back every value that was read: "2" is read as the scan gun, which is
    // stored as "0".
    EXPECT_STREQ(SettingOfDevice(SelectionDevice::ScanGun), "0");
    EXPECT_TRUE(IsPeriodText("201908"));
    // Six digits are not enough, since the month must exist: 13 is refused. 2019-8 has six
    // characters too, but not all are digits.
    EXPECT_FALSE(IsPeriodText("201913"));
    EXPECT_FALSE(IsPeriodText("2019-8"));
}

}  // namespace
