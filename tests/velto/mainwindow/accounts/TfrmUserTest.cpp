// The accounts window offscreen: every handler checks right 0 itself, the administrator's row is never
// changed, rights and deletion reach the table, the add dialog refuses and adds, the import reports.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableView>
#include <QToolButton>

#include "platform/ui/DocumentHost.h"
#include "platform/ui/MessageBox.h"
#include "tests/platform/ui/QtTestApp.h"
#include "tests/velto/mainwindow/accounts/ProgramDatabaseFixture.h"
#include "velto/core/SysParams.h"
#include "velto/mainwindow/accounts/TfrmUser.h"
#include "velto/mainwindow/accounts/TfrmYhadd.h"
#include "velto/mainwindow/login/OperatorLogin.h"

using namespace velto;
using namespace accountstest;

namespace {

// Drives the accounts window through its handlers and checks the effect in the operator table, the
// log table and the scripted message boxes. The host is a stub that puts document windows into an
// MDI area and answers the other calls with fixed values. Each test opens the window, places the
// dataset on an account with Select, calls handlers directly and ends with CloseDocument. The
// program database stays open in the module throughout, so Db() sees what the handlers wrote.
class Host : public platform::ui::DocumentHost {
public:
    void AddDocumentWindow(QWidget* window) override { area.addSubWindow(window)->setAttribute(Qt::WA_DeleteOnClose); }
    bool RegisterChildWindow(QWidget*, const QString&) override { return true; }
    void UnregisterChildWindow(const QString&) override {}
    int ChildWindowCount() const override { return 0; }
    void SetStartPageVisible(bool) override {}
    void SetStatusLineVisible(bool) override {}
    bool IsProgramClosing() const override { return false; }
    QMdiArea area;
};

constexpr char kEnterprise[] = "440300123456789";

class TfrmUserTest : public ProgramDatabaseTest {
protected:
    // The base set-up must run first, since it creates the folder and the database that the
    // account and the default password are written to. Afterwards the table holds two rows, "sys"
    // and the enterprise.
    void SetUp() override {
        ProgramDatabaseTest::SetUp();
        AddOperator({kEnterprise, "深圳甲公司", "0755", "深圳", "", "YYYYYYYY", " "});
        params.OperatorCode = "sys";
        params.OperatorRights = "YYYYYYYY";
        SetDefaultEnterprisePassword("503172");
    }
    // The window is allocated with new and not deleted by the tests; they close it with
    // CloseDocument, and a sub-window made by the host is deleted on close together with its
    // widget.
    TfrmUser* Open() {
        auto* window = new TfrmUser(host, module, params, AccountPlaces{folder, folder, kDatabasePassword});
        // Replaces the file choice with one that returns an empty name, so no test waits for a
        // user.
        window->ChooseImportFile = [] { return QString(); };
        return window;
    }
    // Moves the shared dataset to the row with this code and then calls the grid's click handler,
    // as a user's click would. If no row has the code, the cursor is left on the last row, so pass
    // only codes that are in the table.
    void Select(TfrmUser& window, const std::string& code) {
        for (int row = 0; row < module.yhTab.RecordCount(); ++row) {
            module.yhTab.MoveTo(row);
            if (module.yhTab.AsString("YHDM") == code) break;
        }
        window.DBGridEh1CellClick();
    }
    // Dereferences the lookup without a check, so the account has to exist.
    std::string Rights(const std::string& code) { return FindOperator(Db(), code)->CZQX; }

    Host host;
    SysParams params;
    platform::ui::MessageBoxScript script;
};

}  // namespace

TEST_F(TfrmUserTest, RightsEditingChangesTheEnterpriseAndNeverTheAdministrator) {
    TfrmUser* window = Open();
    Select(*window, kEnterprise);
    EXPECT_TRUE(window->ckbScan->isChecked());
    // Clearing these two boxes turns "YYYYYYYY" into "YNYNYNNN": positions 1, 3, 5, 6 and 7,
    // counted from 0, become N while 0, 2 and 4 stay Y.
    window->ckbAlla->setChecked(false);
    window->ckbUpld->setChecked(false);
    window->btnRightsClick();
    EXPECT_EQ(Rights(kEnterprise), "YNYNYNNN");

    // The operator still holds every right here, so what stops the change and the deletion is the
    // selected row itself. Neither handler shows a box, not even the deletion question.
    Select(*window, "sys");
    window->ckbMana->setChecked(false);
    window->btnRightsClick();
    EXPECT_EQ(Rights("sys"), "YYYYYYYY");
    window->btnDeloneClick();
    EXPECT_TRUE(FindOperator(Db(), "sys"));
    EXPECT_TRUE(script.Boxes().empty());
    window->CloseDocument();
}

TEST_F(TfrmUserTest, DeletionAsksAndIsLogged) {
    TfrmUser* window = Open();
    Select(*window, kEnterprise);
    // The answer is queued before the handler runs, because the box is answered from the script
    // while the handler is still executing.
    script.Queue(platform::ui::IdNo);
    window->btnDeloneClick();
    EXPECT_TRUE(FindOperator(Db(), kEnterprise));
    ASSERT_EQ(script.Boxes().size(), 1u);
    EXPECT_EQ(script.Boxes()[0].caption, "删除确认");
    EXPECT_EQ(script.Boxes()[0].text,
              QString("请确认您真要删除操作员（代码：'%1'，姓名：'深圳甲公司'）?\n如果确认，请按“是”。").arg(kEnterprise));
    script.Queue(platform::ui::IdYes);
    window->btnDeloneClick();
    EXPECT_FALSE(FindOperator(Db(), kEnterprise));
    // Exactly one entry after two attempts: the deletion answered with No left nothing in the log.
    EXPECT_EQ(Column(Db(), "SELECT CZ FROM RZ_CZRZ"), std::vector<std::string>{std::string("删除企业(") + kEnterprise + "/深圳甲公司)"});
    window->CloseDocument();
}

TEST_F(TfrmUserTest, WithoutRightZeroEveryHandlerDoesNothing) {
    // Position 0 is the only N. It is set before the window opens because the state of the buttons
    // is checked straight after opening.
    params.OperatorRights = "NYYYYYYY";
    TfrmUser* window = Open();
    EXPECT_FALSE(window->btnAddnew->isEnabled());
    EXPECT_FALSE(window->btnRights->isEnabled());
    int added = 0;
    window->RunAddDialog = [&] { ++added; };
    int chosen = 0;
    window->ChooseImportFile = [&] { ++chosen; return QString("/nonexistent.mdb"); };
    Select(*window, kEnterprise);
    window->ckbMana->setChecked(false);
    // A Yes is waiting, so a handler that did ask would go on to delete. The empty box list and
    // the surviving row together show that the question was never reached.
    script.Queue(platform::ui::IdYes);
    window->btnRightsClick();
    window->btnDeloneClick();
    window->btnAddnewClick();
    window->btnplAddClick();
    // Called directly as well, because btnplAddClick stops before the file choice and would leave
    // the check inside ImportFrom untested.
    window->ImportFrom("/nonexistent.mdb");
    EXPECT_EQ(Rights(kEnterprise), "YYYYYYYY");
    EXPECT_TRUE(FindOperator(Db(), kEnterprise));
    EXPECT_EQ(added, 0);
    EXPECT_EQ(chosen, 0);
    EXPECT_TRUE(script.Boxes().empty());
    window->CloseDocument();
}

TEST_F(TfrmUserTest, AddDialogRefusesThenAdds) {
    TfrmUser* window = Open();
    TfrmYhadd dialog(*window);
    EXPECT_EQ(dialog.edBmdm->text(), "88898888");
    EXPECT_EQ(dialog.edDlmm->text(), "503172");
    EXPECT_FALSE(dialog.edDlmm->isEnabled());

    // 14 characters, one fewer than the 15 of kEnterprise, so the length check refuses it before
    // the table matters.
    dialog.edYhdm->setText("44030012345678");
    dialog.edYhxm->setText("乙公司");
    dialog.btnOKClick();
    dialog.edYhdm->setText(QString(kEnterprise).toUpper());
    dialog.btnOKClick();
    ASSERT_EQ(script.Boxes().size(), 2u);
    EXPECT_EQ(script.Boxes()[0].text, "纳税人识别号位数不正确");
    EXPECT_EQ(script.Boxes()[1].text, "该企业已存在。");
    EXPECT_EQ(dialog.edYhxm->text(), "乙公司");  // what was typed stays

    // 15 characters with a letter at the end: the number is accepted without being all digits.
    dialog.edYhdm->setText("44030098765432X");
    // The apostrophe would end an SQL string literal early. The name has to arrive unchanged in
    // both the account row and the log entry.
    dialog.edYhxm->setText("乙'公司");
    dialog.btnOKClick();
    ASSERT_EQ(script.Boxes().size(), 3u);
    EXPECT_EQ(script.Boxes()[2].text, "成功添加企业");
    auto row = FindOperator(Db(), "44030098765432X");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->YHXM, "乙'公司");
    EXPECT_EQ(row->BMDM, "88898888");
    // The digest is checked against the code and the password together, so the same default
    // password has to be verified with this enterprise's own code.
    EXPECT_EQ(CheckPasswordDigest(row->DLMM, "44030098765432X", "503172"), DigestMatch::Yes);
    EXPECT_TRUE(Exists("44030098765432X/RuRid9a.mdb"));
    EXPECT_EQ(Column(Db(), "SELECT CZ FROM RZ_CZRZ"), std::vector<std::string>{"增加企业(44030098765432X/乙'公司)"});
    window->CloseDocument();
}

TEST_F(TfrmUserTest, ImportOfAForeignFileShowsTheError) {
    TfrmUser* window = Open();
    window->ImportFrom(QString::fromStdString(home.Write("not-a-database.mdb", "plain text, not a database")));
    ASSERT_EQ(script.Boxes().size(), 1u);
    EXPECT_EQ(script.Boxes()[0].icon, platform::ui::Icon::Error);
    // The two rows from the set-up are still the only ones, so the failed import added no account.
    EXPECT_EQ(Column(Db(), "SELECT COUNT(*) FROM RZ_CZY_XX"), std::vector<std::string>{"2"});
    window->CloseDocument();
}
