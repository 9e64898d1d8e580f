// An invoice-deduction service on 127.0.0.1 for tests and the demo. It answers the component's JSON
// calls (login, enterprise and period queries, the invoice query, selection save, confirmation
// summary and confirmation, refund-data archive) from the taxpayers and invoices it is given, keeps
// the selections and confirmations it receives, and can be told to answer a call wrongly.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tests/peers/LoopbackServer.h"

namespace testpeers {

// An invoice as the service holds it (UTF-8 texts).
struct DeductionInvoice {
    std::string fpdm, fphm;
    std::string kprq;          // "yyyy-mm-dd"
    std::string xfmc;          // seller name
    std::string je = "0.00", se = "0.00";
    std::string status = "0";  // status digit
    std::string gxzt = "0";    // "0" not selected, "1"/"2" selected
    std::string ptgxsj;        // platform selection time
    std::string qrsj;          // confirmation time
    std::string received = "0";
    std::string rzsj;          // certification time
    std::string xfsbh = "-";   // seller number, "-" for none
    bool confirmed = false;
    std::string skssq;         // refund month of the confirmation
    std::string record;        // when set: sent as the record text instead of the fields
};

// One call as the peer received it.
struct DeductionCall {
    std::string call;
    std::map<std::string, std::string> texts;  // string arguments (passwords included: tests only)
    std::map<std::string, long> numbers;
};

class DeductionPeer {
public:
    DeductionPeer();
    ~DeductionPeer();
    DeductionPeer(const DeductionPeer&) = delete;
    DeductionPeer& operator=(const DeductionPeer&) = delete;

    // Listens on 127.0.0.1 at `port` (0 = a free port); false when it cannot bind.
    bool Start(int port = 0);
    void Stop();
    int Port() const { return server_.Port(); }
    std::string Url() const;

    // A taxpayer with its certificate password and enterprise type ("WM" = foreign trade).
    void AddTaxpayer(const std::string& nsrsbh, const std::string& password, const std::string& type = "WM");
    // The enterprise message for Nsrcx (default: number + "|" + type + "=企业").
    void SetEnterpriseMessage(const std::string& message);
    // The certificate device: when missing, every login answers "未插USBKEY".
    void SetDeviceMissing(bool missing);
    // The period reply of Hqssq and the invoice-date range (item 6 of Qrgycx).
    void SetPeriod(const std::string& reply);
    void SetDateRange(const std::string& range);
    // Invoices.
    void AddInvoice(const DeductionInvoice& invoice);
    void ClearInvoices();
    std::vector<DeductionInvoice> Invoices() const;
    // Whether records end with a closing ";" (default yes), and the most records a query returns.
    void SetClosingSeparator(bool closing);
    void SetQueryCap(int cap);
    // The refund-data archive of a month (the bytes of "attachment.zip").
    void SetArchive(const std::string& month, const std::string& bytes);

    // The next call named `call` answers with `code` and `message` instead.
    void InjectReply(const std::string& call, int code, const std::string& message);
    // The next call named `call` answers with HTTP `status` and an empty body, or with `body` as is.
    void InjectHttpStatus(const std::string& call, int status);
    void InjectRawBody(const std::string& call, const std::string& body);

    std::vector<DeductionCall> Calls() const;
    std::vector<std::string> CallNames() const;
    void ClearCalls();

    // The reply record of an invoice ("="-joined fields).
    static std::string RecordOf(const DeductionInvoice& invoice);

private:
    struct Fault {
        int kind = 0;  // 0 reply, 1 status, 2 raw
        int code = 0;
        std::string text;
    };
    struct Taxpayer {
        std::string password, type;
    };
    std::string Handle(const std::string& body, int& status);

    LoopbackServer server_;

    mutable std::mutex mutex_;
    std::map<std::string, Taxpayer> taxpayers_;
    std::map<std::string, std::string> sessions_;  // token -> taxpayer
    int nextSession_ = 1;
    std::string enterpriseMessage_;
    bool deviceMissing_ = false;
    std::string period_ = "202403;20240415;202403";
    std::string range_ = "20230301-20240331";
    std::vector<DeductionInvoice> invoices_;
    bool closing_ = true;
    int cap_ = 5000;
    std::map<std::string, std::string> archives_;
    std::multimap<std::string, Fault> faults_;
    std::vector<DeductionCall> calls_;
};

}  // namespace testpeers
