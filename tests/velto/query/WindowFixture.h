// The query window on Qt's offscreen platform inside a recording frame, over a database the test
// fills, with the certification service played by the loopback peer and every box scripted.
#pragma once

#include <QDate>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QStringList>

#include "platform/ui/DocumentHost.h"
#include "platform/ui/MessageBox.h"
#include "tests/peers/CertificationPeer.h"
#include "tests/platform/ui/QtTestApp.h"
#include "tests/velto/query/QueryFixture.h"
#include "velto/query/QueryServices.h"
#include "velto/query/TfrmQuery.h"
#include "velto/service/CertificationSession.h"
#include "velto/service/RequestEncoding.h"
#include "velto/service/ServiceHooks.h"

namespace querytest {

inline constexpr char kTaxpayer[] = "91440300MA5ABCDE1X";
inline constexpr char kOperator[] = "czy01";
inline constexpr char kPassword[] = "op-secret-9";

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

class QueryWindowTest : public QueryDatabaseTest {
protected:
    void SetUp() override {
        QueryDatabaseTest::SetUp();
        ASSERT_TRUE(peer.Start());
        peer.AddAccount(kTaxpayer, kOperator, kPassword);
        testpeers::PeerKey key;
        velto::ServiceKey serviceKey;
        ASSERT_TRUE(velto::ServiceKeyFromHex(key.modulusHex, key.publicExponentHex, serviceKey));
        velto::SetServiceKey(serviceKey);
        velto::SetMessageBoxHandler([this](const std::string& text, const std::string&, velto::MessageIcon) {
            serviceBoxes.push_back(text);
        });
        velto::Sys().NSRSBH = kTaxpayer;
        velto::Sys().NSRMC = "深圳市测试有限公司";
        velto::Sys().AppFolder = Folder();
        savedServices = velto::QueryWindowServices();
        velto::QueryServices& services = velto::QueryWindowServices();
        services.showProgress = [](QWidget*, const QString&) {};
        services.setProgressText = [](const QString&) {};
        services.setProgressPos = [](int) {};
        services.closeProgress = [] {};
        services.setStatusText = [this](const std::string& text) { statuses.push_back(text); };
        services.showScanForm = [this](int mode) { scanModes.push_back(mode); };
        services.newSession = [this] {
            velto::CertificationSettings s;
            s.taxpayerNumber = kTaxpayer;
            s.operatorCode = kOperator;
            s.serverPassword = kPassword;
            s.serverUrl = peer.Url();
            s.connectTimeoutMs = 2000;
            s.totalTimeoutMs = 10000;
            return std::make_unique<velto::CertificationSession>(s);
        };
        services.askSaveFileName = [this](QWidget*) { return saveName; };
        window = new velto::TfrmQuery(host, module, velto::Sys());
    }
    void TearDown() override {
        delete window;
        velto::QueryWindowServices() = savedServices;
        velto::ClearServiceKey();
        velto::SetMessageBoxHandler({});
        velto::Sys().NSRSBH = "";
        velto::Sys().AppFolder = "";
        QueryDatabaseTest::TearDown();
    }

    // Texts of the boxes shown so far.
    QStringList BoxTexts() const {
        QStringList texts;
        for (const auto& box : script.Boxes()) texts << box.text;
        return texts;
    }
    // The grid's text at a row and field.
    QString Cell(int row, const char* field) const {
        return window->gridModel->data(window->gridModel->index(row, velto::QueryGridModel::GridColumn(field))).toString();
    }
    void SelectRow(int row) { window->DBGrid1->setCurrentIndex(window->gridModel->index(row, 0)); }
    static int ThisMonthCode() {
        const QDate today = QDate::currentDate();
        return (today.year() - 1900) * 16 + today.month();
    }
    static std::string ThisMonthTime() {
        return QDate::currentDate().toString(QStringLiteral("yyyy-MM-01 09:30:00")).toStdString();
    }

    testpeers::CertificationPeer peer;
    FrameHost host;
    platform::ui::MessageBoxScript script;
    QPointer<velto::TfrmQuery> window;
    velto::QueryServices savedServices;
    std::vector<std::string> serviceBoxes;
    std::vector<int> scanModes;
    QString saveName;
};

}  // namespace querytest
