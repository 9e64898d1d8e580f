// Checks and writes of the settings dialog and its neighbours.
#include "velto/mainwindow/setup/SetupRules.h"

#include <cctype>
#include <charconv>

#include "platform/net/HttpClient.h"
#include "platform/net/PostData.h"
#include "platform/text/TextCodec.h"
#include "platform/win/PrivateProfile.h"
#include "platform/win/WinPath.h"
#include "velto/core/SettingsFile.h"
#include "velto/core/SysParams.h"
#include "velto/records/ScanRecords.h"
#include "velto/service/RequestEncoding.h"
#include "velto/service/SubmitQuery.h"
#include "velto/service/TechMessage.h"

namespace velto {
namespace {

// Holds the decisions behind the settings, certificate password, server login and password change
// dialogs, apart from any window. Checks return a message to show, or nothing when the input is
// accepted. SetupFormFrom fills the settings form from the program's parameters, ConfirmSetup
// checks it and carries it back, and EnterpriseSettingsOf then copies the enterprise's part out of
// them. A password change runs from PasswordChangeRefusal through rzChangePwd to
// InterpretPasswordChange, with an integer code linking the last two.
constexpr std::size_t kSetupCertificateMinBytes = 8;
constexpr std::size_t kDialogCertificateMinBytes = 6;
constexpr std::size_t kPasswordRuleMin = 6;
constexpr std::size_t kPasswordRuleMax = 16;

// Lengths are counted in GBK bytes, where a Chinese character takes two, so four of them already
// reach a minimum of 8.
std::size_t GbkBytes(std::string_view text) { return platform::text::GbkByteLength(text); }

// The two parts are joined as they are, so the separator must already be in one of them.
std::string SettingsPath() { return platform::win::ProgramFolder() + std::string(kSettingsFileName); }

}  // namespace

std::string TrimBlanks(std::string_view text) {
    const char* blanks = " \t\r\n";
    std::size_t begin = text.find_first_not_of(blanks);
    if (begin == std::string_view::npos) return {};
    // For " ab " the first kept position is 1 and the last is 2, which gives a length of 2. The
    // return above covers text of blanks only, where no such positions exist.
    return std::string(text.substr(begin, text.find_last_not_of(blanks) - begin + 1));
}

SetupForm SetupFormFrom(const SysParams& p) {
    SetupForm f;
    f.nsrsbh = p.NSRSBH.str();
    f.nsrmc = p.NSRMC.str();
    f.addr = p.ADDR.str();
    f.telno = p.TELNO.str();
    f.bank = p.BANK.str();
    f.yhzh = p.YHZH.str();
    f.swjgdm = p.SWJGDM.str();
    f.swjgmc = p.SWJGMC.str();
    f.carzServer = p.RzServerUrl;
    f.certPassword = p.CertificatePassword;
    f.rzServer = JoinServerPort(p.SERVER.str(), p.PORT);
    f.online = p.ONLINE;
    f.dialup = p.DIALUP.str();
    f.hangup = p.HANGUP != 0;
    f.ysOperatorCode = p.YsOperatorCode;  // the password is never shown
    f.proxy = !p.PROXY.empty();
    // Host and port are filled in only when a proxy is set, so the port kept for no proxy does not
    // appear in the form.
    if (f.proxy) {
        f.proxyHost = p.PROXY.str();
        f.proxyPort = std::to_string(p.XPORT);
    }
    f.realTime = p.IntimeMode == 1;
    f.autosave = p.Autosave != 0;
    f.netSubmit = p.NetSubmit == 1;
    f.rzIntimeover = p.RzIntimeover;
    f.disposal = p.fdisposaltype;
    f.transportRealTime = p.YsIntime != 0;
    f.sjhome = p.SJHOME.str();
    f.sjggdz = p.SJGGDZ.str();
    return f;
}

// Splits at the first colon: "srv:8080" gives host "srv" and port 8080. Without a colon the port
// stays at the default of ServerAddress; with one, everything behind it must pass ParsePort, or
// the whole address is refused.
std::optional<ServerAddress> SplitServerPort(std::string_view text) {
    ServerAddress address;
    std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) {
        address.host = std::string(text);
        return address;
    }
    address.host = std::string(text.substr(0, colon));
    auto port = ParsePort(text.substr(colon + 1));
    if (!port) return std::nullopt;
    address.port = *port;
    return address;
}

// Port 80 is left out, so "srv" with 80 stays "srv" and with 8080 becomes "srv:8080". Reading the
// text back with SplitServerPort gives the same port only while the default of ServerAddress is
// 80.
std::string JoinServerPort(std::string_view host, int port) {
    return port == 80 ? std::string(host) : std::string(host) + ":" + std::to_string(port);
}

// Returns the first refusal found, or nothing once the form has been accepted. The settings file
// and proxy configuration are written only after the last check, so a new check belongs above
// those writes.
std::optional<SetupMessage> ConfirmSetup(const SetupForm& f, SysParams& p) {
    const std::string nsrsbh = TrimBlanks(f.nsrsbh);
    p.NSRSBH = nsrsbh;
    // The administrator has no enterprise of its own: its settings are the ones new enterprises start
    // from, so no taxpayer number or name is asked of it.
    const bool administrator = p.OperatorCode.str() == "sys";
    if (!administrator &&
        (!scan::CheckTaxpayerIdLength(platform::text::Utf8ToGbk(nsrsbh).c_str()) || TrimBlanks(f.nsrmc).empty()))
        return SetupMessage{"企业税务登记号或企业名称设置错误，\n请正确完成各项初始参数的设置。", "", MessageIcon::Error};
    const std::string carz = TrimBlanks(f.carzServer);
    if (carz.empty()) return SetupMessage{"网络认证服务器地址设置错误，\n请正确完成各项初始参数的设置。", "", MessageIcon::Error};
    if (TrimBlanks(f.certPassword).empty()) return SetupMessage{"密码不能为空.", "系统提示", MessageIcon::Error};

    p.NSRMC = TrimBlanks(f.nsrmc);
    p.ADDR = f.addr;
    p.TELNO = f.telno;
    p.BANK = f.bank;
    p.YHZH = f.yhzh;
    p.SWJGDM = f.swjgdm;
    p.SWJGMC = f.swjgmc;

    if (carz.rfind("https://", 0) != 0)
        return SetupMessage{"CA认证服务器地址设置有误,请加入https://", "系统提示", MessageIcon::Error};
    // The proxy port is checked before anything is written, so a refused dialog leaves the files as they were.
    std::string proxyHost = f.proxy ? TrimBlanks(f.proxyHost) : std::string();
    std::string proxyPortText = TrimBlanks(f.proxyPort);
    PortNumber proxyPort = 80;
    // The port is looked at only when a proxy host is given. A host with an empty port field keeps
    // 80, and an unticked proxy cannot be refused for a leftover port.
    if (!proxyHost.empty() && !proxyPortText.empty()) {
        auto port = ParsePort(proxyPortText);
        if (!port) return SetupMessage{"代理服务器端口号应为1到65535之间的整数。", "系统提示", MessageIcon::Error};
        proxyPort = *port;
    }
    std::optional<ServerAddress> server = SplitServerPort(TrimBlanks(f.rzServer));
    if (!server) return SetupMessage{"服务器端口号应为1到65535之间的整数。", "系统提示", MessageIcon::Error};

    p.RzServerUrl = carz;
    p.YsServerUrl = carz;
    // Goes through the shared helper, so the password is trimmed and stored here just as for its
    // other callers.
    StoreCertificatePassword(p, f.certPassword);
    platform::win::WriteProfileString(kSetupSection, "CARZServer", carz, SettingsPath());

    p.SERVER = server->host;
    p.PORT = static_cast<PortNumber>(server->port);
    p.ONLINE = f.online;
    p.DIALUP = f.dialup;

    // With the proxy unticked the host is empty here, which is what SetupFormFrom later reads as
    // no proxy.
    p.PROXY = proxyHost;
    p.XPORT = proxyPort;
    if (f.proxy) WriteProxyConfig(proxyHost, proxyPort, "", "");

    const std::string operatorCode = TrimBlanks(f.ysOperatorCode);
    p.YsOperatorCode = operatorCode.empty() ? std::string(kDefaultTransportOperatorCode) : operatorCode;
    // The form is never filled with the stored password, so an empty field means it was left alone
    // and the old one is kept.
    if (!f.ysOperatorPassword.empty()) p.YsOperatorPassword = f.ysOperatorPassword;
    SaveTransportOperator(p);

    p.HANGUP = f.hangup ? 1 : 0;
    p.IntimeMode = f.realTime ? 1 : 0;
    p.Autosave = f.autosave ? 1 : 0;
    // The opposite of IntimeMode: real-time mode gives 1 and 0, the other mode 0 and 1.
    p.AutoCommit = f.realTime ? 0 : 1;
    p.RzIntimeover = f.rzIntimeover;
    p.fdisposaltype = f.disposal;
    p.YsIntime = f.transportRealTime ? 1 : 0;
    p.NetSubmit = f.netSubmit ? 1 : 0;
    p.SJHOME = f.sjhome;
    p.SJGGDZ = f.sjggdz;
    return std::nullopt;
}

// Takes only the values held per enterprise. The certificate password is not among them;
// StoreCertificatePassword has its own place for it.
EnterpriseSettings EnterpriseSettingsOf(const SysParams& p) {
    EnterpriseSettings s;
    s.NSRSBH = p.NSRSBH.str();
    s.NSRMC = p.NSRMC.str();
    s.ADDR = p.ADDR.str();
    s.TELNO = p.TELNO.str();
    s.BANK = p.BANK.str();
    s.YHZH = p.YHZH.str();
    s.SWJGDM = p.SWJGDM.str();
    s.SWJGMC = p.SWJGMC.str();
    s.SERVER = p.SERVER.str();
    s.DIALUP = p.DIALUP.str();
    s.PORT = p.PORT;
    s.PROXY = p.PROXY.str();
    s.XPORT = p.XPORT;
    s.ONLINE = p.ONLINE;
    s.HANGUP = p.HANGUP;
    s.IntimeMode = p.IntimeMode;
    s.AutoCommit = p.AutoCommit;
    s.AUTOF1 = p.AUTOF1;
    s.SJHOME = p.SJHOME.str();
    s.SJGGDZ = p.SJGGDZ.str();
    return s;
}

// This limit of 8 is separate from ConfirmSetup, which refuses only a blank password, and is
// stricter than the 6 of CertificateDialogRefusal.
std::optional<SetupMessage> SetupCertificatePasswordRefusal(std::string_view entry) {
    if (GbkBytes(TrimBlanks(entry)) < kSetupCertificateMinBytes)
        return SetupMessage{"密码不能小于8位！", "系统提示", MessageIcon::Error};
    return std::nullopt;
}

std::optional<SetupMessage> CertificateDialogRefusal(std::string_view entry) {
    std::string trimmed = TrimBlanks(entry);
    if (trimmed.empty()) return SetupMessage{"请您输入证书密码！", "", MessageIcon::None};
    if (GbkBytes(trimmed) < kDialogCertificateMinBytes) return SetupMessage{"证书密码不能小于6位！", "", MessageIcon::None};
    return std::nullopt;
}

void StoreCertificatePassword(SysParams& params, std::string_view entry) {
    // Trimmed like the length checks do it, so the stored password is the one that was measured.
    // Memory and file are updated together.
    params.CertificatePassword = TrimBlanks(entry);
    WriteProtectedSetting(SettingsPath(), kSetupSection, "PWD", params.CertificatePassword);
}

// The count is of failed attempts so far: none gives no text, the first a plain request to try
// again, and from the second on a warning about locking.
std::string CertificateDialogExplanation(int failures) {
    if (failures == 1) return "您的Harnix证书口令为空或输入错误，请重新输入。";
    if (failures >= 2) return "您的证书口令已重复输入错误，请核实后再输入，以防锁死。";
    return {};
}

// Only digits and letters count towards the 6 to 16, and both kinds must occur: "abc123" passes,
// "abcdef" fails for want of a digit, and "abc12!" counts as 5 and fails.
bool PasswordRuleMet(std::string_view password) {
    std::size_t digits = 0, letters = 0;
    for (char c : password) {
        if (c >= '0' && c <= '9') ++digits;
        else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) ++letters;
    }
    std::size_t total = digits + letters;
    return total >= kPasswordRuleMin && total <= kPasswordRuleMax && digits >= 1 && letters >= 1;
}

bool PasswordKeyAccepted(char32_t key) {
    // Backspace arrives as a character too and must be let through, or the entry could not be
    // corrected.
    return key == U'\b' || (key >= U'0' && key <= U'9') || (key >= U'a' && key <= U'z') || (key >= U'A' && key <= U'Z');
}

ServerLoginDecision DecideServerLogin(int code, std::string_view operatorCode, std::string_view password) {
    if (code != 100) return {ServerLoginDecision::Refused};
    // The rule is applied only after the server has accepted the login, and only when both
    // operator and password were entered; with either one empty the login counts as it is.
    if (!operatorCode.empty() && !password.empty() && !PasswordRuleMet(password)) return {ServerLoginDecision::WeakPassword};
    return {ServerLoginDecision::LoggedIn};
}

std::optional<SetupMessage> PasswordChangeRefusal(std::string_view oldPassword, std::string_view newPassword,
                                                  std::string_view repeated) {
    if (TrimBlanks(newPassword).empty() || TrimBlanks(repeated).empty() || TrimBlanks(oldPassword).empty())
        return SetupMessage{"密码不能为空", "", MessageIcon::Error};
    // Compared untrimmed, so a blank at the end of only one of the two entries counts as a
    // difference.
    if (newPassword != repeated) return SetupMessage{"两次密码不同，请确认", "", MessageIcon::Error};
    if (!PasswordRuleMet(newPassword))
        return SetupMessage{"登录密码必须为6-16位数字及字母组合。", "操作提示", MessageIcon::Information};
    return std::nullopt;
}

PasswordChangeResult InterpretPasswordChange(int code) {
    switch (code) {
        case 0:
        // Both 0 and 1 mean the password was changed; every other code leaves the first member
        // false.
        case 1: return {true, {"当前企业密码修改成功", "提示", MessageIcon::Warning}};
        // rzChangePwd and ParseChangePasswordReply also return this value for a request that could
        // not be encoded or a reply that is not a number, so those cases show the same message.
        case -1: return {false, {"无法连接服务器", "系统提示", MessageIcon::Error}};
        case 2: return {false, {"用户不存在！！！", "系统提示", MessageIcon::Warning}};
        case 3: return {false, {"查询用户信息表出现异常！！！", "系统提示", MessageIcon::Warning}};
        case 4: return {false, {"数据文件接收异常！！！", "系统提示", MessageIcon::Warning}};
        case 5: return {false, {"数据库连接错误！！！", "系统提示", MessageIcon::Warning}};
        case 6: return {false, {"客户端参数传递错误！！！", "系统提示", MessageIcon::Warning}};
        case 7: return {false, {"原密码有误！！！", "系统提示", MessageIcon::Warning}};
        default: break;
    }
    return {false, {"企业密码修改失败（返回码" + std::to_string(code) + "），原密码仍然有效。", "系统提示", MessageIcon::Error}};
}

int rzChangePwd(const std::string& serverUrl, const std::string& oldPassword, const std::string& newPassword,
                const std::string& taxpayer, const std::string& proxyHost, int proxyPort) {
    using platform::text::Utf8ToGbk;
    // The values are converted to GBK before they are put into the query. Their order must match
    // the placeholders: taxpayer, old password, new password.
    std::string query = FillQuery("nsrsbh=%s&pwd=%s&newpwd=%s&action=qypwd",
                                  {Utf8ToGbk(taxpayer), Utf8ToGbk(oldPassword), Utf8ToGbk(newPassword)});
    std::string encoded;
    bool ok = EncodeRequestText(query, encoded);
    // The plain query holds both passwords, so it is wiped before the result is tested and the
    // failure path is covered too.
    WipeText(query);
    if (!ok) return -1;
    std::string form = "ENCODE=" + encoded + "\r\n";

    platform::net::HttpSettings http;
    http.proxyHost = proxyHost;
    // A port outside 1 to 65535 becomes 80. Without the test the cast to 16 bits would turn 70000
    // into 4464.
    http.proxyPort = static_cast<std::uint16_t>(proxyPort > 0 && proxyPort <= 65535 ? proxyPort : 80);
    platform::net::HttpClient client(http);
    platform::net::HttpReply reply =
        client.Post(serverUrl + "/wlrz/WlrzJmjControlServlet", form, platform::net::RequestContentType(form));
    if (!reply.Ok()) return -1;
    return ParseChangePasswordReply(reply.body);
}

// Reads the code from the first line only, without its surrounding spaces: "0", a line break and
// more text give 0. The caller passes the result straight to InterpretPasswordChange.
int ParseChangePasswordReply(std::string_view body) {
    std::string_view first = body.substr(0, body.find_first_of("\r\n"));
    while (!first.empty() && first.front() == ' ') first.remove_prefix(1);
    while (!first.empty() && first.back() == ' ') first.remove_suffix(1);
    int code = 0;
    auto [at, error] = std::from_chars(first.data(), first.data() + first.size(), code);
    // The whole line must be the number, so "7x" and an empty reply give -1 and are not mistaken
    // for a code.
    if (first.empty() || error != std::errc() || at != first.data() + first.size()) return -1;
    return code;
}

}  // namespace velto
