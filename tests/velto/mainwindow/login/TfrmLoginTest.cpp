// The login dialog offscreen: the enterprise list follows the typed code, the dialog is left only by
// "退出" or a login, refusals keep it open, the silent launcher login never shows it.
#include <gtest/gtest.h>

#include <QTreeWidget>

#include "platform/ui/MessageBox.h"
#include "tests/platform/ui/QtTestApp.h"
#include "tests/velto/mainwindow/accounts/ProgramDatabaseFixture.h"
#include "velto/mainwindow/MainWindowGlobals.h"
#include "velto/core/LaunchFields.h"
#include "velto/core/SysParams.h"
#include "velto/mainwindow/login/TfrmLogin.h"

#include <QLineEdit>

using namespace velto;
using namespace accountstest;

namespace {

// Runs the login dialog by setting its fields and calling its handlers, with message boxes
// answered from a script. The fixture adds three enterprises with one shared password and closes
// the database, so each dialog starts from a fresh context. Results are seen in three places: the
// dialog's state, the parameters, and global state such as LoginCancelled and OnlineFlag. A hook
// records the status of completed logins, which shows whether a click really led to one.
class TfrmLoginTest : public ProgramDatabaseTest {
protected:
    void SetUp() override {
        ProgramDatabaseTest::SetUp();
        for (const char* code : {"440300000000123", "110101000000123", "440300000000456"})
            AddOperator({code, std::string("公司") + code, "", "", MakePasswordDigest(code, "Pw123456", 1000), "YYYYYNNN", " "});
        module.CloseDatabase();
        // A global that outlives a test, so it is reset here; otherwise the count would depend on
        // which tests ran before.
        LoginCancelled = 0;
        SetLoginHooks({[this](const LoginOutcome& outcome) { hooked.push_back(outcome.status); }});
    }
    // The hook captures this fixture and is kept outside it, so it has to be removed before the
    // fixture is destroyed.
    void TearDown() override { SetLoginHooks({}); }
    LoginContext Context() { return LoginContext{module, params, launch, folder}; }
    // Returns the codes in the order shown, read from the first column of the list.
    static QStringList Listed(TfrmLogin& dialog) {
        QStringList codes;
        for (int i = 0; i < dialog.lsvQyInfo->topLevelItemCount(); ++i) codes << dialog.lsvQyInfo->topLevelItem(i)->text(0);
        return codes;
    }

    SysParams params;
    LaunchFields launch;
    platform::ui::MessageBoxScript script;
    std::vector<LoginStatus> hooked;
};

}  // namespace

TEST_F(TfrmLoginTest, ListFollowsTheTypedEndingAndAClickFillsTheCode) {
    auto context = Context();
    TfrmLogin dialog(context);
    // The three enterprises and the administrator: with nothing typed, every account is listed.
    EXPECT_EQ(Listed(dialog).size(), 4);
    dialog.edUser->setText("123");
    dialog.edUserChange("123");
    // "123" matches the end of the code, which drops "sys" and the code ending in 456. The two
    // that remain keep the order in which they were added, not the order of their numbers.
    EXPECT_EQ(Listed(dialog), (QStringList{"440300000000123", "110101000000123"}));
    dialog.edUser->clear();
    dialog.edUserChange("");
    EXPECT_EQ(Listed(dialog).size(), 2);  // an emptied field keeps the last list
    // Item 1 is counted in the filtered list, so it is the second of the two codes above. The
    // click takes over the code and also puts the company's name into the parameters.
    dialog.lsvQyInfo->setCurrentItem(dialog.lsvQyInfo->topLevelItem(1));
    dialog.lsvQyInfoClick();
    EXPECT_EQ(dialog.edUser->text(), "110101000000123");
    EXPECT_EQ(params.NSRMC.str(), "公司110101000000123");
}

TEST_F(TfrmLoginTest, RefusalKeepsTheDialogAndALoginLeavesIt) {
    auto context = Context();
    OnlineFlag = false;
    TfrmLogin dialog(context);
    dialog.show();
    EXPECT_FALSE(dialog.btnLoginClick());  // empty code: nothing checked
    EXPECT_TRUE(script.Boxes().empty());

    dialog.edUser->setText("440300000000456");
    dialog.edPwdr->setText("wrong");
    EXPECT_FALSE(dialog.btnLoginClick());
    ASSERT_EQ(script.Boxes().size(), 1u);
    EXPECT_EQ(script.Boxes()[0].caption, "登录无效");
    EXPECT_EQ(script.Boxes()[0].icon, platform::ui::Icon::Error);
    EXPECT_TRUE(dialog.isVisible());
    // The hook is called only for a completed login; refusals are reported by the box alone.
    EXPECT_TRUE(hooked.empty());
    EXPECT_FALSE(OnlineFlag);

    dialog.edPwdr->setText("Pw123456");
    EXPECT_TRUE(dialog.btnLoginClick());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(hooked, std::vector<LoginStatus>{LoginStatus::LoggedIn});
    EXPECT_TRUE(OnlineFlag);  // the login puts the operator on line
    EXPECT_EQ(params.OperatorRights.str(), "YYYYYNNN");
}

TEST_F(TfrmLoginTest, EscapeAndCloseDoNotLeaveOnlyExitDoes) {
    auto context = Context();
    TfrmLogin dialog(context);
    dialog.show();
    // Qt calls reject() when Escape is pressed and close() is the window's close button; neither
    // may hide the dialog or count as a cancelled login.
    dialog.reject();
    dialog.close();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(LoginCancelled, 0);
    dialog.Button1Click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(LoginCancelled, 1);
}

TEST_F(TfrmLoginTest, InitialPasswordIsReplacedThroughTheDialog) {
    SetDefaultEnterprisePassword("503172");
    AddOperator({"91975598KB1OPMRG3N", "新公司", "", "", MakePasswordDigest("91975598KB1OPMRG3N", "503172", 1000), "YYYYYYYY", " "});
    auto context = Context();
    TfrmLogin dialog(context);
    // "abc" is below the minimum of 6 characters and is refused, so the dialog has to ask again;
    // the second pair is accepted.
    std::vector<std::pair<QString, QString>> answers = {{"abc", "abc"}, {"Own12345", "Own12345"}};
    std::size_t asked = 0;
    dialog.AskNewPassword = [&](QString& password, QString& repeated) {
        // Acts as a user who cancels once the answers have run out, which also ends the asking if
        // a valid answer were refused.
        if (asked >= answers.size()) return false;
        password = answers[asked].first;
        repeated = answers[asked].second;
        ++asked;
        return true;
    };
    dialog.edUser->setText("91975598KB1OPMRG3N");
    dialog.edPwdr->setText("503172");
    // One click covers the whole way: the initial password is recognised, a new one is asked for
    // until it is accepted, and the login is then completed with it.
    EXPECT_TRUE(dialog.btnLoginClick());
    EXPECT_EQ(asked, 2u);
    EXPECT_EQ(params.EnterprisePassword, "Own12345");
    EXPECT_EQ(CheckPasswordDigest(FindOperator(*Program(), "91975598KB1OPMRG3N")->DLMM, "91975598KB1OPMRG3N", "Own12345"),
              DigestMatch::Yes);
}

TEST_F(TfrmLoginTest, LauncherLoginRunsWithoutTheDialog) {
    launch.F_Nsrsbh = "91110108MA01DEMO8X";
    launch.F_Qymc = "演示科技有限公司";
    launch.F_RzSubServer = "http://127.0.0.1:1";
    launch.F_Czyid = "demo";
    auto context = Context();
    EXPECT_TRUE(ShowLoginDialog(nullptr, context));
    // The silent login calls the same hook as the dialog, so code that depends on the hook need
    // not tell the two apart.
    EXPECT_EQ(hooked, std::vector<LoginStatus>{LoginStatus::LoggedIn});
    EXPECT_EQ(params.NSRSBH.str(), "91110108MA01DEMO8X");

    launch.F_Qymc.clear();
    auto incomplete = Context();
    // Removes earlier boxes so that the count below covers only the failed attempt, which has to
    // show its message although no dialog is open.
    script.Clear();
    EXPECT_FALSE(ShowLoginDialog(nullptr, incomplete));
    EXPECT_EQ(script.Boxes().size(), 1u);
}
