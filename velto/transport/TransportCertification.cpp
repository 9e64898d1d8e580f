// Single certification requests of transport and motor-vehicle invoices.
#include "velto/transport/TransportCertification.h"

#include <stdexcept>
#include <vector>

#include "platform/net/PostData.h"
#include "platform/text/TextCodec.h"
#include "velto/service/AcceptTransport.h"
#include "velto/service/PrivateFile.h"
#include "velto/service/RequestEncoding.h"
#include "velto/service/RequestJson.h"
#include "velto/service/ServiceHooks.h"
#include "velto/transport/TransportRequest.h"

namespace velto::transport {
namespace {

// Carries out one online certification from filled-in fields to a CertificationOutcome. The two
// freight kinds share SubmitLineRequest, which encodes a form request and reads a line-based
// reply; motor-vehicle invoices go through SubmitJdcCertification with JSON and a reply of their
// own. Both hand the finished body to Send, which picks the acceptance framework or the posting
// library by a setting. Failures end up as notices and result codes, and an outer catch marks
// unexpected ones netFailed. The certifier keeps no state between requests apart from its settings
// and the acceptance call.
constexpr std::size_t kReplyBufferBytes = 8192;
constexpr const char* kLogCategory = "日志";
constexpr const char* kNetworkError = "网络连接错误";
constexpr const char* kConnectionException = "与服务器连接发生异常";
constexpr const char* kReplyNotRead =
    "服务器返回的认证结果过长，无法读取，本张发票仍为待认证。请稍后重新认证，仍不成功时请与当地服务单位联系。";
constexpr const char* kOperatorMissing = "运输发票认证操作员代码或密码未设置，请先在系统设置中填写。";

using platform::text::DecodeReplyText;
using platform::text::Utf8ToGbk;

// Strips blanks only, not tabs or line ends. The all-blank case returns early because
// find_first_not_of gives npos there, which substr would reject with an exception.
std::string Trim(const std::string& text) {
    std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

// The framework call is set from the start, so SetAcceptanceTransport is needed only to replace
// it.
TransportCertifier::TransportCertifier(TransportSettings settings)
    : settings_(std::move(settings)), acceptance_(ysfpPostDataToShouLi) {}

TransportCertifier::Sent TransportCertifier::Send(const std::string& request) {
    Sent sent;
    if (settings_.acceptFramework) {
        // Calling an empty std::function throws, so a cleared transport is turned into an ordinary
        // failed send with its own text.
        if (!acceptance_) {
            sent.reply = "受理框架不可用";
            return sent;
        }
        // The framework answers through a file; each request gets a private one.
        PrivateFile replyFile("kolmar");
        // Only 0 counts as success. The reply argument is filled either way, with reply bytes or
        // with failure text, so ok must be looked at before the reply is parsed.
        sent.ok = acceptance_(request, replyFile.Path(), sent.reply, settings_.transportUrl) == 0;
        return sent;
    }
    platform::net::PostingSettings posting;
    posting.proxyUser = settings_.proxyUser;
    posting.proxyPassword = settings_.proxyPassword;
    posting.connectTimeoutMs = settings_.connectTimeoutMs;
    posting.totalTimeoutMs = settings_.totalTimeoutMs;
    std::vector<char> buffer(kReplyBufferBytes, '\0');
    std::string taxpayer = Utf8ToGbk(settings_.taxpayerNumber);
    std::string url = ServiceUrl();
    unsigned char status =
        platform::net::PostData(posting, taxpayer.c_str(), "", "", url.c_str(), settings_.proxyHost.c_str(),
                                settings_.proxyPort, request.c_str(), buffer.data(), buffer.size(), "", "");
    sent.ok = status == platform::net::kPostOk;
    // Kept apart from ok so that the freight path can tell an answer that did not fit from a send
    // that failed; both have ok false.
    sent.tooLong = status == platform::net::kPostReplyTooLarge;
    // Copies up to the first zero byte. As the buffer starts zero-filled, a call that writes
    // nothing leaves an empty reply.
    sent.reply.assign(buffer.data());
    return sent;
}

CertificationOutcome TransportCertifier::SubmitLineRequest(const std::string& request, const std::string& logCopy,
                                                           const std::string& number, const std::string& code,
                                                           bool logTaxpayer, bool lfFallback) {
    // Starts with result -1, an unchanged stamp and netFailed false; the early returns below rely
    // on these defaults.
    CertificationOutcome out;
    try {
        // Tested before anything is logged, encoded or sent, so a refusal here leaves no trace of
        // a request and is reported as notSent.
        if (settings_.operatorCode.empty() || settings_.operatorPassword.empty()) {
            out.notSent = true;
            out.notices.push_back({kOperatorMissing, "提示", MessageIcon::Error});
            return out;
        }
        // Log this copy and not the request itself, which carries the operator password.
        LogFolder(settings_.dataFolder, kLogCategory, logCopy);
        std::string encoded;
        if (!EncodeRequestText(Utf8ToGbk(request), encoded)) {
            out.notSent = true;
            out.notices.push_back({"请求加密失败：未配置认证服务公钥", "提示", MessageIcon::Error});
            return out;
        }
        // Number and code travel beside the encoded text, and all three have to be GBK by this
        // point.
        std::string body = YsrzBody(Utf8ToGbk(number), Utf8ToGbk(code), encoded);

        Sent sent;
        // An exception while sending or logging the reply is an ordinary failure: its text becomes
        // a notice and the result stays -1. Anything thrown outside this inner block reaches the
        // outer catch and gives -5 with netFailed set.
        try {
            sent = Send(body);
            if (logTaxpayer) LogFolder(settings_.dataFolder, kLogCategory, settings_.taxpayerNumber);
            // Reply bytes need decoding for the log, whereas a failure text is already UTF-8.
            LogFolder(settings_.dataFolder, kLogCategory, sent.ok ? DecodeReplyText(sent.reply) : sent.reply);
            if (!sent.ok) {
                if (sent.tooLong) {
                    // The service answered, but what it answered cannot be read: nothing is known to
                    // be certified, so the invoice stays pending and can be certified again.
                    out.result = kYsReplyNotRead;
                    out.notices.push_back({kReplyNotRead, "提示", MessageIcon::Error});
                    return out;
                }
                out.notices.push_back({sent.reply, "提示", MessageIcon::Error});
                return out;
            }
        } catch (const std::exception& e) {
            out.notices.push_back({e.what(), "提示", MessageIcon::Error});
            return out;
        }

        LineReply reply = ParseLineReply(sent.reply, lfFallback);
        // No code could be read, so nothing is known about the invoice: the result stays -1 and
        // the stamp is left alone.
        if (reply.status == LineReply::Status::CodeUnreadable) {
            out.notices.push_back({kNetworkError, "系统提示", MessageIcon::Warning});
            out.stamp = Stamp::Unchanged;
            return out;
        }
        out.result = reply.code;
        // The first 19 bytes are the length of "yyyy-mm-dd hh:mm:ss". The time is taken for
        // whatever code came back, not just for 0, and a shorter line leaves it unset.
        if (reply.line3 && reply.line3->size() >= 19) out.certificationTime = reply.line3->substr(0, 19);
        // A pass counts only for the invoice that was sent. Code and number are compared
        // separately, so both may add a notice. If 00012345 was sent and 00012346 came back, the
        // result turns from 0 to 252, and the branches below then stamp it NotPassed and add the
        // service's message too.
        if (out.result == 0 && reply.line3) {
            std::string returnedCode, returnedNumber;
            ReturnedInvoice(DecodeReplyText(*reply.line3), returnedCode, returnedNumber);
            if (Trim(code) != returnedCode) {
                out.notices.push_back({"当前认证发票代码[" + Trim(code) + "]与认证返回结果发票代码[" + returnedCode + "]不一致",
                                       "系统提示", MessageIcon::Warning});
                out.result = 252;
            }
            if (Trim(number) != returnedNumber) {
                out.notices.push_back({"当前认证发票号码[" + Trim(number) + "]与认证返回结果发票号码[" + returnedNumber +
                                           "]不一致",
                                       "系统提示", MessageIcon::Warning});
                out.result = 252;
            }
        }
        std::string message = DecodeReplyText(reply.message);
        if (out.result == 0) {
            out.stamp = Stamp::Passed;
        } else if (out.result == 520 || out.result == 530) {
            out.stamp = Stamp::Passed;
            out.notices.push_back({message, "系统提示", MessageIcon::Warning});
        } else {
            out.stamp = Stamp::NotPassed;
            out.notices.push_back({message, "系统提示", MessageIcon::Warning});
        }
        return out;
    } catch (const std::exception& e) {
        // Built afresh so that no half-set stamp, time or result survives. Notices gathered so far
        // are moved in first, which keeps them in the order they arose.
        CertificationOutcome failed;
        failed.result = -5;
        failed.netFailed = true;
        failed.notices = std::move(out.notices);
        failed.notices.push_back({kConnectionException, "", MessageIcon::None});
        failed.notices.push_back({e.what(), "系统提示", MessageIcon::Warning});
        return failed;
    }
}

// Both request texts are built before SubmitLineRequest is entered, so an exception from the
// builder reaches the caller instead of becoming a -5 outcome. The issue date is added afterwards
// and is thus present on failed outcomes as well.
CertificationOutcome TransportCertifier::SubmitYsCertification(const FreightFields& fields) {
    CertificationOutcome out =
        SubmitLineRequest(BuildYsrzRequest(fields, settings_.operatorCode, settings_.operatorPassword),
                          BuildYsrzRequest(fields, settings_.operatorCode, ""), fields.number, fields.code, true, false);
    out.kprqText = KprqText(fields.year, fields.month, fields.day);
    return out;
}

// Differs from the freight request in its builder and in two switches: the taxpayer number is not
// logged, and the reply parser is allowed its fallback.
CertificationOutcome TransportCertifier::SubmitHyCertification(const FreightVatFields& fields) {
    CertificationOutcome out =
        SubmitLineRequest(BuildHyRequest(fields, settings_.operatorCode, settings_.operatorPassword),
                          BuildHyRequest(fields, settings_.operatorCode, ""), fields.number, fields.code, false, true);
    out.kprqText = KprqText(fields.year, fields.month, fields.day);
    return out;
}

CertificationOutcome TransportCertifier::SubmitJdcCertification(const MotorVehicleFields& fields) {
    CertificationOutcome out;
    // Set before the try block so that the catch at the end can copy it into the fresh outcome.
    out.kprqText = KprqText(fields.year, fields.month, fields.day);
    try {
        std::string request = BuildAuthCarRequest(fields);
        LogFolder(settings_.dataFolder, kLogCategory, request);
        std::string json;
        // Success is 1 here, unlike the framework call, where it is 0.
        if (ComposeRequestJson(Utf8ToGbk(request), "authCar", &json) != 1) {
            out.notSent = true;
            out.notices.push_back({"拼请求报文异常", "提示", MessageIcon::Error});
            return out;
        }
        LogDaily("UpData", "JXLog", "拼请求报文：" + DecodeReplyText(json));

        Sent sent;
        try {
            sent = Send(json);
            LogFolder(settings_.dataFolder, kLogCategory, sent.ok ? DecodeReplyText(sent.reply) : sent.reply);
            // The acceptance framework and the posting library show their own failure.
            if (!sent.ok) return out;
        } catch (const std::exception& e) {
            // A failed send is logged and shown, but netFailed stays false; only the outer catch
            // sets it.
            std::string text = std::string(kConnectionException) + e.what();
            LogFolder(settings_.dataFolder, kLogCategory, text);
            out.notices.push_back({text, "提示", MessageIcon::Error});
            return out;
        }

        AuthCarReply reply = ReadAuthCarReply(sent.reply);
        switch (reply.kind) {
        // The service refused to judge the invoice, so the result stays -1 and the stamp
        // unchanged, in contrast to NotPassed, which is a verdict and gives 1.
        case AuthCarReply::Kind::ServiceError:
            out.notices.push_back({reply.message, "提示", MessageIcon::Warning});
            return out;
        case AuthCarReply::Kind::NotPassed:
            out.notices.push_back({reply.message, "提示", MessageIcon::Warning});
            out.stamp = Stamp::NotPassed;
            out.result = 1;
            return out;
        case AuthCarReply::Kind::Passed:
            out.certificationTime = reply.time;
            // A repeated certification still counts as passed with result 0; the notice merely
            // tells the user.
            if (reply.repeated) out.notices.push_back({"当前发票已认证，不得重复认证!", "提示", MessageIcon::Warning});
            out.stamp = Stamp::Passed;
            out.result = 0;
            return out;
        // Thrown on purpose to reach the catch below, which logs the reader's error, shows a
        // general notice and sets netFailed.
        case AuthCarReply::Kind::Unreadable: throw std::runtime_error(reply.error);
        }
        return out;
    } catch (const std::exception& e) {
        CertificationOutcome failed;
        failed.kprqText = out.kprqText;
        failed.netFailed = true;
        LogFolder(settings_.dataFolder, kLogCategory, e.what());
        failed.notices.push_back({"认证结果文件解析异常", "系统提示", MessageIcon::Warning});
        return failed;
    }
}

}  // namespace velto::transport
