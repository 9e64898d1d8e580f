// The single online certification of a transport invoice: the "ysrz" form request of freight and
// freight VAT invoices and the "authCar" JSON request of motor-vehicle invoices, sent through the
// acceptance framework or the posting library, and their replies turned into the result code the
// window and the save use. Message boxes are handed back in order for the window to show.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "velto/service/MessageIcon.h"
#include "velto/transport/TransportFields.h"

namespace velto::transport {

// What a request takes from the settings record (texts UTF-8).
struct TransportSettings {
    std::string taxpayerNumber;    // NSRSBH of the open enterprise
    std::string operatorCode;      // transport operator code, a setting
    std::string operatorPassword;  // transport operator password, a protected setting; never logged
    std::string transportUrl;      // the transport server address
    std::string dataFolder;        // the enterprise data folder (logs)
    std::string proxyHost;         // empty: no proxy
    std::uint16_t proxyPort = 80;
    std::string proxyUser;
    std::string proxyPassword;
    long connectTimeoutMs = 15000;
    long totalTimeoutMs = 60000;
    bool acceptFramework = false;  // YsIsAcceptVersion
};

// The acceptance framework's call for transport requests (ysfpPostDataToShouLi by default): 0 with
// the reply bytes, or the framework's code with its failure text.
using FreightTransport = std::function<int(const std::string& body, const std::string& replyFile,
                                           std::string& reply, const std::string& address)>;

struct Notice {
    std::string text;
    std::string caption;  // empty: no caption of its own
    MessageIcon icon = MessageIcon::None;
};

enum class Stamp { Unchanged, Passed, NotPassed };

// The freight result of a reply that arrived but was too long to read: nothing was certified, the
// invoice stays pending.
inline constexpr int kYsReplyNotRead = -2;

struct CertificationOutcome {
    // Freight: 0 passed, 520/530 passed with a notice, 252 code or number mismatch, -1 failure or
    // unreadable reply, kYsReplyNotRead a reply too long to read, -5 unexpected failure, else the
    // service's code. Motor vehicle: 0, 1 or -1.
    int result = -1;
    bool netFailed = false;  // nothing may be saved (YsNetFailed)
    bool notSent = false;    // refused before sending (settings missing): nothing saved, no result row
    // The certification time this reply carried ("yyyy-mm-dd hh:mm:ss"); none otherwise.
    std::optional<std::string> certificationTime;
    Stamp stamp = Stamp::Unchanged;
    std::vector<Notice> notices;
    std::string kprqText;  // the issue date as sent
};

class TransportCertifier {
public:
    explicit TransportCertifier(TransportSettings settings);
    void SetAcceptanceTransport(FreightTransport transport) { acceptance_ = std::move(transport); }

    CertificationOutcome SubmitYsCertification(const FreightFields& fields);
    CertificationOutcome SubmitHyCertification(const FreightVatFields& fields);
    CertificationOutcome SubmitJdcCertification(const MotorVehicleFields& fields);

    // The service address of the transport requests.
    std::string ServiceUrl() const { return settings_.transportUrl + "/WlrzYsfpControlServlet"; }

private:
    struct Sent {
        bool ok = false;
        bool tooLong = false;  // a reply came but did not fit the reply buffer
        std::string reply;     // reply bytes, or the transport's failure text (UTF-8)
    };
    // Sends a GBK request through the chosen transport. Exceptions pass to the caller.
    Sent Send(const std::string& request);
    CertificationOutcome SubmitLineRequest(const std::string& request, const std::string& logCopy,
                                           const std::string& number, const std::string& code,
                                           bool logTaxpayer, bool lfFallback);

    TransportSettings settings_;
    FreightTransport acceptance_;
};

// Result codes the freight windows count as passed.
inline bool IsYsPassed(int result) { return result == 0 || result == 520 || result == 530; }

}  // namespace velto::transport
