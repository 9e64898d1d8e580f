// The invoice-deduction service component: one object per login (or proxy setup), holding the
// session the login opened, with the service's calls and their result codes. It speaks HTTP with
// JSON bodies (UTF-8) to the configured service address; HTTPS services are verified.
//
// The exchange (our own; the service behind the original component kept its protocol to itself):
//   request  POST <address>, Content-Type application/json;charset=UTF-8,
//            {"call": NAME, "session": TOKEN, ...the call's arguments by name...}
//   reply    {"code": INTEGER, "message": TEXT, "session": TEXT (login), "items": {"N": TEXT, ...},
//             "attachment": BASE64 (DownloadTs)}
// A call "fails" (its status) when no HTTP answer arrives, the answer is not 2xx, or its body is not
// such an object with an integer code. For Nsrcx, Qrgycx, Hqssq, Quarntj, TsQrhz, TsQrgx and
// DownloadTs a failure throws FpdkError with the reason; Login and Quarncx give code -1 with the
// reason as the message instead, as their status is read by code alone.
#pragma once

#include <map>
#include <stdexcept>
#include <string>

namespace quarn {

class FpdkError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A reply body read: the code, message, session, items and attachment it carries.
struct FpdkReply {
    int code = 0;
    std::string message;
    std::string session;
    std::map<int, std::string> items;
    bool hasAttachment = false;
    std::string attachment;  // decoded bytes
};
// Reads a reply body (UTF-8, or GB18030 when it is not valid UTF-8); false with the reason in
// `failure` when it is not an object with an integer code, or its attachment is not Base64.
bool ParseFpdkReply(const std::string& body, FpdkReply& reply, std::string& failure);

// The code Login and Quarncx give when the service could not be reached or answered nonsense.
inline constexpr int kFpdkNoAnswer = -1;

class FPDKHelper {
public:
    FPDKHelper();

    // The four texts set before login (the platform password is always empty).
    void SetDkWeb(const std::string& address) { address_ = address; }
    void SetNsrsbh(const std::string& nsrsbh) { nsrsbh_ = nsrsbh; }
    void SetZskl(const std::string& password) { zskl_ = password; }
    void SetPtmm(const std::string& password) { ptmm_ = password; }

    // The message of the last call (UTF-8).
    const std::string& RetMess() const { return message_; }

    int Login();
    int Nsrcx();
    int Qrgycx();
    // Item `item` of the last result (empty when it has none); always 1.
    int GetKey(int item, std::string& text) const;
    int Hqssq();
    // The proxy for this object and every object made after it in this process.
    void SetProxy(const std::string& host, int port, const std::string& user, const std::string& password);
    int Quarncx(const std::string& fpdm, const std::string& fphm, const std::string& kprqq, const std::string& kprqz,
                const std::string& xfsbh, int qrzt, int gxzt, int fpzt);
    int Quarntj(const std::string& codes, const std::string& numbers, const std::string& dates,
                const std::string& states);
    int TsQrhz();
    int TsQrgx();
    // Code 0: the month's archive written as `downloadFolder` + "attachment.zip" (whole or not at all).
    int DownloadTs(const std::string& month, const std::string& downloadFolder);

    // Time-outs of every call in milliseconds (tests shorten them).
    static void SetTimeouts(long connectMs, long totalMs);
    // Forgets the process-wide proxy (tests).
    static void ResetProxy();

private:
    struct Answer {
        bool ok = false;          // an answer with an integer code arrived
        std::string failure;      // why not, when !ok
        int code = 0;
        std::string attachment;   // decoded bytes
        bool hasAttachment = false;
    };
    Answer Call(const std::string& name, const std::map<std::string, std::string>& texts,
                const std::map<std::string, int>& numbers);
    int Examined(const Answer& answer);

    std::string address_, nsrsbh_, zskl_, ptmm_;
    std::string session_;
    std::string message_;
    std::map<int, std::string> items_;
    std::string proxyHost_, proxyUser_, proxyPassword_;
    int proxyPort_ = 0;
};

}  // namespace quarn
