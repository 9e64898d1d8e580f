// The motor-vehicle invoice window offscreen: lists and their walk, keys and focus, change handlers,
// the image view, and the OK flow against the loopback certification service.
#include <QPointer>

#include "tests/velto/transport/EntryWindowFixture.h"
#include "velto/transport/entry/TJdcfpScanFrm.h"

using namespace velto::transport;

namespace {

class MotorVehicleWindowTest : public entrytest::EntryWindowTest {
protected:
    void TearDown() override {
        if (JdcfpScanFrm()) JdcfpScanFrm()->CloseDocument();
        entrytest::EntryWindowTest::TearDown();
    }
    TJdcfpScanFrm* Open(int mode) {
        ShowJdcfpScanForm(host, module, velto::Sys(), mode);
        return JdcfpScanFrm();
    }
    void Type(TJdcfpScanFrm* w) {
        w->SetText("edtkprqy", "19");
        w->SetText("edtkprqm", "8");
        w->SetText("edtkprqd", "5");
        w->SetText("edtJddm", "137001920001");
        w->SetText("edtJdhm", "00112233");
        w->SetText("edtJqbh", "889900112233");
        for (int i = 0; i < 5; ++i)
            w->SetText(("edtMw" + std::to_string(i + 1)).c_str(), QString(38, QChar('1' + i)));
        w->SetText("edtZzjgdm", QString::fromStdString(entrytest::kTaxpayer));
        w->SetText("edtNsrsbh", "91370200MA3C000001");
        w->SetText("edtJshj", "100");
        w->SetText("edtTax", "12.3");
        w->SetText("edtZsl", "13");
        w->SetText("edtZgswjg", "137020000");
        w->SetText("edtClsbh", "LSVAA4182E2000001");
    }
    void InsertFailed(const std::string& number, const std::string& time) {
        Db().Execute("INSERT INTO RZ_YSFP_MX (FPID, fplx, rzjg, tjcs, rzsj, fphm, fpdm, skm, kprq, kjse, fhr, zsl) "
                     "VALUES (?, '04', 4, 1, ?, ?, '137001920001', ?, '2019-08-05 00:00:00', 1.5, ?, '13')",
                     {MakeYsFpid(entrytest::kTaxpayer, number), time, number, std::string(190, '7'), entrytest::kTaxpayer});
    }
};

TEST_F(MotorVehicleWindowTest, CheckModeWithoutPendingInvoices) {
    TJdcfpScanFrm* w = Open(4);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"没有待认证，且可以提交的发票数据。"});
    EXPECT_EQ(w->Text("edtZzjgdm").toStdString(), entrytest::kTaxpayer);
    EXPECT_EQ(w->Text("edtJddm"), "");
    EXPECT_EQ(host.captions, QStringList{"机动车统一发票"});
    EXPECT_EQ(w->windowTitle(), "机动车销售统一发票录入数据检验");
}

TEST_F(MotorVehicleWindowTest, FailedListStartsAtTheLastRowAndCancelStepsBack) {
    InsertFailed("00000001", "2019-08-01 00:00:00");
    InsertFailed("00000003", "2019-08-03 00:00:00");
    InsertFailed("00000002", "2019-08-02 00:00:00");
    TJdcfpScanFrm* w = Open(2);
    EXPECT_EQ(w->LoadMode(), 4);
    EXPECT_EQ(w->Text("edtJdhm"), "00000003");
    EXPECT_EQ(w->Text("edtMw5"), QString(38, '7'));
    EXPECT_EQ(w->KprqText(), "20190805");
    w->dxbrbtnCancelClick();
    EXPECT_EQ(w->Text("edtJdhm"), "00000002");
    w->dxbrbtnCancelClick();
    EXPECT_EQ(w->Text("edtJdhm"), "00000001");
    w->dxbrbtnCancelClick();
    EXPECT_EQ(w->Text("edtJdhm"), "");
    w->dxbrbtnCancelClick();
    EXPECT_EQ(w->Text("edtJdhm"), "");
    EXPECT_EQ(w->CurrentPos(), 0);
}

TEST_F(MotorVehicleWindowTest, KeysFocusAndChangeHandlers) {
    TJdcfpScanFrm* w = Open(3);
    QApplication::setActiveWindow(w);
    w->activateWindow();
    QLineEdit* vin = w->Editor("edtClsbh");
    vin->setFocus();
    QTest::keyClicks(vin, "abcio");
    EXPECT_EQ(vin->text(), "ABC");
    QLineEdit* cipher = w->Editor("edtMw1");
    cipher->setFocus();
    QTest::keyClicks(cipher, ",.=&(");
    EXPECT_EQ(cipher->text(), "<>+");
    QLineEdit* number = w->Editor("edtJdhm");
    number->setFocus();
    QTest::keyClick(number, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), cipher);
    QTest::keyClick(cipher, Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), w->Editor("edtJqbh"));
    // Enter in a cipher line of at most 20 characters types "<" first.
    cipher->setText(QString(20, '1'));
    cipher->setFocus();
    QTest::keyClick(cipher, Qt::Key_Return);
    EXPECT_EQ(cipher->text(), QString(20, '1') + "<");
    EXPECT_EQ(QApplication::focusWidget(), w->Editor("edtMw2"));
    w->Editor("edtMw2")->setText(QString(21, '1'));
    QTest::keyClick(w->Editor("edtMw2"), Qt::Key_Return);
    EXPECT_EQ(w->Editor("edtMw2")->text(), QString(21, '1'));
    // Amounts: letters refused, a text that is no number is emptied.
    QLineEdit* total = w->Editor("edtJshj");
    total->setFocus();
    QTest::keyClicks(total, "12a");
    EXPECT_EQ(total->text(), "12");
    QTest::keyClicks(total, ".3.");
    EXPECT_EQ(total->text(), "");
    w->Editor("edtNsrsbh")->setText("  9137 ");
    EXPECT_EQ(w->Editor("edtNsrsbh")->text(), "9137");
}

TEST_F(MotorVehicleWindowTest, ImageRegionFollowsTheFocusedField) {
    std::string key = MakeYsFpid(entrytest::kTaxpayer, "00000001");  // the key InsertFailed gives the row
    WritePage(YsImageFile(kMotorVehicleImageFolder, key), 2400, 1700);
    InsertFailed("00000001", "2019-08-01 00:00:00");
    TJdcfpScanFrm* w = Open(2);
    ASSERT_TRUE(w->ImageState().loaded);
    EXPECT_TRUE(w->fpShadow->isVisibleTo(w));
    QApplication::setActiveWindow(w);
    w->Editor("edtZzjgdm")->setFocus();
    EXPECT_EQ(w->ImageState().origin.x, 1300);
    EXPECT_EQ(w->ImageState().origin.y, 570);
    w->Editor("edtTax")->setFocus();
    EXPECT_EQ(w->ImageState().origin.x, 400);
    EXPECT_EQ(w->ImageState().origin.y, 1264);
}

TEST_F(MotorVehicleWindowTest, PassedOkSavesAddsARowAndClears) {
    TJdcfpScanFrm* w = Open(3);
    Type(w);
    w->dxbrbtnOKClick();
    EXPECT_EQ(Rows(w->lsvLogs), std::vector<std::string>{"1|00112233|通过"});
    EXPECT_EQ(Column("SELECT rzjg, tjcs, rzsj, rzyf FROM RZ_YSFP_MX"), "0|1|2019-08-05 10:11:12|1912\n");
    EXPECT_EQ(w->Text("edtJdhm"), "");
    EXPECT_EQ(peer.TransportCertified(), std::vector<std::string>{"137001920001/00112233"});
}

TEST_F(MotorVehicleWindowTest, OffLineOkStoresPendingAndUnreadableReplySavesNothing) {
    velto::Sys().YsIntime = 0;
    TJdcfpScanFrm* w = Open(3);
    Type(w);
    w->dxbrbtnOKClick();
    EXPECT_EQ(Rows(w->lsvLogs), std::vector<std::string>{"1|00112233|待认证"});
    EXPECT_EQ(Column("SELECT rzjg, tjcs, rzsj FROM RZ_YSFP_MX"), "255|0|\n");
    EXPECT_TRUE(peer.Requests().empty());

    velto::Sys().YsIntime = 1;
    Db().Execute("DELETE FROM RZ_YSFP_MX");
    Type(w);
    peer.InjectFault(testpeers::PeerFault::Raw("<RESULT>"));
    w->dxbrbtnOKClick();
    EXPECT_EQ(Rows(w->lsvLogs).back(), "2|00112233|网络未通");
    EXPECT_EQ(Column("SELECT count(*) FROM RZ_YSFP_MX"), "0\n");
    EXPECT_EQ(w->Text("edtJdhm"), "00112233");  // kept on screen
    EXPECT_EQ(Boxes().back(), "认证结果文件解析异常");
}

TEST_F(MotorVehicleWindowTest, FailedCheckKeepsTheInvoiceAndFocusesTheField) {
    TJdcfpScanFrm* w = Open(3);
    Type(w);
    w->SetText("edtMw3", QString(37, '3'));
    QApplication::setActiveWindow(w);
    w->dxbrbtnOKClick();
    EXPECT_EQ(Boxes(), std::vector<std::string>{"密文第三行有误"});
    EXPECT_EQ(QApplication::focusWidget(), w->Editor("edtMw3"));
    EXPECT_EQ(w->Text("edtJshj"), "100.00");  // normalised before the failure
    EXPECT_TRUE(peer.Requests().empty());
}

}  // namespace
