// What the window tests share, over the database fixture of a test folder (`Base`): a frame that
// records the document-window protocol (Qt offscreen), every box scripted and its texts read back, a
// list window's services made quiet (no progress box; status texts and the save dialog's answer
// recorded), and the loopback certification service's key and session settings.
#pragma once

#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStringList>
#include <string>
#include <vector>

#include "platform/ui/DocumentHost.h"
#include "platform/ui/ListWindowServices.h"
#include "platform/ui/MessageBox.h"
#include "tests/peers/CertificationPeer.h"
#include "tests/platform/ui/QtTestApp.h"
#include "velto/service/CertificationSession.h"
#include "velto/service/RequestEncoding.h"
#include "velto/service/ServiceHooks.h"

namespace testsupport {

inline constexpr char kWindowTaxpayer[] = "91440300MA5ABCDE1X";
inline constexpr char kWindowOperator[] = "czy01";
inline constexpr char kWindowPassword[] = "op-secret-9";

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

template <class Base>
class WindowTest : public Base {
protected:
    void TearDown() override {
        if (keyInstalled_) velto::ClearServiceKey();
        Base::TearDown();
    }

    // Texts of the boxes shown so far.
    QStringList BoxTexts() const {
        QStringList texts;
        for (const auto& box : script.Boxes()) texts << box.text;
        return texts;
    }
    // No progress box; the status texts go to the database fixture's `statuses`, the save dialog
    // answers `saveName`.
    void QuietServices(platform::ui::ListWindowServices& services) {
        services.showProgress = [](QWidget*, const QString&) {};
        services.setProgressText = [](const QString&) {};
        services.setProgressPos = [](int) {};
        services.closeProgress = [] {};
        services.setStatusText = [this](const std::string& text) { this->statuses.push_back(text); };
        services.askSaveFileName = [this](QWidget*) { return saveName; };
    }
    // The loopback peers' key as the certification service's (cleared when the test ends).
    void InstallPeerKey() {
        testpeers::PeerKey key;
        velto::ServiceKey serviceKey;
        ASSERT_TRUE(velto::ServiceKeyFromHex(key.modulusHex, key.publicExponentHex, serviceKey));
        velto::SetServiceKey(serviceKey);
        keyInstalled_ = true;
    }
    // A session with the certification peer at `url` as the test's operator.
    static std::unique_ptr<velto::CertificationSession> PeerSession(const std::string& url) {
        velto::CertificationSettings s;
        s.taxpayerNumber = kWindowTaxpayer;
        s.operatorCode = kWindowOperator;
        s.serverPassword = kWindowPassword;
        s.serverUrl = url;
        s.connectTimeoutMs = 2000;
        s.totalTimeoutMs = 10000;
        return std::make_unique<velto::CertificationSession>(s);
    }

    FrameHost host;
    platform::ui::MessageBoxScript script;
    QString saveName;

private:
    bool keyInstalled_ = false;
};

}  // namespace testsupport
