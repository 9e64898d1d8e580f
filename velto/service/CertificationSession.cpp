// The certification-service client of one session.
#include "velto/service/CertificationSession.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <vector>

#include "platform/net/HttpClient.h"
#include "platform/text/TextCodec.h"
#include "velto/service/AcceptTransport.h"
#include "velto/service/HttpAcceptFramework.h"
#include "velto/service/LineReply.h"
#include "velto/service/CodeMessages.h"
#include "velto/service/ReplyEnvelope.h"
#include "velto/service/RequestEncoding.h"
#include "velto/service/RequestJson.h"
#include "velto/service/PrivateFile.h"
#include "velto/service/ServiceHooks.h"
#include "velto/service/SubmitQuery.h"

namespace velto {

using platform::text::DecodeReplyText;
using platform::text::GbkToUtf8;

namespace {

// Result of the acceptance-framework route when no framework is installed.
constexpr int kAcceptanceUnavailable = -1;

// Shown by rzLogin for several different failures: the query cannot be encoded, the acceptance
// framework fails, or an exception ends the exchange. The cause itself is not shown to the user.
constexpr const char* kLoginFailed = "网络连接错误，\n登录税局网络认证服务器失败。";
constexpr const char* kNetworkError = "网络连接错误";

// clear() alone resets the length and leaves the old characters in the buffer, so they are
// overwritten first. The callers use it on query texts, which carry passwords in clear until they
// are encoded.
void Wipe(std::string& secret) {
    std::fill(secret.begin(), secret.end(), '\0');
    secret.clear();
}

// Request texts are held in GBK, so they pass through here before they are joined to a log line.
std::string Utf8Of(const std::string& gbk) { return GbkToUtf8(gbk); }

}  // namespace

// No member changes settings_ afterwards. A password changed with rzChangeServerPwd therefore
// takes effect in later requests only through a session built with new settings.
CertificationSession::CertificationSession(CertificationSettings settings)
    : settings_(std::move(settings)), acceptance_(PostDataToShouLi) {}

// Both addresses append a path that begins with a slash, so serverUrl has to be given without a
// trailing one.
std::string CertificationSession::FormPostUrl() const { return settings_.serverUrl + "/wlrz/WlrzJmjControlServlet"; }
std::string CertificationSession::SecurePostUrl() const { return settings_.serverUrl + "/wlrz/fpwlrz.do"; }

// Settings and arguments are UTF-8. Each text value is converted before it goes into a query,
// because the finished query is encoded or wrapped in JSON as a whole.
std::string CertificationSession::Gbk(const std::string& utf8) const { return platform::text::Utf8ToGbk(utf8); }

// Built anew for each request, so a trace installed by SetHttpTrace applies from the next one on.
// The proxy's host and port are not part of it; they go to PostData as separate arguments.
platform::net::PostingSettings CertificationSession::Posting() const {
    platform::net::PostingSettings posting;
    posting.proxyUser = settings_.proxyUser;
    posting.proxyPassword = settings_.proxyPassword;
    posting.connectTimeoutMs = settings_.connectTimeoutMs;
    posting.totalTimeoutMs = settings_.totalTimeoutMs;
    // A request handed an empty address goes to the service's JSON address.
    posting.emptyAddressUrl = SecurePostUrl();
    posting.trace = trace_;
    return posting;
}

// Both routes end in the same Outcome, so callers test only ok and never compare result
// themselves: the framework succeeds with 0, the posting layer with kPostOk. The url matters to
// the posting route alone, since the framework is handed serverUrl instead.
CertificationSession::Outcome CertificationSession::Send(const std::string& request, const std::string& url,
                                                         const std::string& replyFile) {
    Outcome outcome;
    if (ChooseVatTransport(settings_) == VatTransport::AcceptanceFramework) {
        // SetAcceptanceTransport may have installed an empty transport. That is reported as an
        // ordinary failed Outcome, so callers take their usual transport failure path and rzSubmit
        // keeps the text as its failure reason.
        if (!acceptance_) {
            outcome.result = kAcceptanceUnavailable;
            outcome.reply = "受理框架不可用";
            return outcome;
        }
        // The framework always answers through a file: without a caller's file it gets a private one.
        std::optional<PrivateFile> ownFile;
        // ownFile is declared outside this condition so that it still exists while the framework
        // works with its path. It ends when Send returns, and by then the answer has to be in
        // outcome.reply.
        if (replyFile.empty()) ownFile.emplace("RzSub");
        outcome.result = acceptance_(request, ownFile ? ownFile->Path() : replyFile, outcome.reply, settings_.serverUrl);
        outcome.ok = outcome.result == 0;
        return outcome;
    }
    // The reply is taken whole (a month's detail query runs to megabytes), up to the posting layer's cap.
    std::string taxpayer = Gbk(settings_.taxpayerNumber);
    std::string proxy = settings_.proxyHost;
    unsigned char status = platform::net::PostData(Posting(), taxpayer.c_str(), "", "", url.c_str(), proxy.c_str(),
                                                   settings_.proxyPort, request.c_str(), outcome.reply,
                                                   replyFile.c_str(), "");
    outcome.result = status;
    outcome.ok = status == platform::net::kPostOk;
    return outcome;
}

// Does not consult ChooseVatTransport, so it tests the direct connection even in a session whose
// requests go through the framework. codeText is written only when the result is false.
bool CertificationSession::CheckServiceReachable(const std::string& request, std::string& codeText) {
    std::string reply;
    std::string taxpayer = Gbk(settings_.taxpayerNumber);
    std::string proxy = settings_.proxyHost;
    std::string url = SecurePostUrl();
    unsigned char status = platform::net::PostData(Posting(), taxpayer.c_str(), "", "", url.c_str(), proxy.c_str(),
                                                   settings_.proxyPort, request.c_str(), reply, "", "");
    if (status == platform::net::kPostOk) return true;
    // A missing answer is translated into the framework's own code, so the caller can explain it
    // in the same terms. Other statuses are given in decimal: to_string promotes the unsigned char
    // to int, so a status of 7 becomes "7" and not a control character.
    codeText = status == platform::net::kPostFailed ? std::to_string(kFrameworkNetworkDown) : std::to_string(status);
    return false;
}

// Goes straight through HttpClient whichever VAT transport is chosen. On failure only error is set
// and reply keeps its previous content; on success only reply is set.
bool CertificationSession::FormPost(const std::string& url, const std::string& body, std::string& reply,
                                    std::string& error) {
    platform::net::HttpSettings http;
    http.proxyHost = settings_.proxyHost;
    http.proxyPort = settings_.proxyPort;
    http.proxyUser = settings_.proxyUser;
    http.proxyPassword = settings_.proxyPassword;
    http.connectTimeoutMs = settings_.connectTimeoutMs;
    http.totalTimeoutMs = settings_.totalTimeoutMs;
    platform::net::HttpClient client(http);
    if (trace_) client.SetTrace(trace_);
    platform::net::HttpReply answer = client.Post(url, body, platform::net::RequestContentType(body));
    if (!answer.Ok()) {
        // Tells two failures apart: if the server answered, the status is the reason, for example
        // "HTTP 404"; if no exchange took place, the client's own error text is.
        error = answer.exchanged ? "HTTP " + std::to_string(answer.status) : answer.error;
        return false;
    }
    reply = std::move(answer.body);
    return true;
}

bool CertificationSession::EncodedForm(const std::string& query, std::string& form) {
    std::string encoded;
    // On failure form is left untouched, and the callers have to stop there: each of them checks
    // the result before posting, so a query that could not be encoded is not sent in clear.
    if (!EncodeRequestText(query, encoded)) {
        LogDaily("EncodeRequest", "JXLog", "请求加密失败：未配置认证服务公钥");
        return false;
    }
    // The form text ends with the line break the service has always received after it.
    form = "ENCODE=" + encoded + "\r\n";
    return true;
}

// ---- Certification of one invoice ----

int CertificationSession::rzSubmit(velto::scan::ScanInvoiceRecord* record) {
    // Everything a caller may read after the call is reset before the first possible return, so an
    // early failure cannot show the previous invoice's time, message, envelope or failure reason.
    replyTimeText_.clear();
    replyMessageText_.clear();
    lastSubmitReply_ = ReplyEnvelope{};
    lastFailure_.clear();
    try {
        if (record == nullptr || record->recognition == nullptr || record->detail == nullptr) return -1;
        SubmitQuery query;
        bool built = BuildSubmitQuery(*record, settings_.fixedAssetMode, query);
        // Copied before built is tested, so that a caller can still ask for the cipher form of an
        // invoice whose query was refused. mytx_ below is taken over only from a query that was
        // built.
        cipherShortForm_ = query.cipherShortForm;
        cipherLength_ = query.cipherLength;
        if (!built) {
            LogDaily("rzSubmit", "JXLog",
                     "密文长度" + std::to_string(record->recognition->Cipher().size()) + "不符，未发送认证请求");
            return -1;
        }
        mytx_ = query.mytx;
        if (query.antiCounterfeitForm) LogFolder(settings_.appFolder, "日志", "szpara = " + Utf8Of(query.text));

        std::string json;
        // ComposeRequestJson reports success with 1, not with 0 as the session's own methods do;
        // any other value ends the call before something is sent.
        if (ComposeRequestJson(query.text, "authInvoice", &json) != 1) return -1;
        LogDaily("rzSubmit", "JXLog", "拼请求报文：" + Utf8Of(json));
        LogSubmit(settings_.appFolder, Utf8Of(json));

        // The reply is read from memory; no reply file is left behind.
        Outcome sent = Send(json, "", "");
        // Logged before the outcome is tested, so failed attempts leave their result code in the
        // log too.
        LogSubmit(settings_.appFolder, "rzSubmit -- 认证返回值 res = " + std::to_string(sent.result));
        if (!sent.ok) {
            // After a failed transport the reply holds the transport's message, not an answer from
            // the service. No dialog is shown on this path; the caller learns the reason from
            // LastSubmitFailure().
            lastFailure_ = sent.reply;
            return -1;
        }

        // Common exit for a reply that arrived but cannot be used: it logs the reason, keeps it
        // for LastSubmitFailure(), informs the user and yields -1, so each check below needs a
        // single return.
        auto parseFailure = [&](const std::string& reason) {
            LogDaily("rzSubmit", "JXLog", reason);
            lastFailure_ = "the reply is not a certification reply envelope: " + reason;
            ShowServiceMessage("认证结果文件解析异常。", "提示", MessageIcon::Error);
            return -1;
        };
        ReplyEnvelope envelope;
        std::string error;
        if (!ParseReplyEnvelope(sent.reply, envelope, &error)) return parseFailure(error);
        // Stored before the fields are checked, so an envelope that parsed but lacks a required
        // field can still be inspected through LastSubmitReply().
        lastSubmitReply_ = envelope;
        if (!envelope.code) return parseFailure("返回结果缺少CODE");
        // The reply is judged in two stages. CODE decides first, and any value but "0" ends with
        // -1; only then is RZJGCODE examined, where a refusal ends with 1. MESSAGE is required
        // only in this branch, so its absence does not matter when CODE is "0".
        if (*envelope.code != "0") {
            if (!envelope.message) return parseFailure("返回结果缺少MESSAGE");
            ShowServiceMessage(*envelope.message, "提示", MessageIcon::Warning);
            replyMessageText_ = *envelope.message;
            return -1;
        }
        if (!envelope.rzjgCode) return parseFailure("返回结果缺少RZJGCODE");
        if (!envelope.rzjgMessage) return parseFailure("返回结果缺少RZJGMSG");
        if (!IsAcceptedRzjgCode(*envelope.rzjgCode)) {
            // An empty result means there is no special text for this code, and the service's own
            // wording is shown instead. replyMessageText_ stays empty here; the refusal's text
            // remains available in LastSubmitReply().
            std::string message = SpecialRzjgMessage(*envelope.rzjgCode);
            ShowServiceMessage(message.empty() ? *envelope.rzjgMessage : message, "提示", MessageIcon::Warning);
            return 1;
        }
        // Only a notice: the code has already been accepted, so an invoice reported as certified
        // before still returns 0 and keeps its time.
        if (envelope.rzjgMessage->find("重复认证") != std::string::npos)
            ShowServiceMessage("当前发票已认证，不得重复认证!", "提示", MessageIcon::Warning);
        // The time is optional. Without it the call still returns 0 and ReplyTimeText() is empty,
        // so callers must not take an empty time for a failure.
        if (envelope.rzsj) replyTimeText_ = *envelope.rzsj;
        return 0;
    } catch (const std::exception& e) {
        LogDaily("rzSubmit", "JXLog", e.what());
        return -1;
    }
}

// ---- Login and the form posts ----

int CertificationSession::dosend(const std::string& request) {
    // welcomeText_ is not cleared with these two; it keeps the last greeting until another reply
    // with code 100 replaces it.
    replyMessageText_.clear();
    replyTimeText_.clear();
    Outcome sent;
    try {
        if (ChooseVatTransport(settings_) == VatTransport::AcceptanceFramework) {
            // The framework writes its reply file privately; the file goes with the call.
            PrivateFile replyFile("kolmar");
            sent = Send(request, "", replyFile.Path());
        } else {
            sent = Send(request, SecurePostUrl(), "");
        }
    } catch (const std::exception& e) {
        // The exception's own text is shown first, then the common failure branch below logs the
        // attempt and adds its request to retry. sent is declared outside the try so that both
        // paths meet there.
        ShowServiceMessage(e.what(), "提示", MessageIcon::Error);
        sent.ok = false;
    }
    LogSubmit(settings_.appFolder, "dosend -- 认证返回值 res = " + std::to_string(sent.result));
    LogSubmit(settings_.appFolder, DecodeReplyText(sent.reply));
    if (!sent.ok) {
        LogSubmit(settings_.appFolder, kNetworkError);
        ShowServiceMessage("本次提交失败，请重试", "操作提示", MessageIcon::Information);
        return -1;
    }

    const std::string& reply = sent.reply;
    // Without a line break firstEnd is npos, and substr then takes the whole reply as the first
    // line. A bare "100" is therefore still read as code 100, but leaves welcomeText_ as it was.
    std::size_t firstEnd = reply.find("\r\n");
    int code = 0;
    if (!ParseReplyCode(std::string_view(reply).substr(0, firstEnd), code)) {
        ShowServiceMessage("从服务器收到错误信息或无法连接服务器", "提示", MessageIcon::Error);
        // Parsing goes on with code 0, so if further lines follow, they still fill the message and
        // time texts.
        code = 0;
    }
    if (firstEnd == std::string::npos) return code;
    if (code == 100) welcomeText_ = DecodeReplyText(reply.substr(firstEnd + 2));

    // The service ends its line replies with four characters of its own.
    std::string rest = reply.size() >= 4 ? reply.substr(0, reply.size() - 4) : std::string();
    // Cutting four characters can reach into the first line, and substr would throw on a start
    // beyond the end: "200\r\nab" shrinks to "200", while the second line would start at 5, so
    // rest becomes empty. In the regular case "100\r\nok\r\nT1\r\nABCD" leaves "ok\r\nT1\r\n",
    // which gives the message "ok" and the time "T1". A time line without its own break is not
    // taken over.
    rest = firstEnd + 2 <= rest.size() ? rest.substr(firstEnd + 2) : std::string();
    std::size_t end2 = rest.find("\r\n");
    if (end2 != std::string::npos) {
        replyMessageText_ = DecodeReplyText(rest.substr(0, end2));
        std::string line3 = rest.substr(end2 + 2);
        std::size_t end3 = line3.find("\r\n");
        if (end3 != std::string::npos) replyTimeText_ = DecodeReplyText(line3.substr(0, end3));
    }
    return code;
}

// With a secure server the encoded form is handed to dosend, which reads the reply and shows the
// messages itself. Otherwise the form goes through the framework or a form post, and the reply is
// read here.
int CertificationSession::rzLogin() {
    std::string query = FillQuery("nsrsbh=%s&czydm=%s&passwd=%s&action=login",
                                  {Gbk(settings_.taxpayerNumber), Gbk(settings_.operatorCode),
                                   Gbk(settings_.serverPassword)});
    std::string form;
    bool encoded = EncodedForm(query, form);
    // Wiped before the result is tested, so the password text is also overwritten when encoding
    // failed.
    Wipe(query);
    if (!encoded) {
        ShowServiceMessage(kLoginFailed, "操作提示", MessageIcon::Information);
        return -1;
    }
    if (settings_.secureServer) return dosend(form);

    try {
        std::string reply;
        if (ChooseVatTransport(settings_) == VatTransport::AcceptanceFramework) {
            // The framework hands back the whole reply file it wrote; the file goes with the call.
            PrivateFile replyFile("login");
            Outcome sent = Send(form, "", replyFile.Path());
            // A framework failure returns 0, while a failed form post throws to the handler below
            // and returns -1. Callers can tell the two apart, and only 100 means logged in.
            if (!sent.ok) {
                ShowServiceMessage(kLoginFailed, "操作提示", MessageIcon::Information);
                return 0;
            }
            reply = std::move(sent.reply);
        } else {
            std::string error;
            if (!FormPost(FormPostUrl(), form, reply, error)) throw std::runtime_error(error);
        }
        std::size_t at = 0, length = 0;
        // FirstBreak gives the position and the length of the break, so the text after it is found
        // without assuming how long the break is. A reply without one returns -1 with no dialog.
        if (!FirstBreak(reply, at, length)) return -1;
        int code = 0;
        if (!ParseReplyCode(std::string_view(reply).substr(0, at), code)) throw std::runtime_error("code is not a number");
        if (code == 100) {
            welcomeText_ = DecodeReplyText(reply.substr(at + length));
        } else {
            ShowServiceMessage(DecodeReplyText(reply.substr(at)) + "登录税局网络认证服务器失败。", "操作提示",
                               MessageIcon::Information);
        }
        return code;
    } catch (const std::exception&) {
        ShowServiceMessage(kLoginFailed, "操作提示", MessageIcon::Information);
        return -1;
    }
}

// Taxpayer and operator come from the arguments, not from the settings, and settings_ keeps the
// old password even when the service accepts the new one.
int CertificationSession::rzChangeServerPwd(const std::string& taxpayer, const std::string& oldPassword,
                                            const std::string& newPassword, const std::string& operatorCode) {
    std::string query = FillQuery("nsrsbh=%s&pwd=%s&newpwd=%s&action=pwd&czydm=%s",
                                  {Gbk(taxpayer), Gbk(oldPassword), Gbk(newPassword), Gbk(operatorCode)});
    std::string form;
    bool encoded = EncodedForm(query, form);
    Wipe(query);
    std::string reply, error;
    if (!encoded || !FormPost(FormPostUrl(), form, reply, error)) {
        ShowServiceMessage(kNetworkError, "提示", MessageIcon::Error);
        return -1;
    }
    std::size_t at = 0, length = 0;
    if (!FirstBreak(reply, at, length)) return -1;
    int code = 0;
    if (!ParseReplyCode(std::string_view(reply).substr(0, at), code)) {
        ShowServiceMessage(kNetworkError, "提示", MessageIcon::Error);
        return -1;
    }
    // The service's text is shown whatever the code is, success or refusal, so a caller need not
    // show it again and only has to act on the code.
    ShowServiceMessage(DecodeReplyText(reply.substr(at + length)), "操作提示", MessageIcon::Information);
    return code;
}

// Shows no message for any result; explaining it to the user is left to the caller. The taxpayer
// is an argument, while operator and password come from the settings.
int CertificationSession::rzDeleteResult(const std::string& taxpayer, const std::string& invoiceCode,
                                         const std::string& invoiceNumber, const std::string& month,
                                         const std::string& time) {
    std::string query = FillQuery(
        "nsrsbh=%s&czydm=%s&passwd=%s&action=delete&fpdm=%s&fphm=%s&rzyf=%s&rzsj=%s&Submit=Submit",
        {Gbk(taxpayer), Gbk(settings_.operatorCode), Gbk(settings_.serverPassword), Gbk(invoiceCode),
         Gbk(invoiceNumber), Gbk(month), Gbk(time)});
    std::string form;
    bool encoded = EncodedForm(query, form);
    Wipe(query);
    std::string reply, error;
    // A failed post is an answer outside 1 to 4 for the caller, not an exception.
    if (!encoded || !FormPost(FormPostUrl(), form, reply, error)) return -1;
    return ParseResultDigit(reply);
}

// ---- Remote queries ----

std::string CertificationSession::ReplyFilePath(const std::string& replyFile) {
    // For example "a/b.txt" is returned unchanged, "b.txt" is placed in the private folder, and an
    // empty name becomes "reply" there. Queries with an empty name thus share one file, and each
    // overwrites the last. Callers use this same function to find the file they read.
    if (replyFile.find('/') != std::string::npos) return replyFile;
    return PrivateFile::Folder() + "/" + (replyFile.empty() ? std::string("reply") : replyFile);
}

int CertificationSession::SendQuery(const std::string& query, const std::string& requestId, const std::string& url,
                                    const std::string& replyFile) {
    std::string json;
    // This return comes before the old reply file is removed, so a caller may read the file only
    // after a result of 0.
    if (ComposeRequestJson(query, requestId, &json) != 1) return 1;
    LogDaily("rzRzjgYccx", "JXLog", "拼请求报文：" + Utf8Of(json));
    const std::string path = ReplyFilePath(replyFile);
    // A reply file left by an earlier query must never be read as this one's answer.
    std::remove(path.c_str());
    Outcome sent = Send(json, url, path);
    // The transport's code and message are dropped here; the remote queries report nothing finer
    // than success or failure.
    return sent.ok ? 0 : 1;
}

int CertificationSession::rzRzjgYccx(const char* code, int mode, int month, const char* from, const char* to,
                                     int flag, const std::string& text1, const std::string& text2,
                                     const std::string& replyFile, const std::string& command) {
    try {
        std::string query;
        // By month the query carries yccx=yf and ssyf, for example ssyf=202401 for month 202401.
        // In every other mode it carries yccx=sj and the two dates, and month is ignored.
        if (mode == 0 || mode == 10 || mode == 20 || mode == 30) {
            query = FillQuery("ssyf=%d&fplx=YB&cmd=%s&nsrsbh=%s&yccx=yf",
                              {std::to_string(month), command, Gbk(settings_.taxpayerNumber)});
        } else {
            // A null date becomes an empty field, because building a std::string from a null
            // pointer is undefined.
            query = FillQuery("nsrsbh=%s&bfrom=%s&bto=%s&cmd=%s&yccx=sj&fplx=YB",
                              {Gbk(settings_.taxpayerNumber), Gbk(from != nullptr ? from : ""),
                               Gbk(to != nullptr ? to : ""), command});
        }
        // The request id has to agree with cmd in the query. A command other than "hz" or "mx" is
        // still sent, with an empty id.
        std::string requestId = command == "hz" ? "getInvoiceCount" : command == "mx" ? "getInvoiceDetails" : "";
        // The posting library takes this request at its default address.
        return SendQuery(query, requestId, "", replyFile);
    } catch (const std::exception& e) {
        ShowServiceMessage(e.what(), "提示", MessageIcon::Error);
        return 1;
    }
}

int CertificationSession::rzWpmxYccx(const std::string& invoiceCode, const std::string& invoiceNumber, int,
                                     const std::string& replyFile, const std::string& command) {
    try {
        std::string query = FillQuery("nsrsbh=%s&fpdm=%s&fphm=%s&cmd=%s",
                                      {Gbk(settings_.taxpayerNumber), Gbk(invoiceCode), Gbk(invoiceNumber), command});
        // The address is chosen explicitly here, unlike in rzRzjgYccx, but it matters only on the
        // posting route.
        return SendQuery(query, "getInvoiceWpmx", settings_.secureServer ? SecurePostUrl() : FormPostUrl(),
                         replyFile);
    } catch (const std::exception& e) {
        ShowServiceMessage(e.what(), "提示", MessageIcon::Error);
        return 1;
    }
}

// ---- Statistics, report and result download ----

int CertificationSession::StatusRequest(const std::string& query, std::string* rest) {
    // Cleared first, so that after a result of -1 ReplyMessageText() does not return the message
    // of an earlier request.
    replyMessageText_.clear();
    std::string copy = query;
    std::string form;
    bool encoded = EncodedForm(copy, form);
    Wipe(copy);
    std::string reply, error;
    if (!encoded || !FormPost(FormPostUrl(), form, reply, error)) return -1;
    // Line reply: the status, a message line, then (for a download) the file's bytes.
    StatusReply status;
    if (!ParseStatusReply(reply, status)) return -1;
    replyMessageText_ = DecodeReplyText(status.message);
    // Passed on as raw bytes, without the decoding given to the message line: for a download this
    // is file content, and converting it would alter the file.
    if (rest != nullptr) *rest = std::move(status.rest);
    return status.code;
}

int CertificationSession::rzStatQuery(int month) {
    int status = StatusRequest(FillQuery("nsrsbh=%s&czydm=%s&passwd=%s&rzyf=%d&action=tjcx",
                                         {Gbk(settings_.taxpayerNumber), Gbk(settings_.operatorCode),
                                          Gbk(settings_.serverPassword), std::to_string(month)}),
                               nullptr);
    // Three outcomes: a negative status is shown as a network error, 100 is returned silently for
    // the caller to go on, and any other status is explained through the statistics table with the
    // service's message.
    if (status < 0) ShowServiceMessage(kNetworkError, "提示", MessageIcon::Error);
    else if (status != 100) ShowCodeMessage(status, StatisticsMessages(), replyMessageText_);
    return status;
}

// The same request as rzStatQuery with report=1 added, and the same handling of the status.
int CertificationSession::rzReportQuery(int, int month) {
    int status = StatusRequest(FillQuery("nsrsbh=%s&czydm=%s&passwd=%s&action=tjcx&report=1&rzyf=%d",
                                         {Gbk(settings_.taxpayerNumber), Gbk(settings_.operatorCode),
                                          Gbk(settings_.serverPassword), std::to_string(month)}),
                               nullptr);
    if (status < 0) ShowServiceMessage(kNetworkError, "提示", MessageIcon::Error);
    else if (status != 100) ShowCodeMessage(status, StatisticsMessages(), replyMessageText_);
    return status;
}

int CertificationSession::rzResultDownloadQuery(const char* file, const char* localPath, int from) {
    std::string content;
    int status = StatusRequest(
        FillQuery("nsrsbh=%s&czydm=%s&passwd=%s&action=rzjgcx&cxfs=downld&file=%s&from=%d",
                  {Gbk(settings_.taxpayerNumber), Gbk(settings_.operatorCode), Gbk(settings_.serverPassword),
                   Gbk(file != nullptr ? file : ""), std::to_string(from)}),
        &content);
    // The local file is opened only after a success status, so a refused or failed request leaves
    // it as it was. With from = 4096 the bytes are appended at the file's end wherever that is, so
    // the caller must already hold exactly the first 4096 bytes.
    if (status == 100) {
        // The bytes continue the file at `from`: a download starting at 0 replaces it.
        std::ofstream out(localPath != nullptr ? localPath : "",
                          std::ios::binary | (from == 0 ? std::ios::trunc : std::ios::app));
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        out.close();
        // Checked after close, because buffered bytes may reach the disk only then. One test thus
        // covers a failed open (a null localPath included), a failed write and a failed flush, and
        // all of them end as -1 with the network error message.
        if (!out) status = -1;
    }
    // Unlike the statistics queries, a successful download is also announced, through the login
    // message table.
    if (status < 0) ShowServiceMessage(kNetworkError, "提示", MessageIcon::Error);
    else ShowCodeMessage(status, LoginMessages(), replyMessageText_);
    return status;
}

}  // namespace velto
