// The settings dialogs offscreen: control rules, the certificate password editing, confirmation
// refusals that keep the dialog open, the server login's outcomes and welcome text from the loopback
// service, the password change window's codes (freed when closed), and the certificate dialog.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTabWidget>

#include "platform/ui/MessageBox.h"
#include "platform/win/PrivateProfile.h"
#include "tests/peers/CertificationPeer.h"
#include "tests/platform/ui/QtTestApp.h"
#include "tests/velto/core/ProgramHome.h"
#include "velto/mainwindow/MainWindowGlobals.h"
#include "velto/core/LaunchFields.h"
#include "velto/core/SettingsFile.h"
#include "velto/core/SysParams.h"
#include "velto/mainwindow/setup/TChaPwdForm.h"
#include "velto/mainwindow/setup/TKvzpwd.h"
#include "velto/mainwindow/setup/TfrmDial.h"
#include "velto/mainwindow/setup/TfrmSetup.h"
#include "velto/service/RequestEncoding.h"

using namespace velto;

namespace {

// gtest builds a new fixture for each test, so params and home start afresh every time. The values
// set here are the starting point the tests change; AppFolder points at home, which is where the
// tests later look for Tessimor.ini and config.ini.
class SetupWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        params.NSRSBH = "440300123456789";
        params.NSRMC = "深圳甲公司";
        params.RzServerUrl = "https://rz.example.invalid";
        params.CertificatePassword = "Cert-1234";
        params.AppFolder = home.Folder();
    }
    // Gives the newest message recorded since the test began, or an empty string when there was
    // none, so that back() is not called on an empty list. A message from an earlier step stays
    // the last one until another box appears, which is why consecutive refusals are checked with
    // different texts.
    QString LastBox() const { return script.Boxes().empty() ? QString() : script.Boxes().back().text; }

    ProgramHome home;
    SysParams params;
    platform::ui::MessageBoxScript script;
};

}  // namespace

TEST_F(SetupWindowsTest, ControlsFollowTheirSwitches) {
    // The third constructor argument is the page to open with, counted from 0.
    TfrmSetup dialog(params, nullptr, 1);
    EXPECT_EQ(dialog.PageControl1->currentIndex(), 1);
    EXPECT_FALSE(dialog.EditRZSubServer->isEnabled());
    EXPECT_FALSE(dialog.edtProxy->isEnabled());
    dialog.ckbProxy->setChecked(true);
    EXPECT_TRUE(dialog.edtProxy->isEnabled());
    EXPECT_TRUE(dialog.edtProxyPort->isEnabled());
    EXPECT_FALSE(dialog.ComboDials->isEnabled());
    dialog.rbtModemDial->setChecked(true);
    EXPECT_TRUE(dialog.ComboDials->isEnabled());
    EXPECT_TRUE(dialog.ckbAutoHangup->isEnabled());
    dialog.rbtLanGo->setChecked(true);
    EXPECT_FALSE(dialog.ComboDials->isEnabled());
    // The certification page is where the office chooses its mode: batch shows the ways a batch
    // travels, real time its delay and error handling. The transport invoices stay real time.
    EXPECT_TRUE(dialog.PageControl1->isTabVisible(2));
    EXPECT_TRUE(dialog.rbtRzBatch->isEnabled());
    EXPECT_FALSE(dialog.rbYsfpBatchRz->isEnabled());
    // isVisible() is true only when the parents are visible as well, so the dialog has to be shown
    // and page 2 selected before the batch controls can be checked.
    dialog.show();
    dialog.PageControl1->setCurrentIndex(2);
    // click() acts as the user does and emits clicked, whereas setChecked() would emit only
    // toggled. The choice reaches params.IntimeMode at once, without the OK button.
    dialog.rbtRzBatch->click();
    EXPECT_EQ(params.IntimeMode, 0);
    EXPECT_TRUE(dialog.rbtFloppySubmit->isVisible());
    EXPECT_TRUE(dialog.ckbAutoCommit->isEnabled());
    dialog.rbtRzIntime->click();
    EXPECT_EQ(params.IntimeMode, 1);
    EXPECT_FALSE(dialog.rbtFloppySubmit->isVisible());
}

TEST_F(SetupWindowsTest, CertificatePasswordEditingWritesAtOnce) {
    TfrmSetup dialog(params, nullptr, 1);
    EXPECT_FALSE(dialog.edtHTPWD_1->isEnabled());
    // Changing the password first unlocks the box and empties it, so the stored Cert-1234 does not
    // appear there.
    dialog.btnChangePWD_1Click();
    EXPECT_TRUE(dialog.edtHTPWD_1->isEnabled());
    EXPECT_TRUE(dialog.edtHTPWD_1->text().isEmpty());
    // The box holds 13 characters but only 7 without the spaces, so the minimum of 8 is applied to
    // the trimmed text. After the refusal the box stays enabled for another try.
    dialog.edtHTPWD_1->setText("   1234567   ");
    dialog.btnPWDConfirm_1Click();
    EXPECT_EQ(LastBox(), "密码不能小于8位！");
    EXPECT_TRUE(dialog.edtHTPWD_1->isEnabled());
    dialog.edtHTPWD_1->setText("12345678");
    dialog.btnPWDConfirm_1Click();
    EXPECT_FALSE(dialog.edtHTPWD_1->isEnabled());
    EXPECT_EQ(params.CertificatePassword, "12345678");
    // Leaving through reject() must not undo the change: the confirm button has already written
    // the password, independently of the dialog's own OK.
    dialog.reject();
    // The protected reader gives the password back, while the raw text of the same file must not
    // contain it. The two checks belong together, since the second alone would also pass if
    // nothing had been written.
    EXPECT_EQ(ReadProtectedSetting(home.Folder() + "Tessimor.ini", "RzSetup", "PWD", 255, true), "12345678");
    EXPECT_EQ(ProgramHome::Read(home.Folder() + "Tessimor.ini").find("12345678"), std::string::npos);
}

TEST_F(SetupWindowsTest, RefusedConfirmationKeepsTheDialogOpen) {
    TfrmSetup dialog(params, nullptr, 1);
    dialog.show();
    dialog.edtCARZserver->setText("HTTPS://rz.example.invalid");
    dialog.btnOKClick();
    EXPECT_EQ(LastBox(), "CA认证服务器地址设置有误,请加入https://");
    EXPECT_TRUE(dialog.isVisible());
    dialog.edtCARZserver->setText("https://rz.example.invalid");
    dialog.ckbProxy->setChecked(true);
    dialog.edtProxy->setText("127.0.0.1");
    // 70000 is a whole number but above 65535, so this tests the upper limit of the range and not
    // the number format.
    dialog.edtProxyPort->setText("70000");
    dialog.btnOKClick();
    EXPECT_EQ(LastBox(), "代理服务器端口号应为1到65535之间的整数。");
    EXPECT_TRUE(dialog.isVisible());
    // With the last error corrected the same dialog closes as accepted, and the port arrives both
    // in params as a number and in config.ini as text.
    dialog.edtProxyPort->setText("3128");
    dialog.btnOKClick();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(params.XPORT, 3128);
    EXPECT_EQ(platform::win::GetProfileString("CODE", "ProxyPort", "", 31, home.Folder() + "config.ini"), "3128");
}

TEST_F(SetupWindowsTest, TheTransportOperatorIsSetHereWithThePasswordKeptProtected) {
    // The steps build on each other, because params and the ini file live for the whole test: the
    // second one expects the password stored by the first, so their order matters. The code is
    // trimmed (\"  ysop01 \" becomes \"ysop01\"), and an empty code is replaced by a default while
    // an empty password leaves the stored one alone.
    struct Step {
        const char* name;
        const char* code;      // typed into the code field
        const char* password;  // typed into the password field
        const char* storedCode;
        const char* storedPassword;
    } steps[] = {
        {"code and password set", "  ysop01 ", "Ys-secret-77", "ysop01", "Ys-secret-77"},
        {"empty password keeps the stored one", "ysop02", "", "ysop02", "Ys-secret-77"},
        {"empty code gives the default code", "", "new-pass-9", "rasmolin", "new-pass-9"},
    };
    const std::string ini = home.Folder() + "Tessimor.ini";
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        TfrmSetup dialog(params, nullptr, 1);
        // The stored password is never shown.
        EXPECT_TRUE(dialog.edtYsPassWord->text().isEmpty());
        EXPECT_EQ(dialog.edtYsPassWord->echoMode(), QLineEdit::Password);
        dialog.show();
        dialog.edtYsCzydm->setText(QString::fromUtf8(s.code));
        dialog.edtYsPassWord->setText(QString::fromUtf8(s.password));
        dialog.btnOKClick();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(params.YsOperatorCode, s.storedCode);
        EXPECT_EQ(params.YsOperatorPassword, s.storedPassword);
        EXPECT_EQ(platform::win::GetProfileString("RzSetup", "YsCzydm", "", 255, ini), s.storedCode);
        EXPECT_EQ(ReadProtectedSetting(ini, "RzSetup", "YsPassWord", 255, true), s.storedPassword);
        EXPECT_EQ(ProgramHome::Read(ini).find(s.storedPassword), std::string::npos) << "no password in clear";
        // What the next start reads.
        SysParams loaded;
        LaunchFields launch;
        // loaded received nothing from params, so matching values here show that the settings
        // survive the way through storage.
        LoadSettings(loaded, launch);
        EXPECT_EQ(loaded.YsOperatorCode, s.storedCode);
        EXPECT_EQ(loaded.YsOperatorPassword, s.storedPassword);
    }
}

TEST_F(SetupWindowsTest, ServerLoginOutcomes) {
    struct Case {
        const char* name;
        int code;
        const char* password;
        int loggedIn;
        bool welcome, change;
    } cases[] = {
        {"refused", 510, "abc123", 0, false, false},
        {"weak password", 100, "abcdef", 7, false, true},
        {"logged in", 100, "abc123", 1, true, false},
    };
    for (const auto& c : cases) {
        // 7 is a marker that no login outcome sets. The refused case must turn it into 0 and the
        // successful one into 1, while the weak password must leave it at 7, which shows the state
        // was not touched.
        params.ServerLoggedIn = 7;
        // OnlineFlag is a global that outlives the dialog, so it is cleared before each case.
        OnlineFlag = false;
        TfrmDial dialog(params);
        bool welcome = false, change = false;
        // The three callables stand in for the request and for the windows that would follow, so
        // each case fixes the reply code and records which window the dialog asked for.
        dialog.Login = [&] { return c.code; };
        dialog.ShowWelcome = [&] { welcome = true; };
        dialog.ChangePassword = [&] { change = true; };
        dialog.edtCzyid->setText("01");
        dialog.edtPasswd->setText(c.password);
        dialog.btnConnectClick();
        EXPECT_EQ(params.ServerLoggedIn, c.loggedIn) << c.name;
        EXPECT_EQ(OnlineFlag, c.loggedIn == 1) << c.name;
        EXPECT_EQ(welcome, c.welcome) << c.name;
        EXPECT_EQ(change, c.change) << c.name;
        // The operator code is taken over in all three cases, the refused one included.
        EXPECT_EQ(params.OperatorCode.str(), "01") << c.name;
        // Rejected is also the result a QDialog starts with, so for the two unsuccessful cases
        // this shows that the dialog was not accepted, not that it was closed.
        EXPECT_EQ(dialog.result(), c.loggedIn == 1 ? QDialog::Accepted : QDialog::Rejected) << c.name;
    }
    // This text belongs to the second case, \"abcdef\" having no digit. That it is still the last
    // one after the third case shows that a successful login brings up no box.
    EXPECT_EQ(LastBox(), "请重新设置更安全的登录密码，6-16位数字及字母组合。");
}

// Adds a certification service running inside the test to the dialog fixture. SetUp installs the
// peer's public key and starts it; each test then points RzServerUrl at peer.Url() itself.
class LoopbackServiceTest : public SetupWindowsTest {
protected:
    void SetUp() override {
        SetupWindowsTest::SetUp();
        testpeers::PeerKey key;
        ServiceKey serviceKey;
        ASSERT_TRUE(ServiceKeyFromHex(key.modulusHex, key.publicExponentHex, serviceKey));
        SetServiceKey(serviceKey);
        ASSERT_TRUE(peer.Start());
        saved = Sys().RzServerUrl;
    }
    // Sys() and the service key are shared by the whole process, so what is put back here would
    // otherwise reach the tests that run afterwards.
    void TearDown() override {
        peer.Stop();
        ClearServiceKey();
        Sys().RzServerUrl = saved;
        Sys().ServerLoggedIn = 0;
        Sys().WelcomeText.clear();
    }
    testpeers::CertificationPeer peer;
    std::string saved;
};

TEST_F(LoopbackServiceTest, WelcomeTextOfTheServerIsStoredAndShown) {
    peer.AddAccount("440300123456789", "01", "abc123");
    peer.SetWelcome("欢迎登录演示认证服务\r\n请按时认证。");
    // A reference to the shared settings, not a copy: the dialog and the checks below work on the
    // same object that TearDown tidies up.
    SysParams& sys = Sys();
    sys.NSRSBH = "440300123456789";
    sys.RzServerUrl = peer.Url();
    sys.SecureServer = 0;
    sys.PROXY = "";
    TfrmDial dialog(sys);
    QString shown;
    // Login is not replaced in this test, so the request really goes to the peer. Only the welcome
    // window is: it is built and its text read without being run.
    dialog.ShowWelcome = [&] {
        TfrmWelcome welcome(sys);
        shown = welcome.Memo1->toPlainText();
    };
    dialog.edtCzyid->setText("01");
    dialog.edtPasswd->setText("abc123");
    dialog.btnConnectClick();
    EXPECT_EQ(sys.ServerLoggedIn, 1);
    // Comparing the first line alone keeps the check independent of how the \\r\\n in the text
    // comes back from the text box.
    EXPECT_NE(sys.WelcomeText.find("欢迎登录演示认证服务"), std::string::npos) << sys.WelcomeText;
    EXPECT_TRUE(shown.contains("欢迎登录演示认证服务")) << shown.toStdString();

    // abc124 has letters and digits like the right password, so it is not a weak one, which would
    // have left ServerLoggedIn at 1. The 0 therefore comes from the service's refusal.
    TfrmDial wrong(sys);
    wrong.edtCzyid->setText("01");
    wrong.edtPasswd->setText("abc124");
    wrong.btnConnectClick();
    EXPECT_EQ(sys.ServerLoggedIn, 0);
}

TEST_F(LoopbackServiceTest, BatchPasswordChangeKeepsTheOldPasswordUnlessTheServiceChangedIt) {
    // The peer and params start with the same password. The first two cases must leave it in
    // params; the third replaces it, so it has to come last.
    peer.SetEnterprisePassword("440300123456789", "Old12345");
    params.IntimeMode = 0;
    params.RzServerUrl = peer.Url();
    params.EnterprisePassword = "Old12345";
    struct Case {
        const char* name;
        const char* oldPassword;
        std::optional<testpeers::PeerFault> fault;
        const char* message;
        const char* kept;
    } cases[] = {
        {"wrong old password", "Nope1234", std::nullopt, "原密码有误！！！", "Old12345"},
        {"code -2", "Nope1234", testpeers::PeerFault::Raw("-2\r\n"), "企业密码修改失败（返回码-2），原密码仍然有效。", "Old12345"},
        {"changed", "Old12345", std::nullopt, "当前企业密码修改成功", "New12345"},
    };
    for (const auto& c : cases) {
        // Only the second case injects a reply. The third expects the regular answer, so a fault
        // that stayed in force would make it fail.
        if (c.fault) peer.InjectFault(*c.fault);
        // The test does not delete the form. QPointer becomes null when the object is destroyed,
        // which makes the release visible without touching freed memory.
        QPointer<TChaPwdForm> form = new TChaPwdForm(params);
        EXPECT_FALSE(form->dmEdt->isEnabled());
        form->show();
        form->OldPwdEdit->setText(c.oldPassword);
        form->NewPwdEdit->setText("New12345");
        form->ReNewPwdEdit->setText("New12345");
        form->ChaPwdBitBtnClick();
        EXPECT_EQ(LastBox(), c.message) << c.name;
        EXPECT_EQ(params.EnterprisePassword, c.kept) << c.name;
        // No event loop runs here, and Qt holds deferred deletions back until one does, so they
        // are delivered by naming their event type. The window closes in all three cases, also
        // when the change failed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(form.isNull()) << c.name << ": a closed window is freed";
    }
    EXPECT_EQ(ReadProtectedSetting(home.Folder() + "Tessimor.ini", "RzSetup", "PassWord", 255, false), "New12345");
    EXPECT_EQ(ProgramHome::Read(home.Folder() + "Tessimor.ini").find("New12345"), std::string::npos);
}

TEST_F(SetupWindowsTest, PasswordChangeInputErrorsKeepTheWindow) {
    params.IntimeMode = 1;
    TChaPwdForm form(params);
    // The operator box is open in real-time mode (IntimeMode 1) and locked in batch mode (0), as
    // the batch test checks.
    EXPECT_TRUE(form.dmEdt->isEnabled());
    int sent = 0;
    std::string operatorSent;
    // Replaces the request to the service: it counts the calls, keeps the operator code and
    // answers 100, the same code the login cases use for success.
    form.ChangeServerPassword = [&](const std::string&, const std::string&, const std::string& op) {
        ++sent;
        operatorSent = op;
        return 100;
    };
    form.show();
    // Three spaces count as an empty password, so the check works on the trimmed text.
    form.OldPwdEdit->setText("   ");
    form.NewPwdEdit->setText("abc123");
    form.ReNewPwdEdit->setText("abc123");
    form.ChaPwdBitBtnClick();
    EXPECT_EQ(LastBox(), "密码不能为空");
    form.OldPwdEdit->setText("old");
    // The old password is now filled in, so the mismatch of abc123 and abc124 is the one error
    // left. Neither refusal may send a request, hence sent is still 0 below.
    form.ReNewPwdEdit->setText("abc124");
    form.ChaPwdBitBtnClick();
    EXPECT_EQ(LastBox(), "两次密码不同，请确认");
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(sent, 0);
    form.ReNewPwdEdit->setText("abc123");
    form.dmEdt->setText("07");
    form.ChaPwdBitBtnClick();
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(operatorSent, "07");
    EXPECT_TRUE(params.EnterprisePassword.empty());  // the real-time path leaves it
}

TEST_F(SetupWindowsTest, CertificateDialog) {
    // The second argument chooses the text of lbl1; 2 gives the warning about repeated wrong
    // entries.
    TKvzpwd dialog(params, 2);
    EXPECT_EQ(dialog.lbl1->text(), "您的证书口令已重复输入错误，请核实后再输入，以防锁死。");
    dialog.show();
    // Six spaces would meet the minimum length of 6, so the message about a missing password shows
    // that trimming comes first.
    dialog.edtPWD->setText("      ");
    dialog.btnOKClick();
    EXPECT_EQ(LastBox(), "请您输入证书密码！");
    dialog.edtPWD->setText("12345");
    dialog.btnOKClick();
    EXPECT_EQ(LastBox(), "证书密码不能小于6位！");
    EXPECT_TRUE(dialog.isVisible());
    // Exactly 6 characters once trimmed, the shortest password accepted here, although the
    // settings dialog asks for 8. The stored value has no spaces.
    dialog.edtPWD->setText(" 123456 ");
    dialog.btnOKClick();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(params.CertificatePassword, "123456");
    EXPECT_EQ(ReadProtectedSetting(home.Folder() + "Tessimor.ini", "RzSetup", "PWD", 255, true), "123456");
}
