// A certification service on 127.0.0.1 for tests and the demo. It decodes the "VQ" form posts with
// the service's private key, answers login, password change, deletion, statistics and download
// requests with line replies and the JSON requests (certification, remote queries) with the XML reply
// envelope, keeps what it certified, and can be told to answer the next request wrongly.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tests/peers/LoopbackServer.h"

namespace testpeers {

// The demo and test key pair of the service (256 bits, made for tests only).
struct PeerKey {
    std::string modulusHex = "c84f723115037f01b717673a92e9e12cc60a5a5c56eae980aa1ad42c6a0d2391";
    std::string publicExponentHex = "010001";
    std::string privateExponentHex = "b609f54603c9dc978b741a5d51fc78a463720ac041046dbcd8880d2d36297fed";
};

// One request as the peer received it.
struct ReceivedRequest {
    std::string path;
    std::string contentType;
    std::string body;       // raw bytes
    std::string requestId;  // JSON requests
    std::string query;      // the plain query: JSON "encode", or the decoded ENCODE form (GBK)
    bool decoded = false;   // the ENCODE form decoded with the private key
    std::string techMessage;  // the acceptance framework's technical message, when it came through it
};

// A wrong answer for the next request.
struct PeerFault {
    enum Kind {
        RawReply,      // answer with `text` as the body bytes (a malformed document, a line reply)
        HttpStatus,    // answer with HTTP `status` and an empty body
        Delay,         // wait `delayMs` before answering normally
        CodeNotZero,   // CODE `code` with MESSAGE `text`
        RzjgCode,      // CODE 0, RZJGCODE `code`, RZJGMSG `text`
        NoRzsj,        // the normal reply without RZSJ
        MissingElement,// the normal reply without the element named in `text`
        CutReply,      // the normal reply cut after its first half
        GbkReply,      // the normal reply's bytes in GBK under its "UTF-8" declaration
        FrameworkCode, // through the acceptance framework: its error `code` with the error text `text`
    };
    Kind kind = RawReply;
    std::string text;
    std::string code;
    int status = 500;
    int delayMs = 0;

    static PeerFault Of(Kind kind, std::string text = {}) { return {kind, std::move(text), {}, 500, 0}; }
    static PeerFault Raw(std::string bytes) { return Of(RawReply, std::move(bytes)); }
    static PeerFault Status(int status) { return {HttpStatus, {}, {}, status, 0}; }
    static PeerFault Delayed(int ms) { return {Delay, {}, {}, 500, ms}; }
    static PeerFault Refusal(std::string code, std::string message) { return {CodeNotZero, std::move(message), std::move(code), 500, 0}; }
    static PeerFault Result(std::string code, std::string message) { return {RzjgCode, std::move(message), std::move(code), 500, 0}; }
    static PeerFault Framework(std::string code, std::string text) { return {FrameworkCode, std::move(text), std::move(code), 500, 0}; }
};

enum class AccountState { Open, Disabled, Expired };

class CertificationPeer {
public:
    // An invoice the peer holds as certified (texts UTF-8 except the GBK-free codes).
    struct Invoice {
        std::string taxpayer, fpdm, fphm, date, buyerId, sellerId, amount, tax, cipher;
        std::string buyerName, sellerName, goods;  // goods: count, then name, unit, quantity per line, split by "¤"
        std::string time;                           // RZSJ "yyyy-mm-dd hh:mm:ss"
    };
    explicit CertificationPeer(PeerKey key = {});
    ~CertificationPeer();
    CertificationPeer(const CertificationPeer&) = delete;
    CertificationPeer& operator=(const CertificationPeer&) = delete;

    // The peer answers the acceptance framework's exchange too (at "/acceptframework/..."): the
    // connectivity check (an empty request) with success, a request with what the service itself
    // answers, a transport batch content file with the decoded batch reply.

    // Listens on 127.0.0.1 at `port` (0 = a free port); false when it cannot bind.
    bool Start(int port = 0);
    void Stop();
    int Port() const { return server_.Port(); }
    std::string Url() const;

    // Accounts: taxpayer number, operator code and password (UTF-8).
    void AddAccount(const std::string& taxpayer, const std::string& operatorCode, const std::string& password,
                    AccountState state = AccountState::Open);
    std::string PasswordOf(const std::string& taxpayer, const std::string& operatorCode) const;
    // The enterprise passwords of the batch-transfer service (the enterprise password change).
    void SetEnterprisePassword(const std::string& taxpayer, const std::string& password);
    std::string EnterprisePasswordOf(const std::string& taxpayer) const;
    // The welcome text of a successful login (UTF-8).
    void SetWelcome(const std::string& text);
    // The certification time the peer stamps ("yyyy-mm-dd hh:mm:ss"); empty = the clock.
    void SetCertificationTime(const std::string& time);
    // A file the download request can fetch.
    void AddDownload(const std::string& name, const std::string& bytes);

    // Transport operators the "ysrz" requests of transport invoices must name (code, password UTF-8).
    void AddTransportOperator(const std::string& operatorCode, const std::string& password);
    // Transport and motor-vehicle invoices certified so far ("fpdm/fphm").
    std::vector<std::string> TransportCertified() const;
    // Batch documents of transport invoices ("UPFPXX" uploads, "JGCX" result queries): an uploaded
    // invoice is answered with its upload count as rkjg; a result query answers the code set here, else
    // 1 (passed) for an uploaded invoice and 6 (unknown) for any other.
    void SetTransportBatchResult(const std::string& fpdm, const std::string& fphm, int rzjgdm);
    // Upload counts of the invoices uploaded in batches ("fpdm/fphm" -> count).
    std::map<std::string, int> TransportBatchUploads() const;
    // A passed transport or motor-vehicle invoice the "getCarCount" and "getCarDetails" queries report
    // (texts UTF-8; an empty optional field is left out of the detail record).
    struct TransportRecord {
        std::string taxpayer, fplx, fpdm, fphm, skm, amount, tax, kprq, rzsj, ssyf;
        std::string carrier, buyer, shr, swjg, jqbh, dkdw, sl;
    };
    void AddTransportRecord(const TransportRecord& record);
    // A count the summary reports instead of the number of matching records (negative: the real one).
    void SetTransportSummaryCount(long long count);

    // Queues a wrong answer for the next request (one fault per request, in order).
    void InjectFault(PeerFault fault);

    std::vector<ReceivedRequest> Requests() const;
    void ClearRequests();
    // Holds an invoice as certified, as if it had been submitted (for queries and deletions).
    void AddCertified(const Invoice& invoice);
    // Invoices certified so far ("fpdm/fphm").
    std::vector<std::string> Certified() const;

private:
    struct Account {
        std::string password;
        AccountState state = AccountState::Open;
    };
    struct Reply {
        int status = 200;
        std::string body;
        int delayMs = 0;
    };

    Reply Handle(const std::string& path, const std::string& contentType, const std::string& body);
    // The service's own requests by address.
    Reply Dispatch(const std::string& path, ReceivedRequest& request, std::optional<PeerFault>& fault);
    // The acceptance framework's exchange ("send", "upload", "content").
    Reply HandleFramework(const std::string& operation, ReceivedRequest& request, std::optional<PeerFault>& fault);
    // Reads "requestId" and "encode" of a JSON request into `request`; the reply instead when the
    // request cannot be read or a refusal is to be given.
    std::optional<Reply> ReadJsonRequest(ReceivedRequest& request, const std::optional<PeerFault>& fault) const;
    Reply HandleJson(ReceivedRequest& request, std::optional<PeerFault>& fault);
    Reply HandleForm(ReceivedRequest& request, std::optional<PeerFault>& fault);
    // The transport address: "ysrz" form requests and "authCar" JSON requests.
    Reply HandleTransport(ReceivedRequest& request, std::optional<PeerFault>& fault);
    // The decoded "YSFP" batch documents.
    std::string HandleTransportBatch(const std::string& document);
    // The "getCarCount" / "getCarDetails" reply (called with the lock held).
    std::string TransportQuery(const ReceivedRequest& request, const std::optional<PeerFault>& fault) const;
    std::string Envelope(const std::string& code, const std::string& message, const std::string& rzjgCode,
                         const std::string& rzjgMessage, const std::string* rzsj, const std::string& data,
                         const std::optional<PeerFault>& fault) const;
    std::string Now() const;
    bool Authenticated(const std::string& taxpayer, const std::string& operatorCode, const std::string& password,
                       int* refusal) const;

    PeerKey key_;
    LoopbackServer server_;

    mutable std::mutex mutex_;
    std::map<std::string, Account> accounts_;  // taxpayer + "/" + operator
    std::map<std::string, Invoice> certified_; // fpdm + "/" + fphm
    std::map<std::string, std::string> enterprisePasswords_;  // taxpayer -> password
    std::map<std::string, std::string> downloads_;
    std::map<std::string, std::string> transportOperators_;  // code -> password
    std::map<std::string, std::string> transportCertified_;  // fpdm + "/" + fphm -> time
    std::map<std::string, int> transportBatchUploads_;       // fpdm + "/" + fphm -> uploads
    std::map<std::string, int> transportBatchResults_;       // fpdm + "/" + fphm -> rzjgdm
    std::vector<TransportRecord> transportRecords_;
    long long transportSummaryCount_ = -1;
    std::deque<PeerFault> faults_;
    std::vector<ReceivedRequest> requests_;
    std::string welcome_ = "欢迎使用网上认证系统";
    std::string certificationTime_;
};

}  // namespace testpeers
