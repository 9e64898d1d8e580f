// The network check: failure codes to their boxes, Retry and Cancel on the insert-device question,
// the addresses switched on success, and what a silent check shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/MessageBox.h"
#include "velto/core/SysParams.h"
#include "velto/mainwindow/NetworkCheck.h"

using namespace velto;
using platform::ui::Buttons;
using platform::ui::Icon;

namespace {

struct Fake {
    std::vector<std::string> codes;  // one per transport call; "" = success
    std::vector<int> answers;        // box answers in order
    int calls = 0;
    std::vector<QString> shown;
    std::vector<std::string> states;
    std::string address;

    NetworkCheckCalls Calls() {
        NetworkCheckCalls c;
        c.transport = [this](const std::string& reply, const std::string&, const std::string& to, std::string& code) {
            address = to;
            EXPECT_EQ(reply, "/ent/checknet");
            // The index stops at the last entry, so one code serves any number of attempts: with
            // {"-1"} calls 0, 1 and 2 all get "-1". The list must not be empty, since the index
            // would then be -1 turned into a huge unsigned value and at() would throw.
            code = codes.at(static_cast<std::size_t>(std::min<int>(calls, static_cast<int>(codes.size()) - 1)));
            ++calls;
            return code.empty();
        };
        c.box = [this](const QString& text, const QString& caption, Buttons, Icon) {
            EXPECT_EQ(caption, "系统提示");
            shown.push_back(text);
            // Once the scripted answers are used up, each further box is answered with OK, which
            // is neither Retry nor Cancel.
            if (answers.empty()) return static_cast<int>(platform::ui::IdOk);
            int a = answers.front();
            answers.erase(answers.begin());
            return a;
        };
        c.setOnline = [this] { states.push_back("online"); };
        c.setOffline = [this] { states.push_back("offline"); };
        return c;
    }
};

class NetworkCheckTest : public ::testing::Test {
protected:
    // The two addresses differ on purpose: a check that copies ServerBaseUrl into RzServerUrl
    // shows up as a changed value, and one that must leave it alone shows port 9000 still in
    // place.
    void SetUp() override {
        ResetSysParams();
        Sys().AppFolder = "/ent/";
        Sys().ServerBaseUrl = "http://127.0.0.1:8700/accept";
        Sys().RzServerUrl = "http://127.0.0.1:9000";
    }
    // The parameters are shared by the whole process, so what a successful check writes into them
    // must not reach the next test.
    void TearDown() override { ResetSysParams(); }
};

}  // namespace

TEST_F(NetworkCheckTest, CodesToTheirBoxes) {
    struct Case {
        const char* code;
        const char* text;
        Buttons buttons;
        Icon icon;
    } cases[] = {
        {"-960031167", "    请插入税控设备建立网络通道，插入设备后请重新校验网络。\n    尚未连接设备，只能查询本地数据请点击“取消”，\n    等待插入设备点击“重试”后登录。",
         Buttons::RetryCancel, Icon::Question},
        {"-960031185", "    请插入税控设备建立网络通道，插入设备后请重新校验网络。\n    尚未连接设备，只能查询本地数据请点击“取消”，\n    等待插入设备点击“重试”后登录。",
         Buttons::RetryCancel, Icon::Question},
        {"-960032031", "   证书密码输入错误，请确认企业信息“证书密码”是否填写正确，\n   您共有8次重输机会，重输失败后将锁死设备，请谨慎输入！",
         Buttons::Ok, Icon::Error},
        {"-960011105", "   证书密码输入错误，请确认企业信息“证书密码”是否填写正确，\n   您共有8次重输机会，重输失败后将锁死设备，请谨慎输入！",
         Buttons::Ok, Icon::Error},
        {"-960032032", "Harnix证书密码输入错误超限，已被锁死，请税局大厅解锁。", Buttons::Ok, Icon::Error},
        {"-960011121", "网络不通。", Buttons::Ok, Icon::Error},
        {"-960011120", "网络不通。", Buttons::Ok, Icon::Error},
        {"-5", "网络连接失败，错误码：-5", Buttons::Ok, Icon::Error},
        {"-960031168", "网络连接失败，错误码：-960031168", Buttons::Ok, Icon::Error},
    };
    // The code goes straight into NetworkFailureFor without a transport. The last two rows take
    // the general text with the code appended; -960031168 is one below a listed code, so the
    // listed codes must match exactly and not as a range.
    for (const Case& c : cases) {
        NetworkFailureBox box = NetworkFailureFor(c.code);
        EXPECT_EQ(box.text, QString::fromUtf8(c.text)) << c.code;
        EXPECT_EQ(box.buttons, c.buttons) << c.code;
        EXPECT_EQ(box.icon, c.icon) << c.code;
    }
    // The framework's codes are its 32-bit values as signed decimal text.
    EXPECT_EQ(std::to_string(static_cast<std::int32_t>(0xC6C71641u)), "-960031167");
    // As an unsigned number this is 3334956175; less 4294967296 it gives -960011121.
    EXPECT_EQ(std::to_string(static_cast<std::int32_t>(0xC6C7648Fu)), "-960011121");
}

TEST_F(NetworkCheckTest, RetryCallsAgainAndCancelLeavesTheOfflineState) {
    Fake fake;
    // Two failures with two answers: the first box is answered with Retry and leads to the second
    // call, the second with Cancel and ends the check with false.
    fake.codes = {"-960031167", "-960031167"};
    fake.answers = {platform::ui::IdRetry, platform::ui::IdCancel};
    EXPECT_FALSE(CheckNet(Sys(), false, fake.Calls()));
    EXPECT_EQ(fake.calls, 2);
    EXPECT_EQ(fake.shown.size(), 2u);
    // The offline state is set after each failed attempt, before or after its box, and not just
    // once at the end, hence two entries for two calls.
    EXPECT_EQ(fake.states, std::vector<std::string>({"offline", "offline"}));
    // A failed check leaves the certification address as it was.
    EXPECT_EQ(Sys().RzServerUrl, "http://127.0.0.1:9000");
    EXPECT_EQ(Sys().Rzfs, 0);

    // Retry until the device is there.
    Fake later;
    // The same question for the second device code, but the repeated call now succeeds, so the
    // check as a whole returns true.
    later.codes = {"-960031185", ""};
    later.answers = {platform::ui::IdRetry};
    EXPECT_TRUE(CheckNet(Sys(), false, later.Calls()));
    EXPECT_EQ(later.calls, 2);
    // The device question comes first in the list and the success message last. A check that isn't
    // silent announces its success even after a retry.
    EXPECT_EQ(later.shown.back(), "网络可用,连接代理网站正常！");
}

TEST_F(NetworkCheckTest, SuccessSwitchesBothAddressesAndASilentCheckShowsNothing) {
    Fake fake;
    fake.codes = {""};
    // The second argument makes the check silent.
    EXPECT_TRUE(CheckNet(Sys(), true, fake.Calls()));
    EXPECT_TRUE(fake.shown.empty());
    // A silent success calls neither state callback, so the caller has to bring the menus up to
    // date itself.
    EXPECT_TRUE(fake.states.empty());
    EXPECT_EQ(fake.address, "http://127.0.0.1:8700/accept");
    // This held port 9000 before the check, so the value can only come from the switch to the base
    // address.
    EXPECT_EQ(Sys().RzServerUrl, "http://127.0.0.1:8700/accept");
    EXPECT_EQ(Sys().YsServerUrl, "http://127.0.0.1:8700/accept");
    EXPECT_EQ(Sys().ZzsIsAcceptVersion, 1);
    EXPECT_EQ(Sys().YsIsAcceptVersion, 1);

    // A silent check (the start-up's) that fails still tells the failure, and which commands it turns
    // off; on a machine without the framework it is quiet.
    Fake failing;
    // The parameters still hold the switched addresses from the first part; the checks from here
    // on look just at boxes and states.
    failing.codes = {"-960011121"};
    EXPECT_FALSE(CheckNet(Sys(), true, failing.Calls()));
    EXPECT_EQ(failing.shown, std::vector<QString>({"网络不通。\n以下功能需要网络，现已关闭（只能查询本地数据）：\n"
                                                   "实时认证处理、机动车实时认证处理、增值税发票远程查询、"
                                                   "机动车发票远程查询、服务器数据远程查询。\n网络恢复后请点击“网络检测”。"}));
    Fake absent;
    // Code -1 silences the box of a silent check but not its effect: the offline state is still
    // set.
    absent.codes = {"-1"};
    EXPECT_FALSE(CheckNet(Sys(), true, absent.Calls()));
    EXPECT_TRUE(absent.shown.empty());
    EXPECT_EQ(absent.states, std::vector<std::string>({"offline"}));
    Fake absentAsked;
    // The same code in a check the operator asked for does get a box, with the general text and
    // the code.
    absentAsked.codes = {"-1"};
    EXPECT_FALSE(CheckNet(Sys(), false, absentAsked.Calls()));
    EXPECT_EQ(absentAsked.shown, std::vector<QString>({"网络连接失败，错误码：-1"}));
}
