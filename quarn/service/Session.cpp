#include "quarn/service/Session.h"

#include <cctype>
#include <ctime>
#include <optional>

#include "platform/text/TextCodec.h"
#include "platform/win/PrivateProfile.h"
#include "quarn/app/QuarnDatabase.h"
#include "quarn/app/QuarnLog.h"
#include "quarn/app/QuarnShared.h"
#include "quarn/app/Workspace.h"
#include "quarn/service/Download.h"
#include "quarn/service/FpdkWrappers.h"
#include "quarn/service/ServiceHooks.h"

namespace quarn {

namespace {

std::string fixedToday;

void Log(const std::string& tag, const std::string& text) { WriteLog(text, tag, "JXLog"); }

bool AllDigits(const std::string& text) {
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// Whether the sibling program's copy of the certificate password is kept up to date on this
// installation (it is off unless switched on: it stores the password in a weak form).
bool SiblingPasswordSwitchedOn() {
    return platform::win::GetProfileString("Setting", "UpdateTalmekPassword", "0", 15, appPath + "config.ini") == "1";
}

// Keeps a password the service accepted: in the shared database and, when switched on, for the
// sibling program. True when every store that is in use took it.
bool SaveChangedPassword(const std::string& nsrsbh, const std::string& password) {
    if (!UpdateNsrZsmm(nsrsbh, StoredPasswordForm(password))) return false;
    if (!SiblingPasswordSwitchedOn()) return true;
    return UpdateTalmekPasswd(nsrsbh, "~" + Base64EncodeStr(password));
}

}  // namespace

std::string ServiceToday() {
    if (!fixedToday.empty()) return fixedToday;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

void SetServiceToday(const std::string& today) { fixedToday = today; }

bool IsRefundMonth(const std::string& text) {
    if (text.size() != 6 || !AllDigits(text)) return false;
    int month = std::stoi(text.substr(4, 2));
    return month >= 1 && month <= 12;
}

bool IsCompactDate(const std::string& text) {
    if (text.size() != 8 || !AllDigits(text)) return false;
    int month = std::stoi(text.substr(4, 2));
    int day = std::stoi(text.substr(6, 2));
    return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

std::string DashedDate(const std::string& compact) {
    auto part = [&](std::size_t from, std::size_t count) {
        return from < compact.size() ? compact.substr(from, count) : std::string();
    };
    return part(0, 4) + "-" + part(4, 2) + "-" + part(6, 2);
}

std::string SelectionMonthLabel(const std::string& skssq) {
    auto part = [&](std::size_t from, std::size_t count) {
        return from < skssq.size() ? skssq.substr(from, count) : std::string();
    };
    return "勾选月份：" + part(0, 4) + "年" + part(4, 2) + "月";
}

std::string EnterpriseType(const std::string& message, const std::string& nsrsbh) {
    std::size_t at = nsrsbh.empty() ? std::string::npos : message.find(nsrsbh);
    // The character after the number is skipped. When the number does not occur the text is taken
    // from the n-th byte on, as the search result 0 has it.
    std::size_t from = (at == std::string::npos ? 0 : at) + nsrsbh.size();
    // One character, not one byte: the separator may be a Chinese character.
    if (at != std::string::npos && from < message.size()) {
        unsigned char lead = static_cast<unsigned char>(message[from]);
        from += lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    }
    if (from >= message.size()) return {};
    std::string rest = message.substr(from);
    std::size_t equals = rest.find('=');
    return equals == std::string::npos ? std::string() : rest.substr(0, equals);
}

std::string SplitPeriodReply(const std::string& message, std::string& period, std::string& deadline,
                             std::string& month) {
    std::size_t first = message.find(';');
    if (first == std::string::npos) return "获取的所属期有误";
    period = message.substr(0, first);
    std::string rest = message.substr(first + 1);
    std::size_t second = rest.find(';');
    if (second == std::string::npos) return "获取的勾选操作时间有误";
    deadline = rest.substr(0, second);
    month = rest.substr(second + 1);
    // The refund month ends up in every later query: only a real month "yyyymm" is taken.
    if (!IsRefundMonth(month)) return "获取退税月份有误";
    return {};
}

int GetSsq(std::string& skssq, std::string& qrjzr, std::string& kprqq, std::string& kprqz, std::string& tsskssq) {
    std::string message;
    int result = FpdkHqssq(message);
    if (result != 1) {
        Notice("获取所属期失败");
        Log("GetSsq-error", "GetSsq-获取所属期失败：" + std::to_string(result));
        return 0;
    }
    Log("GetSsq-success", "GetSsq-获取所属期为：" + message);
    std::string problem = SplitPeriodReply(message, skssq, qrjzr, tsskssq);
    if (!problem.empty()) {
        Notice(problem);
        return 0;
    }
    std::string qrgy;
    if (FpdkQrgycx(qrgy) != 1) {
        Log("GetSsq-Error:", "获取开票日期起、至失败qrgycx返回：" + qrgy);
        return 0;
    }
    std::string range;
    FpdkGetKey(6, range);
    if (range.empty()) {
        Log("GetSsq-Error:", "获取开票日期起、至失败GetKey6返回：" + range);
        Notice("获取开票日期起、至失败");
        return 0;
    }
    Log("GetSsq-Success:", "GetKey6返回：" + range);
    std::size_t dash = range.find('-');
    if (dash == std::string::npos) {
        Log("init-qrgycx:", "获取开票日期起、止的数据有误");
        kprqq.clear();
        kprqz = range;
    } else {
        kprqq = range.substr(0, dash);
        kprqz = range.substr(dash + 1);
    }
    return 10;
}

void ApplyTaxPeriod(const std::string& skssq, const std::string& qrjzr, const std::string& kprqq,
                    const std::string& tsskssq) {
    UpdateNsrSsq(skssq, DashedDate(qrjzr), kprqq.empty() ? std::string() : DashedDate(kprqq), ServiceToday(), tsskssq,
                 F_Nsrsbh);
    GetNsrxxInfo(F_Nsrsbh);
    F_Skssq = DbSkssq.substr(0, 6);
    std::string label = SelectionMonthLabel(F_Skssq);
    if (Hooks().showPeriod) Hooks().showPeriod(DbKprqq, DbKprqz, label);
    Log("init ", "更新的界面串： " + label);
}

int MyLogin(const std::string& address, const std::string& nsrsbh, const std::string& zskl, const std::string& ptmm) {
    std::string password = zskl;
    bool changed = false;
    bool untried = false;  // a password the user confirmed that no attempt has used yet
    int counter = 0;
    int code = 0;
    int resetDialogs = 0;
    Log("MyLogin-before", "szDkWeb_Par=" + address);
    while ((counter <= 1 && code != 1 && code != 3) || code == kLoginNoDevice || untried) {
        const std::string start = "szDkWeb_Par=" + address + ",szNsrsbh=" + nsrsbh;
        Log("MyLogin-start", start);
        untried = false;
        try {
            code = FpdkLogin(address, nsrsbh, password, ptmm);
        } catch (const std::exception& e) {
            Log(e.what(), start);
        }
        if (code == 1 || code == 3) {
            Log("MyLogin-SaveParm", "登陆成功");
            if (changed) {
                if (SaveChangedPassword(nsrsbh, password)) {
                    F_Zskl = password;
                    Log("MyLogin-SaveParm", "修改密码后登陆成功，保存密码！");
                } else {
                    Notice("本次登陆成功但密码保存失败，\n请到主界面上修改并保存密码！");
                    Log("MyLogin-SaveParm", "修改密码后登陆成功，保存密码失败！");
                }
            }
            return 1;
        }
        if (code == kLoginNoDevice) {
            Log("MyLogin-otherError", "尚未连接设备");
            if (!Ask("登录失败", "尚未连接设备，退出请点击【取消】,\n等待插入设备点击【重试】后登录。", "重试", "取消"))
                return 0;
            ++counter;
            continue;
        }
        if (code == kLoginCancel) return 0;
        // A rejected login: the user may type the certificate password again (twice at most). A
        // password typed here is always tried once, even when the attempts are used up.
        if (resetDialogs >= 2) break;
        ++resetDialogs;
        std::optional<std::string> typed = Hooks().resetPassword ? Hooks().resetPassword() : std::nullopt;
        if (!typed || typed->empty()) return 0;
        password = *typed;
        changed = true;
        untried = true;
        ++counter;
    }
    return 0;
}

int LoginWithProxy() {
    if (F_ProxyYN == "Y") {
        int port = 0;
        try {
            std::size_t used = 0;
            port = std::stoi(F_ProxyPort, &used, 10);
            if (used != F_ProxyPort.size()) throw std::invalid_argument("port");
        } catch (const std::exception&) {
            Notice("代理端口“" + F_ProxyPort + "”不是有效的数字");
            return 0;
        }
        Log("MyLogin", "代理登录信息,F_ProxyServer:" + F_ProxyServer + "port:" + std::to_string(port) +
                           "F_ProxyUserName:" + F_ProxyUserName);
        FpdkLoginDL(F_ProxyServer, port, F_ProxyUserName, F_ProxyPassword);
    }
    return MyLogin(F_SfUrl, F_Nsrsbh, F_Zskl, "");
}

int init() {
    if (F_Zskl.empty()) {
        // Without a certificate password there is nothing to log in with: say so instead of
        // closing the program without a word.
        Notice(kNoCertificatePasswordText);
        return 0;
    }
    try {
        if (LoginWithProxy() == 0) return 0;
        std::string message;
        if (FpdkNsrcx(message) == 0) return 0;
        Log("MyLogin", "获取企业信息：" + message);
        std::string type = EnterpriseType(message, F_Nsrsbh);
        Log("MyLogin", "企业信息：" + type);
        if (type != "WM") return kInitNotForeignTrade;
        std::string skssq, qrjzr, kprqq, kprqz, tsskssq;
        if (GetSsq(skssq, qrjzr, kprqq, kprqz, tsskssq) != 10) return 0;
        ApplyTaxPeriod(skssq, qrjzr, kprqq, tsskssq);
    } catch (const FpdkError& e) {
        Notice(e.what());
        return 0;
    }
    return downLoadData(1) == 1 ? kInitStarted : kInitFirstDownloadFailed;
}

}  // namespace quarn
