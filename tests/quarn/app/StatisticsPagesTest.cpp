// Quarn's main window as the program composes it, over a taxpayer database made by the test and the
// loopback deduction service: the statistics pages' labels for invoices in every group state, the
// groups an invoice moves through when it is ticked, unticked, saved and confirmed, a count label's
// click listing its group, the save question of the "本期累计" tab, and the filters after a scan window.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDate>
#include <QDateEdit>
#include <QRadioButton>
#include <QImage>
#include <QLabel>
#include <QStackedWidget>
#include <algorithm>
#include <cmath>

#include "quarn/app/PendingSelection.h"
#include "quarn/app/QuarnWiring.h"
#include "quarn/window/TfrmMain.h"
#include "quarn/window/TfrmTkts.h"
#include "tests/platform/ui/QtTestApp.h"
#include "tests/quarn/app/WiredMainWindow.h"
#include "tests/quarn/service/ServiceFixture.h"

namespace quarntest {
namespace {

using namespace quarn;
using Totals = std::array<QString, 3>;

const Totals kNone = {"0", "0.00", "0.00"};

class StatisticsPages : public ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        ASSERT_TRUE(UpdateNsrSsq("202403", "", "", "", "202403", kTaxpayer));
    }
    void TearDown() override {
        window.reset();
        ServiceTest::TearDown();
    }
    // An invoice both sides hold; `local` gives its local state.
    std::int64_t Add(const std::string& fphm, double je, double se, int quarnbz = 0, const std::string& scbz = "1",
                     const std::string& rzzt = "00", const std::string& skssq = "", const std::string& fpzt = "00",
                     int dkgxbz = 0) {
        testpeers::DeductionInvoice invoice;
        invoice.fpdm = "110022413011";
        invoice.fphm = fphm;
        invoice.kprq = "2024-03-0" + fphm.substr(fphm.size() - 1);
        invoice.je = std::to_string(je);
        invoice.se = std::to_string(se);
        peer_.AddInvoice(invoice);
        auto db = Db();
        db->Execute("INSERT INTO dzdz_fpxxb (FPDM, FPHM, KPRQ, JE, SE, FPZT, DKGXBZ, QuarnBZ, RZZT, SKSSQ, SCBZ, FPLX,"
                    " SPBZ, RZQX) VALUES ('110022413011', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '01', '0', 100)",
                    {fphm, invoice.kprq, je, se, fpzt, static_cast<std::int64_t>(dkgxbz),
                     static_cast<std::int64_t>(quarnbz), rzzt, skssq, scbz});
        return db->LastInsertRowId();
    }
    TfrmMain& Open() {
        window = OpenWiredMainWindow();
        return *window;
    }
    Totals Labels(int group) const { return window->GroupLabelTexts(group); }
    int RowOf(std::int64_t id) const {
        for (int row = 0; row < window->qry_fp.RecordCount(); ++row)
            if (platform::db::DbValueInteger(window->qry_fp.ValueAt(row, window->qry_fp.FieldIndex("ID"))) == id)
                return row;
        return -1;
    }
    std::unique_ptr<TfrmMain> window;
};

TEST_F(StatisticsPages, EveryGroupStateCountsInItsLabels) {
    Add("00000001", 1234567.5, 0.25);                              // 0: not selected
    Add("00000002", 10, 1);                                        // 0
    Add("00000003", 20, 2, -1);                                    // 1: saved, not confirmed
    Add("00000004", 30, 3, -1, "1", "01", "202403");               // 2: confirmed this month
    Add("00000005", 40, 4, -1, "1", "01", "202402");               // confirmed earlier: no group
    Add("00000006", 50, 5, -1, "0");                               // 3: ticked, not saved
    Add("00000007", 60, 6, 0, "0");                                // 4: unticked, not saved
    Add("00000008", 70, 7, 0, "1", "00", "", "00", -1);            // selected for deduction: no group
    Add("00000009", 80, 8, 0, "1", "00", "", "02");                // out of control: no group
    TfrmMain& w = Open();

    // The first show fills page 本期累计 (groups 1 and 2) from the saved data.
    EXPECT_EQ(w.nb_fptj->currentIndex(), 0);
    EXPECT_EQ(Labels(1), (Totals{"1", "20.00", "2.00"}));
    EXPECT_EQ(Labels(2), (Totals{"1", "30.00", "3.00"}));
    EXPECT_EQ(Labels(0), kNone);

    w.pnl_bcgx1Click();
    EXPECT_EQ(w.nb_fptj->currentIndex(), 1);
    const struct {
        int group;
        Totals labels;
    } cases[] = {
        {0, {"3", "1234637.50", "7.25"}},  // the unticked one too; no thousands separator
        {1, {"1", "20.00", "2.00"}},
        {2, {"1", "30.00", "3.00"}},
        {3, {"1", "50.00", "5.00"}},
        {4, {"1", "60.00", "6.00"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Labels(c.group), c.labels) << c.group;
}

TEST_F(StatisticsPages, TickUntickSaveAndConfirmMoveOneInvoice) {
    std::int64_t moving = Add("00000001", 100, 13);
    Add("00000002", 200, 26);
    TfrmMain& w = Open();
    EXPECT_EQ(Labels(1), kNone);

    // Ticking: page 本次勾选, group 0 shrinks and group 3 grows; group 1 waits for the save.
    w.dbgrdh_fpCellClick(RowOf(moving));
    EXPECT_EQ(w.nb_fptj->currentIndex(), 1);
    EXPECT_EQ(Labels(0), (Totals{"1", "200.00", "26.00"}));
    EXPECT_EQ(Labels(3), (Totals{"1", "100.00", "13.00"}));
    EXPECT_EQ(Labels(4), kNone);

    // Unticking before the save: back in group 0, and in group 4.
    w.dbgrdh_fpCellClick(RowOf(moving));
    EXPECT_EQ(Labels(0), (Totals{"2", "300.00", "39.00"}));
    EXPECT_EQ(Labels(3), kNone);
    EXPECT_EQ(Labels(4), (Totals{"1", "100.00", "13.00"}));

    // Ticked again and saved through the service: group 1 on page 本期累计.
    w.dbgrdh_fpCellClick(RowOf(moving));
    NoticeScript script;
    script.Queue(true);  // the save summary
    script.Queue(true);  // "保存成功"
    w.lbl_GXBCClick();
    EXPECT_EQ(w.nb_fptj->currentIndex(), 0);
    EXPECT_EQ(Labels(1), (Totals{"1", "100.00", "13.00"}));
    EXPECT_EQ(Labels(2), kNone);
    w.pnl_bcgx1Click();
    EXPECT_EQ(Labels(3), kNone);
    EXPECT_EQ(Labels(4), kNone);

    // Confirmed: from group 1 into group 2.
    script.Queue(true);  // the confirmation summary
    script.Queue(true);  // "提交成功"
    w.lbl_GXQRClick();
    EXPECT_EQ(w.nb_fptj->currentIndex(), 0);
    EXPECT_EQ(Labels(1), kNone);
    EXPECT_EQ(Labels(2), (Totals{"1", "100.00", "13.00"}));
}

TEST_F(StatisticsPages, ACountLabelListsItsGroupWithMatchingFilters) {
    std::int64_t open = Add("00000001", 100, 13);
    std::int64_t saved = Add("00000002", 200, 26, -1);
    std::int64_t confirmed = Add("00000003", 300, 39, -1, "1", "01", "202403");
    TfrmMain& w = Open();
    const struct {
        const char* name;
        void (TfrmMain::*click)();
        std::int64_t listed;
        bool certified, selected;
    } cases[] = {
        {"未勾选可退税", &TfrmMain::lbl_DqkdkClick, open, false, false},
        {"已勾选待退税", &TfrmMain::lbl_YgxdqrClick, saved, false, true},
        {"已确认退税", &TfrmMain::lbl_YrzClick, confirmed, true, false},
    };
    for (const auto& c : cases) {
        w.rb_yspClick();
        (w.*c.click)();
        ASSERT_EQ(w.qry_fp.RecordCount(), 1) << c.name;
        EXPECT_EQ(RowOf(c.listed), 0) << c.name;
        EXPECT_EQ(w.rb_yrz->isChecked(), c.certified) << c.name;
        EXPECT_TRUE(w.rb_qbsp->isChecked()) << c.name;
        if (!c.certified) {
            EXPECT_EQ(w.rb_ygx->isChecked(), c.selected) << c.name;
        }
    }
    // Groups 3 and 4 are empty: the grid lists nothing.
    w.lbl_wgxbc_ZSClick();
    EXPECT_EQ(w.qry_fp.RecordCount(), 0);
    EXPECT_TRUE(w.rb_ygx->isChecked());
}

TEST_F(StatisticsPages, The本期累计TabAsksToSaveUnsavedSelections) {
    std::int64_t moving = Add("00000001", 100, 13);
    TfrmMain& w = Open();
    w.dbgrdh_fpCellClick(RowOf(moving));
    ASSERT_EQ(w.nb_fptj->currentIndex(), 1);
    NoticeScript script;
    script.Queue(false);  // "否": the tick is put back
    w.pnl_bqjl2Click();
    ASSERT_EQ(script.Notices().size(), 1u);
    EXPECT_EQ(script.Notices()[0].texts.front(), "未勾选保存");
    EXPECT_EQ(w.nb_fptj->currentIndex(), 0);
    EXPECT_FALSE(w.PendingSelection);
    w.pnl_bcgx1Click();
    EXPECT_EQ(Labels(0), (Totals{"1", "100.00", "13.00"}));
    EXPECT_EQ(Labels(3), kNone);

    // Without unsaved selections the tab changes at once.
    script.Clear();
    w.pnl_bqjl2Click();
    EXPECT_TRUE(script.Notices().empty());
    EXPECT_EQ(w.nb_fptj->currentIndex(), 0);
}

namespace {
// The contrast ratio of two colours by their relative luminance (sRGB): 1 alike, 21 black on white.
double Luminance(QRgb c) {
    auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}
double Contrast(QRgb a, QRgb b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
// The tab as the window draws it: its background at a corner, its text the pixel standing out most.
double DrawnContrast(QWidget& window, QWidget& tab) {
    const QImage image = window.grab(QRect(tab.mapTo(&window, QPoint(0, 0)), tab.size()))
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    const QRgb background = image.pixel(1, 1);
    double best = 1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) best = std::max(best, Contrast(background, image.pixel(x, y)));
    return best;
}
}  // namespace

// Both pages' tabs, the selected one and the link to the other page, are drawn with text that stands
// out from their background (4.5, the usual least for ordinary text).
TEST_F(StatisticsPages, EveryTabIsReadable) {
    TfrmMain& w = Open();
    const struct {
        int page;
        const char* tab;
    } cases[] = {{0, "pnl_bqjl1"}, {0, "pnl_bcgx1"}, {1, "pnl_bcgx2"}, {1, "pnl_bqjl2"}};
    for (const auto& c : cases) {
        w.nb_fptj->setCurrentIndex(c.page);
        QApplication::processEvents();
        auto* tab = w.nb_fptj->currentWidget()->findChild<QLabel*>(QString::fromLatin1(c.tab));
        ASSERT_NE(tab, nullptr) << c.tab;
        EXPECT_GE(DrawnContrast(w, *tab), 4.5) << c.tab;
    }
}

TEST_F(StatisticsPages, ADownloadSaysWhatItDidAndRefreshesTheTotals) {
    Add("00000001", 100, 13);
    Add("00000002", 200, 26, -1);
    TfrmMain& w = Open();
    NoticeScript script;
    w.lbl_SJXZClick();
    ASSERT_FALSE(script.Notices().empty());
    EXPECT_EQ(script.Notices().back().texts.mid(0, 2), (QStringList{"数据下载完成", "本次同步发票2张"}));
    EXPECT_EQ(w.nb_fptj->currentIndex(), 0);
}

TEST_F(StatisticsPages, AfterAScanWindowTheFiltersShowTodaysReceivedSelections) {
    const std::string today = QDate::currentDate().toString("yyyy-MM-dd").toStdString();
    std::int64_t scanned = Add("00000001", 100, 13, -1);
    Add("00000002", 200, 26, -1);
    Db()->Execute("UPDATE dzdz_fpxxb SET SPBZ = '1', SPSJ = ? WHERE ID = ?", {today + "  10:00:00", scanned});
    TfrmMain& w = Open();
    ShowAfterScanWindow(w);
    EXPECT_TRUE(w.rb_wrz->isChecked());
    EXPECT_TRUE(w.rb_ygx->isChecked());
    EXPECT_TRUE(w.rb_ysp->isChecked());
    EXPECT_TRUE(w.chk_sprqq->isChecked() && w.chk_sprqz->isChecked());
    EXPECT_EQ(w.dtp_sprqq->date(), QDate::currentDate());
    ASSERT_EQ(w.qry_fp.RecordCount(), 1);
    EXPECT_EQ(RowOf(scanned), 0);
    EXPECT_EQ(Labels(1), (Totals{"2", "300.00", "39.00"}));
    // The next query keeps the filters the clerk now sees.
    w.lbl_CXClick();
    EXPECT_EQ(w.qry_fp.RecordCount(), 1);
}

}  // namespace
}  // namespace quarntest
