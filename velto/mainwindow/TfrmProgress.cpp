// Velto's progress functions over the shared progress box.
#include "velto/mainwindow/TfrmProgress.h"

#include "velto/mainwindow/MainWindowGlobals.h"
#include "velto/mainwindow/TfrmQoTessimor.h"

namespace velto {

// Thin wrappers over the shared progress box that add the main window as the place to open it when
// a text or position arrives first; WireListWindowServices hands the same wrappers to list
// windows.
void ShowProgress(QWidget* owner, std::optional<QString> text) { platform::ui::ShowProgress(owner, std::move(text)); }

void SetProgressText(const QString& text) { platform::ui::SetProgressText(text, MainWindowHandle); }

void SetProgressPos(int position) { platform::ui::SetProgressPos(position, MainWindowHandle); }

void CloseProgress() { platform::ui::CloseProgress(); }

TfrmProgress* CurrentProgress() { return platform::ui::CurrentProgress(); }

void WireListWindowServices(platform::ui::ListWindowServices& services) {
    services.showProgress = [](QWidget* owner, const QString& text) { ShowProgress(owner, text); };
    services.setProgressText = [](const QString& text) { SetProgressText(text); };
    services.setProgressPos = [](int position) { SetProgressPos(position); };
    services.closeProgress = [] { CloseProgress(); };
    services.setStatusText = [](const std::string& text) {
        // The handle is read at each call, not at wiring time, so a text that arrives while there
        // is no main window is dropped.
        if (MainWindowHandle != nullptr) MainWindowHandle->SetStatusText(QString::fromStdString(text));
    };
}

}  // namespace velto
