// The transport result-list window offscreen: the compare-before-print switch as the window opens, the
// comparison of the server's motor-vehicle count with the local motor-vehicle rows (questions, the
// 5000 limit, the replacement of those rows only), the list shown through its style sheet and printed
// into a PDF that pdftotext reads back.
#include <gtest/gtest.h>

#include <QPrinter>
#include <algorithm>

#include "tests/support/Oracle.h"
#include "tests/support/TempDir.h"
#include "tests/velto/transport/yscx/YsWindowFixture.h"
#include "velto/transport/yscx/TYSDYForm.h"

namespace {

using velto::transport::TYSDYForm;

class TYSDYFormTest : public ystest::YsWindowTest {
protected:
    void SetUp() override {
        YsWindowTest::SetUp();
        if (HasFatalFailure()) return;
        velto::transport::YsWindowServices& services = velto::transport::YsServices();
        services.networkAvailable = [this] { return network; };
        services.saveSettings = [this] { saved.push_back(velto::Sys().PrintCompare); };
        velto::Sys().PrintCompare = 1;
    }
    void TearDown() override {
        while (velto::transport::YSDYForm != nullptr) delete velto::transport::YSDYForm;
        for (QMdiSubWindow* sub : host.area.subWindowList()) delete sub;
        velto::Sys().PrintCompare = 1;
        YsWindowTest::TearDown();
    }
    TYSDYForm* Open() {
        velto::transport::ShowYsdyForm(nullptr);
        TYSDYForm* w = velto::transport::YSDYForm;
        if (w != nullptr) {
            w->dtfrom->setDate(QDate(2019, 8, 1));
            w->dtto2->setDate(QDate(2019, 8, 31));
        }
        return w;
    }
    void AddServerRecord(const std::string& number) {
        testpeers::CertificationPeer::TransportRecord r;
        r.taxpayer = ystest::kTaxpayer, r.fplx = "04", r.fpdm = "144001900111", r.fphm = number, r.skm = "SKM-" + number;
        r.amount = "1170.00", r.tax = "170.00", r.kprq = "2019-07-15", r.rzsj = "2019-08-02 10:00:00", r.ssyf = "201908";
        r.carrier = "91110108MA0000000K", r.buyer = ystest::kTaxpayer, r.dkdw = "LVIN" + number, r.sl = "0.17";
        peer.AddTransportRecord(r);
    }
    // August 2019 locally: three passed freight rows, two passed motor-vehicle rows, a failed one.
    void AddLocalMonth() {
        for (const char* n : {"F1", "F2", "F3"}) AddRow(n);
        for (const char* n : {"M1", "M2"}) AddRow(n, {{"fplx", std::string("04")}, {"yfxj", 1170.0}, {"kjse", 170.0}});
        AddRow("X1", {{"fplx", std::string("04")}, {"rzjg", std::int64_t{3}}});
    }
    std::vector<std::string> RequestIds() {
        std::vector<std::string> ids;
        for (const auto& r : peer.Requests()) ids.push_back(r.requestId);
        return ids;
    }

    bool network = true;
    std::vector<int> saved;
};

TEST_F(TYSDYFormTest, TheCompareSwitchFollowsTheNetworkAndTheOnlineMode) {
    struct Case {
        const char* name;
        bool network;
        int ysIntime, printCompare, answer;
        bool visible, enabled, checked;
        int stored;
        bool asked;
    } cases[] = {
        {"no network: unchecked and saved off", false, 1, 1, 0, true, false, false, 0, false},
        {"switched off, declined at creation: back on", true, 1, 0, platform::ui::IdNo, true, true, true, 1, true},
        {"switched off, confirmed at creation", true, 1, 0, platform::ui::IdYes, true, true, false, 0, true},
        {"offline mode: hidden and off", true, 0, 1, 0, false, false, false, 0, false},
        {"online with network: kept on", true, 1, 1, 0, true, true, true, 1, false},
    };
    for (const Case& c : cases) {
        script.Clear();
        saved.clear();
        network = c.network;
        velto::Sys().YsIntime = c.ysIntime;
        velto::Sys().PrintCompare = static_cast<std::uint8_t>(c.printCompare);
        if (c.answer != 0) script.Queue(c.answer);
        TYSDYForm* w = Open();
        ASSERT_NE(w, nullptr) << c.name;
        EXPECT_EQ(w->windowTitle(), QStringLiteral("机动车发票结果清单打印")) << c.name;
        EXPECT_EQ(w->cbCmpBeforePrt->isVisibleTo(w), c.visible) << c.name;
        EXPECT_EQ(w->cbCmpBeforePrt->isEnabled(), c.enabled) << c.name;
        EXPECT_EQ(w->cbCmpBeforePrt->isChecked(), c.checked) << c.name;
        EXPECT_EQ(velto::Sys().PrintCompare, c.stored) << c.name;
        EXPECT_EQ(saved.empty(), c.printCompare == 1 && c.checked) << c.name << ": every change of the box is saved";
        const bool asked = std::any_of(script.Boxes().begin(), script.Boxes().end(),
                                       [](const auto& b) { return b.text.endsWith(QStringLiteral("您确定不使用此功能？")); });
        EXPECT_EQ(asked, c.asked) << c.name;
        EXPECT_FALSE(w->btnPrint->isEnabled()) << c.name;
    }
    EXPECT_EQ(host.captions, QStringList{QStringLiteral("打印(机)")}) << "every window shares one tab";
}

TEST_F(TYSDYFormTest, EqualMotorVehicleCountsAskNothingAndListEveryKind) {
    AddLocalMonth();
    AddServerRecord("M1");
    AddServerRecord("M2");
    TYSDYForm* w = Open();
    w->btnQueryClick();
    EXPECT_TRUE(script.Boxes().empty()) << "the server's 2 motor-vehicle invoices match the local 2";
    EXPECT_EQ(RequestIds(), std::vector<std::string>{"getCarCount"});
    ASSERT_EQ(peer.Requests().size(), 1u);
    EXPECT_EQ(peer.Requests()[0].query, "&fplx=04&yccx=sj&nsrsbh=91440300MA5ABCDE1X&bfrom=2019-08-01&bto=2019-09-01&cmd=hz");
    EXPECT_TRUE(w->btnPrint->isEnabled());
    EXPECT_TRUE(w->ListHtml().contains(QStringLiteral("合计：5份")));
    EXPECT_EQ(StoredNumbers().size(), 6u);
}

TEST_F(TYSDYFormTest, MoreServerRecordsReplaceOnlyTheLocalMotorVehicleRows) {
    AddLocalMonth();
    for (const char* n : {"S1", "S2", "S3"}) AddServerRecord(n);
    TYSDYForm* w = Open();
    w->btnQueryClick();
    ASSERT_EQ(script.Boxes().size(), 1u);
    EXPECT_EQ(script.Boxes()[0].text, QStringLiteral("本地有认证记录2条,\n服务器有认证记录3条,\n现在进行远程数据查询并更新本地数据。\n请稍候...."));
    EXPECT_EQ(StoredNumbers(), (std::vector<std::string>{"F1", "F2", "F3", "S1", "S2", "S3", "X1"}));
    EXPECT_EQ(platform::db::DbValueText(Db().QueryValue("SELECT zsl FROM RZ_YSFP_MX WHERE fphm = 'S1'")), "0.17")
        << "this window stores the rate as sent";
    EXPECT_TRUE(w->ListHtml().contains(QStringLiteral("合计：6份")));
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), "更新完毕，共更新 3 条发票数据。"), statuses.end());
}

TEST_F(TYSDYFormTest, FewerServerRecordsAskTwiceAndNoEndsTheClickWithNothingDeleted) {
    AddLocalMonth();
    AddServerRecord("M1");
    TYSDYForm* w = Open();
    script.Queue(platform::ui::IdNo);
    script.Queue(platform::ui::IdNo);
    w->btnQueryClick();
    ASSERT_EQ(script.Boxes().size(), 2u);
    EXPECT_TRUE(script.Boxes()[0].text.endsWith(QStringLiteral("现在是否进行丢票查询？")));
    EXPECT_EQ(script.Boxes()[0].caption, QStringLiteral("操作提示"));
    EXPECT_TRUE(script.Boxes()[1].text.endsWith(QStringLiteral("是否继续打印？")));
    EXPECT_EQ(StoredNumbers().size(), 6u);
    EXPECT_FALSE(w->btnPrint->isEnabled());
    EXPECT_EQ(RequestIds(), std::vector<std::string>{"getCarCount"});

    script.Clear();
    script.Queue(platform::ui::IdYes);  // go and look for the lost invoices: the server's records stand
    w->btnQueryClick();
    EXPECT_EQ(StoredNumbers(), (std::vector<std::string>{"F1", "F2", "F3", "M1", "X1"}));
    EXPECT_TRUE(w->btnPrint->isEnabled());
}

TEST_F(TYSDYFormTest, AboveTheLimitNothingIsDeletedAndASingleDayIsRefusedSilently) {
    AddLocalMonth();
    AddServerRecord("M1");
    peer.SetTransportSummaryCount(5001);
    TYSDYForm* w = Open();
    w->btnQueryClick();
    EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("当前认证区间内查询到的认证记录大于5000条，请缩短查询认证时间区间。")});
    script.Clear();
    w->dtto2->setDate(QDate(2019, 8, 1));
    w->btnQueryClick();
    EXPECT_TRUE(script.Boxes().empty());
    EXPECT_EQ(StoredNumbers().size(), 6u);
    EXPECT_EQ(RequestIds(), (std::vector<std::string>{"getCarCount", "getCarCount"}));
    EXPECT_FALSE(w->btnPrint->isEnabled());
}

TEST_F(TYSDYFormTest, AServiceRefusalEndsTheClickAndAnEmptyPeriodSaysSo) {
    AddLocalMonth();
    TYSDYForm* w = Open();
    peer.InjectFault(testpeers::PeerFault::Result("2001", "纳税人不存在"));
    w->btnQueryClick();
    EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("纳税人不存在")});
    EXPECT_FALSE(w->btnPrint->isEnabled());
    EXPECT_TRUE(w->ListHtml().isEmpty());

    script.Clear();
    w->dtfrom->setDate(QDate(2020, 1, 1));
    w->dtto2->setDate(QDate(2020, 1, 31));
    w->btnQueryClick();
    EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("没有符合查询条件的发票认证数据。")});
}

TEST_F(TYSDYFormTest, TheListPrintsIntoAPdfWithItsRowsAndTotals) {
    network = false;
    AddLocalMonth();
    TYSDYForm* w = Open();
    w->btnQueryClick();
    ASSERT_TRUE(w->btnPrint->isEnabled());
    EXPECT_TRUE(peer.Requests().empty()) << "no comparison without the network";
    testsupport::TempDir dir;
    const std::string pdf = dir.Path() + "/list.pdf";
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf));
        w->PrintList(printer);
    }
    const auto text = testsupport::RunCommand("pdftotext -layout " + testsupport::ShellQuote(pdf) + " -");
    ASSERT_EQ(text.exitCode, 0);
    for (const char* expected : {"F1", "M2", "1000.00", "2037.50", "企业网上认证结果通知书", "货运自开", "机动车"})
        EXPECT_NE(text.out.find(expected), std::string::npos) << expected << "\n" << text.out;
    EXPECT_EQ(testsupport::RunCommand("pdfinfo " + testsupport::ShellQuote(pdf) + " | grep -q 'Pages: *1'").exitCode, 0);
}

}  // namespace
