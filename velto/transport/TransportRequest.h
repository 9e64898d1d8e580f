// The texts of the single transport certification requests and the readers of their replies: the
// "ysrz" form request of freight and freight VAT invoices with its line reply, and the "authCar"
// request of motor-vehicle invoices with its XML reply. Texts are UTF-8 here; the client sends GBK.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "velto/transport/TransportFields.h"

namespace velto::transport {

// "nsrsbh=...&czydm=...&passwd=...&action=ysrz&yfxj=...": the fields in the order the service reads
// them, values as the editors hold them (the checks keep "&", "=" and control characters out).
// The log copy is the same text built with an empty password.
std::string BuildYsrzRequest(const FreightFields& fields, const std::string& operatorCode,
                             const std::string& operatorPassword);
std::string BuildHyRequest(const FreightVatFields& fields, const std::string& operatorCode,
                           const std::string& operatorPassword);
std::string BuildAuthCarRequest(const MotorVehicleFields& fields);

// The body posted for a form request: "fphm=" + number + "&fpdm=" + code + "&ENCODE=" + encoded text.
std::string YsrzBody(const std::string& number, const std::string& code, const std::string& encoded);

// A line reply of the transport service: line 1 the result code, line 2 the message, line 3 the
// certification time (19 characters), two separators, then the invoice code and number the service
// certified. The service ends the reply with four characters of its own, which are not read.
struct LineReply {
    enum class Status {
        Read,            // line 1 held a code
        NoLineEnd,       // the reply has no line end: result -1
        CodeUnreadable,  // line 1 is not a number: result -1 with "网络连接错误"
    };
    Status status = Status::NoLineEnd;
    int code = -1;
    std::string message;               // line 2 (raw bytes)
    std::optional<std::string> line3;  // raw bytes
};

// Reads the reply bytes. Line ends are CR LF; with `lfFallback` a reply without any CR LF is read
// with LF line ends.
LineReply ParseLineReply(std::string_view reply, bool lfFallback);

// The code and number of line 3 (from its 22nd character: before and after the first blank), trimmed.
void ReturnedInvoice(const std::string& line3, std::string& code, std::string& number);

// The motor-vehicle reply, read whole.
struct AuthCarReply {
    enum class Kind {
        ServiceError,  // CODE not "0": `message` is MESSAGE
        NotPassed,     // `message` is what to show
        Passed,        // `time` from RZSJ when present; `repeated` when RZJGMSG says "重复认证"
        Unreadable,    // not a document, or an element the reading needs is missing
    };
    Kind kind = Kind::Unreadable;
    std::string message;
    std::optional<std::string> time;
    bool repeated = false;
    std::string error;  // why the reply is unreadable
};

AuthCarReply ReadAuthCarReply(std::string_view bytes);

}  // namespace velto::transport
