// Qt side of the program entry.
#include "velto/app/QtLauncherHost.h"

#include <QWidget>

#include "platform/ui/MessageBox.h"
#include "platform/ui/DateForm.h"
#include "platform/ui/QtTranslations.h"
#include "platform/win/WinPath.h"
#include "velto/mainwindow/MainWindowGlobals.h"
#include "velto/mainwindow/TfrmQoTessimor.h"

namespace velto {

// Serves the program entry's requests with Qt: an application object made on first need, message
// boxes, and one lock object for the program folder. A copy that AcquireSingleInstance refuses
// keeps its lock object, and RaiseRunningCopy uses it to reach the first copy; called earlier, it
// does nothing. The title is shared state: it captions ShowError and is what a raise request must
// match. QApplication keeps the reference to argc, so the caller's int must outlive this object.
QtLauncherHost::QtLauncherHost(int& argc, char** argv)
    : argc_(argc), argv_(argv) {}

void QtLauncherHost::EnsureApplication() {
    if (!app_) {
        app_ = std::make_unique<QApplication>(argc_, argv_);
        platform::ui::InstallQtTranslations(*app_);
        platform::ui::UseChineseLocale();
    }
}

void QtLauncherHost::ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon) {
    EnsureApplication();
    platform::ui::MessageBox(nullptr, QString::fromStdString(text), QString::fromStdString(caption),
                             platform::ui::Buttons::Ok, icon);
}

void QtLauncherHost::InitApplication() { EnsureApplication(); }

void QtLauncherHost::SetTitle(const std::string& title) {
    title_ = title;
    QApplication::setApplicationDisplayName(QString::fromStdString(title));
}

std::string QtLauncherHost::Title() const { return title_; }

bool QtLauncherHost::AcquireSingleInstance() {
    lock_ = std::make_unique<platform::win::SingleInstance>("Velto", platform::win::ProgramFolder());
    if (!lock_->TryAcquire()) return false;
    // The handler reads title_ when a request arrives, not now, so a title set later still counts.
    lock_->SetRaiseHandler([this](const std::string& title) {
        if (title != title_) return;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            // Hidden windows are passed over, because showNormal would make them appear.
            if (!window->isWindow() || window->isHidden()) continue;
            window->showNormal();
            window->raise();
            window->activateWindow();
        }
    });
    // Window messages other programs send the main window.
    lock_->SetMessageHandler([](int message) {
        // The handle is tested at each message; one that comes while there is no main window is
        // dropped.
        if (message == TfrmQoTessimor::RestartScanMessage && MainWindowHandle != nullptr) MainWindowHandle->RestartScan();
    });
    return true;
}

void QtLauncherHost::RaiseRunningCopy(const std::string& title) {
    if (lock_) lock_->RaiseFirst(title);
}

int QtLauncherHost::RunMessageLoop() {
    // Without a window there is nothing to wait for.
    bool anyWindow = false;
    // Only visible windows count. With none, exec() would have no last window whose closing ends
    // it, so the result is 0 at once.
    for (QWidget* window : QApplication::topLevelWidgets()) anyWindow = anyWindow || window->isVisible();
    return anyWindow ? QApplication::exec() : 0;
}

void QtLauncherHost::ShowError(const std::string& message) {
    EnsureApplication();
    platform::ui::MessageBox(nullptr, QString::fromStdString(message), QString::fromStdString(title_),
                             platform::ui::Buttons::Ok, platform::ui::Icon::Error);
}

}  // namespace velto
