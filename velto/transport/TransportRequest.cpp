// Request texts and reply readers of the single transport certification.
#include "velto/transport/TransportRequest.h"

#include <algorithm>

#include "velto/service/ReplyEnvelope.h"

namespace velto::transport {

// The receiver is sent twice, as nsrsbh and as shr, and so is the agent, as kpdw and dkdw. Values
// are joined as they stand, without escaping, so the fields must have passed the checks first. The
// date parts 24, 03 and 05 go out as kprq=2024-03-05.
std::string BuildYsrzRequest(const FreightFields& f, const std::string& operatorCode,
                             const std::string& operatorPassword) {
    return "nsrsbh=" + f.receiver + "&czydm=" + operatorCode + "&passwd=" + operatorPassword +
           "&action=ysrz&yfxj=" + f.freight + "&zgsw=" + f.taxOffice + "&cyr=" + f.carrier +
           "&kprq=" + KprqText(f.year, f.month, f.day) + "&jqbh=" + f.machine + "&fphm=" + f.number +
           "&fpdm=" + f.code + "&fhr=" + f.shipper + "&shr=" + f.receiver + "&kpdw=" + f.agent +
           "&skm=" + f.Cipher() + "&kjse=" + f.tax + "&dkdw=" + f.agent + "&fplx=" + f.kind;
}

// Unlike the freight request, nsrsbh is the actual buyer here, repeated at the end as sjspr, while
// the receiver appears only as shr. There is no kpdw or dkdw field, and agentIssued is not read:
// only kind reaches the service, as fplx.
std::string BuildHyRequest(const FreightVatFields& f, const std::string& operatorCode,
                           const std::string& operatorPassword) {
    return "nsrsbh=" + f.actualBuyer + "&czydm=" + operatorCode + "&passwd=" + operatorPassword +
           "&action=ysrz&yfxj=" + f.total + "&zgsw=" + f.taxOffice + "&cyr=" + f.carrier +
           "&kprq=" + KprqText(f.year, f.month, f.day) + "&jqbh=" + f.machine + "&fphm=" + f.number +
           "&fpdm=" + f.code + "&fhr=" + f.shipper + "&shr=" + f.receiver + "&skm=" + f.Cipher() +
           "&kjse=" + f.tax + "&fplx=" + f.kind + "&sjspr=" + f.actualBuyer;
}

// This request carries no operator code, password or action. The buyer fills both nsrsbh and fhr,
// the seller goes out as cyr, and dkdw holds the vehicle's vin instead of an agent.
std::string BuildAuthCarRequest(const MotorVehicleFields& f) {
    return "nsrsbh=" + f.buyer + "&yfxj=" + f.total + "&zgsw=" + f.taxOffice +
           "&kprq=" + KprqText(f.year, f.month, f.day) + "&jqbh=" + f.machine + "&fphm=" + f.number +
           "&fpdm=" + f.code + "&fhr=" + f.buyer + "&cyr=" + f.seller + "&skm=" + f.Cipher() +
           "&kjse=" + f.tax + "&fplx=" + f.kind + "&dkdw=" + f.vin + "&sl=" + f.rate + "&fpyz=N";
}

std::string YsrzBody(const std::string& number, const std::string& code, const std::string& encoded) {
    return "fphm=" + number + "&fpdm=" + code + "&ENCODE=" + encoded;
}

namespace {

// A decimal code as the service writes it: blanks around it, an optional sign, at most 9 digits.
// Blanks around the code (" 0", "0 ") are padding and the code stands; any other character (a tab,
// a letter, a blank inside the digits) makes the line unreadable.
bool ReadCode(std::string_view text, int& code) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    std::size_t i = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    // Refuses an empty text, a lone sign and more than 9 digits. The largest value left,
    // 999999999, fits a 32-bit int, so the multiplication below cannot overflow.
    if (i == text.size() || text.size() - i > 9) return false;
    int value = 0;
    for (std::size_t j = i; j < text.size(); ++j) {
        if (text[j] < '0' || text[j] > '9') return false;
        value = value * 10 + (text[j] - '0');
    }
    // The text is not empty here, so text[0] exists. The caller's code is written only on success
    // and keeps its old value on every false return.
    code = text[0] == '-' ? -value : value;
    return true;
}

// Refusals of a motor-vehicle invoice whose cause is its cipher text; the client words their message.
bool IsCipherRefusal(std::string_view code) {
    // The codes are compared as text because 200101010701 does not fit a 32-bit int.
    return code == "10010205" || code == "200101010701" || code == "30020101" || code == "30020201";
}

// Removes control characters as well as blanks at both ends. The unsigned cast matters: bytes of
// Chinese text can be negative as plain char and would otherwise be trimmed too.
std::string Trim(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
    return std::string(text);
}

}  // namespace

LineReply ParseLineReply(std::string_view reply, bool lfFallback) {
    LineReply out;
    std::string_view end = "\r\n";
    // The choice holds for the whole reply: a single CR LF anywhere keeps CR LF as the line end,
    // and a lone LF then stays inside its line.
    if (lfFallback && reply.find("\r\n") == std::string_view::npos) end = "\n";

    std::size_t first = reply.find(end);
    if (first != std::string_view::npos) {
        // The code is read from the uncut reply, before the four closing characters are dropped,
        // so a very short reply can still give its code.
        if (!ReadCode(reply.substr(0, first), out.code)) {
            out.status = LineReply::Status::CodeUnreadable;
            out.code = -1;
            return out;
        }
        out.status = LineReply::Status::Read;
    }
    // The last four characters are the service's own ending; the lines after the first are read in
    // what is left.
    std::string_view rest = reply.size() > 4 ? reply.substr(0, reply.size() - 4) : std::string_view();
    // Without a line end no second line can be found below either, so the reply leaves with
    // NoLineEnd, code -1 and an empty message.
    std::size_t from = first != std::string_view::npos ? first + end.size() : 1;
    rest = from < rest.size() ? rest.substr(from) : std::string_view();

    std::size_t second = rest.find(end);
    if (second == std::string_view::npos) return out;  // line 2 empty, no line 3
    out.message = std::string(rest.substr(0, second));
    rest.remove_prefix(second + end.size());
    std::size_t third = rest.find(end);
    if (third != std::string_view::npos) out.line3 = std::string(rest.substr(0, third));
    return out;
}

void ReturnedInvoice(const std::string& line3, std::string& code, std::string& number) {
    // Skips the 19 characters of the time and the two separators. A line of 21 characters or fewer
    // leaves both code and number empty.
    std::string tail = line3.size() > 21 ? line3.substr(21) : std::string();
    std::size_t blank = tail.find(' ');
    // A tail "1100 0042" gives code "1100" and number "0042". Without a blank, the npos length
    // takes the whole tail as the code and the number is empty.
    code = Trim(std::string_view(tail).substr(0, blank));
    number = blank == std::string::npos ? std::string() : Trim(std::string_view(tail).substr(blank + 1));
}

AuthCarReply ReadAuthCarReply(std::string_view bytes) {
    AuthCarReply out;
    ReplyEnvelope envelope;
    // The kind is still the default Unreadable here, so a failed parse needs only the error text.
    if (!ParseReplyEnvelope(bytes, envelope, &out.error)) return out;
    auto missing = [&](const char* name) {
        out.kind = AuthCarReply::Kind::Unreadable;
        out.error = std::string("返回结果缺少") + name;
        return out;
    };
    // The elements are checked in stages, each only when it is needed: a service error has to
    // bring MESSAGE but none of the RZJG elements.
    if (!envelope.code) return missing("CODE");
    if (*envelope.code != "0") {
        if (!envelope.message) return missing("MESSAGE");
        out.kind = AuthCarReply::Kind::ServiceError;
        out.message = *envelope.message;
        return out;
    }
    if (!envelope.rzjgCode) return missing("RZJGCODE");
    // Required for a refusal as well as a pass, because both branches below dereference it.
    if (!envelope.rzjgMessage) return missing("RZJGMSG");
    if (!IsAcceptedRzjgCode(*envelope.rzjgCode)) {
        const std::string& code = *envelope.rzjgCode;
        out.kind = AuthCarReply::Kind::NotPassed;
        out.message = IsCipherRefusal(code) ? "错误代码：" + code + ",认证失败，请核对票面密文信息后重试。"
                                            : *envelope.rzjgMessage;
        return out;
    }
    out.kind = AuthCarReply::Kind::Passed;
    // Cuts anything after the seconds, so "2024-03-05 10:11:12.0" becomes "2024-03-05 10:11:12". A
    // missing RZSJ does not undo the pass; time simply stays unset.
    if (envelope.rzsj) out.time = envelope.rzsj->substr(0, std::min<std::size_t>(envelope.rzsj->size(), 19));
    out.repeated = envelope.rzjgMessage->find("重复认证") != std::string::npos;
    return out;
}

}  // namespace velto::transport
