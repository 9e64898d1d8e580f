// The transport operator of the certification requests is a setting: the code defaults to "rasmolin",
// there is no built-in password, and the password is kept in Tessimor.ini only in protected form and
// read back from it.
#include <gtest/gtest.h>

#include "platform/win/PrivateProfile.h"
#include "platform/win/SecretStore.h"
#include "tests/velto/core/ProgramHome.h"
#include "velto/core/LaunchFields.h"
#include "velto/core/SettingsFile.h"
#include "velto/core/SysParams.h"

namespace velto {
namespace {

std::string Key(const std::string& key) {
    return platform::win::GetProfileString(kSetupSection, key, "", 1023, SettingsFilePath());
}

TEST(TransportOperatorSetting, NoBuiltInPasswordAndTheProtectedPasswordRoundTrips) {
    ProgramHome home;
    SysParams fresh;
    LaunchFields launch;
    LoadSettings(fresh, launch);
    EXPECT_EQ(fresh.YsOperatorCode, "rasmolin");
    EXPECT_EQ(fresh.YsOperatorPassword, "");

    SysParams params;
    params.YsOperatorCode = "ysop01";
    params.YsOperatorPassword = "运输Secret9";
    SaveTransportOperator(params);
    EXPECT_EQ(Key("YsCzydm"), "ysop01");
    EXPECT_TRUE(platform::win::SecretStore::LooksProtected(Key("YsPassWord")));
    std::string bytes = ProgramHome::Read(SettingsFilePath());
    EXPECT_EQ(bytes.find("Secret9"), std::string::npos);

    SysParams later;
    LoadSettings(later, launch);
    EXPECT_EQ(later.YsOperatorCode, "ysop01");
    EXPECT_EQ(later.YsOperatorPassword, "运输Secret9");

    // A password typed into the file by hand is used once and rewritten protected.
    platform::win::WriteProfileString(kSetupSection, "YsPassWord", "clearPw7", SettingsFilePath());
    SysParams legacy;
    LoadSettings(legacy, launch);
    EXPECT_EQ(legacy.YsOperatorPassword, "clearPw7");
    EXPECT_EQ(ProgramHome::Read(SettingsFilePath()).find("clearPw7"), std::string::npos);
}

}  // namespace
}  // namespace velto
