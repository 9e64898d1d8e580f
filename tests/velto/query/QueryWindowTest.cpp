// The certification query window offscreen: modes, the local query into the grid and its footer,
// the rights restriction, deletion at the loopback service and locally, the amount guard, the
// double click and the goods-list cell.
#include "tests/velto/query/WindowFixture.h"

#include <QSignalSpy>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "velto/query/rules/QueryModes.h"

namespace {

using namespace querytest;
using platform::db::DbValue;
using platform::ui::IdNo;
using platform::ui::IdYes;

// Adds the August rows and the footer readers to the window fixture. The footer's sums arrive
// later through the event loop, so a test reads the first sum after a change with WaitForSum and
// may then read the others directly.
class QueryWindow : public QueryWindowTest {
protected:
    void FillAugust() {
        // The three rows differ in just what the tests tell apart: 1 has passed, 2 is pending, 3
        // has passed in department 0102. Their amounts add up to 100 + 200.5 + 1234.5 = 1535.00
        // and their taxes to 13 + 26.07 + 13 = 52.07.
        Insert(Invoice("00000001"));
        Row pending = Invoice("00000002");
        // A pending invoice has no certification time or month, so both are stored as empty
        // values. Tests that want this row therefore untick the time limits as well as the passed
        // box.
        pending["RZJG"] = std::int64_t{255}, pending["TJCS"] = std::int64_t{0}, pending["RZSJ"] = DbValue{};
        pending["RZYF"] = DbValue{}, pending["FPJE"] = 200.5, pending["FPSE"] = 26.07;
        Insert(pending);
        Row other = Invoice("00000003");
        other["RZBM"] = std::string("0102"), other["FPJE"] = 1234.5;
        Insert(other);
    }
    QString FooterCell(const char* field) const {
        return window->footer->item(0, velto::QueryGridModel::GridColumn(field))->text();
    }
    // The sums are read off the window's thread and shown when they arrive.
    QString WaitForSum(const char* field) {
        // The spy is set up before the cell is read, so a signal sent in between is not missed. It
        // waits only while the cell is empty, which relies on the window clearing the old sum
        // first. After ten seconds the empty text is returned and the caller's comparison fails.
        QSignalSpy shown(window.data(), &velto::TfrmQuery::footerSumsShown);
        if (FooterCell(field).isEmpty()) shown.wait(10000);
        return FooterCell(field);
    }
};

TEST_F(QueryWindow, ModesApplyTheirWholeSetting) {
    ASSERT_TRUE(window->ApplyMode(velto::query::kModeRemote));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("发票认证结果远程查询"));
    EXPECT_FALSE(window->btnQuery->isVisible());
    ASSERT_TRUE(window->ApplyMode(velto::query::kModeDeletion));
    // The pages are, in order, result time, code and number, and seller. Deletion keeps the middle
    // one, and the current index has to move there too, or a hidden page would stay selected.
    EXPECT_FALSE(window->pgcCondis->isTabVisible(0));
    EXPECT_TRUE(window->pgcCondis->isTabVisible(1));
    EXPECT_FALSE(window->pgcCondis->isTabVisible(2));
    EXPECT_EQ(window->pgcCondis->currentIndex(), 1);
    EXPECT_TRUE(window->DeletionMode());
    ASSERT_TRUE(window->ApplyMode(velto::query::kModeQuery));
    // Going back to the query mode must undo what deletion hid, since a mode applies its whole
    // setting and not just its differences.
    for (int page = 0; page < 3; ++page) EXPECT_TRUE(window->pgcCondis->isTabVisible(page));
    // isHidden tells whether the field itself was hidden; isVisible would also be false while one
    // of its parents is not shown.
    EXPECT_FALSE(window->edtHmto->isHidden());
    EXPECT_FALSE(window->DeletionMode());
    FillAugust();
    // The passed rows were certified at 09:00 on this day, so a range from the day to itself must
    // reach to the day's end for row 0 to exist below.
    window->dtfrom->setDate(QDate(2019, 8, 1));
    window->dtto2->setDate(QDate(2019, 8, 1));
    window->RunLocalQuery();
    const int gdzc = velto::QueryGridModel::GridColumn("GDZC");
    EXPECT_TRUE(window->gridModel->flags(window->gridModel->index(0, gdzc)) & Qt::ItemIsEditable);
    // The neighbouring column shows that the edit right belongs to GDZC alone and not to the row.
    EXPECT_FALSE(window->gridModel->flags(window->gridModel->index(0, gdzc + 1)) & Qt::ItemIsEditable);
    EXPECT_FALSE(window->ApplyMode(5));
}

TEST_F(QueryWindow, LocalQueryFillsTheGridTheFooterAndTheStatusLine) {
    FillAugust();
    window->ApplyMode(velto::query::kModeQuery);
    // The window opens asking for passed invoices; no result box ticked asks for every invoice.
    EXPECT_TRUE(window->ckbRzxf->isChecked());
    // Unticking comes after ApplyMode, because the mode ticks this box again.
    window->ckbRzxf->setChecked(false);
    window->dtfromTick->setChecked(false);
    window->dtto2Tick->setChecked(false);
    window->RunLocalQuery();
    EXPECT_EQ(window->LocalQueryCount(), 3);
    EXPECT_EQ(statuses.back(), "共查询到 3 条符合查询条件的发票数据。");
    EXPECT_TRUE(window->dxBarSubItem1->isEnabled());
    // Ordered by result, highest first: the pending invoice leads.
    EXPECT_EQ(Cell(0, "RZJG"), QStringLiteral("待认证"));
    // Row 1 may be either passed invoice. The columns read from it hold the same values in both,
    // so the checks do not depend on the order of equal results.
    EXPECT_EQ(Cell(1, "RZJG"), QStringLiteral("认证通过"));
    EXPECT_EQ(Cell(1, "RZYF"), QStringLiteral("2019年08月"));
    EXPECT_EQ(Cell(1, "FPSL"), QStringLiteral("13%"));
    EXPECT_EQ(Cell(1, "FPLX"), QStringLiteral("专用发票"));
    EXPECT_EQ(Cell(1, "QD_BZ"), QString());
    const int hm = velto::QueryGridModel::GridColumn("FPHM");
    // The footer shows the number of rows under the invoice number and the sums under the amount
    // columns.
    EXPECT_EQ(window->footer->item(0, hm)->text(), QStringLiteral("3"));
    EXPECT_EQ(WaitForSum("FPJE"), QStringLiteral("1535.00"));
    EXPECT_EQ(FooterCell("FPSE"), QStringLiteral("52.07"));
    EXPECT_EQ(window->footer->item(0, velto::QueryGridModel::GridColumn("RZJG"))->text(), QStringLiteral("合计："));

    // Nothing found: only the status line says so; the commands stay as they were.
    window->dtfromTick->setChecked(true);
    // Both limits are set to a day in 2001, far from every inserted certification time, so the
    // result is empty.
    window->dtfrom->setDate(QDate(2001, 1, 1));
    window->dtto2Tick->setChecked(true);
    window->dtto2->setDate(QDate(2001, 1, 1));
    window->RunLocalQuery();
    EXPECT_EQ(statuses.back(), "没有查询到符合查询条件的发票数据。");
    EXPECT_TRUE(window->dxBarSubItem1->isEnabled());
    EXPECT_EQ(window->LocalQueryCount(), 0);
}

// The sums follow the rows: a title sort keeps them (the same rows in another order), a removed row
// and a new query give new ones.
TEST_F(QueryWindow, FooterSumsFollowTheRowsNotTheirOrder) {
    FillAugust();
    window->ApplyMode(velto::query::kModeQuery);
    window->dtfromTick->setChecked(false);
    window->dtto2Tick->setChecked(false);
    // Every invoice, not only the passed ones the window opens asking for.
    window->ckbRzxf->setChecked(false);
    window->RunLocalQuery();
    ASSERT_EQ(WaitForSum("FPJE"), QStringLiteral("1535.00"));

    // Created after the first sums have arrived, so it counts only a later calculation.
    QSignalSpy recomputed(window.data(), &velto::TfrmQuery::footerSumsShown);
    // The result still sorts first: pending invoice 2 stays in row 0, and invoices 1 and 3 follow
    // by number.
    window->DBGrid1TitleBtnClick(velto::QueryGridModel::GridColumn("FPHM"));
    EXPECT_EQ(Cell(1, "FPHM"), QStringLiteral("00000001")) << "the rows were sorted";
    EXPECT_EQ(FooterCell("FPJE"), QStringLiteral("1535.00")) << "a sort shows the sums it had";
    // A sum started by the sort would come through the event loop, so events are processed before
    // the signal is counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(recomputed.count(), 0) << "a sort does not sum again";

    platform::db::DataSet& rows = module.fpQuery;
    // The walk leaves the dataset on the row it found, and Delete acts on that row. Without a
    // match it would end on the last row, hence the check that follows the loop.
    for (int row = 0; row < rows.RecordCount(); ++row) {
        rows.MoveTo(row);
        if (rows.AsString("FPHM") == "00000003") break;
    }
    ASSERT_EQ(rows.AsString("FPHM"), "00000003");
    rows.Delete();
    // 1535.00 - 1234.50 leaves 300.50, and 52.07 - 13 leaves 39.07. The removal has to empty the
    // footer at once, or WaitForSum would return the old sum without waiting.
    EXPECT_EQ(WaitForSum("FPJE"), QStringLiteral("300.50"));
    EXPECT_EQ(FooterCell("FPSE"), QStringLiteral("39.07"));

    Db().Execute("UPDATE RZ_FPDKL_MX SET FPJE = 1.25 WHERE FPHM = '00000001'");
    window->RunLocalQuery();
    // 1.25 + 200.5 = 201.75. Invoice 3 is missing from this sum, so its deletion reached the
    // database too, and the unchanged criteria must not bring back sums kept from the earlier run.
    EXPECT_EQ(WaitForSum("FPJE"), QStringLiteral("201.75")) << "the same criteria are summed again";
}

// A large result shows its first screen before its rows are counted: the count comes with the
// footer's sums (the status line and the footer say it then), a title sort keeps it, and the text
// export and the dataset's walks see every row.
TEST_F(QueryWindow, ALargeResultIsCountedWithTheSumsAndExportedWhole) {
    constexpr int kInvoices = 2600;
    // One transaction around the inserts saves a commit for each of the 2600 rows.
    Db().Execute("BEGIN");
    for (int i = 0; i < kInvoices; ++i) {
        char number[16];
        // Padding to eight digits makes the order of the texts the same as the order of the
        // numbers, which the sort further down relies on.
        std::snprintf(number, sizeof number, "%08d", i + 1);
        Insert(Invoice(number));
    }
    Db().Execute("COMMIT");
    window->ApplyMode(velto::query::kModeQuery);
    window->dtfromTick->setChecked(false);
    window->dtto2Tick->setChecked(false);
    window->RunLocalQuery();
    platform::db::DataSet& rows = module.fpQuery;
    // This has to be asked before anything waits on the event loop, because the count arrives
    // there together with the sums.
    EXPECT_FALSE(rows.RecordCountKnown()) << "the rows are not counted before the first screen";
    EXPECT_FALSE(Cell(0, "FPHM").isEmpty());
    EXPECT_EQ(statuses.back(), "") << "no count of an earlier query stays on the status line";
    // 2600 invoices of 100.00 each. Waiting for the sum also brings the count, so the footer and
    // the status line can be read directly afterwards.
    EXPECT_EQ(WaitForSum("FPJE"), QStringLiteral("260000.00"));
    EXPECT_EQ(FooterCell("FPHM"), QString::number(kInvoices));
    EXPECT_EQ(statuses.back(), "共查询到 2600 条符合查询条件的发票数据。");
    EXPECT_EQ(window->LocalQueryCount(), kInvoices);
    // The grid scrolls through every row.
    while (window->gridModel->canFetchMore({})) window->gridModel->fetchMore({});
    // The model hands out its rows in portions, so its row count equals the full number only once
    // nothing more can be fetched.
    EXPECT_EQ(window->gridModel->rowCount(), kInvoices);

    window->DBGrid1TitleBtnClick(velto::QueryGridModel::GridColumn("FPHM"));
    // Read without waiting: the count must survive the sort and not be taken anew.
    EXPECT_EQ(FooterCell("FPHM"), QString::number(kInvoices)) << "the sorted rows are the counted ones";
    EXPECT_EQ(Cell(0, "FPHM"), QStringLiteral("00000001"));

    // Exported at once after a new query, before its count has come: every row is written.
    window->RunLocalQuery();
    // If the count were already known here, the export would no longer be tested on an uncounted
    // result, so the test stops.
    ASSERT_FALSE(rows.RecordCountKnown());
    // The name is given without an extension and the file is read back as export.txt, so the
    // export adds ".txt" itself.
    saveName = QString::fromStdString(Folder() + "export");
    window->TxtBtnClick();
    std::ifstream file(Folder() + "export.txt", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The text export writes one line for each invoice and no title line. The bytes are GBK, where
    // no second byte of a character equals a line feed, so counting line feeds counts rows.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), kInvoices);
    EXPECT_TRUE(BoxTexts().join("|").contains(QStringLiteral("共传出相符的专用发票认证数据 2600 条")));
}

TEST_F(QueryWindow, AnOperatorWithoutTheRightSeesOnlyTheDepartment) {
    FillAugust();
    // The second letter is the one that is not Y. Invoice 1 has passed as well but belongs to
    // 0101, so its absence shows the department limit at work and not the result filter.
    velto::Sys().OperatorRights = "YNYYY";
    velto::Sys().BMDM = "0102";
    window->ApplyMode(velto::query::kModeQuery);
    window->dtfromTick->setChecked(false);
    window->dtto2Tick->setChecked(false);
    window->RunLocalQuery();
    ASSERT_EQ(window->LocalQueryCount(), 1);
    EXPECT_EQ(Cell(0, "FPHM"), QStringLiteral("00000003"));
}

TEST_F(QueryWindow, TypedCriteriaLoseTheirBlanks) {
    // Setting the text is enough to trigger the trimming, so the field already holds the clean
    // criterion before a query is run.
    window->edtFphm->setText(QStringLiteral("  00000001 "));
    EXPECT_EQ(window->edtFphm->text(), QStringLiteral("00000001"));
    window->cboFpdm->setText(QStringLiteral("44 00\t"));
    EXPECT_EQ(window->cboFpdm->text(), QStringLiteral("44 00"));
}

// Deletion at the service needs the invoice in two places: at the loopback peer, which decides the
// answer, and in the local table, from which the row goes only after a success.
class ServerDeletion : public QueryWindow {
protected:
    // A passed invoice certified at the service and stored locally in this month.
    void CertifiedThisMonth(const std::string& number, const std::string& time) {
        // The time goes to the peer alone. The local row keeps the time from Invoice() and gets
        // this month's code, so a test can make the peer refuse an invoice that looks current
        // locally.
        testpeers::CertificationPeer::Invoice invoice;
        invoice.taxpayer = kTaxpayer, invoice.fpdm = "4400191130", invoice.fphm = number, invoice.time = time;
        peer.AddCertified(invoice);
        Row row = Invoice(number);
        row["RZYF"] = std::int64_t{ThisMonthCode()};
        Insert(row);
        // The mode is applied before the criteria are typed and the query is run, so that it works
        // on the deletion page with its single number field.
        window->ApplyMode(velto::query::kModeDeletion);
        window->cboFpdm->setText(QStringLiteral("4400191130"));
        window->edtFphm->setText(QString::fromStdString(number));
        window->RunLocalQuery();
    }
    std::string DeletionQuery() {
        for (const auto& request : peer.Requests())
            if (request.query.find("action=delete") != std::string::npos) return request.query;
        // With no deletion request the text is empty, and the searches in it fail with a readable
        // message.
        return {};
    }
};

TEST_F(ServerDeletion, ConfirmedDeletionRemovesTheLocalRow) {
    CertifiedThisMonth("00000011", ThisMonthTime());
    ASSERT_EQ(window->LocalQueryCount(), 1);
    EXPECT_TRUE(window->DelBtn->isEnabled());
    // The answer is queued before the click, because the confirmation is asked while the click is
    // being handled.
    script.Queue(IdYes);
    window->DelBtnClick();
    // One query allows one deletion: the button stays disabled until an invoice is looked up
    // again.
    EXPECT_FALSE(window->DelBtn->isEnabled());
    const QDate today = QDate::currentDate();
    const std::string query = DeletionQuery();
    EXPECT_NE(query.find("&rzyf=" + std::to_string(ThisMonthCode()) + "&"), std::string::npos) << query;
    // The month is sent without a leading zero, so March 2024 would be "20243" and October
    // "202410". The closing "&" in the search makes sure that nothing follows the month.
    EXPECT_NE(query.find("&rzsj=" + std::to_string(today.year()) + std::to_string(today.month()) + "&"), std::string::npos) << query;
    EXPECT_NE(query.find("fpdm=4400191130&fphm=00000011"), std::string::npos) << query;
    EXPECT_EQ(BoxTexts().back(), QStringLiteral("删除成功"));
    EXPECT_EQ(script.Boxes().back().icon, platform::ui::Icon::Warning);
    EXPECT_EQ(Count("SELECT count(*) FROM RZ_FPDKL_MX WHERE FPHM = '00000011'"), 0);
    EXPECT_TRUE(peer.Certified().empty());
}

TEST_F(ServerDeletion, EachServerAnswerHasItsMessageAndKeepsTheRow) {
    // Certified last year: the service answers 3.
    CertifiedThisMonth("00000012", "2001-01-05 10:00:00");
    script.Queue(IdYes);
    window->DelBtnClick();
    EXPECT_EQ(BoxTexts().back(), QStringLiteral("发票不属于本月认证相符发票"));
    EXPECT_EQ(Count("SELECT count(*) FROM RZ_FPDKL_MX WHERE FPHM = '00000012'"), 1);

    // Each round looks the invoice up again, since a deletion attempt uses up the earlier result.
    // That the row is still found also depends on the refusals having kept it.
    window->RunLocalQuery();
    // The injected body replaces the peer's own answer, so the message depends on the number after
    // "Result=" and not on what the peer has stored.
    peer.InjectFault(testpeers::PeerFault::Raw("<html>Result=2</html>"));
    script.Queue(IdYes);
    window->DelBtnClick();
    EXPECT_EQ(BoxTexts().back(), QStringLiteral("发票不存在"));

    window->RunLocalQuery();
    peer.InjectFault(testpeers::PeerFault::Raw("<html>Result=4</html>"));
    script.Queue(IdYes);
    window->DelBtnClick();
    EXPECT_EQ(BoxTexts().back(), QStringLiteral("其它异常"));

    window->RunLocalQuery();
    // An HTTP error carries no result number and is reported as a failed connection, not as one of
    // the numbered refusals.
    peer.InjectFault(testpeers::PeerFault::Status(503));
    script.Queue(IdYes);
    window->DelBtnClick();
    EXPECT_EQ(BoxTexts().back(), QStringLiteral("连接服务器失败或此服务未开通"));
    EXPECT_EQ(Count("SELECT count(*) FROM RZ_FPDKL_MX WHERE FPHM = '00000012'"), 1);
}

TEST_F(ServerDeletion, AnsweringNoSendsNothingAndKeepsTheButtonDisabled) {
    CertifiedThisMonth("00000013", ThisMonthTime());
    // Requests made while preparing are dropped, so an empty list afterwards speaks for the click
    // alone.
    peer.ClearRequests();
    script.Queue(IdNo);
    window->DelBtnClick();
    EXPECT_TRUE(peer.Requests().empty());
    // The button is disabled even though nothing was deleted, so a second try needs a new query.
    EXPECT_FALSE(window->DelBtn->isEnabled());
    EXPECT_EQ(Count("SELECT count(*) FROM RZ_FPDKL_MX WHERE FPHM = '00000013'"), 1);
}

TEST_F(QueryWindow, LocalDeletionRemovesTheInvoiceWithItsGoodsLines) {
    Insert(Invoice("00000001"));
    Row other = Invoice("00000002");
    Insert(other);
    const std::string key = "fpid0000000100000000";
    for (int id = 1; id <= 3; ++id) InsertGoodsLine(key, id, "货物" + std::to_string(id));
    // This line carries the same invoice code and number as the three above and differs in its
    // key. It must survive, so the deletion has to select goods lines by FPID.
    InsertGoodsLine("fpid0000000200000000", 1, "别的发票");
    window->ApplyMode(velto::query::kModeQuery);
    window->dtfromTick->setChecked(false);
    window->dtto2Tick->setChecked(false);
    window->RunLocalQuery();
    // Both invoices have passed and nothing fixes their order, so the row is looked up before it
    // is selected.
    const int row = Cell(0, "FPHM") == QStringLiteral("00000001") ? 0 : 1;
    SelectRow(row);

    script.Queue(IdNo);
    window->dxBarButton1Click();
    // After No all 3 + 1 goods lines are still there; after Yes only the other invoice's line
    // remains.
    EXPECT_EQ(Count("SELECT count(*) FROM RZ_FPDKL_MX_QD"), 4);
    EXPECT_TRUE(BoxTexts().back().startsWith(QStringLiteral("请确认您真要删除 (发票代码：4400191130, 发票号码：00000001) 的认证数据记录?")));

    script.Queue(IdYes);
    window->dxBarButton1Click();
    EXPECT_EQ(Count("SELECT count(*) FROM RZ_FPDKL_MX_QD WHERE FPID = ?", {key}), 0);
    EXPECT_EQ(Count("SELECT count(*) FROM RZ_FPDKL_MX_QD"), 1);
    EXPECT_EQ(Count("SELECT count(*) FROM RZ_FPDKL_MX WHERE FPHM = '00000001'"), 0);
    EXPECT_EQ(window->gridModel->rowCount(), 1);
    // A local deletion removes rows from the database and the grid without asking the service.
    EXPECT_TRUE(peer.Requests().empty());
}

TEST_F(QueryWindow, AKeyReadFromAFileNeverChangesTheDeletion) {
    // A key shaped like SQL, as an imported result file could carry it.
    Row row = Invoice("00000001");
    const std::string key = "x' OR '1'='1";
    row["FPID"] = key;
    Insert(row);
    InsertGoodsLine(key, 1, "本票");
    InsertGoodsLine("fpid0000000200000000", 1, "别的发票");
    window->ApplyMode(velto::query::kModeQuery);
    window->dtfromTick->setChecked(false);
    window->dtto2Tick->setChecked(false);
    window->RunLocalQuery();
    SelectRow(0);
    script.Queue(IdYes);
    window->dxBarButton1Click();
    // Pasted into the statement, the quotes in the key would make its condition true for every
    // line and leave 0. Bound as a value it matches just its own line, so the other invoice's line
    // is still there.
    EXPECT_EQ(Count("SELECT count(*) FROM RZ_FPDKL_MX_QD"), 1);
    EXPECT_EQ(Count("SELECT count(*) FROM RZ_FPDKL_MX_QD WHERE WP_MC = '别的发票'"), 1);
}

// The correction opens on the passed invoices of the chosen time: with none it says so and why.
TEST_F(QueryWindow, CorrectionWithNothingToCorrectSaysWhy) {
    Row pending = Invoice("00000001");
    pending["RZJG"] = std::int64_t{255};
    Insert(pending);
    // The time limits are cleared before the mode is applied, because the correction runs its
    // query inside ApplyMode.
    window->dtfromTick->setChecked(false);
    window->dtto2Tick->setChecked(false);
    window->ApplyMode(velto::query::kModeCorrection);
    EXPECT_EQ(window->LocalQueryCount(), 0);
    // Checked first, because taking the last box of an empty list would not be valid.
    ASSERT_FALSE(script.Boxes().empty());
    EXPECT_TRUE(BoxTexts().back().startsWith(QStringLiteral("所选认证时间内没有认证通过的发票可以修正金额税额。"))) << BoxTexts().back().toStdString();
}

TEST_F(QueryWindow, CorrectionAcceptsOnlyJiaoAndFen) {
    Row row = Invoice("00000001");
    row["FPJE"] = 1234.5;
    Insert(row);
    window->dtfromTick->setChecked(false);
    window->dtto2Tick->setChecked(false);
    window->ApplyMode(velto::query::kModeCorrection);
    ASSERT_EQ(window->LocalQueryCount(), 1);
    EXPECT_EQ(velto::FpAmountCorrectionMode, 1);
    // Both indexes are taken once and used throughout: the edits change values but neither add nor
    // remove rows.
    const QModelIndex amount = window->gridModel->index(0, velto::QueryGridModel::GridColumn("FPJE"));
    const QModelIndex code = window->gridModel->index(0, velto::QueryGridModel::GridColumn("FPDM"));
    EXPECT_TRUE(window->gridModel->flags(amount) & Qt::ItemIsEditable);
    EXPECT_FALSE(window->gridModel->flags(code) & Qt::ItemIsEditable);

    // 1234.5 to 1235.50 changes the whole part, so setData returns false, a box explains it and
    // the stored amount stays as it was.
    EXPECT_FALSE(window->gridModel->setData(amount, QStringLiteral("1235.50")));
    EXPECT_EQ(BoxTexts().back(), QStringLiteral("金额修正只允许修改小数部分。"));
    EXPECT_DOUBLE_EQ(platform::db::DbValueNumber(Db().QueryValue("SELECT FPJE FROM RZ_FPDKL_MX")), 1234.5);

    // The tax is 13.0, so 14.00 breaks the same rule, with a message that names the tax.
    EXPECT_FALSE(window->gridModel->setData(window->gridModel->index(0, velto::QueryGridModel::GridColumn("FPSE")),
                                            QStringLiteral("14.00")));
    EXPECT_EQ(BoxTexts().back(), QStringLiteral("税额修正只允许修改小数部分。"));

    EXPECT_TRUE(window->gridModel->setData(amount, QStringLiteral("1234.56")));
    // An accepted edit is in the database as soon as setData returns; there is no separate step to
    // save it.
    EXPECT_DOUBLE_EQ(platform::db::DbValueNumber(Db().QueryValue("SELECT FPJE FROM RZ_FPDKL_MX")), 1234.56);

    // The correction flag is global, so the window clears it on losing activation and sets it
    // again on return, as long as it is still in correction mode. Changing to another mode clears
    // it too.
    window->FormDeactivate();
    EXPECT_EQ(velto::FpAmountCorrectionMode, 0);
    window->FormActivate();
    EXPECT_EQ(velto::FpAmountCorrectionMode, 1);
    window->ApplyMode(velto::query::kModeQuery);
    EXPECT_EQ(velto::FpAmountCorrectionMode, 0);
}

TEST_F(QueryWindow, DoubleClickCorrectsOnlyInvoicesThatHaveNotPassed) {
    FillAugust();
    window->ApplyMode(velto::query::kModeQuery);
    // The window opens asking for passed invoices; no result box ticked asks for every invoice.
    EXPECT_TRUE(window->ckbRzxf->isChecked());
    window->ckbRzxf->setChecked(false);
    window->dtfromTick->setChecked(false);
    window->dtto2Tick->setChecked(false);
    window->RunLocalQuery();
    // The pending invoice sorts first, so row 1 is one of the two passed ones, and a double click
    // on it must open nothing.
    SelectRow(1);  // passed
    window->DBGrid1DblClick();
    EXPECT_TRUE(scanModes.empty());
    SelectRow(0);  // pending
    window->DBGrid1DblClick();
    EXPECT_EQ(scanModes, (std::vector<int>{10}));
    // The dataset has to stand on the clicked invoice, so that the current record is the one to be
    // corrected.
    EXPECT_EQ(module.fpQuery.AsString("FPHM"), "00000002");
}

TEST_F(QueryWindow, GoodsCellOfAnInvoiceWithoutKeyIsRefused) {
    Row row = Invoice("00000001");
    row["QD_BZ"] = std::string("Y");
    row["FPID"] = std::string("");
    Insert(row);
    window->ApplyMode(velto::query::kModeQuery);
    window->dtfromTick->setChecked(false);
    window->dtto2Tick->setChecked(false);
    window->RunLocalQuery();
    EXPECT_EQ(Cell(0, "QD_BZ"), QStringLiteral("查看清单"));
    SelectRow(0);
    // A click in another column of the same row does nothing; the goods list is tied to its own
    // cell.
    window->DBGrid1CellClick(velto::QueryGridModel::GridColumn("FPHM"));
    EXPECT_TRUE(script.Boxes().empty());
    // The cell offers the list because of QD_BZ, but the row has no key to find the lines by, so
    // the click ends in a message.
    window->DBGrid1CellClick(velto::QueryGridModel::GridColumn("QD_BZ"));
    ASSERT_FALSE(script.Boxes().empty());
    EXPECT_EQ(BoxTexts().back(), QStringLiteral("增值税远程查询发票清单明细有误，发票号码或发票代码为空！"));
    EXPECT_EQ(script.Boxes().back().caption, QStringLiteral("系统提示"));
}

TEST_F(QueryWindow, TitleClicksSortByTheColumnAfterTheResult) {
    FillAugust();
    window->ApplyMode(velto::query::kModeQuery);
    // The window opens asking for passed invoices; no result box ticked asks for every invoice.
    EXPECT_TRUE(window->ckbRzxf->isChecked());
    window->ckbRzxf->setChecked(false);
    window->dtfromTick->setChecked(false);
    window->dtto2Tick->setChecked(false);
    window->RunLocalQuery();
    const int hm = velto::QueryGridModel::GridColumn("FPHM");
    // The first click sorts upwards within each result, giving 2, 1, 3. The second click on the
    // same column turns that around to 2, 3, 1, with the pending invoice still leading.
    window->DBGrid1TitleBtnClick(hm);
    EXPECT_EQ(Cell(0, "FPHM"), QStringLiteral("00000002"));  // RZJG first
    EXPECT_EQ(Cell(1, "FPHM"), QStringLiteral("00000001"));
    window->DBGrid1TitleBtnClick(hm);
    EXPECT_EQ(Cell(1, "FPHM"), QStringLiteral("00000003"));
    // The clicked column is kept apart from the query's own statement, so code that uses the
    // statement later does not pick up the grid's sort.
    EXPECT_EQ(window->QueryStatement().sql.find(",FPHM"), std::string::npos);
}

}  // namespace
