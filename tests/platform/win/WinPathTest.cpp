// The Windows path mapping and the program folder.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/win/WinPath.h"

using namespace platform::win;

// Checks that Windows paths are mapped below a given base folder, unless they already name a Linux
// folder, and that the program folder comes from VELTO_HOME before anything else.
TEST(WinPath, MapsDrivesSeparatorsAndRelativePaths) {
    struct Case { const char* windows; const char* linux; } cases[] = {
        {"C:\\VUDIZI\\FPIMG\\a.tif", "/p/drives/c/VUDIZI/FPIMG/a.tif"},
        {"c:\\rz\\LOG\\", "/p/drives/c/rz/LOG/"},
        {"c:\\rz\\\\LOG\\", "/p/drives/c/rz/LOG/"},
        {"D:", "/p/drives/d/"},
        {"LOG\\2019-08-27_JXLog.txt", "/p/LOG/2019-08-27_JXLog.txt"},
        {"", "/p/"},
        {"/var/velto/110101/\\LOG\\", "/var/velto/110101/LOG/"},  // a folder of the program itself
    };
    for (const Case& c : cases) EXPECT_EQ(MapWindowsPath(c.windows, "/p/"), c.linux) << c.windows;
    // The base has no trailing slash here, and the result still has exactly one separator after
    // it.
    EXPECT_EQ(MapWindowsPath("a\\b", "/p"), "/p/a/b");
}

TEST(WinPath, ProgramFolderFromTheEnvironmentElseTheExecutableFolder) {
    const char* saved = std::getenv("VELTO_HOME");
    // Copied before setenv and unsetenv run, since either may invalidate the pointer getenv
    // returned.
    std::string keep = saved ? saved : "";
    setenv("VELTO_HOME", "/srv/velto", 1);
    EXPECT_EQ(ProgramFolder(), "/srv/velto/");
    unsetenv("VELTO_HOME");
    // The test program's own folder is writable.
    std::string folder = ProgramFolder();
    EXPECT_EQ(folder.back(), '/');
    EXPECT_NE(folder.find("tests/platform/win"), std::string::npos) << folder;
    if (saved) setenv("VELTO_HOME", keep.c_str(), 1);
}
