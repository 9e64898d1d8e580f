// The transport query window offscreen: its six modes, the local query with its grid texts and
// colours, the title sort, deletion with confirmation, the jiao/fen correction, the exports, and the
// remote reconciliation against the loopback transport service.
#include <gtest/gtest.h>

#include <QBrush>
#include <QFile>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/velto/transport/yscx/YsWindowFixture.h"
#include "velto/core/Tdbm.h"
#include "velto/transport/yscx/TYSCXForm.h"

namespace {

using velto::transport::TYSCXForm;

// The window is held in a global pointer, so the tests drive the same object the program does.
// Server replies come from the fixture's peer, answers to message boxes from its script.
class TYSCXFormTest : public ystest::YsWindowTest {
protected:
    // The window goes first, while everything the base fixture set up still exists. Deleting a
    // null pointer does nothing, so a test that opened no window ends the same way.
    void TearDown() override {
        delete velto::transport::YSCXForm;
        YsWindowTest::TearDown();
    }
    // The dates are set after the window is shown. In modes 5 and 6 the window has queried by
    // then, with today as its date, which is why the correction test calls ShowYscxForm itself.
    TYSCXForm* Open(int mode) {
        velto::transport::ShowYscxForm(nullptr, mode);
        TYSCXForm* w = velto::transport::YSCXForm;
        if (w != nullptr) {
            w->dtfrom->setDate(QDate(2019, 8, 1));
            w->dtto2->setDate(QDate(2019, 8, 31));
        }
        return w;
    }
    // Reads through the model's data function and not the data set, so a check sees the text the
    // grid displays.
    QString Cell(TYSCXForm* w, int row, int column, int role = Qt::DisplayRole) {
        return w->gridModel->data(w->gridModel->index(row, column), role).toString();
    }
    QColor Colour(TYSCXForm* w, int row, int column) {
        return w->gridModel->data(w->gridModel->index(row, column), Qt::ForegroundRole).value<QBrush>().color();
    }
    // The cipher and DKDW are made from the number, which keeps records distinct. The dates lie in
    // the August range that Open sets; the amount is text, so a test can send a value that is not
    // a number.
    void AddServerRecord(const std::string& number, const std::string& kind = "04", const std::string& amount = "1170.00") {
        testpeers::CertificationPeer::TransportRecord r;
        r.taxpayer = ystest::kTaxpayer, r.fplx = kind, r.fpdm = "144001900111", r.fphm = number, r.skm = "SKM-" + number;
        r.amount = amount, r.tax = "170.00", r.kprq = "2019-07-15", r.rzsj = "2019-08-02 10:00:00", r.ssyf = "201908";
        r.carrier = "91110108MA0000000K", r.buyer = ystest::kTaxpayer, r.swjg = "14401000000", r.dkdw = "LVIN" + number;
        r.sl = "0.17";
        peer.AddTransportRecord(r);
    }
    // Joins the request name and its text in the order of arrival, so one comparison covers what
    // was asked and in which sequence.
    std::vector<std::string> SentTexts() {
        std::vector<std::string> texts;
        for (const auto& r : peer.Requests()) texts.push_back(r.requestId + " " + r.query);
        return texts;
    }
};

// The six modes are opened one after another in the same window, so each has to undo what the mode
// before it set. Mode 3, for instance, must show the number page again and unlock the boxes after
// mode 2.
TEST_F(TYSCXFormTest, EachModeSetsCaptionButtonsBoxesAndColumnTitles) {
    struct Case {
        int mode;
        const char* caption;
        bool local, remote, numberPage, passedEnabled, passedTicked, failedEnabled;
        const char* codeTitle;
        bool receiverHidden;
        int correction;
    } cases[] = {
        {1, "运输发票本地查询", true, false, true, true, false, true, "发票代码", false, 0},
        {2, "运输发票远程查询", false, true, false, false, true, false, "发票代码", false, 0},
        {3, "机动车统一发票本地查询", true, false, true, true, true, true, "机打代码", true, 0},
        {4, "机动车统一发票远程查询", false, true, false, false, true, false, "机打代码", true, 0},
        {5, "运输通过发票金额税额修正", true, false, true, false, true, false, "发票代码", false, 1},
        {6, "机动车通过发票金额税额修正", true, false, true, false, true, false, "机打代码", true, 1},
    };
    for (const Case& c : cases) {
        TYSCXForm* w = Open(c.mode);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.caption)) << c.mode;
        EXPECT_EQ(w->btnQuery->isVisible(), c.local) << c.mode;
        EXPECT_EQ(w->dxBarButton3->isVisible(), c.remote) << c.mode;
        EXPECT_EQ(w->dxBarButton3->isEnabled(), c.remote) << c.mode << ": enabled while online";
        EXPECT_EQ(w->pgcCondis->isTabVisible(1), c.numberPage) << c.mode;
        EXPECT_EQ(w->ckbRzxf->isEnabled(), c.passedEnabled) << c.mode;
        // The tick is compared only where the box is locked. Where the user may change it, the
        // table's value is not checked.
        if (!c.passedEnabled) {
            EXPECT_EQ(w->ckbRzxf->isChecked(), c.passedTicked) << c.mode;
        }
        EXPECT_EQ(w->ckbRzbf->isEnabled(), c.failedEnabled) << c.mode;
        if (c.remote) {
            EXPECT_FALSE(w->ckbRzbf->isChecked()) << c.mode;
            // In the remote modes the dates become part of the request, so both bounds are ticked
            // and locked.
            EXPECT_TRUE(w->dtfromTick->isChecked() && w->dtto2Tick->isChecked()) << c.mode << ": both bounds apply";
            EXPECT_FALSE(w->dtfromTick->isEnabled() || w->dtto2Tick->isEnabled()) << c.mode;
        }
        EXPECT_EQ(w->gridModel->headerData(2, Qt::Horizontal).toString(), QString::fromUtf8(c.codeTitle)) << c.mode;
        // Columns 5 and 14 are hidden together in the motor-vehicle modes 3, 4 and 6.
        EXPECT_EQ(w->DBGrid1->isColumnHidden(5), c.receiverHidden) << c.mode;
        EXPECT_EQ(w->DBGrid1->isColumnHidden(14), c.receiverHidden) << c.mode;
        EXPECT_EQ(velto::YsAmountCorrectionMode, c.correction) << c.mode;
        EXPECT_EQ(velto::transport::YsQueryMode, c.mode);
    }
    // Six openings leave one entry, so the window is reused and not registered with the host
    // again.
    EXPECT_EQ(host.captions, QStringList{QStringLiteral("查询(机)")}) << "one window, one tab";
    // Zero stands for offline. The button is judged again on each opening, so the window that had
    // it enabled must now disable it.
    velto::Sys().YsIntime = 0;
    EXPECT_FALSE(Open(2)->dxBarButton3->isEnabled()) << "remote query only while online";
}

// The stored rzjg decides the first column: 0 gives passed in green, 100 failed in red, 255
// waiting in olive and 8 the grey text. The kind text is green throughout. The fifth row is kind
// 04 and must not appear in mode 1.
TEST_F(TYSCXFormTest, LocalQueryShowsResultAndKindTextsInTheirColours) {
    AddRow("10000001");
    AddRow("10000002", {{"rzjg", std::int64_t{100}}, {"fplx", std::string("02")}});
    AddRow("10000003", {{"rzjg", std::int64_t{255}}, {"fplx", std::string("09")}});
    AddRow("10000004", {{"rzjg", std::int64_t{8}}, {"fplx", std::string("08")}});
    AddRow("10000005", {{"fplx", std::string("04")}});
    TYSCXForm* w = Open(1);
    // With the passed box and both date bounds off, rows of all four results come back.
    w->ckbRzxf->setChecked(false);
    w->dtfromTick->setChecked(false);
    w->dtto2Tick->setChecked(false);
    w->btnQueryClick();
    ASSERT_EQ(w->gridModel->rowCount(), 4) << "freight only";
    EXPECT_TRUE(w->delButton->isEnabled());
    EXPECT_TRUE(w->dxBarSubItem1->isEnabled());
    // The sum is 4 rows of 12.50 = 50. The status line writes it without decimals, the footer
    // below as 50.00.
    EXPECT_EQ(statuses.back(), "共查询到 4 条符合查询条件的发票数据。价税合计:50");
    // Sorting by number fixes which row is which, so the table can go by row index.
    w->DBGrid1TitleBtnClick(3);  // ordered by number
    struct Case {
        int row;
        const char* result;
        QColor colour;
        const char* kind;
    } cases[] = {{0, "认证通过", QColor(0, 128, 0), "自开"},
                 {1, "认证未通过", QColor(255, 0, 0), "代开"},
                 {2, "待认证", QColor(128, 128, 0), "增值税代开"},
                 {3, "认定前发票", QColor(128, 128, 128), "增值税自开"}};
    for (const Case& c : cases) {
        EXPECT_EQ(Cell(w, c.row, 0), QString::fromUtf8(c.result)) << c.row;
        EXPECT_EQ(Colour(w, c.row, 0), c.colour) << c.row;
        EXPECT_EQ(Cell(w, c.row, 1), QString::fromUtf8(c.kind)) << c.row;
        EXPECT_EQ(Colour(w, c.row, 1), QColor(0, 128, 0)) << c.row;
    }
    EXPECT_EQ(w->footer->item(0, 4)->text(), QStringLiteral("4"));
    EXPECT_EQ(w->footer->item(0, 6)->text(), QStringLiteral("50.00"));

    // Dates in 2020 match none of the rows. An empty result must turn the buttons off again that
    // the first query enabled.
    w->ckbRzxf->setChecked(true);
    w->dtfromTick->setChecked(true);
    w->dtto2Tick->setChecked(true);
    w->dtfrom->setDate(QDate(2020, 1, 1));
    w->dtto2->setDate(QDate(2020, 1, 31));
    w->btnQueryClick();
    EXPECT_EQ(w->gridModel->rowCount(), 0);
    EXPECT_FALSE(w->delButton->isEnabled());
    EXPECT_FALSE(w->dxBarSubItem1->isEnabled());
    EXPECT_EQ(statuses.back(), "没有查询到符合查询条件的发票数据。");
}

// Percent and underscore are wildcards in LIKE. Taken as such, "%_" would match both rows;
// escaped, it finds the one number that contains the two characters.
TEST_F(TYSCXFormTest, NumberPageMatchesTheTrimmedTextLiterally) {
    AddRow("10000001");
    AddRow("1000%_01");
    TYSCXForm* w = Open(1);
    w->pgcCondis->setCurrentIndex(1);
    w->edtFphm->setText(QStringLiteral("  %_ "));
    EXPECT_EQ(w->edtFphm->text(), QStringLiteral("%_")) << "trimmed in the edit itself";
    w->btnQueryClick();
    ASSERT_EQ(w->gridModel->rowCount(), 1);
    EXPECT_EQ(Cell(w, 0, 3), QStringLiteral("1000%_01"));
}

// The first click on a column sorts upwards, the second downwards. Column 0 has no sort, and a
// click there must leave the order as it stands.
TEST_F(TYSCXFormTest, TitleClickSortsTheLastQueryEachWay) {
    AddRow("10000002");
    AddRow("10000001");
    AddRow("10000003");
    TYSCXForm* w = Open(1);
    w->DBGrid1TitleBtnClick(3);
    EXPECT_FALSE(velto::dbm->YSTab.Active()) << "a sort before any query does nothing";
    w->btnQueryClick();
    w->DBGrid1TitleBtnClick(3);
    EXPECT_EQ(Cell(w, 0, 3), QStringLiteral("10000001"));
    w->DBGrid1TitleBtnClick(3);
    EXPECT_EQ(Cell(w, 0, 3), QStringLiteral("10000003"));
    w->DBGrid1TitleBtnClick(0);  // no title button
    EXPECT_EQ(Cell(w, 0, 3), QStringLiteral("10000003"));
    // The order is added for the run and not kept in the query, so a second sort does not stack on
    // the first.
    EXPECT_EQ(w->QuerySql().sql.find("order by"), std::string::npos) << "the query keeps its unsorted statement";
}

// The question names the invoice of the current row. After the sort, index 1 is 10000002, so the
// test would notice a deletion that took the first row instead.
TEST_F(TYSCXFormTest, DeletionAsksAndDeletesTheCurrentRowOnlyOnYes) {
    AddRow("10000001");
    AddRow("10000002");
    TYSCXForm* w = Open(1);
    w->btnQueryClick();
    w->DBGrid1TitleBtnClick(3);
    w->DBGrid1->setCurrentIndex(w->gridModel->index(1, 0));
    // The script answers the next box with this button. On No the row must stay, and the same call
    // is then repeated with Yes.
    script.Queue(platform::ui::IdNo);
    w->delButtonClick();
    ASSERT_EQ(script.Boxes().size(), 1u);
    EXPECT_EQ(script.Boxes()[0].text,
              QStringLiteral("请确认您真要删除 (机打代码：144001900111, 机打号码：10000002) 的认证数据记录?\n如果确认，请按“是”。"));
    EXPECT_EQ(script.Boxes()[0].caption, QStringLiteral("删除确认"));
    EXPECT_EQ(script.Boxes()[0].icon, platform::ui::Icon::Warning);
    EXPECT_EQ(StoredNumbers().size(), 2u);
    script.Queue(platform::ui::IdYes);
    w->delButtonClick();
    EXPECT_EQ(StoredNumbers(), std::vector<std::string>{"10000001"});
    // The grid is brought up to date after the deletion without a new click on the query button.
    EXPECT_EQ(w->gridModel->rowCount(), 1);
}

// The whole part of an amount is fixed and only the decimals may change. The cases build on each
// other: 12.50 becomes 12.05, 13.50 and .5 are refused and leave 12.05, and 12 is then accepted as
// 12.00. Their order therefore matters.
TEST_F(TYSCXFormTest, CorrectionChangesOnlyTheJiaoAndFen) {
    // yfxj 12.50, kjse 0.88, passed today (the window's dates start on today)
    AddRow("10000001", {{"rzsj", QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd 08:00:00")).toStdString()}});
    velto::transport::ShowYscxForm(nullptr, 5);
    TYSCXForm* w = velto::transport::YSCXForm;
    ASSERT_EQ(w->gridModel->rowCount(), 1) << "the correction modes query at once";
    const QModelIndex amount = w->gridModel->index(0, 6), tax = w->gridModel->index(0, 12);
    EXPECT_FALSE(w->gridModel->flags(w->gridModel->index(0, 3)) & Qt::ItemIsEditable);
    ASSERT_TRUE(w->gridModel->flags(amount) & Qt::ItemIsEditable);
    // The table holds a single row, so the statement needs no condition.
    auto stored = [this](const char* column) {
        return platform::db::DbValueNumber(Db().QueryValue(std::string("SELECT ") + column + " FROM RZ_YSFP_MX"));
    };
    struct Case {
        const char* name;
        QModelIndex cell;
        const char* text;
        bool accepted;
        const char* box;
    } cases[] = {
        {"12.50 to 12.05", amount, "12.05", true, nullptr},
        {"12.05 to 13.50", amount, "13.50", false, "金额修正只允许修改小数部分。"},
        {"12.05 to .5", amount, ".5", false, "'.5' is not a valid floating point value"},
        {"12.05 to 12", amount, "12", true, nullptr},
        {"tax 0.88 to 1.88", tax, "1.88", false, "税额修正只允许修改小数部分。"},
        {"tax 0.88 to 0.80", tax, "0.80", true, nullptr},
    };
    for (const Case& c : cases) {
        // Clears the boxes of the case before, so the count of one below belongs to this edit.
        script.Clear();
        EXPECT_EQ(w->gridModel->setData(c.cell, QString::fromUtf8(c.text)), c.accepted) << c.name;
        if (c.box) {
            ASSERT_EQ(script.Boxes().size(), 1u) << c.name;
            EXPECT_EQ(script.Boxes()[0].text, QString::fromUtf8(c.box)) << c.name;
        } else {
            EXPECT_TRUE(script.Boxes().empty()) << c.name;
        }
    }
    EXPECT_DOUBLE_EQ(stored("yfxj"), 12.0);
    EXPECT_DOUBLE_EQ(stored("kjse"), 0.80);
    // Called directly in place of a change of focus. The correction mode is a global that the data
    // module reads, so it must not stay set while another window is in use.
    w->FormDeactivate();
    EXPECT_EQ(velto::YsAmountCorrectionMode, 0) << "leaving the window disarms the data module's check";
    script.Clear();
    EXPECT_FALSE(w->gridModel->setData(amount, QStringLiteral("99.00"))) << "the grid still refuses";
    EXPECT_DOUBLE_EQ(stored("yfxj"), 12.0);
    // The window object is still the one opened for correction, so its layout is kept, yet the
    // titles must follow the new mode.
    Open(3);
    EXPECT_TRUE(w->gridModel->correctionLayout()) << "the correction layout stays for the window's life";
    EXPECT_EQ(w->gridModel->headerData(2, Qt::Horizontal).toString(), QStringLiteral("机打代码"));
}

// The values "A&B<C>" and a null rzsj are the two that could spoil an export: the first must be
// escaped, and the second must still count as an exported row, hence 2 in the message.
TEST_F(TYSCXFormTest, ExportsAppendTheirExtensionAndWriteEscapedXml) {
    AddRow("10000001", {{"fhr", std::string("A&B<C>")}});
    AddRow("10000002", {{"rzsj", platform::db::DbValue{}}});
    TYSCXForm* w = Open(1);
    w->ckbRzxf->setChecked(false);
    w->dtfromTick->setChecked(false);
    w->dtto2Tick->setChecked(false);
    w->btnQueryClick();
    // saveName is what the save dialog returns. A name that already ends in .txt gets the
    // extension again, and an empty name means the dialog was cancelled.
    saveName = QString::fromStdString(Folder() + "export.txt");
    w->txtBtnClick();
    EXPECT_TRUE(std::filesystem::exists(Folder() + "export.txt.txt")) << "the extension is always appended";
    saveName = QString::fromStdString(Folder() + "export");
    w->xmlBtnClick();
    ASSERT_TRUE(std::filesystem::exists(Folder() + "export.xml"));
    EXPECT_EQ(std::system(("xmllint --noout " + Folder() + "export.xml").c_str()), 0) << "well-formed with the escaped values";
    ASSERT_GE(script.Boxes().size(), 2u);
    EXPECT_EQ(script.Boxes().back().text,
              QString::fromStdString("认证数据已传出到文件" + Folder() + "export.xml，\n共传出相符的机动车发票认证数据 2 条。"));
    EXPECT_EQ(script.Boxes().back().caption, QStringLiteral("传出完成"));
    // The count is taken before the cancelled export, since boxes from the earlier exports are
    // still in the list.
    const std::size_t boxes = script.Boxes().size();
    saveName.clear();
    w->xmlBtnClick();
    EXPECT_EQ(script.Boxes().size(), boxes) << "a cancelled dialog does nothing";
    saveName = QString::fromStdString(Folder() + "sheet");
    w->ExcelBtnClick();
    EXPECT_TRUE(std::filesystem::exists(Folder() + "sheet.xlsx"));
}

// The comparison is by count, not by content: M1 and M2 differ from S1 and S2, but two against two
// ends the run after the summary. The request list shows that no details were asked for.
TEST_F(TYSCXFormTest, EqualCountsLeaveTheLocalRowsAlone) {
    AddRow("M1", {{"fplx", std::string("04")}});
    AddRow("M2", {{"fplx", std::string("04")}});
    AddServerRecord("S1");
    AddServerRecord("S2");
    TYSCXForm* w = Open(4);
    w->dxBarButton3Click();
    EXPECT_EQ(SentTexts(), std::vector<std::string>{"getCarCount fplx=04&yccx=sj&nsrsbh=91440300MA5ABCDE1X&bfrom=2019-08-01&bto=2019-09-01&cmd=hz"});
    EXPECT_EQ(StoredNumbers(), (std::vector<std::string>{"M1", "M2"}));
    EXPECT_EQ(statuses.back(), "本地与局端发票数据相同，均为 2 条发票数据。");
}

// The limit is tested on both sides. 5001 must stop after the summary, with nothing deleted, and
// 5000 must go through. The refusal text depends on the way the period was chosen.
TEST_F(TYSCXFormTest, ServerCountsUpTo5000AreReconciledAndAboveRefusedBeforeAnythingIsDeleted) {
    AddRow("M1", {{"fplx", std::string("04")}});
    AddRow("M9", {{"fplx", std::string("04")}, {"rzjg", std::int64_t{3}}});  // failed: not part of the period's set
    AddRow("F1");
    AddServerRecord("S1");
    AddServerRecord("S2");
    AddServerRecord("S3");
    TYSCXForm* w = Open(4);

    struct Case {
        bool byMonth;
        const char* limitText;
    } refusals[] = {{false, "当前认证区间内查询到的认证记录大于5000条，请缩短查询认证时间区间。"},
                    {true, "当前认证月份的认证记录大于5000条，请使用【按认证时间】方式，调整查询认证起、止时间范围后重试。"}};
    // Overrides the number the peer reports, not its records, so the limit can be reached with
    // three invoices on the server.
    peer.SetTransportSummaryCount(5001);
    for (const Case& c : refusals) {
        script.Clear();
        peer.ClearRequests();
        (c.byMonth ? w->rbtRzyf : w->rbtRzsj)->setChecked(true);
        w->edtYear->setValue(2019);
        // The list of months counts from zero, so index 7 is August.
        w->cbxMonth->setCurrentIndex(7);
        w->dxBarButton3Click();
        EXPECT_EQ(BoxTexts(), QStringList{QString::fromUtf8(c.limitText)}) << c.byMonth;
        EXPECT_EQ(peer.Requests().size(), 1u) << "no details asked";
        EXPECT_EQ(StoredNumbers(), (std::vector<std::string>{"F1", "M1", "M9"}));
    }

    script.Clear();
    peer.ClearRequests();
    // The peer still holds three records, so the run stores the three it receives, whatever the
    // summary said.
    peer.SetTransportSummaryCount(5000);
    w->rbtRzsj->setChecked(true);
    w->dxBarButton3Click();
    EXPECT_TRUE(script.Boxes().empty()) << BoxTexts().join("|").toStdString();
    ASSERT_EQ(SentTexts().size(), 2u);
    EXPECT_EQ(SentTexts()[1], "getCarDetails fplx=04&yccx=sj&nsrsbh=91440300MA5ABCDE1X&bfrom=2019-08-01&bto=2019-09-01&cmd=mx");
    EXPECT_EQ(StoredNumbers(), (std::vector<std::string>{"F1", "M9", "S1", "S2", "S3"}))
        << "the passed motor rows of the period replaced; freight and failed rows kept";
    // Searched for in the whole list, so the check does not depend on this being the last status
    // shown.
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), "更新完毕，共更新 3 条发票数据。"), statuses.end());
    EXPECT_EQ(w->gridModel->rowCount(), 3) << "the grid shows the rows after the run";
    // The window reads the details with the rate as a percentage: the record's 0.17 is stored as
    // 17.
    EXPECT_EQ(platform::db::DbValueText(Db().QueryValue("SELECT zsl FROM RZ_YSFP_MX WHERE fphm = 'S1'")), "17");
}

// Two local rows against three on the server make the counts differ, so the details are asked for.
// The run then fails in two ways, by an unreadable record and by a refusal of the service, and
// both must leave F1 and F2.
TEST_F(TYSCXFormTest, AReplyThatCannotBeStoredWholeLeavesTheLocalRowsIntact) {
    AddRow("F1");
    AddRow("F2");
    AddServerRecord("S1", "01");
    AddServerRecord("S2", "01", "no");  // HJJE "no" in the middle of the reply
    AddServerRecord("S3", "01");
    TYSCXForm* w = Open(2);
    w->dxBarButton3Click();
    EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("解析发票明晰文件时出错")});
    EXPECT_EQ(StoredNumbers(), (std::vector<std::string>{"F1", "F2"}));
    // rfind with start position 0 tests for a prefix; yccx follows the request name at once, with
    // no fplx before it.
    EXPECT_EQ(SentTexts().back().rfind("getCarDetails yccx=sj&", 0), 0u) << "freight requests carry no kind";

    script.Clear();
    // Faults are used up one per request in the order they were added. The delay of zero is a
    // placeholder for the summary, so the refusal meets the details request.
    peer.InjectFault(testpeers::PeerFault::Delayed(0));  // the summary answers normally
    peer.InjectFault(testpeers::PeerFault::Result("30020101", "查询失败"));
    w->dxBarButton3Click();
    EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("查询失败")});
    EXPECT_EQ(StoredNumbers(), (std::vector<std::string>{"F1", "F2"}));
}

}  // namespace
