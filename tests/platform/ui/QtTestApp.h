// One QApplication for a window test program, created before the first test and removed after the
// last (the tests run on Qt's offscreen platform).
#pragma once

#include <gtest/gtest.h>

#include <QApplication>

namespace testsupport {

class QtAppEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "velto-window-test";
        static char* argv[] = {name, nullptr};
        app_ = new QApplication(argc, argv);
        QApplication::setApplicationDisplayName(QStringLiteral("扫描认证"));
    }
    void TearDown() override {
        delete app_;
        app_ = nullptr;
    }

private:
    QApplication* app_ = nullptr;
};

inline const bool kQtAppRegistered = [] {
    ::testing::AddGlobalTestEnvironment(new QtAppEnvironment);
    return true;
}();

}  // namespace testsupport
