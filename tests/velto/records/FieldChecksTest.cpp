// Field checks of an invoice as tables of cases: invoice codes and the region table (against GBK
// names from Python), dates, amounts with the red-letter flag, cleaned quantities, the editor check
// with its boxes and focus, the recognition flags and the names from the codes.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/text/TextCodec.h"
#include "tests/velto/records/ScanOracle.h"
#include "velto/records/CheckHooks.h"
#include "velto/records/FieldChecks.h"

using namespace velto::scan;

namespace {

// Records the boxes the checks show while alive.
class BoxCapture {
public:
    // Caption and text are joined as "caption|text", so one comparison covers both. The hook
    // points into this object and is cleared by the destructor.
    BoxCapture() {
        SetFieldCheckHooks({.errorBox = [this](const std::string& text, const std::string& caption) {
                                boxes.push_back(caption + "|" + text);
                            },
                            .folderLog = {}});
    }
    ~BoxCapture() { SetFieldCheckHooks({}); }
    std::vector<std::string> boxes;
};

// Stands in for an input box: it returns a fixed text and counts the focus requests, so a test can
// tell one from none or several.
class FakeEdit : public EditField {
public:
    explicit FakeEdit(std::string text) : text_(std::move(text)) {}
    std::string Text() const override { return text_; }
    void SetFocus() override { ++focused; }
    int focused = 0;

private:
    std::string text_;
};

// Code and name pairs in the order of the table, as the oracle turns them into bytes to compare:
// order matters, not just content. The cities with a code of their own follow the provinces.
const char* const kRegions =
    "1100 北京,1200 天津,1300 河北,1400 山西,1500 内蒙,2100 辽宁,2200 吉林,2300 黑龙江,3100 上海,3200 江苏,"
    "3300 浙江,3400 安徽,3500 福建,3600 江西,3700 山东,4100 河南,4200 湖北,4300 湖南,4400 广东,4500 广西,"
    "4600 海南,5000 重庆,5100 四川,5200 贵州,5300 云南,5400 西藏,6100 陕西,6200 甘肃,6300 青海,6400 宁夏,"
    "6500 新疆,2102 大连,3302 宁波,3502 厦门,3702 青岛,4403 深圳";

std::string Gbk(const char* utf8) { return platform::text::Utf8ToGbk(utf8); }

}  // namespace

TEST(RegionTable, BytesAgreeWithPythonGbk) {
    const auto answers = scan_test::AskOracle({{"regions", kRegions}});
    ASSERT_EQ(answers.size(), 1u) << "python3 oracle failed";
    const auto& table = RegionTable();
    // Compared as hex so that a difference in the GBK bytes can be read in the failure message.
    EXPECT_EQ(testsupport::ToHex(std::string(table.data(), table.size())), answers[0]);
    // 36 regions and a closing entry at 12 bytes each, 444 bytes in all.
    EXPECT_EQ(table.size(), 37u * 12u);
}

TEST(RegionTable, Lookups) {
    // The match is on the exact four digits: 3301 finds nothing although 3300 and 3302 are both
    // listed, so there is no fallback to the province.
    struct Case { const char* code; const char* name; } cases[] = {
        {"3302", "宁波"}, {"3301", ""}, {"2300", "黑龙江"}, {"4403", "深圳"}, {"1100", "北京"},
        {"0000", ""},     {"\0\0\0\0", ""}, {"110", ""},      {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(RegionLookup(c.code), Gbk(c.name)) << c.code;
    // A literal of NULs passed as a C string arrives empty, as in the table above, so the length
    // is given here to send four real zero bytes.
    EXPECT_EQ(RegionLookup(std::string("\0\0\0\0", 4)), "") << "the closing entry is never a match";
    // The first four digits of an invoice code are the key; the remaining ones play no part in the
    // lookup.
    EXPECT_EQ(RegionNameOfInvoiceCode("3302081130"), Gbk("宁波"));
    EXPECT_EQ(RegionNameOfInvoiceCode("3301081130"), "");
}

TEST(FieldChecks, InvoiceCodes) {
    // Most rejected rows differ from the accepted 1100041130 in one place, so each points at one
    // rule: 1199041130 has an unknown region, 1100045130 a 7th digit of 5, 1100041131 a last digit
    // of 1. A code of twelve digits passes while one of eleven does not.
    struct Case { const char* code; int expected; } cases[] = {
        {"1100041130", 1},   {"3302011650", 1},   {"4403043160", 1},  {"110004113012", 1},  // two more digits
        {"1199041130", 0},   {"1100045130", 0},   {"1100041131", 0},  {"1100041230", 0},   // region, 7th, 10th, 8th
        {"110004113", 0},    {"11000411301", 0},  {"110004113a", 0},  {"", 0},
        {"1100041730", 0},   {"1100042530", 1},   {"1100046630", 0},  {"3302001330", 1},
    };
    for (const Case& c : cases) EXPECT_EQ(CheckInvoiceCode(c.code), c.expected) << c.code;
}

TEST(FieldChecks, InvoiceNumbers) {
    // Exactly eight digits are wanted: "1234 567" has the right length and still fails because of
    // the blank.
    struct Case { const char* number; int expected; } cases[] = {
        {"01234567", 1}, {"1234567", 0}, {"123456789", 0}, {"1234567a", 0}, {"", 0}, {"1234 567", 0}};
    for (const Case& c : cases) EXPECT_EQ(CheckInvoiceNumber(c.number), c.expected) << c.number;
}

TEST(FieldChecks, DateTexts) {
    // The result names the first part that fails: 1 for the length or the year, 2 for the month, 3
    // for the day, 0 for a good date. "010001" gives 2 for month 00, and "000229" passes because
    // 2000 was a leap year while "010229" gives 3.
    struct Case { const char* date; int expected; } cases[] = {
        {"000229", 0}, {"010229", 3}, {"010431", 3}, {"011301", 2}, {"0101", 1},   {"0a0101", 1},
        {"01a101", 2}, {"0101a1", 3}, {"040229", 0}, {"040230", 3}, {"010331", 0}, {"010100", 3},
        {"010001", 2}, {"991231", 0}, {"0101011", 1}, {"", 1},      {"011131", 3}, {"010932", 3},
    };
    for (const Case& c : cases) EXPECT_EQ(CheckDateText(c.date), c.expected) << c.date;
}

TEST(FieldChecks, InvoiceDateNotAfterToday) {
    // Today is passed as a yyyymmdd number, which makes the limit testable: the same day passes
    // and the next one does not. The two-digit year needs a century: 99 counts as 1999 and 00 as
    // 2000, so "991231" passes on 1 January 2000 and "000101" fails the day before.
    struct Case { const char* date; int today; bool expected; const char* box; } cases[] = {
        {"260115", 20260115, true, ""},
        {"260116", 20260115, false, "发票开票日期大于系统当前日期"},
        {"991231", 20000101, true, ""},  // 1999
        {"000101", 19991231, false, "发票开票日期大于系统当前日期"},
        {"011301", 20260115, false, "发票开票日期识别或录入错误, 请根据发票票面进行校正。"},
        {"0101", 20260115, false, "发票开票日期识别或录入错误"},
    };
    for (const Case& c : cases) {
        // A fresh capture for each case, so the box count below belongs to this date alone.
        BoxCapture capture;
        EXPECT_EQ(CheckInvoiceDate(c.date, c.today), c.expected) << c.date;
        if (c.expected) {
            EXPECT_TRUE(capture.boxes.empty()) << c.date;
        } else {
            ASSERT_EQ(capture.boxes.size(), 1u) << c.date;
            // Searching backwards from position 0 is a prefix test: the box has to carry this
            // caption.
            EXPECT_EQ(capture.boxes[0].rfind("继续|", 0), 0u) << capture.boxes[0];
            EXPECT_NE(capture.boxes[0].find(c.box), std::string::npos) << capture.boxes[0];
        }
    }
    BoxCapture capture;
    EXPECT_TRUE(CheckInvoiceDate("000101")) << "a date long past, against the clock";
}

TEST(FieldChecks, AmountTextsAndTheRedLetterFlag) {
    // Checked in order, each with the flag the check before left.
    struct Case { const char* text; int result; int flag; } cases[] = {
        {".50", 1, 0},          {"1.00", 1, 0},  {"123456789.00", 1, 0}, {"1234567890.00", 0, 0},
        {"1.5", 0, 0},          {"100", 0, 0},   {"-1.00", 0, 1},        {"1-.00", 0, 0},
        {"-1.00", 0, 1},        {"abc", 0, 0},   {"-5", 0, 1},           {"1.2.3", 0, 0},
        {"-", 0, 1},            {"", 0, 0},      {"0.00", 1, 0},
    };
    // Starts at a value the check does not produce, so the first case proves that a passing amount
    // writes the flag.
    int flag = 7;
    for (const Case& c : cases) {
        EXPECT_EQ(CheckAmountText(c.text, &flag), c.result) << c.text;
        EXPECT_EQ(flag, c.flag) << c.text;
    }
}

TEST(FieldChecks, CleanedAmounts) {
    // Keeps digits, the first point and a minus at the front: "-2.5.1" becomes "-2.51" and "2-5"
    // becomes "25". Reading stops after 24 characters and the result holds 23 at most.
    struct Case { const char* source; const char* cleaned; } cases[] = {
        {"1,234.5kg", "1234.5"}, {"-2.5.1", "-2.51"}, {"2-5", "25"}, {"", ""}, {"..1", ".1"},
        {"123456789012345678901234567", "12345678901234567890123"},  // 23 of the first 24
        {"abcdefghijklmnopqrstuvwx12", ""},                          // digits after the 24th are not read
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CleanAmountText(c.source), c.cleaned) << c.source;
        // 24 bytes take the longest result of 23 characters and the terminator, so both versions
        // must give the same text.
        char out[24];
        EXPECT_STREQ(CleanAmountText(c.source, out, sizeof out), c.cleaned) << c.source;
    }
    // Four bytes leave room for three digits and the terminator.
    char tiny[4];
    EXPECT_STREQ(CleanAmountText("12345", tiny, sizeof tiny), "123") << "never past the buffer";
    // Blanks and the unit typed after the number are dropped in the same way when the text comes
    // from an editor.
    FakeEdit quantity(" 3.5 个");
    EXPECT_EQ(ReadCleanAmount(quantity), "3.5");
}

TEST(FieldChecks, EditorChecks) {
    const std::string general = "继续|'发票代码' 识别、录入错误或数据不完整，请根据发票票面进行校正。";
    // The rule is either a named kind of check or a plain number, which then is the exact length:
    // 8 for the number, 27 for a cipher row. The box puts 发票 before the field name it was given.
    struct Case {
        const char* name;
        std::string text;
        const char* field;
        int rule;
        bool show;
        int expected;
        std::string box;
    } cases[] = {
        {"any text", "", "纳税人识别号", kAnyTextRule, true, 1, ""},
        {"code of 11", "11000411301", "代码", kInvoiceCodeRule, true, 0, general},
        {"code of 10", "1100041130", "代码", kInvoiceCodeRule, true, 1, ""},
        {"code of 12", "110004113012", "代码", kInvoiceCodeRule, true, 1, ""},
        {"code of 11, silent", "11000411301", "代码", kInvoiceCodeRule, false, 0, ""},
        {"number of 8", "12345678", "号码", 8, true, 1, ""},
        {"number of 7", "1234567", "号码", 8, true, 0, "继续|'发票号码' 识别、录入错误或数据不完整，请根据发票票面进行校正。"},
        {"cipher row of 27", std::string(27, '1'), "密文", 27, true, 1, ""},
        {"amount", "12.00", "金额", kAmountRule, true, 1, ""},
        {"negative amount", "-12.00", "金额", kAmountRule, true, 0, "继续|'发票金额' 为负数，红字发票不能认证。"},
        {"bad amount", "12.0", "金额", kAmountRule, true, 0, "继续|'发票金额' 识别、录入错误或数据不完整，请根据发票票面进行校正。"},
    };
    for (const Case& c : cases) {
        BoxCapture capture;
        FieldVerdicts verdicts;
        verdicts.redLetterAmount = 1;  // left by an earlier check: never names a non-amount field
        FakeEdit edit(c.text);
        EXPECT_EQ(CheckEditField(edit, c.field, c.rule, c.show, verdicts), c.expected) << c.name;
        // A failing field gets the focus once, also in the silent case where no box is shown; a
        // passing field leaves the focus alone.
        EXPECT_EQ(edit.focused, c.expected == 0 ? 1 : 0) << c.name;
        if (c.box.empty()) {
            EXPECT_TRUE(capture.boxes.empty()) << c.name;
        } else {
            ASSERT_EQ(capture.boxes.size(), 1u) << c.name;
            EXPECT_EQ(capture.boxes[0], c.box) << c.name;
        }
    }
}

TEST(FieldChecks, RecognitionFlags) {
    const std::string enterprise = "110101123456789";
    // The buyer check compares with this number, so the good record carries it as its buyer ID;
    // the seller ID is a different one.
    RecognitionRecord good;
    good.SetCipher(std::string(82, '0') + "00");
    good.SetCode("1100041130");
    good.SetNumber("01234567");
    good.SetDate("260115");
    good.SetBuyerId(enterprise);
    good.SetSellerId("440301987654321");
    good.SetAmount("100.00");
    good.SetTax("17.00");
    // One flag per field in the order cipher, code, number, date, buyer, seller, amount, tax. Each
    // case spoils a single field, so exactly one N has to appear, at that field's place.
    struct Case {
        const char* name;
        void (*spoil)(RecognitionRecord&);
        const char* flags;
    } cases[] = {
        {"all good", [](RecognitionRecord&) {}, "YYYYYYYY"},
        {"cipher", [](RecognitionRecord& r) { r.SetCipher(std::string(82, '0') + "01"); }, "NYYYYYYY"},
        {"code", [](RecognitionRecord& r) { r.SetCode("1100041131"); }, "YNYYYYYY"},
        {"number", [](RecognitionRecord& r) { r.SetNumber("0123456"); }, "YYNYYYYY"},
        {"date", [](RecognitionRecord& r) { r.SetDate("260230"); }, "YYYNYYYY"},
        {"buyer of another enterprise", [](RecognitionRecord& r) { r.SetBuyerId("110101123456788"); }, "YYYYNYYY"},
        {"buyer too short", [](RecognitionRecord& r) { r.SetBuyerId("11010112345678"); }, "YYYYNYYY"},
        {"seller too long", [](RecognitionRecord& r) { r.SetSellerId("440301987654321000000"); }, "YYYYYNYY"},
        {"red-letter amount", [](RecognitionRecord& r) { r.SetAmount("-100.00"); }, "YYYYYYNY"},
        {"tax", [](RecognitionRecord& r) { r.SetTax(""); }, "YYYYYYYN"},
    };
    for (const Case& c : cases) {
        // Works on a copy, so the damage of one case does not carry into the next.
        RecognitionRecord r = good;
        c.spoil(r);
        FieldVerdicts verdicts;
        // Preset to N throughout, so each Y must have been written by this call.
        verdicts.fieldFlags = "NNNNNNNN";
        BoxCapture capture;
        // The result is 1 when all eight flags are Y; a single N makes it 0.
        EXPECT_EQ(BuildFieldFlags(r, enterprise, verdicts), std::string(c.flags) == "YYYYYYYY" ? 1 : 0) << c.name;
        EXPECT_EQ(verdicts.fieldFlags, c.flags) << c.name;
        // Unlike the editor check, this one reports through the flags alone, whatever fails.
        EXPECT_TRUE(capture.boxes.empty()) << "no box: " << c.name;
    }
}

TEST(FieldChecks, NamesFromTheCodes) {
    // Flags stand for buyer, seller and goods in that order. An empty first name does not stop the
    // others from being checked, so three empty names give three boxes. Only emptiness counts: a
    // single blank is accepted.
    struct Case {
        const char* name;
        std::u16string buyer, seller, goods;
        const char* flags;
        std::vector<std::string> boxes;
    } cases[] = {
        {"all present", u"购方", u"销方", u"货物", "YYY", {}},
        {"all empty", u"", u"", u"", "NNN",
         {"继续|二维码密文中购方名称为空！", "继续|二维码密文中销方名称为空！", "继续|二维码密文中货物名称为空！"}},
        {"seller missing", u"购方", u"", u"货物", "YNY", {"继续|二维码密文中销方名称为空！"}},
        {"a blank is a name", u" ", u"销方", u"x", "YYY", {}},
    };
    for (const Case& c : cases) {
        InvoiceDetailRecord detail;
        detail.SetBuyerName(c.buyer);
        detail.SetSellerName(c.seller);
        // The goods name that is checked is the one of the first line, index 0.
        detail.SetLineName(0, c.goods);
        FieldVerdicts verdicts;
        BoxCapture capture;
        EXPECT_EQ(CheckCodeNames(detail, verdicts), std::string(c.flags) == "YYY" ? 1 : 0) << c.name;
        EXPECT_EQ(verdicts.codeNameFlags, c.flags) << c.name;
        EXPECT_EQ(capture.boxes, c.boxes) << c.name;
    }
}

TEST(FieldChecks, Directories) {
    EXPECT_TRUE(IsDirectory("/"));
    // A path that exists but is a regular file must not count as a folder; a missing path and a
    // null pointer are false as well.
    EXPECT_FALSE(IsDirectory("/proc/self/status"));
    EXPECT_FALSE(IsDirectory("/no/such/folder"));
    EXPECT_FALSE(IsDirectory(nullptr));
}

namespace {

TEST(CheckHooks, AThreadsOwnHooksTakeItsBoxesAndLeaveOtherThreadsAlone) {
    // Installs the hooks of the whole program; the thread objects below override them for their
    // own thread while they live.
    BoxCapture program;
    std::vector<std::string> worker;
    std::thread thread([&worker] {
        // Writes to a vector of the test's own thread through a reference, which holds because the
        // thread is joined before the vector is read.
        const ThreadCheckHooks own({.errorBox = [&worker](const std::string& text, const std::string&) { worker.push_back(text); },
                                    .folderLog = {}});
        CheckBuyerName(u"");
    });
    thread.join();
    // The worker's hooks do not apply on this thread, so the box goes to the program's capture.
    CheckSellerName(u"");
    {
        const ThreadCheckHooks nested({.errorBox = {}, .folderLog = {}});
        CheckGoodsName(u"");  // an empty member falls back to the program's box
    }
    // The worker's hook drops the caption, so its entry is the bare text, while the program's
    // entries carry it in front.
    EXPECT_EQ(worker, (std::vector<std::string>{"二维码密文中购方名称为空！"}));
    EXPECT_EQ(program.boxes,
              (std::vector<std::string>{"继续|二维码密文中销方名称为空！", "继续|二维码密文中货物名称为空！"}));
}

}  // namespace
