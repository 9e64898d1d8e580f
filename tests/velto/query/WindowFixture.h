// The query window on Qt's offscreen platform inside a recording frame, over a database the test
// fills, with the certification service played by the loopback peer and every box scripted.
#pragma once

#include <QDate>
#include <QPointer>

#include "tests/support/WindowFixture.h"
#include "tests/velto/query/QueryFixture.h"
#include "velto/query/QueryServices.h"
#include "velto/query/TfrmQuery.h"

namespace querytest {

inline constexpr const char* kTaxpayer = testsupport::kWindowTaxpayer;
inline constexpr const char* kOperator = testsupport::kWindowOperator;
inline constexpr const char* kPassword = testsupport::kWindowPassword;

// Ties the pieces together for window tests: the window talks to the peer through the replaced
// services, while service boxes and scan requests are collected in vectors for the tests to check.
class QueryWindowTest : public testsupport::WindowTest<QueryDatabaseTest> {
protected:
    // The window comes last because it is built from what is prepared before it: system values,
    // services and a running peer.
    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_TRUE(peer.Start());
        peer.AddAccount(kTaxpayer, kOperator, kPassword);
        InstallPeerKey();
        velto::SetMessageBoxHandler([this](const std::string& text, const std::string&, velto::MessageIcon) {
            serviceBoxes.push_back(text);
        });
        velto::Sys().NSRSBH = kTaxpayer;
        velto::Sys().NSRMC = "深圳市测试有限公司";
        velto::Sys().AppFolder = Folder();
        // The services are global to the program, so a copy is taken before anything is replaced
        // and put back in TearDown.
        savedServices = velto::QueryWindowServices();
        velto::QueryServices& services = velto::QueryWindowServices();
        QuietServices(services);
        // Set after QuietServices so that these two replacements are the ones that stay. Both
        // capture the fixture, which is why they must not outlive the test.
        services.showScanForm = [this](int mode) { scanModes.push_back(mode); };
        services.newSession = [this] { return PeerSession(peer.Url()); };
        window = new velto::TfrmQuery(host, module, velto::Sys());
    }
    // The window goes first, while its services and message handler are still in place. The
    // QPointer is null if the window was already destroyed, and deleting null does nothing.
    void TearDown() override {
        delete window;
        velto::QueryWindowServices() = savedServices;
        velto::SetMessageBoxHandler({});
        velto::Sys().NSRSBH = "";
        velto::Sys().AppFolder = "";
        WindowTest::TearDown();
    }

    // The grid's text at a row and field.
    QString Cell(int row, const char* field) const {
        return window->gridModel->data(window->gridModel->index(row, velto::QueryGridModel::GridColumn(field))).toString();
    }
    void SelectRow(int row) { window->DBGrid1->setCurrentIndex(window->gridModel->index(row, 0)); }
    // The packed month form: June 2019 gives 119 * 16 + 6 = 1910.
    static int ThisMonthCode() {
        const QDate today = QDate::currentDate();
        return (today.year() - 1900) * 16 + today.month();
    }
    // Only yyyy and MM are filled in; the rest of the pattern is copied as it stands, so the
    // result is the first of the current month at 09:30.
    static std::string ThisMonthTime() {
        return QDate::currentDate().toString(QStringLiteral("yyyy-MM-01 09:30:00")).toStdString();
    }

    testpeers::CertificationPeer peer;
    QPointer<velto::TfrmQuery> window;
    velto::QueryServices savedServices;
    std::vector<std::string> serviceBoxes;
    std::vector<int> scanModes;
};

}  // namespace querytest
