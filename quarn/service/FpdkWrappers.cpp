/*
 * Stands between the application and the one service object kept in CurrentFpdkHelper. FpdkLogin
 * or FpdkLoginDL creates that object, and the other wrappers reach it through Held, so one of the
 * two must have run first. The wrappers log to "JXLog" and translate the service's codes, so that
 * callers read 1 as success even where the service says 0. Outside FpdkLogin, an FpdkError is not
 * caught here and reaches the caller.
 */
#include "quarn/service/FpdkWrappers.h"

#include "platform/text/TextCodec.h"
#include "quarn/app/QuarnLog.h"
#include "quarn/app/QuarnShared.h"
#include "quarn/service/ServiceHooks.h"

namespace quarn {

namespace {

// Tests only that an object exists, not that its login succeeded. The reference ends with the next
// FpdkLogin or FpdkLoginDL, which destroys the object, so it should not be kept.
FPDKHelper& Held() {
    if (!CurrentFpdkHelper) throw FpdkError("尚未登录发票抵扣服务");
    return *CurrentFpdkHelper;
}

// The tag comes first here, while WriteLog takes the text first.
void Log(const std::string& tag, const std::string& text) { WriteLog(text, tag, "JXLog"); }

// The common form of the query wrappers: code 1 is success.
int SimpleCall(int (FPDKHelper::*call)(), std::string& text, const char* successTag, const char* errorTag,
               const char* failureLabel) {
    FPDKHelper& helper = Held();
    int code = (helper.*call)();
    // Filled on both paths, so after a 0 the caller finds the service's reason in `text`.
    text = helper.RetMess();
    if (code == 1) {
        Log(successTag, "retCode:" + std::to_string(code));
        Log(successTag, "retMess:" + text);
        return 1;
    }
    Log(errorTag, "retCode:" + std::to_string(code));
    Log(errorTag, failureLabel + text);
    // All refusals become 0; the service's own code remains only in the log.
    return 0;
}

}  // namespace

// Puts in one break at most; what follows it may be of any length. The limit counts GBK bytes, two
// for a Chinese character, so 24 allows twelve of them. The remainder is cut by the head's size in
// UTF-8 bytes, since `message` is UTF-8.
std::string WrapMessage(const std::string& message, std::size_t maxBytes, const std::string& lineBreak) {
    if (platform::text::GbkByteLength(message) <= maxBytes) return message;
    std::string head = platform::text::CutUtf8ForGbk(message, maxBytes);
    return head + lineBreak + message.substr(head.size());
}

// Makes one attempt and leaves repeating it to the caller, who acts on kLoginRetry. Codes 1 and 3
// are returned as successes, and an exception ends in a notice and 0.
int FpdkLogin(const std::string& address, const std::string& nsrsbh, const std::string& zskl, const std::string& ptmm) {
    CurrentFpdkHelper.reset();
    CurrentFpdkHelper = std::make_unique<FPDKHelper>();
    FPDKHelper& helper = *CurrentFpdkHelper;
    try {
        helper.SetDkWeb(address);
        helper.SetNsrsbh(nsrsbh);
        helper.SetZskl(zskl);
        helper.SetPtmm(ptmm);
        // Only the address and the taxpayer number are logged; the two passwords are left out and
        // must stay so.
        Log("login-before", "URL=" + address + ",SH=" + nsrsbh);
        int code = helper.Login();
        Log("login", "ret：" + std::to_string(code));
        if (code == 1 || code == 3) {
            Log("login-end", "retMess" + helper.RetMess());
            return code;
        }
        std::string message = helper.RetMess();
        Log("login-Error", "retCode:" + std::to_string(code));
        Log("login-Error", "retMess:" + message);
        Log("login-Error", "retMess长度:" + std::to_string(platform::text::GbkByteLength(message)));
        // The missing device is recognised by the message text, not by a code. It gets its own
        // result without the retry question, so the caller can respond to it separately.
        if (message.find("未插USBKEY") != std::string::npos) {
            Log("login-end", "retMess" + helper.RetMess());
            return kLoginNoDevice;
        }
        // A service that cannot be reached comes here too: Login does not throw for it but gives
        // -1 with the reason as its message.
        bool retry = Ask("登录服务失败",
                         "返回代码：" + std::to_string(code) + "；描述：" + WrapMessage(message, 24, "\n") + "。", "重试",
                         "取消");
        return retry ? kLoginRetry : kLoginCancel;
    } catch (const std::exception& e) {
        Notice("登陆失败", e.what());
        Log("login-end", std::string("e.Message") + e.what());
        return 0;
    }
}

// Prepares the proxy without contacting the service. FpdkLogin replaces this object, yet the
// setting lasts, because SetProxy also stores it for the process and the next object's constructor
// copies it. The proxy password is kept out of the log.
void FpdkLoginDL(const std::string& host, int port, const std::string& user, const std::string& password) {
    CurrentFpdkHelper.reset();
    CurrentFpdkHelper = std::make_unique<FPDKHelper>();
    Log("loginDL-before", "szProxy=" + host + ",wProxyPort=" + std::to_string(port) + ",proUname=" + user);
    CurrentFpdkHelper->SetProxy(host, port, user, password);
    Log("loginDL-over", "SUCCESS");
}

int FpdkHqssq(std::string& text) {
    return SimpleCall(&FPDKHelper::Hqssq, text, "hqssq-Success", "hqssq-Error", "retMess=");
}

int FpdkQrgycx(std::string& text) {
    return SimpleCall(&FPDKHelper::Qrgycx, text, "qrgycx-Success", "qrgycx-Error", "retMess=");
}

int FpdkNsrcx(std::string& text) {
    return SimpleCall(&FPDKHelper::Nsrcx, text, "Nsrcx-Success", "Nsrcx-Error", "retMess:");
}

int FpdkTsQrhz(std::string& text) {
    return SimpleCall(&FPDKHelper::TsQrhz, text, "TsQrhz-Success", "TsQrhz-Error", "retMess:");
}

// Must follow the query whose result it reads, before any other call. It returns 1 even for a
// missing item, so the caller has to test `text` for emptiness.
int FpdkGetKey(int item, std::string& text) {
    FPDKHelper& helper = Held();
    helper.GetKey(item, text);
    Log("GetKey-Success", "szdata:" + std::to_string(item));
    Log("GetKey-Success", "retMess:" + helper.RetMess());
    return 1;
}

// Unlike the simple queries it hands back the service's own code on failure, so the caller can
// tell -1, no usable answer, from a refusal. On success `text` is the record text that
// CountInString and WriteFPDB read.
int FpdkQuarncx(const std::string& fpdm, const std::string& fphm, const std::string& kprqq, const std::string& kprqz,
                const std::string& xfsbh, int qrzt, int fpzt, std::string& text) {
    FPDKHelper& helper = Held();
    Log("Quarncx-parameter", "fpdm:" + fpdm + ",fphm:" + fphm + ",kprq_q:" + kprqq + ",kprq_z:" + kprqz +
                                 ",xfsbh:" + xfsbh + ",qrzt:" + std::to_string(qrzt) + ",gxzt:-1,fpzt:" +
                                 std::to_string(fpzt));
    int code = helper.Quarncx(fpdm, fphm, kprqq, kprqz, xfsbh, qrzt, -1, fpzt);
    text = helper.RetMess();
    if (code == 1) {
        Log("Quarncx-success", "retCode:" + std::to_string(code));
        // The record text can be megabytes: its size is logged, not the text.
        Log("Quarncx-success", "retMess:" + std::to_string(text.size()) + " bytes");
        return 1;
    }
    Log("Quarncx-Error", "retCode:" + std::to_string(code));
    Log("Quarncx-Error", "retMess:" + text);
    return code;
}

int FpdkTsFpgx(const std::string& codes, const std::string& numbers, const std::string& dates,
               const std::string& states) {
    FPDKHelper& helper = Held();
    Log("Fpgx-parm", "fpdm=" + codes + ",fphm=" + numbers + ",kprq=" + dates + ",zt=" + states);
    int code = helper.Quarntj(codes, numbers, dates, states);
    std::string message = helper.RetMess();
    // The submission succeeds with 0, which becomes 1 for the caller; a service code of 1 is
    // therefore an error here and gives 0.
    if (code == 0) {
        Log("TsFpgx-success", "retCode:" + std::to_string(code));
        Log("TsFpgx-success", "retMess:" + message);
        return 1;
    }
    Log("TsFpgx-Error", "retCode:" + std::to_string(code));
    Log("TsFpgx-Error", "retMess:" + message);
    Notice("保存失败", "返回代码：" + std::to_string(code) + "；描述：" + WrapMessage(message, 22, "\r\n") + "。", "确定");
    return 0;
}

int FpdkTsQrgx(std::string& text) {
    FPDKHelper& helper = Held();
    int code = helper.TsQrgx();
    text = helper.RetMess();
    // Code 1 alone is not enough: the message must be exactly "Y", and anything else counts as not
    // done.
    if (code == 1 && text == "Y") {
        Log("TsQrgx-Success", "retCode:" + std::to_string(code));
        Log("TsQrgx-Success", "retMess:" + text);
        return 1;
    }
    Log("TsQrgx-Error", "retCode:" + std::to_string(code));
    Log("TsQrgx-Error", "retMess:" + text);
    return 0;
}

int FpdkDownloadTs(const std::string& month) {
    FPDKHelper& helper = Held();
    Log("downloadBigYTS-parm", "skssq=" + month);
    // The folder is given with its closing slash because DownloadTs appends the file name
    // directly. A 0 means the archive has been written, as a missing attachment or a failed write
    // throws instead.
    int code = helper.DownloadTs(month, appPath + "Download/");
    if (code == 0) {
        Log("downloadBigYTS-Success", "retCode:" + std::to_string(code));
        Log("downloadBigYTS-Success", "retMess:" + helper.RetMess());
        return 1;
    }
    Log("downloadBigYTS-Error", "retCode:" + std::to_string(code));
    Log("downloadBigYTS-Error", "retMess=" + helper.RetMess());
    // Callers take 1 for success: a refusal with the code 1 must not read as one.
    return code == 1 ? 0 : code;
}

}  // namespace quarn
