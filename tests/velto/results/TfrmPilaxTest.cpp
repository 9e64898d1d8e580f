// The batch submission window offscreen: its modes, the query and status line, the deletion rule
// with its question, and a transfer that closes the window.
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QDateEdit>
#include <QRadioButton>
#include <QLabel>
#include <QStatusBar>
#include <QTableView>
#include <QToolButton>

#include "platform/ui/DataGrid.h"
#include "platform/ui/MessageBox.h"
#include "tests/platform/ui/QtTestApp.h"
#include "tests/velto/results/BatchFixture.h"
#include "velto/results/TfrmPilax.h"

namespace {

// Drives TfrmPilax through its widgets and handlers on top of the database, module and transfer
// peer of the base fixture. SetUp stores two invoices: 00000001, still waiting to be submitted,
// and 00000002, which has passed. The tests build a client and a window, pick a mode with
// SetupForMode, fill the grid by a query and then read the status line, the table or the peer's
// uploads. The long test queries again before its transfer, because its deletion part has put
// invoices of both kinds into the list.
class TfrmPilaxTest : public batchtest::BatchTest {
protected:
    void SetUp() override {
        BatchTest::SetUp();
        sys.OperatorRights = "YYYYYYYY";
        Add({"0123456789abcdef", "00000001", 255, 0, "2026-12-14 09:00:00"});
        Add({"0123456789abcde0", "00000002", 0, 1, "2026-12-14 09:30:00"});
    }
    void TearDown() override {
        // The rights given in SetUp are emptied again before the base class finishes, so they do
        // not stay behind in sys.
        sys.OperatorRights = "";
        BatchTest::TearDown();
    }
};

}  // namespace

TEST_F(TfrmPilaxTest, ModesSetCaptionsFoldersAndButtons) {
    velto::HttpBatchTransferClient client(ClientSettings());
    struct Case {
        int mode;
        const char* caption;
        const char* commit;
        bool folderEditable;
    } cases[] = {{1, "网络加密传输", " 网络传输", false}, {2, "软盘文件传输", " 文件传出", true}, {3, "错误文件传输", " 网络传输", false}};
    for (const Case& c : cases) {
        // A new window per case keeps captions and button states of one mode from showing up in
        // the next.
        velto::TfrmPilax window(nullptr, module, sys, client);
        window.SetupForMode(c.mode);
        EXPECT_EQ(window.windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(window.btnCommit->text(), QString::fromUtf8(c.commit));
        EXPECT_EQ(window.cmbDir->isEnabled(), c.folderEditable) << c.mode;
        // No query has run yet, so there is nothing to commit and the button is off in each of the
        // three modes.
        EXPECT_FALSE(window.btnCommit->isEnabled());
    }
}

TEST_F(TfrmPilaxTest, QueryDeleteAndTransfer) {
    velto::HttpBatchTransferClient client(ClientSettings());
    velto::TfrmPilax window(nullptr, module, sys, client);
    window.SetupForMode(1);
    // The fixed time, half an hour after the later invoice, keeps the window independent of the
    // machine's clock.
    window.SetClock([] { return platform::db::DbDateTime{2026, 12, 14, 10, 0, 0}; });
    window.dtpFrom->setDate(QDate(2026, 12, 14));
    window.dtpTo->setDate(QDate(2026, 12, 14));
    window.rbtAll->setChecked(true);
    window.btnQueryClick();
    // Both invoices lie on the queried day, but 00000002 has already passed, so the count is 1.
    EXPECT_EQ(window.StatusBar1->currentMessage(), QStringLiteral("共查询到 1 条符合提交条件的发票。"));
    EXPECT_TRUE(window.btnCommit->isEnabled());

    // The passed invoice is listed by nothing here; list it to try deleting it.
    window.RunSelectQuery({"select * from RZ_FPDKL_MX order by FPHM", {}});
    ASSERT_EQ(window.DBGrid1->model()->rowCount(), 2);
    platform::ui::MessageBoxScript script;
    // Ordered by FPHM, row 1 is 00000002. It is refused with a single message and no question, and
    // both rows remain.
    window.DBGrid1->setCurrentIndex(window.DBGrid1->model()->index(1, 0));
    window.btnDeleteClick();
    ASSERT_EQ(script.Boxes().size(), 1u);
    EXPECT_EQ(script.Boxes()[0].text, QStringLiteral("只有未提交或无关发票的数据才可以删除。"));
    EXPECT_EQ(Int("SELECT count(*) FROM RZ_FPDKL_MX"), 2);

    // Row 0 is 00000001, which may be deleted, so the window asks first; the queued No leaves the
    // table at two rows.
    script.Queue(platform::ui::IdNo);
    window.DBGrid1->setCurrentIndex(window.DBGrid1->model()->index(0, 0));
    window.btnDeleteClick();
    EXPECT_EQ(Int("SELECT count(*) FROM RZ_FPDKL_MX"), 2);

    window.btnQueryClick();
    auto result = window.WriteBatchFile();
    EXPECT_EQ(result.outcome, velto::results::BatchSubmitOutcome::Done);
    EXPECT_EQ(window.result(), QDialog::Accepted);
    // TJCS was stored as 0; the finished transfer raises it to 1 and leaves one upload at the
    // peer.
    EXPECT_EQ(Int("SELECT TJCS FROM RZ_FPDKL_MX WHERE FPID = '0123456789abcdef'"), 1);
    EXPECT_EQ(peer.Uploads().size(), 1u);
}

TEST_F(TfrmPilaxTest, TheGridShowsItsColumnsAndFooterRow) {
    velto::HttpBatchTransferClient client(ClientSettings());
    velto::TfrmPilax window(nullptr, module, sys, client);
    window.SetupForMode(1);
    window.RunSelectQuery({"select * from RZ_FPDKL_MX order by FPHM", {}});
    auto* grid = window.findChild<platform::ui::DataGrid*>();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->FooterText("RZJG"), QStringLiteral("合计："));
    EXPECT_EQ(grid->FooterText("FPHM"), QStringLiteral("2"));
    EXPECT_EQ(grid->FooterText("FPJE"), QStringLiteral("200.00"));
    EXPECT_EQ(grid->FooterText("FPSE"), QStringLiteral("26.00"));
    // The grid's own columns only, the result first.
    const int result = grid->Model().column("RZJG");
    // logicalIndex(0) gives the model column drawn leftmost, so the check does not depend on the
    // column order of "select *".
    EXPECT_EQ(window.DBGrid1->horizontalHeader()->logicalIndex(0), result);
    EXPECT_TRUE(window.DBGrid1->isColumnHidden(grid->Model().column("HZMW")));
    EXPECT_FALSE(window.DBGrid1->isColumnHidden(grid->Model().column("GDZC")));
}
