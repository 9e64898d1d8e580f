// A frame that records the document-window protocol, a fresh enterprise database in a private program
// folder, the settings record pointed at a loopback certification service, and every message box
// recorded instead of shown (Qt offscreen).
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>

#include "platform/ui/DocumentHost.h"
#include "platform/ui/MessageBox.h"
#include "tests/peers/CertificationPeer.h"
#include "tests/platform/ui/QtTestApp.h"
#include "tests/velto/core/ProgramHome.h"
#include "velto/core/SysParams.h"
#include "velto/core/Tdbm.h"
#include "velto/service/RequestEncoding.h"
#include "velto/transport/YsfpEntry.h"

namespace entrytest {

// Serves as the taxpayer number in the settings record, and tests also use it to build invoice
// keys and as the expected buyer, so those must agree with it.
inline const std::string kTaxpayer = "370203163562133";

// Stands in for the main frame: windows land in a real QMdiArea, and open captions are kept in a
// list whose length is the child window count. Unregistering removes every entry with that
// caption, so two windows sharing one caption would be dropped together.
class RecordingHost : public platform::ui::DocumentHost {
public:
    void AddDocumentWindow(QWidget* window) override {
        QMdiSubWindow* sub = area.addSubWindow(window);
        // Closing only posts a deferred delete for the subwindow, which is why the fixture has
        // Flush.
        sub->setAttribute(Qt::WA_DeleteOnClose);
    }
    bool RegisterChildWindow(QWidget*, const QString& caption) override {
        captions << caption;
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

class EntryWindowTest : public ::testing::Test {
protected:
    // The order matters: the peer is started before its Url goes into the settings, and the
    // database file is created before it is opened. The service key is set from the public half of
    // a PeerKey, and the operator name and password registered with the peer are repeated in the
    // settings, so a test gets a refusal by changing the password alone.
    void SetUp() override {
        area().resize(1280, 900);
        area().show();
        ASSERT_TRUE(peer.Start());
        peer.AddTransportOperator("ysop", "Ys-secret-1");
        peer.SetCertificationTime("2019-08-05 10:11:12");
        testpeers::PeerKey key;
        velto::ServiceKey serviceKey;
        ASSERT_TRUE(velto::ServiceKeyFromHex(key.modulusHex, key.publicExponentHex, serviceKey));
        velto::SetServiceKey(serviceKey);
        module.SetDatabasePassword("pw-123456");
        module.SetReporter({[](const std::string&, const std::string&, velto::MessageIcon) {}, [](const std::string&) {}});
        // The trailing slash is needed because the database name is appended directly to this
        // folder.
        std::string enterprise = home.Folder() + "QY/";
        std::filesystem::create_directories(enterprise);
        module.CreateDatabaseFile(enterprise + velto::kEnterpriseDatabaseName);
        ASSERT_TRUE(module.OpenDatabaseFile(enterprise));
        velto::SysParams& sys = velto::Sys();
        sys.NSRSBH = kTaxpayer;
        sys.AppFolder = enterprise;
        // On-line certification is the default here; a test sets this to 0 to save without it.
        sys.YsIntime = 1;
        sys.YsIsAcceptVersion = 0;
        sys.YsServerUrl = peer.Url();
        sys.YsOperatorCode = "ysop";
        sys.YsOperatorPassword = "Ys-secret-1";
        sys.PROXY = "";
    }
    void TearDown() override {
        // Closed windows are destroyed first, while the host, the module and the settings they
        // were opened with still exist. The service key and settings outlive the fixture, so the
        // values cleared below would otherwise reach the next test.
        Flush();
        velto::ClearServiceKey();
        velto::Sys().YsServerUrl.clear();
        velto::Sys().YsOperatorPassword.clear();
    }
    // Outside a running event loop deferred deletes stay queued, so they are sent explicitly, to
    // all receivers.
    static void Flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    QMdiArea& area() { return host.area; }

    std::vector<std::string> Boxes() const {
        std::vector<std::string> texts;
        for (const auto& box : script.Boxes()) texts.push_back(box.text.toStdString());
        return texts;
    }
    // Joins the first three columns of each top-level row, for example "1|00123456|通过", so a whole
    // log can be compared in one assertion.
    static std::vector<std::string> Rows(QTreeWidget* list) {
        std::vector<std::string> rows;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = list->topLevelItem(i);
            rows.push_back((item->text(0) + "|" + item->text(1) + "|" + item->text(2)).toStdString());
        }
        return rows;
    }
    platform::db::Database& Db() { return *module.DAODatabase1(); }
    // Renders a query result as text: columns joined with "|", a newline after each row. No rows
    // give an empty string, whereas a count over an empty table gives "0\n".
    std::string Column(const std::string& sql) {
        std::string text;
        auto rows = Db().Prepare(sql);
        while (rows.Step()) {
            for (int c = 0; c < rows.ColumnCount(); ++c) text += (c ? "|" : "") + platform::db::DbValueText(rows.Column(c));
            text += "\n";
        }
        return text;
    }
    // A grey page image of the given size, in the form the scanning program leaves it (read by content).
    static void WritePage(const std::string& file, int width, int height) {
        // The folder may not exist yet, and QImage does not create it when saving.
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
        QImage page(width, height, QImage::Format_Grayscale8);
        page.fill(255);
        // The format is named because the file's extension need not say PNG. A failed assertion
        // leaves only this helper; the calling test runs on.
        ASSERT_TRUE(page.save(QString::fromStdString(file), "PNG"));
    }

    // Members are destroyed in reverse order, so the module goes before the host and before the
    // program folder holding its database.
    ProgramHome home;
    RecordingHost host;
    velto::Tdbm module;
    testpeers::CertificationPeer peer;
    platform::ui::MessageBoxScript script;
};

}  // namespace entrytest
