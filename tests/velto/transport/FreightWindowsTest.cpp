// The freight transport and freight VAT windows offscreen: keys and focus chains, the agent-issued
// boxes, list walks in both directions, the image view on a small page, and the OK flow against the
// loopback certification service.
#include <QCheckBox>
#include <QMouseEvent>
#include <stdexcept>
#include <QLabel>

#include "tests/velto/transport/EntryWindowFixture.h"
#include "velto/transport/entry/THyfpScanFrm.h"
#include "velto/transport/entry/TYSScanForm.h"
#include "velto/service/ServiceHooks.h"

using namespace velto::transport;

namespace {

// Adds opening, typing and row-seeding helpers for the two freight windows. Both are reached
// through global accessors, so a window left open by one test would still be there for the next.
class FreightWindowTest : public entrytest::EntryWindowTest {
protected:
    void TearDown() override {
        // A test normally opens just one of the two windows, hence the null checks. Closing must
        // come before the base TearDown, whose Flush carries out the deletion.
        if (YSScanForm()) YSScanForm()->CloseDocument();
        if (HyfpScanFrm()) HyfpScanFrm()->CloseDocument();
        entrytest::EntryWindowTest::TearDown();
    }
    // The tests below pass 3 to start with empty editors and 2 to start on the stored invoices
    // awaiting correction.
    TYSScanForm* Open(int mode) {
        ShowYsScanForm(host, module, velto::Sys(), mode);
        return YSScanForm();
    }
    // Fills in a self-issued invoice that can be submitted as it stands. Only the number varies;
    // the agent editors are left to the tests that tick dkCBx.
    void Type(TYSScanForm* w, const QString& number = "00123456") {
        w->SetText("kprqy", "19");
        w->SetText("kprqm", "8");
        w->SetText("kprqd", "5");
        w->SetText("DMEdt", "137021620001");
        w->SetText("HMEdt", number);
        w->SetText("BHEdt", "499000101010");
        w->SetText("MwEdt1", "0123456789<>+-*/0123456789<>+-*/0123");
        w->SetText("BIDEdt", "+" + QString::fromStdString(entrytest::kTaxpayer));
        w->SetText("CYREdt", "370211000000001");
        w->SetText("SIDEdt", "370200111111111");
        w->SetText("SWJGEdt", "13702000000");
        w->SetText("YFEdt", "12");
    }
    // Seeds a stored invoice. The key is built from the taxpayer and the number, so different
    // numbers are needed for different rows. The cipher text is 144 characters, which the VAT
    // window splits into four lines of 36, and the tax of 1.5 is shown by the freight window as
    // "1.50". Columns not listed, such as yfxj and sjspr, are left unset.
    void InsertRow(const std::string& fplx, const std::string& number, int rzjg, int tjcs, const std::string& time) {
        Db().Execute("INSERT INTO RZ_YSFP_MX (FPID, fplx, rzjg, tjcs, rzsj, fphm, fpdm, skm, kprq, kjse, shr, fhr) "
                     "VALUES (?, ?, ?, ?, ?, ?, '3700154320', ?, '2019-08-05 00:00:00', 1.5, 'R', 'S')",
                     {MakeYsFpid(entrytest::kTaxpayer, number), fplx, std::int64_t{rzjg}, std::int64_t{tjcs}, time,
                      number, std::string(144, '5')});
    }
};

TEST_F(FreightWindowTest, KeysAndTheWrappingFocusChain) {
    TYSScanForm* w = Open(3);
    // QApplication reports a focus widget only for the active window, and offscreen nothing else
    // activates it.
    QApplication::setActiveWindow(w);
    QLineEdit* receiver = w->Editor("BIDEdt");
    receiver->setFocus();
    QTest::keyClicks(receiver, "aiIoO+&");
    // Of "aiIoO+&" the lowercase i, the lowercase o and the & are refused and a becomes A, leaving
    // "AIO+".
    EXPECT_EQ(receiver->text(), "AIO+");
    QLineEdit* year = w->Editor("kprqy");
    year->setFocus();
    // The year has no previous step, so Up must leave the focus where it is.
    QTest::keyClick(year, Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), year);
    // Self-issued: the agent editors are disabled and the chain passes them; agent-issued it wraps
    // from the tax back to the year.
    w->Editor("YFEdt")->setFocus();
    QTest::keyClick(w->Editor("YFEdt"), Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), year);
    w->dkCBx->setChecked(true);
    EXPECT_EQ(w->FpKind(), "02");
    EXPECT_TRUE(w->Label3->isVisibleTo(w));
    w->Editor("TaxEdt")->setFocus();
    QTest::keyClick(w->Editor("TaxEdt"), Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), year);
    QLineEdit* line = w->Editor("MwEdt1");
    line->setFocus();
    QTest::keyClicks(line, ".[,]=&(");
    // The first four keys become > > < <, the equals sign becomes +, and & and ( are refused.
    EXPECT_EQ(line->text(), ">><<+");
}

// Follows an agent-issued invoice through a pass: a log row, a stored row with rzjg 0 and one
// submission, then a cleared form. The second half repeats the number, which must warn and leave
// the table at one row.
TEST_F(FreightWindowTest, OkPassesAdvancesAndTheAgentBoxStartsUnticked) {
    TYSScanForm* w = Open(3);
    Type(w);
    // Ticked before the agent fields are filled, since those editors are disabled for a
    // self-issued invoice.
    w->dkCBx->setChecked(true);
    w->SetText("dkdmEdt", "1370200");
    w->SetText("TaxEdt", "0.36");
    w->OKBtnClick();
    EXPECT_EQ(Rows(w->lsvLogs), std::vector<std::string>{"1|00123456|通过"});
    EXPECT_EQ(Column("SELECT fplx, rzjg, tjcs, rzyf, kpdw, dkdw FROM RZ_YSFP_MX"), "02|0|1|1912|1370200|1370200\n");
    EXPECT_EQ(w->Text("HMEdt"), "");
    // A pass also resets the window to self-issued, so the next invoice starts as kind 01 with the
    // agent editors disabled.
    EXPECT_FALSE(w->dkCBx->isChecked());
    EXPECT_FALSE(w->Label3->isVisibleTo(w));
    EXPECT_FALSE(w->Editor("TaxEdt")->isEnabled());
    EXPECT_EQ(w->FpKind(), "01");
    // The same invoice again: the service's 520 is a pass, but the invoice was collected before.
    Type(w);
    w->OKBtnClick();
    // The log keeps counting across invoices, so the repeat is row 2 even though nothing new was
    // stored.
    EXPECT_EQ(Rows(w->lsvLogs).back(), "2|00123456|已采集");
    EXPECT_EQ(Boxes().back(), "本发票信息已采集，请不要再次扫描/录入.");
    EXPECT_EQ(Column("SELECT count(*) FROM RZ_YSFP_MX"), "1\n");
}

// A refusal stores the invoice with rzjg 1 and tjcs 1 and leaves the form filled. Saving the same
// invoice again off line raises tjcs to 2 on the same row, while a new number adds a second row;
// the log gains a line each time.
TEST_F(FreightWindowTest, RefusedOkKeepsTheInvoiceAndOffLineSavesEachOnce) {
    velto::Sys().YsOperatorPassword = "wrong";
    TYSScanForm* w = Open(3);
    Type(w);
    w->OKBtnClick();
    EXPECT_EQ(Rows(w->lsvLogs), std::vector<std::string>{"1|00123456|未通过"});
    EXPECT_EQ(w->Text("HMEdt"), "00123456");  // kept for correction
    EXPECT_TRUE(w->imgRzNo->isHidden());       // stamps hidden by the save
    EXPECT_EQ(Column("SELECT rzjg, tjcs FROM RZ_YSFP_MX"), "1|1\n");

    velto::Sys().YsIntime = 0;
    // No retyping is needed, because the refused invoice is still in the editors.
    w->OKBtnClick();
    Type(w, "00123457");
    w->SetText("MwEdt1", "99");  // another invoice: another cipher text
    w->OKBtnClick();
    EXPECT_EQ(Rows(w->lsvLogs), (std::vector<std::string>{"1|00123456|未通过", "2|00123456|未通过", "3|00123457|未通过"}));
    EXPECT_EQ(Column("SELECT fphm, rzjg, tjcs FROM RZ_YSFP_MX ORDER BY rowid"), "00123456|1|2\n00123457|1|1\n");
}

// With the password empty, OK stops at a message box before anything leaves the window: no log
// row, no stored row and no request at the peer.
TEST_F(FreightWindowTest, MissingOperatorSettingsSendAndSaveNothing) {
    velto::Sys().YsOperatorPassword.clear();
    TYSScanForm* w = Open(3);
    Type(w);
    w->OKBtnClick();
    EXPECT_TRUE(Rows(w->lsvLogs).empty());
    EXPECT_EQ(Column("SELECT count(*) FROM RZ_YSFP_MX"), "0\n");
    EXPECT_TRUE(peer.Requests().empty());
    EXPECT_EQ(Boxes(), std::vector<std::string>{"运输发票认证操作员代码或密码未设置，请先在系统设置中填写。"});
}

// Opens on the first of the stored invoices and steps forward with Cancel. Three rows are seeded
// but two are loaded, because this window takes kinds 01 and 02 and leaves 08 out. Stepping past
// the last one clears the form and returns it to kind 01.
TEST_F(FreightWindowTest, CorrectionWalksForwardAndSmallImagesShowFromTheirCorner) {
    InsertRow("01", "00000001", 1, 1, "2019-08-01 00:00:00");
    InsertRow("08", "00000009", 1, 1, "2019-08-01 00:00:00");  // not this window's
    InsertRow("02", "00000002", 255, 0, "2019-08-02 00:00:00");
    std::string key = MakeYsFpid(entrytest::kTaxpayer, "00000001");
    // Written before the window opens, since the first invoice's image is loaded on opening. The
    // path must come from the same folder and key that the window uses. At 500 by 200 the page is
    // smaller than the view, so the origin is held at 0, 0.
    WritePage(YsImageFile(velto::Sys().AppFolder.str(), key), 500, 200);
    TYSScanForm* w = Open(2);
    EXPECT_EQ(w->LoadMode(), 4);
    ASSERT_EQ(w->LoadedInvoices().size(), 2u);
    EXPECT_EQ(w->Text("HMEdt"), "00000001");
    ASSERT_TRUE(w->ImageState().loaded);
    EXPECT_EQ(w->ImageState().origin.x, 0);
    EXPECT_EQ(w->ImageState().origin.y, 0);
    w->btnCancelClick();
    EXPECT_EQ(w->Text("HMEdt"), "00000002");
    EXPECT_TRUE(w->dkCBx->isChecked());
    EXPECT_EQ(w->Text("TaxEdt"), "1.50");
    w->btnCancelClick();
    EXPECT_EQ(w->Text("HMEdt"), "");
    EXPECT_EQ(w->FpKind(), "01");
}

// Forces an exception out of the service log during OK. The window must absorb it, report the
// network as unreachable in the log, store no row and keep the typed invoice so that OK can be
// pressed again.
TEST_F(FreightWindowTest, UnexpectedFailureAddsNetworkRowAndSavesNothing) {
    velto::ServiceLogSink failing;
    failing.folder = [](const std::string&, const std::string&, const std::string&) {
        throw std::runtime_error("日志写入失败");
    };
    velto::SetServiceLogSink(failing);
    TYSScanForm* w = Open(3);
    Type(w);
    w->OKBtnClick();
    // The sink is process-wide and TearDown does not reset it, so it is replaced here before it
    // can make later tests throw.
    velto::SetServiceLogSink({});
    EXPECT_EQ(Rows(w->lsvLogs), std::vector<std::string>{"1|00123456|网络未通"});
    EXPECT_EQ(Column("SELECT count(*) FROM RZ_YSFP_MX"), "0\n");
    EXPECT_EQ(w->Text("HMEdt"), "00123456");
}

TEST_F(FreightWindowTest, ImagePanelPansDragsAndCollapses) {
    InsertRow("01", "00000001", 1, 1, "2019-08-01 00:00:00");
    // A page larger than the view in both directions, leaving the origin room to move; on a small
    // page it would stay at 0, 0.
    WritePage(YsImageFile(velto::Sys().AppFolder.str(), MakeYsFpid(entrytest::kTaxpayer, "00000001")), 2400, 1700);
    TYSScanForm* w = Open(2);
    ASSERT_TRUE(w->ImageState().loaded);
    ViewPoint start = w->ImageState().origin;
    QTest::mousePress(w->fpImage, Qt::LeftButton, {}, QPoint(100, 60));
    // Built by hand so that the event carries the left button as held, with no button as its
    // cause, which is how Qt describes a move during a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(70, 40), QPointF(70, 40), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(w->fpImage, &move);
    QTest::mouseRelease(w->fpImage, Qt::LeftButton, {}, QPoint(70, 40));
    // The image follows the mouse, so the origin moves the opposite way: from 100 to 70 is 30 left
    // and adds 30 to x, from 60 to 40 is 20 up and adds 20 to y.
    EXPECT_EQ(w->ImageState().origin.x, start.x + 30);
    EXPECT_EQ(w->ImageState().origin.y, start.y + 20);
    // The panel stays inside the scroll area however far it is dragged.
    w->MoveImagePanel(QPoint(-50, -50));
    EXPECT_EQ(w->fpShadow->pos(), QPoint(0, 0));
    // Taken before the first double click, to prove at the end that the panel started out
    // expanded. Double clicks then toggle between 17 and 163 pixels.
    int height = w->fpShadow->height();
    QTest::mouseDClick(w->fpShadow, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(w->fpShadow->height(), 17);
    QTest::mouseDClick(w->fpShadow, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(w->fpShadow->height(), 163);
    EXPECT_GT(height, 17);
}

// With no stored invoice to correct, the button shows a message and must not clear what has been
// typed.
TEST_F(FreightWindowTest, CorrectionWithNothingToCorrectKeepsTheEditors) {
    TYSScanForm* w = Open(3);
    Type(w);
    w->btnModifyClick();
    EXPECT_EQ(Boxes(), std::vector<std::string>{"没有认证未通过，且可以提交的发票数据。"});
    EXPECT_EQ(w->Text("HMEdt"), "00123456");
}

// The VAT window takes kinds 08 and 09 and leaves 01 out. Unlike the freight window it starts at
// the last row read and Cancel steps backwards; once past the first row the form is empty, and a
// further Cancel leaves it so.
TEST_F(FreightWindowTest, FreightVatListWalksBackAndTheFocusChainEnds) {
    InsertRow("08", "00000001", 255, 0, "2019-08-01 00:00:00");
    InsertRow("09", "00000002", 255, 0, "2019-08-02 00:00:00");
    InsertRow("01", "00000003", 255, 0, "2019-08-02 00:00:00");
    ShowHyfpScanForm(host, module, velto::Sys(), 4);
    THyfpScanFrm* w = HyfpScanFrm();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->LoadMode(), 3);
    EXPECT_EQ(w->Text("edtFphm"), "00000002");  // the last row read
    EXPECT_TRUE(w->chkHydk->isChecked());
    EXPECT_EQ(w->FpKind(), "09");
    // InsertRow stores no actual buyer, yet the editor shows the taxpayer's own number.
    EXPECT_EQ(w->Text("edtDMEdt").toStdString(), entrytest::kTaxpayer);
    EXPECT_EQ(w->Text("edtMwEdt4"), QString(36, '5'));
    w->dxbrbtnCancelClick();
    EXPECT_EQ(w->Text("edtFphm"), "00000001");
    EXPECT_FALSE(w->chkHydk->isChecked());
    EXPECT_EQ(w->FpKind(), "08");
    w->dxbrbtnCancelClick();
    EXPECT_EQ(w->Text("edtFphm"), "");
    w->dxbrbtnCancelClick();
    EXPECT_EQ(w->Text("edtFphm"), "");

    QApplication::setActiveWindow(w);
    QLineEdit* last = w->Editor("edtSWJGEdt");
    last->setFocus();
    // This chain does not wrap: the last editor has no next step, so Return keeps the focus there.
    QTest::keyClick(last, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), last);
    w->Editor("edtSIDEdt")->setFocus();
    QTest::keyClick(w->Editor("edtSIDEdt"), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), w->Editor("edtYFEdt"));
    QTest::keyClick(w->Editor("edtYFEdt"), Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), w->Editor("edtSIDEdt"));
}

// Takes a pending row, rzjg 255 with no submissions, through a pass. The row is updated in place
// to rzjg 0 and tjcs 1 rather than joined by a second one.
TEST_F(FreightWindowTest, FreightVatOkCertifiesTheCheckedPendingInvoice) {
    InsertRow("08", "00000001", 255, 0, "2019-08-01 00:00:00");
    ShowHyfpScanForm(host, module, velto::Sys(), 4);
    THyfpScanFrm* w = HyfpScanFrm();
    // InsertRow leaves these values out, so they are typed before OK; the 100 entered in edtYFEdt
    // is read back from yfxj below.
    w->SetText("edtCYREdt", "370211000000001");
    w->SetText("edtBHEdt", "661234567890");
    w->SetText("edtSWJGEdt", "13702000000");
    w->SetText("edtYFEdt", "100");
    w->dxbrbtnOKBtnClick();
    EXPECT_EQ(Rows(w->lsvLogs), std::vector<std::string>{"1|00000001|通过"});
    EXPECT_EQ(Column("SELECT count(*), rzjg, tjcs, yfxj, sjspr FROM RZ_YSFP_MX"),
              "1|0|1|100|" + entrytest::kTaxpayer + "\n");
    auto requests = peer.Requests();
    // An assertion rather than an expectation, because requests[0] is read next and must exist.
    ASSERT_EQ(requests.size(), 1u);
    // The match covers both parameters together, so it also fixes that sjspr directly follows fplx
    // in the query.
    EXPECT_NE(requests[0].query.find("&fplx=08&sjspr=" + entrytest::kTaxpayer), std::string::npos);
    EXPECT_EQ(w->Text("edtFphm"), "");  // past the list: cleared
}

}  // namespace
