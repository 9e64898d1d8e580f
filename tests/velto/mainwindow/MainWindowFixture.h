// A main window over a private program folder, with message boxes scripted, for the window tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/DocumentWindow.h"
#include "platform/ui/MessageBox.h"
#include "tests/platform/ui/QtTestApp.h"
#include "tests/support/TempDir.h"
#include "velto/core/SysParams.h"
#include "velto/mainwindow/MainWindowGlobals.h"
#include "velto/mainwindow/TfrmQoTessimor.h"

using namespace velto;

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        NetworkReachable = false;
        OnlineFlag = true;
        params.programFolder = folder.Path() + "/";
        params.appFolder = params.programFolder;
        params.operatorName = "测试企业";
        params.operatorRights = "YYYYYYYY";
        params.scannerModelName = "AV176";
        params.scannerUnavailable = false;
    }
    void TearDown() override { window.reset(); }

    TfrmQoTessimor& Open() {
        window.reset();
        window = std::make_unique<TfrmQoTessimor>(params);
        window->FormCreate();
        window->FormActivate();
        return *window;
    }

    testsupport::TempDir folder;
    MainWindowParams params;
    platform::ui::MessageBoxScript boxes;
    std::unique_ptr<TfrmQoTessimor> window;
};
