// Runs the hand-off, the settings load in both directions, the password save and the logs with
// distinctive passwords, then searches every file written for them in every form they could take.
#include <gtest/gtest.h>

#include "platform/text/TextCodec.h"
#include "tests/velto/core/ProgramHome.h"
#include "velto/core/Base64.h"
#include "velto/core/DailyLog.h"
#include "velto/core/LauncherParam.h"
#include "velto/core/SettingsFile.h"

using namespace velto;

TEST(NoPasswordInFiles, NoTestPasswordReachesAnyFile) {
    ProgramHome home;
    const std::vector<std::string> passwords = {"CertPw-宝塔1", "OperPw-宝塔2", "ProxyPw-宝塔3", "EntPw-宝塔4"};
    std::vector<std::string> fields = {"110101", "公司", "t", passwords[0], "http://rz", "http://ys", "op",
                                       passwords[1], "Y", "10.0.0.1", "8080", "pu", passwords[2]};
    SysParams p;
    LaunchFields launch;
    ASSERT_TRUE(ParseLauncherParam(EncodeLauncherParam(fields), p, launch));
    LoadSettings(p, launch);  // writes the launcher's values back
    SysParams later;
    LaunchFields laterLaunch;
    later.CertificatePassword = "";
    LoadSettings(later, laterLaunch);  // reads them
    ASSERT_EQ(later.CertificatePassword, passwords[0]);
    ASSERT_EQ(laterLaunch.F_ProxyPassword, passwords[2]);
    SaveSettings(later);
    p.AppFolder = home.Folder();
    p.EnterprisePassword = passwords[3];
    SavePasswordSetting(p);
    WriteDailyLog("登录 ****", "rzLogin", "JXLog");
    WriteSubmitLog("提交", home.Folder());

    std::vector<std::string> files = home.Files();
    ASSERT_GE(files.size(), 4u);
    for (const std::string& password : passwords) {
        std::string gbk = platform::text::Utf8ToGbk(password);
        for (const std::string& form : {password, gbk, Base64EncodeText(password), Base64EncodeText(gbk),
                                        std::string("宝塔"), platform::text::Utf8ToGbk("宝塔")}) {
            for (const std::string& file : files)
                EXPECT_EQ(ProgramHome::Read(file).find(form), std::string::npos) << file << " holds a form of " << password;
        }
    }
}
