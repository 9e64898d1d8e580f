// Quarn's main window over a taxpayer database made by the test: first show, the grid's clicks and
// filters, the save prompt on every way out, and the commands' table.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QStackedWidget>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>

#include "platform/db/model/DataSetModel.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/MessageBox.h"
#include "platform/win/IniFile.h"
#include "platform/win/PrivateProfile.h"
#include "quarn/app/PendingSelection.h"
#include "quarn/stats/StatisticsRules.h"
#include "quarn/stats/WarningList.h"
#include "quarn/window/Skin.h"
#include "quarn/window/KeyFilterEdit.h"
#include "quarn/window/TfrmMain.h"
#include "quarn/window/TfrmTkts.h"
#include "tests/quarn/window/InvoiceRows.h"
#include "tests/quarn/window/QtWindowTest.h"

using namespace quarn;
using quarntest::InvoiceRow;

namespace {

// Runs the real main window against four known invoices and checks both what it shows and what it
// leaves in the table. Each test opens the window through Open, which registers the init answer
// before the first show, then calls click handlers directly. Commands that belong to other parts
// are replaced by lambdas that count calls or read the database at the moment they run, which
// proves the order of rollback, save and command. NoticeScript answers the save prompts and
// records them. Rows are identified by database id, since their grid position changes with filter
// and sort.
class MainWindow : public quarntest::TaxpayerRows {
protected:
    void SetUp() override {
        TaxpayerRows::SetUp();
        // The stored period has to exist before a window opens, because the first show takes its
        // start date and month label from it.
        ASSERT_TRUE(UpdateNsrSsq("201908", "", "", "", "201908", quarntest::kTaxpayer));
        // One InvoiceRow is reused, so each Add inherits whatever the earlier blocks set. The
        // third row keeps the second's seller and code, and the confirmed row repeats the third's
        // code and number, so only the id tells those two apart.
        InvoiceRow r;
        r.kprq = "2019-08-05";
        r.je = 100;
        r.xfmc = "O'Neil 外贸服务有限公司";
        plain = Add(r);
        r.kprq = "2019-08-06";
        r.je = 300;
        r.xfmc = "北京远景商贸有限公司";
        r.fpdm = "440019111100";
        second = Add(r);
        r.kprq = "2019-08-07";
        r.je = 200;
        r.fphm = "00000003";
        third = Add(r);
        r.rzzt = "01";
        // -1 is the stored value of a selected row and 0 of an unselected one; the checks below
        // compare these as text.
        r.quarnbz = -1;
        r.skssq = "201908";
        confirmed = Add(r);
    }
    void TearDown() override {
        // The window goes first, while the database handle that the base class drops is still
        // there.
        window.reset();
        TaxpayerRows::TearDown();
    }
    TfrmMain& Open(int initResult = 1) {
        window = std::make_unique<TfrmMain>();
        // Replaces the window's pause with nothing, so no test spends real time in it.
        window->Wait = [](int) {};
        // Must be registered before show(), since the first show asks for this result. With 1 the
        // window stays open; SessionResultsCloseTheWindow covers 999 and 0.
        window->Commands().RegisterQuery(commands::kInit, [initResult](int) { return initResult; });
        window->show();
        QApplication::processEvents();  // the first show runs once the window is on the screen
        return *window;
    }
    // Searches the rows now loaded in the grid's query, so the answer is valid only until the next
    // query or sort. An invoice that the filter leaves out gives -1.
    int RowOf(std::int64_t id) {
        for (int row = 0; row < window->qry_fp.RecordCount(); ++row)
            if (platform::db::DbValueInteger(window->qry_fp.ValueAt(row, window->qry_fp.FieldIndex("ID"))) == id)
                return row;
        return -1;
    }
    int Column(const char* field) { return window->model->column(field); }
    using TaxpayerRows::Column;

    std::unique_ptr<TfrmMain> window;
    std::int64_t plain = 0, second = 0, third = 0, confirmed = 0;
};

TEST_F(MainWindow, FirstShowFillsTheWindowFromTheStoredPeriod) {
    TfrmMain& w = Open();
    EXPECT_TRUE(w.isVisible());
    // The stored period 201908 becomes its first day, 2019-08-01, while the end of the range is
    // today.
    EXPECT_EQ(w.dtp_kprqq->date(), QDate(2019, 8, 1));
    EXPECT_EQ(w.dtp_kprqz->date(), QDate::currentDate());
    EXPECT_FALSE(w.chk_sprqq->isChecked());
    EXPECT_FALSE(w.chk_sprqz->isChecked());
    EXPECT_EQ(w.lbl_skssq->text(), "勾选月份：2019年08月");
    EXPECT_EQ(F_Skssq, "201908");
    EXPECT_EQ(w.lbl_nsrsbh->text(), "税号：91110000600037341X | 名称：测试外贸有限公司");
    EXPECT_EQ(F_Fwqsj, QDate::currentDate().toString("yyyy-MM-dd").toStdString());
    // Defaults: 未认证 + 未勾选, receipt 全部; three unconfirmed unselected invoices, newest first.
    EXPECT_TRUE(w.rb_wrz->isChecked());
    EXPECT_TRUE(w.rb_wgx->isChecked());
    EXPECT_TRUE(w.rb_qbsp->isChecked());
    // The confirmed invoice is filtered out. The others come by invoice date, newest first: third
    // of 08-07, second of 08-06, plain of 08-05.
    ASSERT_EQ(w.qry_fp.RecordCount(), 3);
    EXPECT_EQ(RowOf(third), 0);
    EXPECT_EQ(RowOf(plain), 2);
    EXPECT_EQ(w.dbgrdh_fp->FooterText("KPRQ"), " 3 张");
    // The footer adds up the listed rows only: 200 + 300 + 100 = 600.00, without the confirmed
    // row's 200.
    EXPECT_EQ(w.dbgrdh_fp->FooterText("JE"), "600.00");
    EXPECT_EQ(w.dbgrdh_fp->FooterText("FPDM"), "查询合计：");
    // The model shows words for stored codes: SCBZ "1" reads 是 and FPZT "00" reads 正常. The
    // selection column carries a check state instead.
    EXPECT_EQ(w.model->data(w.model->index(0, Column("SCBZ"))).toString(), "是");
    EXPECT_EQ(w.model->data(w.model->index(0, Column("FPZT"))).toString(), "正常");
    EXPECT_EQ(w.model->data(w.model->index(0, Column("QuarnBZ")), Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_FALSE(w.PendingSelection);
    EXPECT_EQ(w.SortColumn(), 0);
    // Three warning states start ticked and two do not; WarningQuerySavesFirstAndNeedsAState
    // relies on exactly these three when it unticks them.
    EXPECT_EQ(w.Warnings().redLetter && w.Warnings().overdue && w.Warnings().voided && !w.Warnings().outOfControl && !w.Warnings().abnormal, true);
}

TEST_F(MainWindow, TwelveDigitCodesShowWhole) {
    TfrmMain& w = Open();
    QTableView* view = w.dbgrdh_fp->View();
    const int column = Column("FPDM");
    const QModelIndex cell = w.model->index(RowOf(second), column);
    const QString code = w.model->data(cell).toString();
    ASSERT_EQ(code, "440019111100");
    // The text as the view's style lays it into the cell: nothing elided.
    QStyleOptionViewItem option;
    // The option is filled by hand with the view's font and the real column width, so the style
    // computes the same text rectangle as for a painted cell.
    option.initFrom(view);
    option.font = view->font();
    option.rect = QRect(0, 0, view->columnWidth(column), view->rowHeight(0));
    option.text = code;
    option.features = QStyleOptionViewItem::HasDisplay;
    const QRect textRect = view->style()->subElementRect(QStyle::SE_ItemViewItemText, &option, view);
    // An item view keeps the focus frame margin plus one pixel free on each side of the text,
    // hence twice the margin off the width below. elidedText returns its input unchanged only when
    // it fits.
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    EXPECT_EQ(QFontMetrics(view->font()).elidedText(code, Qt::ElideRight, textRect.width() - 2 * margin), code);
}

TEST_F(MainWindow, SessionResultsCloseTheWindow) {
    {
        NoticeScript script;
        // 999 closes the window after one notice with a heading, a reason and a button.
        TfrmMain& w = Open(999);
        EXPECT_FALSE(w.isVisible());
        ASSERT_EQ(script.Notices().size(), 1u);
        EXPECT_EQ(script.Notices()[0].texts, QStringList({"无权限登录", "当前登录企业非外贸企业或者外综服企业，无权使用该功能", "确定"}));
    }
    {
        NoticeScript script;
        // 0 closes it as well, but without telling the user anything.
        TfrmMain& w = Open(0);
        EXPECT_FALSE(w.isVisible());
        EXPECT_TRUE(script.Notices().empty());
    }
}

TEST_F(MainWindow, RowClicksAndADeclinedSavePromptRollBack) {
    TfrmMain& w = Open();
    int pendingTotals = 0;
    // Counts only calls for group 3, so a refresh of another group's totals would not make the
    // check pass.
    w.Commands().Register(commands::kGroupTotals, [&](int group) { pendingTotals += group == 3; });
    // One click changes two fields in the database: QuarnBZ goes from 0 to -1 and SCBZ from "1" to
    // "0". The grid follows at once, showing 否.
    w.dbgrdh_fpCellClick(RowOf(second));
    EXPECT_TRUE(w.PendingSelection);
    EXPECT_EQ(Column(second, "QuarnBZ"), "-1");
    EXPECT_EQ(Column(second, "SCBZ"), "0");
    EXPECT_EQ(w.model->data(w.model->index(RowOf(second), Column("SCBZ"))).toString(), "否");
    EXPECT_EQ(pendingTotals, 1);

    // 勾选确认 offers the save first; "否" puts the row back, then the confirmation runs.
    NoticeScript script;
    // false is the answer "否" to the next prompt. It has to be queued before the click that brings
    // the prompt up.
    script.Queue(false);
    std::string seenByConfirm;
    // Reads the row while the confirm command runs. Seeing "0" there proves that the rollback came
    // before the command, not just before the end of the click.
    w.Commands().Register(commands::kConfirm, [&](int) { seenByConfirm = Column(second, "QuarnBZ"); });
    w.lbl_GXQRClick();
    ASSERT_EQ(script.Notices().size(), 1u);
    EXPECT_EQ(script.Notices()[0].texts.front(), "未勾选保存");
    EXPECT_EQ(seenByConfirm, "0");
    EXPECT_EQ(Column(second, "SCBZ"), "1");
    EXPECT_FALSE(w.PendingSelection);
    EXPECT_FALSE(HasPendingChanges(*db));
}

TEST_F(MainWindow, ConfirmedRowsKeepTheirSelection) {
    TfrmMain& w = Open();
    // Choosing the radio button only sets the filter; the query click after it loads the rows.
    w.rb_yrzClick();
    w.lbl_CXClick();
    ASSERT_EQ(w.qry_fp.RecordCount(), 1);
    // Clicking a row that is already confirmed must not toggle it, so -1 stays and no save prompt
    // becomes due.
    w.dbgrdh_fpCellClick(0);
    EXPECT_EQ(Column(confirmed, "QuarnBZ"), "-1");
    EXPECT_FALSE(w.PendingSelection);
    EXPECT_EQ(w.nb_gxzt->currentIndex(), 1);
}

TEST_F(MainWindow, AcceptedSavePromptRunsTheSave) {
    TfrmMain& w = Open();
    w.dbgrdh_fpCellClick(RowOf(plain));
    NoticeScript script;
    script.Queue(true);
    int saves = 0;
    // The save command has to keep the changes itself and report success through SelectionSaved.
    // The window takes that report and resets the flag, which is why it is false again at the end.
    w.Commands().Register(commands::kSave, [&](int) {
        ++saves;
        KeepPendingChanges(*db);
        SelectionSaved = true;
    });
    // An empty handler is enough here: without one the click would end in the box for commands
    // that nobody provided.
    w.Commands().Register(commands::kScanGun, [](int) {});
    w.lbl_GXClick();
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(Column(plain, "QuarnBZ"), "-1");
    EXPECT_FALSE(w.PendingSelection);
    EXPECT_FALSE(SelectionSaved);
}

TEST_F(MainWindow, WindowManagerCloseRunsTheCloseCommand) {
    // Alt+F4 and the task bar's close reach the window as a close request: the save prompt runs, the
    // locally abnormal invoices go, and the window closes.
    InvoiceRow abnormal;
    // Status "06" marks the row that the close command deletes; the other rows keep the default
    // "00".
    abnormal.fpzt = "06";
    std::int64_t local = Add(abnormal);
    TfrmMain& w = Open();
    w.dbgrdh_fpCellClick(RowOf(plain));
    NoticeScript script;
    script.Queue(false);
    EXPECT_TRUE(w.close());
    EXPECT_FALSE(w.isVisible());
    ASSERT_EQ(script.Notices().size(), 1u);
    EXPECT_EQ(script.Notices()[0].texts.front(), "未勾选保存");
    EXPECT_EQ(Column(plain, "QuarnBZ"), "0");
    EXPECT_EQ(platform::db::DbValueInteger(db->QueryValue("SELECT COUNT(*) FROM dzdz_fpxxb WHERE ID = ?", {local})), 0);
    // All four fixture rows are left, so the deletion took the "06" row and nothing else.
    EXPECT_EQ(platform::db::DbValueInteger(db->QueryValue("SELECT COUNT(*) FROM dzdz_fpxxb WHERE FPZT = '00'")), 4);
}

TEST_F(MainWindow, CloseCommandWithoutPendingChangesAsksNothing) {
    TfrmMain& w = Open();
    NoticeScript script;
    w.lbl_GBClick();
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(script.Notices().empty());
}

TEST_F(MainWindow, UnsavedChangesOfAnEndedRunAreOfferedAgain) {
    // Written before the window opens, so the window has to find the unsaved change in the
    // database; no click of its own has set PendingSelection.
    WritePendingSelection(*db, {plain}, -1);  // a run that ended without its close command
    TfrmMain& w = Open();
    EXPECT_TRUE(w.PendingSelection);
    NoticeScript script;
    script.Queue(false);
    w.lbl_GBClick();
    EXPECT_EQ(script.Notices().size(), 1u);
    EXPECT_EQ(Column(plain, "QuarnBZ"), "0");
}

TEST_F(MainWindow, DownloadRollsBackDeclinedClicksFirst) {
    TfrmMain& w = Open();
    w.dbgrdh_fpCellClick(RowOf(third));
    NoticeScript script;
    script.Queue(false);
    std::string seen;
    int mode = -1;
    w.Commands().RegisterQuery(commands::kLogin, [](int) { return 1; });
    // Captures the mode and the row's state at the moment the download starts. "0" shows that the
    // declined click was already undone by then.
    w.Commands().Register(commands::kDownload, [&](int m) {
        mode = m;
        seen = Column(third, "QuarnBZ");
    });
    w.lbl_SJXZClick();
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(seen, "0");
    EXPECT_FALSE(w.PendingSelection);

    // A failed login downloads nothing and leaves the selection as it is.
    w.dbgrdh_fpCellClick(RowOf(third));
    script.Queue(true);  // the save prompt: save
    int saves = 0;
    // This handler only counts and keeps nothing. One call shows that the prompt and the save come
    // before the login, even when that login then fails.
    w.Commands().Register(commands::kSave, [&](int) { ++saves; });
    w.Commands().RegisterQuery(commands::kLogin, [](int) { return 0; });
    // Back to a value the download never passes here, so that -1 after the click means the command
    // did not run.
    mode = -1;
    w.lbl_SJXZClick();
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(mode, -1);
}

// "预警查询" offers the save of unsaved clicks first and needs a ticked warning state; the warning
// window's "不再监控" then holds whatever the clerk answered to the save.
TEST_F(MainWindow, WarningQuerySavesFirstAndNeedsAState) {
    InvoiceRow overdue;
    // Status "09" is what the ticked 逾期 state picks up later in this test.
    overdue.fpzt = "09";
    overdue.fphm = "00000009";
    const std::int64_t late = Add(overdue);
    TfrmMain& w = Open();
    int warningRuns = 0;
    bool pendingSeen = false;
    // The warning window's "不再监控" on every row it lists.
    w.Commands().Register(commands::kWarnings, [&](int) {
        ++warningRuns;
        pendingSeen = HasPendingChanges(*db);
        WarningList list(BuildWarningSql(0, w.Warnings()));
        list.Show();
        for (int row = 0; row < static_cast<int>(list.Rows().size()); ++row) list.ClickCell(row);
        list.StopMonitoring();
    });
    // Finds the picture by its object name and emits its pressed signal, as a left mouse press
    // would. Each press flips the state.
    auto tick = [&w](const char* box) {
        auto* picture = w.findChild<SkinPicture*>(box);
        ASSERT_NE(picture, nullptr) << box;
        emit picture->pressed(Qt::LeftButton);
    };
    // These are the three states ticked by default, so one press each leaves none ticked.
    for (const char* box : {"imgbtn_hc", "imgbtn_zf", "imgbtn_yq"}) tick(box);
    ASSERT_FALSE(w.Warnings().Any());

    // No state ticked: the save prompt (declined), then the notice; nothing is listed.
    w.dbgrdh_fpCellClick(RowOf(plain));
    NoticeScript script;
    script.Queue(false);
    w.lbl_YJCXClick();
    // The order matters: the save prompt first, then the notice about the missing state. Only one
    // answer is queued, and the notice gets the default OK.
    ASSERT_EQ(script.Notices().size(), 2u);
    EXPECT_EQ(script.Notices()[0].texts.front(), "未勾选保存");
    EXPECT_EQ(script.Notices()[1].texts.front(), "请先选中一种发票预警状态再查询");
    EXPECT_EQ(warningRuns, 0);
    EXPECT_EQ(Column(plain, "QuarnBZ"), "0");
    EXPECT_EQ(Column(plain, "TPBZ"), "0");

    // 逾期 ticked: the clicks are declined before the window opens, so its "不再监控" stays.
    tick("imgbtn_yq");
    w.dbgrdh_fpCellClick(RowOf(plain));
    script.Clear();
    script.Queue(false);
    w.lbl_YJCXClick();
    EXPECT_EQ(warningRuns, 1);
    // The declined click was rolled back before the command ran. Had it still been pending, a
    // later rollback could have taken the monitoring mark with it.
    EXPECT_FALSE(pendingSeen);
    ASSERT_EQ(script.Notices().size(), 1u);
    EXPECT_EQ(script.Notices()[0].texts.front(), "未勾选保存");
    // TPBZ becomes -1 on the overdue row alone; the check on the plain row at the end confirms it.
    // Closing then asks nothing and the mark stays.
    EXPECT_EQ(Column(late, "TPBZ"), "-1");
    script.Clear();
    w.lbl_GBClick();
    EXPECT_TRUE(script.Notices().empty()) << "nothing left to save";
    EXPECT_EQ(Column(late, "TPBZ"), "-1");
    EXPECT_EQ(Column(plain, "TPBZ"), "0");
}

TEST_F(MainWindow, CommandsNobodyProvidedSaySo) {
    TfrmMain& w = Open();
    platform::ui::MessageBoxScript boxes;
    // None of these commands has a handler here. The warning query still gets that far because its
    // default states are ticked, and with no row clicked no save prompt comes in between.
    for (auto command : {&TfrmMain::lbl_YJCXClick, &TfrmMain::lbl_pldcClick, &TfrmMain::lbl_pldrClick,
                         &TfrmMain::lbl_JGDYClick, &TfrmMain::lbl_GXBCClick}) {
        boxes.Clear();
        (w.*command)();
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].text, "此功能尚未提供。");
        EXPECT_EQ(boxes.Boxes()[0].caption, "系统提示");
    }
}

TEST_F(MainWindow, FilterValuesFromTheEditsAreBound) {
    TfrmMain& w = Open();
    // The quote in the name must reach the query as data. The plain row is the only one with this
    // seller.
    w.edt_xfmc->setText("O'Neil");
    w.lbl_CXClick();
    ASSERT_EQ(w.qry_fp.RecordCount(), 1);
    EXPECT_EQ(RowOf(plain), 0);
    // Taken as a name this matches no seller, so the result is empty; as part of the SQL text it
    // would have matched every row.
    w.edt_xfmc->setText("' or 1=1 --");
    w.lbl_CXClick();
    EXPECT_EQ(w.qry_fp.RecordCount(), 0);
    w.edt_xfmc->clear();
    w.edt_fpdm->setText("1100");
    w.lbl_CXClick();
    // The filter matches the end of the code: 440019111100 of the second and third rows ends in
    // 1100, while the plain row's 110019113011 only begins with it.
    EXPECT_EQ(w.qry_fp.RecordCount(), 2);
    // Pasting a text with a letter among its digits empties the code filter.
    w.edt_fpdm->setText("11a0");
    EXPECT_EQ(w.edt_fpdm->text(), "");
    // The code box refuses letters, while the tax number box takes letters but no hyphen.
    EXPECT_FALSE(w.edt_fpdm->TypeKey(U'x'));
    EXPECT_TRUE(w.edt_xfsh->TypeKey(U'x'));
    EXPECT_FALSE(w.edt_xfsh->TypeKey(U'-'));
}

TEST_F(MainWindow, SelectAllClearAllAndSort) {
    TfrmMain& w = Open();
    // Lists selected and unselected rows alike, so the rows stay in the grid after their selection
    // changes.
    w.rb_gxqbClick();
    w.lbl_CXClick();
    const int selection = Column("QuarnBZ");
    // The current row is not selected: select all.
    w.dbgrdh_fpTitleClick(selection);
    for (std::int64_t id : {plain, second, third}) EXPECT_EQ(Column(id, "QuarnBZ"), "-1");
    EXPECT_EQ(w.model->headerData(selection, Qt::Horizontal).toString(), "全清");
    // Now the current row is selected: clear all, and SCBZ stays "0".
    w.dbgrdh_fpTitleClick(selection);
    for (std::int64_t id : {plain, second, third}) {
        EXPECT_EQ(Column(id, "QuarnBZ"), "0");
        EXPECT_EQ(Column(id, "SCBZ"), "0");
    }
    EXPECT_EQ(w.model->headerData(selection, Qt::Horizontal).toString(), "全选");
    EXPECT_EQ(w.qry_fp.RecNo(), 0);

    // 金额 twice: descending, then ascending; no row changes.
    const int amount = Column("JE");
    // The amounts are 300, 200 and 100 for second, third and plain, so descending puts second on
    // top and the next click turns the order round.
    w.dbgrdh_fpTitleBtnClick(amount);
    EXPECT_EQ(RowOf(second), 0);
    EXPECT_EQ(RowOf(plain), 2);
    w.dbgrdh_fpTitleBtnClick(amount);
    EXPECT_EQ(RowOf(plain), 0);
    EXPECT_EQ(RowOf(second), 2);
    EXPECT_EQ(w.SortColumn(), amount);
}

TEST_F(MainWindow, SelectionDeviceAndReceiptControls) {
    // Written before Open, since the window reads the device at its start. The blanks around the 1
    // are ignored.
    ASSERT_TRUE(platform::win::WriteProfileString("Setting", "mrsb", " 1 ", appPath + "config.ini"));
    TfrmMain& w = Open();
    EXPECT_TRUE(w.rb_sj->isChecked());
    EXPECT_EQ(w.Device(), SelectionDevice::Scanner);
    // Choosing the scan gun is stored in the file at once, as "0".
    w.rb_smqClick();
    EXPECT_EQ(platform::win::IniFile::Load(appPath + "config.ini").Get("Setting", "mrsb").value_or(""), "0");
    EXPECT_EQ(w.Device(), SelectionDevice::ScanGun);

    // Ticking a receipt-date picker chooses 已收票; 全部 and 未收票 untick both.
    w.chk_sprqz->setChecked(true);
    EXPECT_TRUE(w.rb_ysp->isChecked());
    w.chk_sprqq->setChecked(true);
    w.rb_wspClick();
    EXPECT_FALSE(w.chk_sprqq->isChecked());
    EXPECT_FALSE(w.chk_sprqz->isChecked());
    EXPECT_TRUE(w.rb_wsp->isChecked());
    EXPECT_FALSE(w.rb_ysp->isChecked());
}

TEST_F(MainWindow, LongCompanyNameIsCutWithItsHint) {
    // The name is set before the window opens because the label is built from it on the first
    // show. It has eleven characters: ten are shown, then dots, and the tool tip holds the whole
    // name.
    F_Qymc = "一二三四五六七八九十A";
    TfrmMain& w = Open();
    EXPECT_EQ(w.lbl_nsrsbh->text(), "税号：91110000600037341X | 名称：一二三四五六七八九十...");
    EXPECT_EQ(w.lbl_nsrsbh->toolTip(), "一二三四五六七八九十A");
}

}  // namespace
