// The transport windows on Qt's offscreen platform inside a recording frame, over a fresh enterprise
// database the test fills, with the transport service played by the loopback peer and every box
// scripted.
#pragma once

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStringList>

#include "platform/ui/DocumentHost.h"
#include "platform/ui/MessageBox.h"
#include "tests/peers/CertificationPeer.h"
#include "tests/platform/ui/QtTestApp.h"
#include "tests/velto/query/QueryFixture.h"
#include "velto/transport/yscx/YsWindowServices.h"

namespace ystest {

inline constexpr char kTaxpayer[] = "91440300MA5ABCDE1X";

class FrameHost : public platform::ui::DocumentHost {
public:
    void AddDocumentWindow(QWidget* window) override { area.addSubWindow(window)->setAttribute(Qt::WA_DeleteOnClose); }
    bool RegisterChildWindow(QWidget*, const QString& caption) override {
        if (!captions.contains(caption)) captions << caption;
        return true;
    }
    void UnregisterChildWindow(const QString& caption) override { captions.removeAll(caption); }
    int ChildWindowCount() const override { return static_cast<int>(captions.size()); }
    void SetStartPageVisible(bool) override {}
    void SetStatusLineVisible(bool) override {}
    bool IsProgramClosing() const override { return false; }

    QMdiArea area;
    QStringList captions;
};

class YsWindowTest : public querytest::QueryDatabaseTest {
protected:
    void SetUp() override {
        QueryDatabaseTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(peer.Start());
        velto::Sys().NSRSBH = kTaxpayer;
        velto::Sys().NSRMC = "深圳市测试&运输有限公司";
        velto::Sys().AppFolder = Folder();
        velto::Sys().YsServerUrl = peer.Url();
        velto::Sys().YsIntime = 1;
        velto::Sys().YsIsAcceptVersion = 0;
        saved = velto::transport::YsServices();
        velto::transport::YsWindowServices& services = velto::transport::YsServices();
        services.showProgress = [](QWidget*, const QString&) {};
        services.setProgressText = [](const QString&) {};
        services.setProgressPos = [](int) {};
        services.closeProgress = [] {};
        services.setStatusText = [this](const std::string& text) { statuses.push_back(text); };
        services.askSaveFileName = [this](QWidget*) { return saveName; };
        platform::ui::DocumentHost::SetMain(&host);
    }
    void TearDown() override {
        platform::ui::DocumentHost::SetMain(nullptr);
        velto::transport::YsServices() = saved;
        velto::Sys().NSRSBH = "";
        velto::Sys().AppFolder = "";
        velto::Sys().YsServerUrl = "";
        velto::Sys().YsIntime = 0;
        QueryDatabaseTest::TearDown();
    }

    // A transport row; `changes` override the defaults (a passed freight invoice of 2019-08-01).
    void AddRow(const std::string& number, querytest::Row changes = {}) {
        querytest::Row row = {{"FPID", "ys" + number}, {"fpdm", std::string("144001900111")}, {"fphm", number},
                              {"fplx", std::string("01")}, {"rzjg", std::int64_t{0}}, {"tjcs", std::int64_t{1}},
                              {"rzsj", std::string("2019-08-01 09:00:00")}, {"rzyf", std::int64_t{1912}},
                              {"lrsj", std::string("2019-07-30 08:00:00")}, {"kprq", std::string("2019-07-15 00:00:00")},
                              {"yfxj", 12.5}, {"kjse", 0.88}, {"fhr", std::string("发货人")}, {"cyr", std::string("承运人")},
                              {"skm", "SKM" + number}};
        for (auto& [k, v] : changes) row[k] = v;
        std::string columns, marks;
        std::vector<platform::db::DbValue> values;
        for (auto& [name, value] : row) {
            columns += (columns.empty() ? "" : ",") + name;
            marks += marks.empty() ? "?" : ",?";
            values.push_back(value);
        }
        Db().Execute("INSERT INTO RZ_YSFP_MX (" + columns + ") VALUES (" + marks + ")", values);
    }
    std::vector<std::string> StoredNumbers(const std::string& where = "1 = 1") {
        std::vector<std::string> out;
        auto s = Db().Prepare("SELECT fphm FROM RZ_YSFP_MX WHERE " + where + " ORDER BY fphm");
        while (s.Step()) out.push_back(platform::db::DbValueText(s.Column(0)));
        return out;
    }
    QStringList BoxTexts() const {
        QStringList texts;
        for (const auto& box : script.Boxes()) texts << box.text;
        return texts;
    }

    testpeers::CertificationPeer peer;
    FrameHost host;
    platform::ui::MessageBoxScript script;
    velto::transport::YsWindowServices saved;
    QString saveName;
};

}  // namespace ystest
