// A main window over a private program folder, with message boxes scripted, for the window tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/DocumentWindow.h"
#include "platform/ui/MessageBox.h"
#include "tests/platform/ui/QtTestApp.h"
#include "tests/support/TempDir.h"
#include "velto/core/ShowFunctions.h"
#include "velto/core/SysParams.h"
#include "velto/mainwindow/MainWindowGlobals.h"
#include "velto/mainwindow/TfrmQoTessimor.h"

using namespace velto;

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* home = std::getenv("VELTO_HOME")) savedHome_ = home;
        setenv("VELTO_HOME", folder.Path().c_str(), 1);  // logs and the registry file stay in the folder
        ResetSysParams();
        NetworkReachable = false;
        OnlineFlag = true;
        params.programFolder = folder.Path() + "/";
        sys().AppFolder = params.programFolder;
        sys().OperatorName = "测试企业";
        sys().OperatorRights = "YYYYYYYY";
        sys().ScannerModelName = "AV176";
        sys().ScannerUnavailable = 0;
        sys().IntimeMode = 1;
        sys().YsIntime = 1;
        sys().NetSubmit = 0;
    }
    void TearDown() override {
        window.reset();
        ResetSysParams();
        if (savedHome_.empty())
            unsetenv("VELTO_HOME");
        else
            setenv("VELTO_HOME", savedHome_.c_str(), 1);
    }

    // The live settings record the window reads.
    static SysParams& sys() { return Sys(); }

    TfrmQoTessimor& Open() {
        window.reset();
        window = std::make_unique<TfrmQoTessimor>(params);
        // The scanner the test's settings record describes answers the start-up's probe.
        bool attached = sys().ScannerUnavailable == 0;
        window->Commands().RegisterQuery(show::kDetectScanner, [attached](int) { return attached ? 1 : 0; });
        // The network answers as the test's NetworkReachable says; the login leaves the data folder
        // the test chose.
        bool reachable = NetworkReachable;
        if (!realNetwork)
            window->SetNetTransport([reachable](const std::string&, const std::string&, const std::string&,
                                            std::string& code) {
            code = reachable ? "" : "-1";
            return reachable;
        });
        std::string dataFolder = sys().AppFolder.str();
        TfrmQoTessimor::ProgramCalls calls;
        calls.login = [dataFolder] {
            sys().AppFolder = dataFolder;
            return true;
        };
        calls.loadSettings = loadSettings;
        window->SetProgramCalls(std::move(calls));
        window->FormCreate();
        window->FormActivate();
        return *window;
    }

    testsupport::TempDir folder;
    // When set, the network check goes over the program's own transports instead of answering as
    // NetworkReachable says.
    bool realNetwork = false;
    // The start-up's settings load (none unless a test gives the program's).
    std::function<void()> loadSettings;
    MainWindowParams params;
    platform::ui::MessageBoxScript boxes;
    std::unique_ptr<TfrmQoTessimor> window;

private:
    std::string savedHome_;
};
