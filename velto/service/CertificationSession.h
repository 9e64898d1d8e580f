// The client of the certification service for one session: the certification of an invoice
// (rzSubmit), the login and its sender (rzLogin, dosend), the password change, the deletion of a
// certification, the remote queries and the statistics, report and download requests. Request texts
// and replies live per call; what a call leaves for its caller (reply message and time, welcome text,
// the cipher form of the last invoice) is kept in the session, so two sessions never mix.
#pragma once

#include <cstdint>
#include <string>

#include "platform/net/PostData.h"
#include "velto/records/ScanRecords.h"
#include "velto/service/CertificationSettings.h"
#include "velto/service/ReplyEnvelope.h"

namespace velto {

class CertificationSession {
public:
    explicit CertificationSession(CertificationSettings settings);

    const CertificationSettings& Settings() const { return settings_; }
    // Replaces the acceptance framework's call (PostDataToShouLi by default); an empty one makes the
    // framework transport unavailable.
    void SetAcceptanceTransport(AcceptanceTransport transport) { acceptance_ = std::move(transport); }
    // Receives libcurl's informational lines of every following request (diagnostics and tests).
    void SetHttpTrace(platform::net::HttpTrace trace) { trace_ = std::move(trace); }

    // Certifies one invoice: 0 certified, 1 refused by the service, -1 not sent, no usable reply,
    // CODE not "0" or a reply that does not parse. The records are not changed.
    int rzSubmit(velto::scan::ScanInvoiceRecord* record);

    // Reaches the service directly over the posting transport with `request` (the network check's
    // empty request) at its JSON address: true when it answers; else `codeText` holds why in the
    // acceptance framework's terms ("-960011120" no answer, else the posting status).
    bool CheckServiceReachable(const std::string& request, std::string& codeText);

    // Logs in to the service: the reply's code (100 = logged in); 0 when the acceptance framework
    // fails; -1 when the request cannot be made or the reply cannot be read.
    int rzLogin();
    // Sends a ready form text ("ENCODE=" + encoded query) to the service's secure address: the reply's
    // code, -1 on transport failure, 0 when the first line is not a number.
    int dosend(const std::string& request);
    // The reply's code, or -1.
    int rzChangeServerPwd(const std::string& taxpayer, const std::string& oldPassword,
                          const std::string& newPassword, const std::string& operatorCode);
    // The digit after "Result=" in the reply (1 deleted, 2 no such invoice, 3 not a passed invoice of
    // the month, 4 other error), or -1 without a reply or without such a digit.
    int rzDeleteResult(const std::string& taxpayer, const std::string& invoiceCode, const std::string& invoiceNumber,
                       const std::string& month, const std::string& time);
    // Remote query of certification results into the file ReplyFilePath(replyFile): 0 when the whole
    // reply is in the file, 1 when the request failed. Modes 0, 10, 20 and 30 ask by month (yyyymm),
    // others by the date range.
    int rzRzjgYccx(const char* code, int mode, int month, const char* from, const char* to, int flag,
                   const std::string& text1, const std::string& text2, const std::string& replyFile,
                   const std::string& command);
    // Where the remote queries write a reply file: a path with a folder as it is, a bare name in the
    // private reply folder (PrivateFile::Folder()), where the caller then reads it.
    static std::string ReplyFilePath(const std::string& replyFile);
    // Remote query of one invoice's goods lines into ReplyFilePath(replyFile): 0 or 1 as rzRzjgYccx.
    int rzWpmxYccx(const std::string& invoiceCode, const std::string& invoiceNumber, int ignored,
                   const std::string& replyFile, const std::string& command);
    // Statistics, report and result download: the service's status (100 = success; -1 no reply);
    // other statuses are shown with their message table.
    int rzStatQuery(int month);
    int rzReportQuery(int ignored, int month);
    int rzResultDownloadQuery(const char* file, const char* localPath, int from);

    // What the last calls left (UTF-8).
    const std::string& ReplyMessageText() const { return replyMessageText_; }
    const std::string& ReplyTimeText() const { return replyTimeText_; }
    const std::string& WelcomeText() const { return welcomeText_; }
    // The cipher form of the last invoice given to rzSubmit.
    bool CipherShortForm() const { return cipherShortForm_; }
    int CipherLength() const { return cipherLength_; }
    const std::string& Mytx() const { return mytx_; }
    // The reply envelope of the last rzSubmit as parsed (empty members when there was none).
    const ReplyEnvelope& LastSubmitReply() const { return lastSubmitReply_; }
    // Why the last rzSubmit got no usable reply (the transport's message, or why the reply did not
    // parse); empty when it got one.
    const std::string& LastSubmitFailure() const { return lastFailure_; }

    // Service addresses.
    std::string FormPostUrl() const;   // RzServerUrl + "/wlrz/WlrzJmjControlServlet"
    std::string SecurePostUrl() const; // RzServerUrl + "/wlrz/fpwlrz.do"

private:
    struct Outcome {
        int result = 0;     // the transport's own result
        bool ok = false;    // the transport's success
        std::string reply;  // reply bytes on success, the transport's message otherwise
    };

    // A JSON or form text through the chosen VAT transport.
    Outcome Send(const std::string& request, const std::string& url, const std::string& replyFile);
    // A form post from memory; false when no 2xx answer came.
    bool FormPost(const std::string& url, const std::string& body, std::string& reply, std::string& error);
    // "ENCODE=" + the encoded query; false when the query cannot be encoded.
    bool EncodedForm(const std::string& query, std::string& form);
    // The remote queries' common send.
    int SendQuery(const std::string& query, const std::string& requestId, const std::string& url,
                  const std::string& replyFile);
    // The three status requests: a form post with a line reply; the status or -1.
    int StatusRequest(const std::string& query, std::string* rest);
    platform::net::PostingSettings Posting() const;
    std::string Gbk(const std::string& utf8) const;

    CertificationSettings settings_;
    AcceptanceTransport acceptance_;
    platform::net::HttpTrace trace_;
    std::string replyMessageText_;
    std::string replyTimeText_;
    std::string welcomeText_;
    bool cipherShortForm_ = true;
    int cipherLength_ = 84;
    std::string mytx_ = "01";
    ReplyEnvelope lastSubmitReply_;
    std::string lastFailure_;
};

}  // namespace velto
