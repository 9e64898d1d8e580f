// The steps at program end: the settings saved, "退出系统" logged, and the database zipped into
// "BKUP" only while the automatic backup is on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/db/Database.h"
#include "tests/support/TempDir.h"
#include "velto/core/SysParams.h"
#include "velto/core/Tdbm.h"
#include "velto/mainwindow/ShutdownSteps.h"

using namespace velto;
using namespace platform::db;

namespace {

// Gives RunShutdownSteps an open enterprise database and a temporary program home, then puts the
// environment variable, the global dbm and the parameters back. The home folder and the enterprise
// folder inside it are separate, so a test can tell which files go where.
class ShutdownStepsTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* home = std::getenv("VELTO_HOME");
        // Copied at once, because the setenv below may invalidate the pointer that getenv
        // returned.
        if (home) savedHome_ = home;
        setenv("VELTO_HOME", dir.Path().c_str(), 1);
        module.SetDatabasePassword("pw-123456");
        module.SetReporter({[](const std::string&, const std::string&, MessageIcon) {}, [](const std::string&) {}});
        enterprise = dir.Path() + "/91440300MA5ABCDE1X/";
        std::filesystem::create_directories(enterprise);
        module.CreateDatabaseFile(enterprise + kEnterpriseDatabaseName);
        ASSERT_TRUE(module.OpenDatabaseFile(enterprise));
        savedModule_ = dbm;
        dbm = &module;
        Sys().AppFolder = enterprise;
    }
    void TearDown() override {
        dbm = savedModule_;
        Sys().AppFolder = "";
        Sys().AUTOF1 = 1;
        // An empty saved value means that the variable was unset or empty before; in both cases it
        // is removed.
        if (savedHome_.empty())
            unsetenv("VELTO_HOME");
        else
            setenv("VELTO_HOME", savedHome_.c_str(), 1);
    }
    // Counts just the exit entries, so other log rows don't disturb the result.
    int LoggedExits() {
        return static_cast<int>(DbValueInteger(
            module.DAODatabase1()->QueryValue("SELECT count(*) FROM RZ_CZRZ WHERE CZ = ?", {std::string("退出系统")})));
    }

    testsupport::TempDir dir;
    Tdbm module;
    std::string enterprise;

private:
    std::string savedHome_;
    Tdbm* savedModule_ = nullptr;
};

}  // namespace

TEST_F(ShutdownStepsTest, WithoutAutomaticBackupNothingGoesToTheBackupFolder) {
    RunShutdownSteps(false);
    EXPECT_EQ(LoggedExits(), 1);
    EXPECT_FALSE(std::filesystem::exists(enterprise + "BKUP"));
    // The settings file goes to the home folder, while the backup is looked for under the
    // enterprise folder.
    EXPECT_TRUE(std::filesystem::exists(dir.Path() + "/Tessimor.ini"));
    // The argument ends up in the parameters: false is stored as 0.
    EXPECT_EQ(Sys().AUTOF1, 0);
}

TEST_F(ShutdownStepsTest, WithAutomaticBackupTheDatabaseOfTodayIsZipped) {
    RunShutdownSteps(true);
    EXPECT_EQ(LoggedExits(), 1);
    // AppFolder ends in a slash, so the backup folder lies beside the database file.
    EXPECT_TRUE(std::filesystem::exists(enterprise + "BKUP/NBAKRUN.ZIP"));
}
