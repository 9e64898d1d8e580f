// QR texts typed into the scan gun's box and recognised sheets checked against a fixture database,
// with the dialogs answered from a script.
#include <gtest/gtest.h>

#include <deque>

#include "platform/recognition/EngineRecords.h"
#include "quarn/app/PendingSelection.h"
#include "quarn/scan/ScanChecks.h"
#include "quarn/scan/ScanSelection.h"
#include "quarn/scan/ScanWorker.h"
#include "tests/quarn/TaxpayerFixture.h"

namespace {

using quarntest::InvoiceFixture;

// Records every dialog and answers from queues (an empty queue cancels).
class ScriptedDialogs : public quarn::ScanDialogs {
public:
    // One recorded call. For an insert dialog, heading holds the message and text holds the
    // proposed values as code|number|amount|date.
    struct Shown {
        std::string kind, heading, text;
    };
    void Notice(const std::string& heading, const std::string& text, const std::string&) override {
        shown.push_back({"notice", heading, text});
    }
    // Records the question before answering it. With no scripted answer left it returns false, the
    // same as the second button, so a test that expects no question needs no setup.
    bool Ask(const std::string& heading, const std::string& text, const std::string&, const std::string&,
             bool enterAnswersNo) override {
        shown.push_back({"ask", heading, text});
        enterNo.push_back(enterAnswersNo);
        if (answers.empty()) return false;
        bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    // The proposed values are recorded before a scripted entry replaces them, so shown holds what
    // the user would have seen, not what was typed. Returning true stands for OK. Once the entries
    // run out the dialog is cancelled with the values untouched, which also ends a run that keeps
    // asking for corrections.
    bool InsertDialog(quarn::InvoiceValues& values, const std::string& message, bool stripVisible,
                      bool focusAmount) override {
        shown.push_back({"dialog", message, values.code + "|" + values.number + "|" + values.amount + "|" + values.date});
        strips.push_back(stripVisible);
        focus.push_back(focusAmount);
        if (entries.empty()) return false;
        values = entries.front();
        entries.pop_front();
        return true;
    }
    std::vector<Shown> shown;
    std::deque<bool> answers;
    std::vector<bool> enterNo;  // per question: Enter answers its second button
    std::deque<quarn::InvoiceValues> entries;
    // These two grow only with insert dialogs, while shown also grows with notices and questions.
    // Their indexes therefore differ from those of shown once the kinds are mixed.
    std::vector<bool> strips, focus;
};

const std::string kTip = "温馨提示：";

// Fixture with one unmarked invoice, scripted dialogs and a pending flag. The marking code sets
// the flag through the target, so tests read pending_ after a scan to see whether a selection is
// waiting to be saved.
class ScanGun : public quarntest::TaxpayerDb {
protected:
    void SetUp() override {
        TaxpayerDb::SetUp();
        // Needs the database that the base class opens, and must come before any marking, since
        // the discard and pending checks work on what this table holds.
        quarn::EnsurePendingTable(*db_);
        Add({.fpdm = "3200191130", .fphm = "00000001", .kprq = "2019-11-30", .je = 1234.5, .se = 160.49});
    }
    quarn::QrInputResult Scan(const std::string& text) {
        quarn::MarkingTarget target{*db_, pending_};
        return quarn::HandleQrInput(dialogs_, target, text);
    }
    // Builds a text of eight fields: the comma at the end opens an empty eighth one. Only code,
    // number, amount and date vary between tests.
    static std::string Qr(const std::string& code, const std::string& number, const std::string& amount,
                          const std::string& date) {
        return "01,04," + code + "," + number + "," + amount + "," + date + ",12345678901234567890,";
    }
    ScriptedDialogs dialogs_;
    bool pending_ = false;
};

TEST_F(ScanGun, MatchingTextMarksTheInvoiceReceivedAndSelected) {
    EXPECT_EQ(Scan(Qr("3200191130", "00000001", "1234.50", "20191130")), quarn::QrInputResult::Checked);
    EXPECT_TRUE(dialogs_.shown.empty());
    EXPECT_TRUE(pending_);
    EXPECT_EQ(Column("QuarnBZ", "00000001"), "-1");
    EXPECT_EQ(Column("SPBZ", "00000001"), "1");
    EXPECT_EQ(Column("SCBZ", "00000001"), "0");
    // The receipt time comes from the clock, so only its length is checked: "2019-11-30 10:00:00"
    // has 19 characters.
    EXPECT_EQ(Column("SPSJ", "00000001").size(), 19u);
    // Declined at closing: the invoice is as it was.
    quarn::DiscardPendingChanges(*db_);
    EXPECT_EQ(Column("QuarnBZ", "00000001"), "0");
    EXPECT_EQ(Column("SPBZ", "00000001"), "0");
}

TEST_F(ScanGun, FieldCountsAndUnreadableAmounts) {
    // 8 fields (7 commas) are taken; 7 fields ask, and "取消" keeps the text for a second Enter.
    EXPECT_EQ(Scan("01,04,3200191130,00000001,1234.5,20191130,x,"), quarn::QrInputResult::Checked);
    EXPECT_TRUE(pending_);
    quarn::DiscardPendingChanges(*db_);
    // Discarding works on the database alone and is not given the flag, so it is reset by hand
    // before the next scan.
    pending_ = false;
    // Without the last comma the same text has seven fields. It is not marked, although the
    // invoice it names exists.
    EXPECT_EQ(Scan("01,04,3200191130,00000001,1234.5,20191130,x"), quarn::QrInputResult::Kept);
    ASSERT_EQ(dialogs_.shown.size(), 1u);
    EXPECT_EQ(dialogs_.shown[0].heading, "解析失败");
    EXPECT_EQ(dialogs_.shown[0].text, "二维码解析失败，是否手动插入？");
    EXPECT_EQ(Scan("01,04,3200191130,00000001,1234.5,20191130,x"), quarn::QrInputResult::Kept);
    EXPECT_EQ(dialogs_.shown.size(), 2u);

    // A non-numeric amount asks; after "插入" and a cancelled dialog, code and number are still looked
    // up and the amount as read differs: the amount message.
    dialogs_.shown.clear();
    // Only the question is answered. No entry is scripted, so both insert dialogs that follow are
    // cancelled and nothing is marked.
    dialogs_.answers = {true};
    Scan(Qr("3200191130", "00000001", "12x4", "20191130"));
    ASSERT_EQ(dialogs_.shown.size(), 3u);
    EXPECT_EQ(dialogs_.shown[0].heading, "解析失败");
    EXPECT_EQ(dialogs_.shown[1].kind, "dialog");
    EXPECT_EQ(dialogs_.shown[1].heading, "");
    EXPECT_EQ(dialogs_.shown[2].heading, quarn::ScanGunCorrectionTexts().amountDiffers);
    EXPECT_FALSE(pending_);
}

// Each text differs from the stored invoice in one chosen way. Amounts are compared to the cent:
// 1234.51 against 1234.50 is a mismatch. When date and amount are both wrong, one combined message
// appears instead of two.
TEST_F(ScanGun, MismatchMessagesAndNotFound) {
    auto texts = quarn::ScanGunCorrectionTexts();
    EXPECT_EQ(texts.dateDiffers,
              kTip + "以下发票解析信息，与开票日期比对结果不一致，可手工修正后点击'确定'重试，点击'取消'退出。");
    struct Case {
        const char* name;
        std::string qr, message;
    } cases[] = {
        {"date", Qr("3200191130", "00000001", "1234.50", "20191129"), texts.dateDiffers},
        {"amount", Qr("3200191130", "00000001", "1234.51", "20191130"), texts.amountDiffers},
        {"both", Qr("3200191130", "00000001", "1", "20191129"), texts.bothDiffer},
        {"not found", Qr("3200191130", "00000009", "1", "20191130"), texts.notFound},
    };
    for (const Case& c : cases) {
        dialogs_.shown.clear();
        Scan(c.qr);
        ASSERT_EQ(dialogs_.shown.size(), 1u) << c.name;
        EXPECT_EQ(dialogs_.shown[0].heading, c.message) << c.name;
        // strips is not cleared between the cases as shown is, so the newest entry is the one that
        // belongs to this case.
        EXPECT_TRUE(dialogs_.strips[dialogs_.strips.size() - 1]) << c.name;
    }
    EXPECT_FALSE(pending_);
    EXPECT_EQ(Column("SPBZ", "00000001"), "0");
}

TEST_F(ScanGun, CorrectedInDialogAfterAmountMismatch) {
    // The typed amount may carry a thousands separator and a single decimal: "1,234.5" matches the
    // stored 1234.50. The corrected values are checked again, and the invoice is marked without
    // another scan.
    dialogs_.entries = {{"3200191130", "00000001", "1,234.5", "2019-11-30"}};
    Scan(Qr("3200191130", "00000001", "1234.51", "20191130"));
    EXPECT_TRUE(pending_);
    EXPECT_EQ(Column("QuarnBZ", "00000001"), "-1");
}

TEST_F(ScanGun, NotUniqueNumberAndEmptyCode) {
    // Shares its number with the invoice from SetUp and differs only in code, so the number alone
    // fits two rows.
    Add({.fpdm = "4400191130", .fphm = "00000001", .kprq = "2019-11-30", .je = 5, .se = 1});
    Add({.fpdm = "4400191130", .fphm = "00000002", .kprq = "2019-11-30", .je = 7, .se = 1});
    // Number shared by two invoices, empty code and boxes: "发票信息不唯一".
    dialogs_.entries = {{"", "00000001", "", ""}};
    dialogs_.answers = {false};
    quarn::MarkingTarget target{*db_, pending_};
    quarn::RunInsertDialog(dialogs_, target, quarn::ScanGunInsertTexts(), {}, "");
    EXPECT_FALSE(dialogs_.strips[0]);
    // The insert dialog comes first and the message second. The insert dialog does not come back
    // after that answer.
    ASSERT_EQ(dialogs_.shown.size(), 2u);
    EXPECT_EQ(dialogs_.shown[1].heading, "发票信息不唯一");
    EXPECT_EQ(dialogs_.shown[1].text, "存在多张发票，请输入发票代码确定唯一发票信息！");
    // A unique number with an empty code is found, and the row's code is marked.
    dialogs_ = {};
    dialogs_.entries = {{"", "00000002", "", ""}};
    quarn::RunInsertDialog(dialogs_, target, quarn::ScanGunInsertTexts(), {}, "");
    EXPECT_EQ(Column("QuarnBZ", "00000002"), "-1");
    // Not found in a manual insert: its own message, then cancel.
    dialogs_ = {};
    dialogs_.entries = {{"", "77777777", "", ""}};
    quarn::RunInsertDialog(dialogs_, target, quarn::ScanGunInsertTexts(), {}, "");
    // The second record is the insert dialog again, now headed by the not-found message. It is
    // cancelled because the only entry was used up.
    ASSERT_EQ(dialogs_.shown.size(), 2u);
    EXPECT_EQ(dialogs_.shown[1].heading, kTip + "未找到以下发票信息，可手工修正以下结果，点击'确定'重试，点击'取消'退出。");
}

// Takes invoices in different states through a matching scan and checks which marks change. A
// deduction selection is reported ahead of a bad status, as the first case has both. Confirmed
// invoices never become newly selected here; they get the receipt mark only if they were selected
// already.
TEST_F(ScanGun, MarkingRulesTable) {
    struct Case {
        const char* name;
        InvoiceFixture invoice;
        std::deque<bool> answers;
        std::string heading, text;  // first dialog, if any
        std::string quarnbz, spbz;
        // True only when the scan changed the selection. A scan that records just the receipt, as
        // for invoices 3 and 5, sets SPBZ to 1 and leaves this false.
        bool pending;
    } cases[] = {
        {"deduction before status", {.fphm = "1", .fpzt = "03", .dkgxbz = -1, .ptgxsj = "2019-12-01 10:11:12"}, {},
         "不允许退税勾选",
         "当前发票代码A，发票号码1的发票在201\n9-12-01 10:11:12已使用勾选认证勾选，不允许退税勾选发票！", "0", "0", false},
        {"status 05", {.fphm = "2", .fpzt = "05"}, {}, "不允许收票", "当前发票代码A，发票号码2的\n发票状态为其他异常，不允许收票！",
         "0", "0", false},
        {"confirmed and selected: receipt", {.fphm = "3", .quarnbz = -1, .rzzt = "01"}, {}, "", "", "-1", "1", false},
        {"confirmed, not selected: nothing", {.fphm = "4", .rzzt = "01"}, {}, "", "", "0", "0", false},
        {"selected before: receipt", {.fphm = "5", .quarnbz = -1}, {}, "", "", "-1", "1", false},
        {"received before, cancelled", {.fphm = "6", .spbz = "1", .spsj = "2019-12-02 08:00:00"}, {false},
         "是否重新收票", "当前发票代码A，发票号码6的发票在\n2019-12-02 08:00:00已收票，是否确认重新收票？", "0", "1", false},
        {"received before, confirmed", {.fphm = "7", .spbz = "1", .spsj = "2019-12-02 08:00:00"}, {true},
         "是否重新收票", "当前发票代码A，发票号码7的发票在\n2019-12-02 08:00:00已收票，是否确认重新收票？", "-1", "1", true},
    };
    // Taken by reference because the loop fills in the code, date and amount that the scanned text
    // will carry. If they did not match, a correction dialog would appear before the rules under
    // test are reached.
    for (Case& c : cases) {
        c.invoice.fpdm = "A";
        c.invoice.kprq = "2019-11-30";
        c.invoice.je = 10;
        Add(c.invoice);
        dialogs_ = {};
        dialogs_.answers = c.answers;
        pending_ = false;
        Scan(Qr("A", c.invoice.fphm, "10", "20191130"));
        if (c.heading.empty()) {
            EXPECT_TRUE(dialogs_.shown.empty()) << c.name;
        } else {
            ASSERT_FALSE(dialogs_.shown.empty()) << c.name;
            EXPECT_EQ(dialogs_.shown[0].heading, c.heading) << c.name;
            EXPECT_EQ(dialogs_.shown[0].text, c.text) << c.name;
            // Receiving again overwrites the receipt time: Enter keeps it.
            if (dialogs_.shown[0].kind == "ask") {
                EXPECT_TRUE(dialogs_.enterNo.at(0)) << c.name;
            }
        }
        EXPECT_EQ(Column("QuarnBZ", c.invoice.fphm), c.quarnbz) << c.name;
        EXPECT_EQ(Column("SPBZ", c.invoice.fphm), c.spbz) << c.name;
        EXPECT_EQ(pending_, c.pending) << c.name;
    }
}

// Commas are dropped and the rest must be a number, which is then rounded to two decimals:
// "-3.456" gives "-3.46". A lone comma leaves nothing to read and "nan" is refused, so both give
// no value, as the empty text does.
TEST(AmountTexts, TwoDecimalsEveryDigitKept) {
    struct Case {
        std::string in;
        std::optional<std::string> out;
    } cases[] = {{"1,234.5", "1234.50"}, {"12", "12.00"},   {"-3.456", "-3.46"}, {"12x4", std::nullopt},
                 {"", std::nullopt},     {",", std::nullopt}, {"nan", std::nullopt}};
    for (const Case& c : cases) EXPECT_EQ(quarn::AmountText(c.in), c.out) << c.in;
    // A 73-digit amount keeps all its digits (a fixed buffer once cut it short, without its decimals).
    auto longAmount = quarn::AmountText(std::string(73, '3'));
    ASSERT_TRUE(longAmount);
    // 73 digits, the point and two decimals make 76 characters, so ".00" starts at index 73.
    EXPECT_EQ(longAmount->size(), 76u);
    EXPECT_EQ(longAmount->substr(0, 15), "333333333333333");
    EXPECT_EQ(longAmount->substr(73), ".00");
}

// Codes "05" and "10" share one text, so a text cannot be turned back into its code.
TEST(StatusTexts, GetFpztText) {
    struct Case {
        std::string code, text;
    } cases[] = {{"00", "正常"}, {"01", "已作废"}, {"02", "失控发票"}, {"03", "异常发票"}, {"04", "红冲"},
                 {"05", "其他异常"}, {"06", "本地异常"}, {"07", "平台--"}, {"08", "认证异常"}, {"09", "逾期发票"},
                 {"10", "其他异常"}};
    for (const Case& c : cases) EXPECT_EQ(quarn::GetFpztText(c.code), c.text) << c.code;
    // A code that is not a number throws instead of giving an empty text, so callers must be ready
    // for it.
    EXPECT_THROW(quarn::GetFpztText("x1"), std::exception);
}

// Feeds values as the sheet recognition would deliver them, past the QR parsing, and reuses the
// database, dialogs and pending flag of ScanGun.
class Scanner : public ScanGun {
protected:
    void Check(quarn::InvoiceValues values) {
        quarn::MarkingTarget target{*db_, pending_};
        quarn::HandleScanRecord(dialogs_, target, values);
    }
};

// Here amounts are compared as text: "1234.5" is reported as different from the stored 1234.50,
// although the same amount passes in a QR text. The messages also end differently, as cancelling
// goes on with the scan instead of leaving.
TEST_F(Scanner, TextComparisonsOfTheRecognisedSheet) {
    const std::string tail = "，可手工修正后点击'确定'重试，点击'取消'继续扫描。";
    struct Case {
        const char* name;
        quarn::InvoiceValues values;
        std::string message;
    } cases[] = {
        {"one decimal differs", {"3200191130", "00000001", "1234.5", "2019-11-30"},
         kTip + "以下发票识别信息，与金额比对结果不一致" + tail},
        {"date differs", {"3200191130", "00000001", "1234.50", "2019-11-29"},
         kTip + "以下发票识别信息，与开票日期比对结果不一致" + tail},
        {"both", {"3200191130", "00000001", "1", "2019-11-29"}, kTip + "以下发票识别信息，两者（金额、开票日期）都不一致" + tail},
        {"not found", {"3200191130", "00000002", "1", "2019-11-29"},
         kTip + "未找到以下发票信息，可手工修正以下识别结果，点击'确定'重试，点击'取消'继续扫描。"},
    };
    for (const Case& c : cases) {
        dialogs_ = {};
        Check(c.values);
        ASSERT_EQ(dialogs_.shown.size(), 1u) << c.name;
        EXPECT_EQ(dialogs_.shown[0].heading, c.message) << c.name;
        EXPECT_TRUE(dialogs_.strips[0]) << c.name;
        EXPECT_FALSE(dialogs_.focus[0]) << c.name;
    }
    // The correction run's own messages read "识别信息"; no box gets the focus after the amount one.
    dialogs_ = {};
    // The first dialog opens because "1234.5" lacks a decimal. The entry typed there has a really
    // different amount, which brings up the second dialog.
    dialogs_.entries = {{"3200191130", "00000001", "1234.4", "2019-11-30"}};
    Check({"3200191130", "00000001", "1234.5", "2019-11-30"});
    ASSERT_EQ(dialogs_.shown.size(), 2u);
    // The dialog's count takes the amount, so a different amount is not found there.
    EXPECT_EQ(dialogs_.shown[1].heading, quarn::ScannerCorrectionTexts().notFound);
    EXPECT_EQ(quarn::ScannerCorrectionTexts().notFound, quarn::ScanGunCorrectionTexts().notFound);
    EXPECT_EQ(quarn::ScannerCorrectionTexts().amountDiffers,
              kTip + "以下发票识别信息，与金额比对结果不一致，可手工修正后点击'确定'重试，点击'取消'退出。");
    EXPECT_FALSE(dialogs_.focus[1]);
    // An empty code and a thousands separator: found by the number and marked.
    dialogs_ = {};
    Check({"", "00000001", "1234.50", "2019-11-30"});
    EXPECT_TRUE(dialogs_.shown.empty());
    EXPECT_TRUE(pending_);
}

TEST_F(Scanner, RecognisedRecordValues) {
    // Zero filled, so that the fields not written below read as empty.
    std::uint8_t record[platform::recognition::kRecognitionRecordSize] = {};
    namespace rr = platform::recognition::recognition_record;
    platform::recognition::PutText(record, rr::kCode, "3200191130");
    platform::recognition::PutText(record, rr::kNumber, "00000001");
    platform::recognition::PutText(record, rr::kDate, "191130");
    platform::recognition::PutText(record, rr::kAmount, "1,234.5.");
    quarn::RepairRecognisedRecord(record);
    auto values = quarn::RecognisedValues(record, "-");
    // The recognised date has a two-digit year: "191130" becomes 2019-11-30, joined with the
    // separator passed in the call above.
    EXPECT_EQ(values.date, "2019-11-30");
    EXPECT_EQ(values.amount, "1234.55");
    EXPECT_EQ(record[164], 0);
}

class ScanList : public ScanGun {};

// Takes one list through loading, toggling, a cancelled save, a refused save and a successful one.
// The steps build on each other: the marks set by the clicks stay pending until the last save
// accepts them.
TEST_F(ScanList, ReceiptOrderTogglesSaveAndClose) {
    Add({.fpdm = "B", .fphm = "2", .kprq = "2019-11-30", .je = 20, .se = 2, .spbz = "1",
         .spsj = "2020-01-01 10:00:00"});
    Add({.fpdm = "B", .fphm = "3", .kprq = "2019-11-30", .je = 30, .se = 3, .spbz = "1",
         .spsj = "2020-01-01 10:00:00"});
    Add({.fpdm = "B", .fphm = "4", .kprq = "2019-11-30", .je = 40, .se = 4, .rzzt = "01", .spbz = "1",
         .spsj = "2020-01-01 10:00:01"});
    Add({.fpdm = "B", .fphm = "5", .spbz = "1", .spsj = "2000-01-01 10:00:00"});  // before the window
    quarn::ScanSelection list(db_, dialogs_, "smq_gxbc");
    // A fixed start makes the window independent of the clock. It has to be set before Refresh,
    // which reads the rows by it.
    list.SetListStart("2020-01-01 00:00:00");
    list.Refresh();
    // Three of the five invoices qualify: number 5 was received before the start and the one from
    // SetUp was never received.
    ASSERT_EQ(list.Rows().size(), 3u);
    EXPECT_EQ(list.Rows()[0].fphm, "4");
    // The latest receipt comes first. The numbers agree with a count of the rows received up to
    // that second: 2 for the pair at 10:00:00 and 3 for the one a second later.
    EXPECT_EQ(list.Rows()[0].xh, 3);
    EXPECT_EQ(list.Rows()[1].xh, 2);  // same second, same number
    EXPECT_EQ(list.Rows()[2].xh, 2);

    list.ClickSelectionCell(0);  // confirmed: nothing
    EXPECT_FALSE(list.PendingSelection());
    // Selects the two open rows and passes over the confirmed one, whose QuarnBZ is still 0 below.
    // The title then offers to clear them again.
    list.ClickSelectionTitle();
    EXPECT_EQ(list.SelectionTitle(), "全清");
    EXPECT_TRUE(list.PendingSelection());
    EXPECT_EQ(Column("QuarnBZ", "2"), "-1");
    EXPECT_EQ(Column("SCBZ", "2"), "0");
    EXPECT_EQ(Column("QuarnBZ", "4"), "0");
    // Rows 1 and 2 have the same receipt second, so which invoice this hits is not fixed. The
    // checks after the save therefore accept either one.
    list.ClickSelectionCell(2);  // one of the two back to not selected

    std::vector<std::string> submitted;
    int serviceResult = 0;
    // The callbacks hold serviceResult by reference, so changing it later changes the reply of
    // this same service. The ask callback below follows confirm in the same way.
    quarn::SelectionService service{[] { return true; },
                                    [&](const std::string& codes, const std::string& numbers, const std::string& dates,
                                        const std::string& states) {
                                        submitted = {codes, numbers, dates, states};
                                        return serviceResult;
                                    }};
    std::array<std::string, 6> summary;
    bool confirm = false;
    auto ask = [&](const std::array<std::string, 6>& v) {
        summary = v;
        return confirm;
    };
    // Cancelled summary: nothing sent, still pending.
    EXPECT_EQ(list.Save(service, ask), 0);
    EXPECT_TRUE(submitted.empty());
    EXPECT_TRUE(list.PendingSelection());
    // A refused batch keeps everything pending; closing then keeps the window open.
    confirm = true;
    // Yes to the question at closing means save first. The service still returns 0, so the save
    // fails and the window must not close.
    dialogs_.answers = {true};
    EXPECT_FALSE(list.SettleOnClose(service, ask));
    EXPECT_TRUE(list.PendingSelection());
    EXPECT_TRUE(quarn::HasPendingChanges(*db_));
    // Saved: the batch, the stamps and an empty list.
    serviceResult = 1;
    ASSERT_EQ(list.Save(service, ask), 1);
    EXPECT_TRUE(list.Rows().empty());
    EXPECT_EQ(dialogs_.shown.back().heading, "保存成功");
    EXPECT_EQ(submitted[3].size(), 3u);  // "2=0" or "0=2"
    EXPECT_EQ(summary[0], "1");
    EXPECT_EQ(summary[3], "1");
    EXPECT_FALSE(quarn::HasPendingChanges(*db_));
    // Both invoices count as sent, the selected one and the one set back, so the two "1" values
    // join to "11".
    EXPECT_EQ(Column("SCBZ", "2") + Column("SCBZ", "3"), "11");
    // Each empty() adds 0 or 1, so a sum of 1 means that exactly one of the two invoices carries a
    // PTGXSJ.
    EXPECT_EQ(Column("PTGXSJ", "2").empty() + Column("PTGXSJ", "3").empty(), 1);
}

TEST_F(ScanList, CloseWithoutSavingPutsEveryMarkBack) {
    quarn::ScanSelection list(db_, dialogs_, "smy_gxbc");
    list.Show();
    // This target belongs to the list, so a scan through it sets the flag that PendingSelection
    // reports, not pending_ of the fixture.
    quarn::MarkingTarget target = list.Target();
    quarn::HandleQrInput(dialogs_, target, Qr("3200191130", "00000001", "1234.50", "20191130"));
    EXPECT_TRUE(list.PendingSelection());
    dialogs_.answers = {false};
    // No callbacks are supplied: answering no must close the window without needing a service or a
    // summary.
    quarn::SelectionService none;
    EXPECT_TRUE(list.SettleOnClose(none, {}));
    EXPECT_EQ(dialogs_.shown.back().heading, "未勾选保存");
    EXPECT_EQ(Column("QuarnBZ", "00000001"), "0");
    EXPECT_EQ(Column("SPBZ", "00000001"), "0");
}

// First the save of an empty list, then the filters for the main grid after the scan window
// closes, checked by the count and by running the query itself.
TEST_F(ScanList, EmptyListSaveAndMainGridCount) {
    quarn::ScanSelection list(db_, dialogs_, "smq_gxbc");
    list.Show();
    quarn::SelectionService service{[] { return true; }, {}};
    // Save returns 1 here too, so that value alone does not tell a finished save from having
    // nothing to save. The notice does.
    EXPECT_EQ(list.Save(service, {}), 1);
    EXPECT_EQ(dialogs_.shown.back().heading, "保存错误");
    EXPECT_EQ(dialogs_.shown.back().text, "不存在可勾选保存的数据！");

    // The filter covers one whole day of receipts that are also selected. 09:00:00 and 23:59:59 on
    // 6 May count; midnight of the 7th and the unselected fourth invoice do not.
    Add({.fpdm = "C", .fphm = "1", .quarnbz = -1, .spbz = "1", .spsj = "2024-05-06 09:00:00"});
    Add({.fpdm = "C", .fphm = "2", .quarnbz = -1, .spbz = "1", .spsj = "2024-05-06 23:59:59"});
    Add({.fpdm = "C", .fphm = "3", .quarnbz = -1, .spbz = "1", .spsj = "2024-05-07 00:00:00"});
    Add({.fpdm = "C", .fphm = "4", .spbz = "1", .spsj = "2024-05-06 09:00:00"});
    auto filters = quarn::FiltersAfterScanWindow("2024-05-06");
    EXPECT_EQ(quarn::CountMainGridRows(filters), 2);
    // The count and the rows come from the same filters and have to agree, or the grid would show
    // a different total from what it lists.
    auto query = quarn::BuildMainGridSql(filters);
    platform::db::Statement q = db_->Prepare(query.sql);
    q.BindAll({query.params.begin(), query.params.end()});
    int rows = 0;
    while (q.Step()) ++rows;
    EXPECT_EQ(rows, 2);
}

}  // namespace

namespace {

// A confirmed and selected invoice gets only a receipt mark from a scan. That leaves a pending
// change in the database but no pending selection, so closing asks nothing, keeps the mark and
// clears the pending record.
TEST_F(ScanList, ReceiptOnlyMarksAreKeptWhenClosingWithNothingPending) {
    Add({.fpdm = "D", .fphm = "1", .kprq = "2019-11-30", .je = 10, .quarnbz = -1, .rzzt = "01"});
    quarn::ScanSelection list(db_, dialogs_, "smq_gxbc");
    list.Show();
    quarn::MarkingTarget target = list.Target();
    quarn::HandleQrInput(dialogs_, target, Qr("D", "1", "10", "20191130"));
    EXPECT_FALSE(list.PendingSelection());
    EXPECT_TRUE(quarn::HasPendingChanges(*db_));
    quarn::SelectionService none;
    EXPECT_TRUE(list.SettleOnClose(none, {}));
    EXPECT_TRUE(dialogs_.shown.empty());  // no question
    // Closing must clear the pending record as well. If it stayed, the discard below would take
    // back a receipt that was meant to be kept.
    EXPECT_FALSE(quarn::HasPendingChanges(*db_));
    quarn::DiscardPendingChanges(*db_);  // nothing left to put back
    EXPECT_EQ(Column("SPBZ", "1"), "1");
}

}  // namespace
