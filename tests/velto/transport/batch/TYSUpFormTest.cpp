// The transport batch window offscreen: its modes (captions, class buttons, commit button), the query
// with its status line, local deletion with its question, a batch run against the loopback service
// and the command that opens it.
#include <QAbstractItemModel>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDate>
#include <QLabel>
#include <QRadioButton>
#include <QStatusBar>
#include <QTableView>
#include <QToolButton>

#include "platform/ui/CommandTable.h"
#include "platform/ui/DataGrid.h"
#include "tests/velto/transport/EntryWindowFixture.h"
#include "velto/app/transportbatch/TransportBatchWiring.h"
#include "velto/core/ShowFunctions.h"
#include "velto/transport/batch/TYSUpForm.h"

namespace velto::transport {
namespace {

// Drives the real window through its controls and click handlers, and checks the outcome in the
// widgets, the database and the message boxes. The fixture supplies the host, the module, the
// scripted answers and the peer service that the window talks to. A test usually inserts rows,
// opens the window in mode 1 (upload) or 2 (receipt), runs the query and then commits or deletes.
// There is one window at a time, reached through YSUpForm, so opening it again switches the mode
// of the same object.
class TYSUpFormTest : public entrytest::EntryWindowTest {
protected:
    // Code, carrier and amounts are the same in each row, so rows differ by number, kind, result
    // and entry time. Kind 04 gets the rate 13 as a percentage, other kinds 0.03 as a fraction.
    void Insert(const std::string& fphm, const std::string& fplx, int rzjg, const std::string& lrsj) {
        Db().Execute("insert into RZ_YSFP_MX (FPID, fplx, fpdm, fphm, cyr, yfxj, kjse, zsl, tjcs, rzjg, lrsj, kprq, skm) "
                     "values (?, ?, '137021620001', ?, '370211000000001', 117.5, 3.53, ?, 0, ?, ?, "
                     "'2019-08-03 00:00:00', '1<2>3')",
                     {"k" + fphm, fplx, fphm, std::string(fplx == "04" ? "13" : "0.03"), std::int64_t{rzjg}, lrsj});
    }
    TYSUpForm* Open(int mode) {
        ShowYsUpForm(host, module, Sys(), mode);
        TYSUpForm* form = YSUpForm();
        // August 2019 covers both the invoice date and the entry times of the rows these tests
        // insert.
        form->dtpFrom->setDate(QDate(2019, 8, 1));
        form->dtpTo->setDate(QDate(2019, 8, 31));
        return form;
    }
    std::string Status(TYSUpForm* form) { return form->StatusBar1->currentMessage().toStdString(); }
    int Rows(TYSUpForm* form) { return form->DBGrid1->View()->model()->rowCount(); }
    void TearDown() override {
        // The window uses the host and module of the fixture, so it is closed before the base
        // class tears down. The pointer is null when a test has closed the window itself or never
        // opened one.
        if (YSUpForm()) YSUpForm()->CloseDocument();
        EntryWindowTest::TearDown();
    }
};

TEST_F(TYSUpFormTest, ModesReconfigureTheOneWindow) {
    TYSUpForm* form = Open(2);
    EXPECT_EQ(form->windowTitle(), "机动车发票批量接收");
    EXPECT_EQ(form->btnCommit->text(), "批量接收");
    // Receipt mode fixes the choice of submission state: the label and the three buttons are
    // disabled and the last one is checked.
    for (QWidget* w : std::initializer_list<QWidget*>{form->Label1, form->rbtNotCommit, form->RadioButton2, form->rbtAll})
        EXPECT_FALSE(w->isEnabled());
    EXPECT_TRUE(form->rbtAll->isChecked());
    EXPECT_FALSE(form->cmbDir->isEnabled());
    EXPECT_EQ(Status(form), "请先设置提交条件查询需要提交认证的发票。");
    // The caption registered with the host is not the window title, and it stays the same when the
    // mode changes.
    EXPECT_EQ(host.captions, QStringList{"机动车发票上传"});

    // Result 255 is not among what receipt mode lists, so the query finds nothing although the
    // dates fit. The same row is found in mode 1 further down.
    Insert("00000001", "01", 255, "2019-08-10 09:00:00");
    form->dxBarButton1Click();
    EXPECT_EQ(Status(form), "没有查询到符合提交条件的发票。");
    // Qt lets code check a disabled button. Mode 1 must then come up with this choice checked and
    // enabled.
    form->rbtNotCommit->setChecked(true);

    // The same pointer shows that the window was switched, not replaced. The switch empties the
    // grid and disables commit until a new query has found something.
    EXPECT_EQ(Open(1), form);
    EXPECT_EQ(form->windowTitle(), "机动车发票批量上传");
    EXPECT_EQ(form->btnCommit->text(), "批量上传");
    EXPECT_TRUE(form->rbtNotCommit->isEnabled());
    EXPECT_TRUE(form->rbtNotCommit->isChecked());
    EXPECT_FALSE(form->btnCommit->isEnabled());
    EXPECT_EQ(Rows(form), 0);
    EXPECT_EQ(Status(form), "没有查询到符合提交条件的发票。");  // left as it was
    EXPECT_EQ(host.captions, QStringList{"机动车发票上传"});

    form->dxBarButton1Click();
    EXPECT_EQ(Status(form), "共查询到 1 条符合提交条件的发票。");
    EXPECT_TRUE(form->btnCommit->isEnabled());
    EXPECT_TRUE(form->btnDelete->isEnabled());
    EXPECT_EQ(form->DBGrid1->FooterText("fphm"), "合计：");
    // The footer under fpdm holds the number of rows, next to the label under fphm.
    EXPECT_EQ(form->DBGrid1->FooterText("fpdm"), "1");

    form->btnRetrnClick();
    Flush();
    EXPECT_EQ(YSUpForm(), nullptr);
    EXPECT_TRUE(host.captions.isEmpty());
}

TEST_F(TYSUpFormTest, DeletionAsksAndDeletesLocally) {
    TYSUpForm* form = Open(1);
    // With no row in the grid, the click must return without asking.
    form->btnDeleteClick();
    EXPECT_TRUE(script.Boxes().empty());

    Insert("00000001", "01", 255, "2019-08-10 09:00:00");
    Insert("00000002", "04", 1, "2019-08-11 09:00:00");
    form->dxBarButton1Click();
    ASSERT_EQ(Rows(form), 2);
    // Index 1 is the second row, number 00000002, which the question must name.
    form->DBGrid1->View()->setCurrentIndex(form->DBGrid1->View()->model()->index(1, 0));
    // The answer has to be queued before the click, because the box is answered while the handler
    // runs.
    script.Queue(platform::ui::IdNo);
    form->btnDeleteClick();
    ASSERT_EQ(script.Boxes().size(), 1u);
    EXPECT_EQ(script.Boxes()[0].text.toStdString(),
              "请确认您真要删除 (机打代码：137021620001, 机打号码：00000002) 的认证数据记录?\n如果确认，请按“是”。");
    EXPECT_EQ(script.Boxes()[0].caption, "删除确认");
    EXPECT_EQ(script.Boxes()[0].buttons, platform::ui::Buttons::YesNo);
    // Column gives each row as a line of text, hence the newline. After No both rows are still
    // there.
    EXPECT_EQ(Column("select count(*) from RZ_YSFP_MX"), "2\n");
    script.Queue(platform::ui::IdYes);
    form->btnDeleteClick();
    EXPECT_EQ(Column("select fphm from RZ_YSFP_MX"), "00000001\n");
    // Deletion must not reach the service, even for an invoice that already has a result.
    EXPECT_TRUE(peer.Requests().empty());
}

TEST_F(TYSUpFormTest, UploadRunThroughThePostingLibrary) {
    Insert("00000001", "01", 255, "2019-08-10 09:00:00");
    Insert("00000002", "04", 255, "2019-08-11 09:00:00");
    // Result 0 keeps this row out of the upload query, so two of the three rows are listed. It
    // must come through the run unchanged.
    Insert("00000003", "04", 0, "2019-08-11 09:00:00");
    TYSUpForm* form = Open(1);
    form->dxBarButton1Click();
    ASSERT_EQ(Rows(form), 2);

    // A failing service leaves the commit button for another try.
    peer.InjectFault(testpeers::PeerFault::Status(500));
    form->btnCommitClick();
    ASSERT_EQ(script.Boxes().size(), 1u);
    EXPECT_EQ(script.Boxes()[0].caption, "非受理平台机动车发票上传出错");
    EXPECT_EQ(script.Boxes()[0].icon, platform::ui::Icon::Error);
    EXPECT_TRUE(form->btnCommit->isEnabled());

    // Drops the box of the failed attempt, so the next check speaks only for the second one.
    script.Clear();
    form->btnCommitClick();
    EXPECT_TRUE(script.Boxes().empty());
    EXPECT_FALSE(form->btnCommit->isEnabled());
    EXPECT_TRUE(form->btnDelete->isEnabled());
    // The service counted the upload whose answer was lost as well: its count is the second.
    EXPECT_EQ(Column("select fphm, rzjg, tjcs from RZ_YSFP_MX order by fphm"),
              "00000001|100|2\n00000002|100|2\n00000003|0|0\n");
    EXPECT_EQ(Rows(form), 2);

    // The receipt lists what is uploaded and collects the results.
    Open(2);
    // With both dates unticked, the query is not limited to August 2019.
    form->dtpFromTicked->setChecked(false);
    form->dtpToTicked->setChecked(false);
    form->dxBarButton1Click();
    EXPECT_EQ(Rows(form), 2);
    form->btnCommitClick();
    EXPECT_TRUE(script.Boxes().empty());
    EXPECT_FALSE(form->btnCommit->isEnabled());
    // The results collected turn 100 into 0 for the two uploaded rows. The third had 0 from the
    // start.
    EXPECT_EQ(Column("select fphm, rzjg from RZ_YSFP_MX order by fphm"), "00000001|0\n00000002|0\n00000003|0\n");

    // The grid of a run lists the invoices the reply named, and they can be deleted from it.
    ASSERT_EQ(Rows(form), 2);
    // After the run the grid shows the reply's invoices instead of the query's, and the delete
    // button must work on that list too.
    form->DBGrid1->View()->setCurrentIndex(form->DBGrid1->View()->model()->index(0, 0));
    script.Queue(platform::ui::IdYes);
    form->btnDeleteClick();
    EXPECT_EQ(script.Boxes().size(), 1u);
    // One of three rows is gone.
    EXPECT_EQ(Column("select count(*) from RZ_YSFP_MX"), "2\n");
}

TEST_F(TYSUpFormTest, TheCommandOpensTheWindowInItsMode) {
    platform::ui::CommandTable commands;
    RegisterTransportBatchWindows(commands, nullptr);
    ASSERT_TRUE(commands.Has(show::kYsUpForm));
    // The command is given only a mode number, so it has to find the host and the module through
    // these globals. The old values are kept and put back at the end, because the globals outlive
    // the test.
    platform::ui::DocumentHost* savedHost = platform::ui::DocumentHost::Main();
    Tdbm* savedModule = dbm;
    platform::ui::DocumentHost::SetMain(&host);
    dbm = &module;
    commands.Run(show::kYsUpForm, 2);
    ASSERT_NE(YSUpForm(), nullptr);
    EXPECT_EQ(YSUpForm()->Mode(), 2);
    // A second run with another number changes the mode of the open window.
    commands.Run(show::kYsUpForm, 1);
    EXPECT_EQ(YSUpForm()->Mode(), 1);
    platform::ui::DocumentHost::SetMain(savedHost);
    dbm = savedModule;
}

}  // namespace
}  // namespace velto::transport
