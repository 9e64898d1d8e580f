// The program entry's window system: a Qt Widgets application, message boxes, the running-copy lock
// of the program folder, and the raising of this copy's window when a later copy asks.
#pragma once

#include <QApplication>
#include <memory>

#include "platform/win/SingleInstance.h"
#include "velto/core/LauncherEntry.h"

namespace velto {

class QtLauncherHost : public LauncherHost {
public:
    QtLauncherHost(int& argc, char** argv);

    void ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon) override;
    void InitApplication() override;
    void SetTitle(const std::string& title) override;
    std::string Title() const override;
    bool AcquireSingleInstance() override;
    void RaiseRunningCopy(const std::string& title) override;
    int RunMessageLoop() override;
    void ShowError(const std::string& message) override;

private:
    int& argc_;
    char** argv_;
    std::unique_ptr<QApplication> app_;
    std::string title_;
    std::unique_ptr<platform::win::SingleInstance> lock_;  // made once the parameter is accepted

    // Message boxes before InitApplication still need an application object.
    void EnsureApplication();
};

}  // namespace velto
