// The network check and its failure texts.
#include "velto/mainwindow/NetworkCheck.h"

#include "velto/core/CertificationWiring.h"
#include "velto/core/DailyLog.h"
#include "velto/service/AcceptFramework.h"
#include "velto/service/AcceptTransport.h"
#include "velto/service/RequestJson.h"

namespace velto {

using platform::ui::Buttons;
using platform::ui::Icon;

namespace {

const QString kCheckCaption = QStringLiteral("系统提示");
// The code of the framework of a machine where none is installed.
const std::string kFrameworkAbsentCode = std::to_string(kFrameworkUnavailable);
// The start-up goes on without the network: the operator learns there which commands it has turned off.
const QString kOffAtStartUp = QStringLiteral(
    "\n以下功能需要网络，现已关闭（只能查询本地数据）：\n"
    "实时认证处理、机动车实时认证处理、增值税发票远程查询、机动车发票远程查询、服务器数据远程查询。\n"
    "网络恢复后请点击“网络检测”。");

bool NoNetworkCode(const std::string& code) { return code == "-960011121" || code == "-960011120"; }

}  // namespace

NetworkFailureBox NetworkFailureFor(const std::string& code) {
    if (code == "-960031167" || code == "-960031185") {
        return {QStringLiteral("    请插入税控设备建立网络通道，插入设备后请重新校验网络。\n"
                               "    尚未连接设备，只能查询本地数据请点击“取消”，\n"
                               "    等待插入设备点击“重试”后登录。"),
                Buttons::RetryCancel, Icon::Question, true};
    }
    if (code == "-960032031" || code == "-960011105") {
        return {QStringLiteral("   证书密码输入错误，请确认企业信息“证书密码”是否填写正确，\n"
                               "   您共有8次重输机会，重输失败后将锁死设备，请谨慎输入！"),
                Buttons::Ok, Icon::Error, false};
    }
    if (code == "-960032032")
        return {QStringLiteral("Harnix证书密码输入错误超限，已被锁死，请税局大厅解锁。"), Buttons::Ok, Icon::Error, false};
    if (NoNetworkCode(code)) return {QStringLiteral("网络不通。"), Buttons::Ok, Icon::Error, false};
    return {QStringLiteral("网络连接失败，错误码：") + QString::fromStdString(code), Buttons::Ok, Icon::Error, false};
}

bool CheckNet(SysParams& sys, bool silent, const NetworkCheckCalls& calls) {
    sys.Rzfs = 0;
    std::string request;
    ComposeRequestJson("", "", &request);
    if (calls.dailyLog) calls.dailyLog("拼请求报文：" + request, "CheckNet", "JXLog");
    const std::string replyPath = sys.AppFolder.str() + "checknet";
    for (;;) {
        std::string code;
        bool reachable = calls.transport(replyPath, request, sys.ServerBaseUrl, code);
        if (reachable) {
            sys.RzServerUrl = sys.ServerBaseUrl;
            sys.YsServerUrl = sys.ServerBaseUrl;
            sys.ZzsIsAcceptVersion = 1;
            sys.YsIsAcceptVersion = 1;
        } else if (code == kFrameworkAbsentCode && calls.direct) {
            // No framework here: a service that answers directly is a working network, and the
            // requests go on over their own transport.
            code.clear();
            reachable = calls.direct(request, sys.ServerBaseUrl, code);
        }
        if (reachable) {
            if (silent) return true;
            calls.box(QStringLiteral("网络可用,连接代理网站正常！"), kCheckCaption, Buttons::Ok, Icon::Warning);
            if (calls.setOnline) calls.setOnline();
            return true;
        }
        if (calls.setOffline) calls.setOffline();
        // A machine without the acceptance framework and without a direct check has no channel at
        // all; the silent check at start-up does not tell that at every start.
        if (silent && code == kFrameworkAbsentCode) return false;
        NetworkFailureBox failure = NetworkFailureFor(code);
        if (silent && NoNetworkCode(code)) failure.text += kOffAtStartUp;
        int answer = calls.box(failure.text, kCheckCaption, failure.buttons, failure.icon);
        if (!(failure.mayRetry && answer == platform::ui::IdRetry)) return false;
    }
}

NetworkCheckCalls DefaultNetworkCheckCalls(QWidget* owner, std::function<void()> setOnline,
                                           std::function<void()> setOffline) {
    NetworkCheckCalls calls;
    calls.transport = [](const std::string& replyPath, const std::string& body, const std::string& address,
                         std::string& codeText) { return velto::CheckNet(replyPath, body, address, codeText); };
    calls.direct = [](const std::string& body, const std::string& address, std::string& codeText) {
        CertificationSettings settings = CertificationSettingsNow();
        settings.serverUrl = address;
        CertificationSession session(std::move(settings));
        return session.CheckServiceReachable(body, codeText);
    };
    calls.box = [owner](const QString& text, const QString& caption, Buttons buttons, Icon icon) {
        return platform::ui::MessageBox(owner, text, caption, buttons, icon);
    };
    calls.dailyLog = [](const std::string& message, const std::string& title, const std::string& category) {
        WriteDailyLog(message, title, category);
    };
    calls.setOnline = std::move(setOnline);
    calls.setOffline = std::move(setOffline);
    return calls;
}

}  // namespace velto
