// The loopback certification service.
#include "tests/peers/CertificationPeer.h"

#include <cjson/cJSON.h>
#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/text/Base64.h"
#include "platform/text/TextCodec.h"
#include "platform/xml/XmlDocument.h"
#include "velto/service/Des.h"
#include "velto/service/Rsa.h"

using namespace velto;

namespace testpeers {
namespace {

using platform::text::GbkToUtf8;
using platform::text::Utf8ToGbk;

// The service ends every line reply with four characters of its own.
constexpr const char* kLineReplyEnd = "\r\n\r\n";

// The arguments are UTF-8 and the finished reply is turned into GBK in one go, so a caller must
// not pass text that is already GBK. An empty text still leaves its own line: code 100 with
// message "ok" and no text gives "100", "ok" and an empty line, then the closing characters.
std::string LineReply(int code, const std::string& message, const std::string& text) {
    return Utf8ToGbk(std::to_string(code) + "\r\n" + message + "\r\n" + text + "\r\n" + kLineReplyEnd);
}

// Takes both letter cases. Anything that is not a hex digit gives -1, which callers must test for
// before they do arithmetic with the value.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// An odd length is refused before the output is touched, but a bad digit further on leaves the
// bytes decoded so far in it. Callers may therefore use the output only after true. For example
// "1aF0" gives the two bytes 0x1a and 0xf0.
bool FromHex(std::string_view hex, std::string& out) {
    if (hex.size() % 2) return false;
    out.clear();
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        int hi = HexValue(hex[i]), lo = HexValue(hex[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out += static_cast<char>(hi * 16 + lo);
    }
    return true;
}

TBytes Bytes(const std::string& s) { return TBytes(s.begin(), s.end()); }

// Reads a "VQ" text back with the private key.
bool DecodeVq(std::string_view text, const PeerKey& key, std::string& out) {
    // The header is the two letters and three fields of eight hex digits, 2 + 3 * 8 = 26
    // characters, so a shorter text is refused before any field is read.
    if (text.size() < 26 || text.substr(0, 2) != "VQ") return false;
    auto field = [&](std::size_t at) { return std::stoul(std::string(text.substr(at, 8)), nullptr, 16); };
    // These are byte counts: the wrapped key, the plain text, and the encrypted body including its
    // padding. In the hex text that follows, each byte takes two characters.
    std::size_t wrapped = field(2), length = field(10), padded = field(18);
    // The body must be whole 8-byte blocks with less than one block of padding, and the text must
    // end exactly where the counts say. With wrapped 128, length 13 and padded 16 the size has to
    // be 26 + 256 + 32 = 314; a single trailing line break makes it fail. Length 16 with padded 24
    // is refused, as a full spare block is not padding. Testing length > padded first keeps the
    // unsigned subtraction from wrapping.
    if (padded % 8 || length > padded || padded - length >= 8 || text.size() != 26 + 2 * wrapped + 2 * padded)
        return false;
    std::string wrappedKey, body, n, d;
    // The size check above has already fixed the rest of the text at two characters per body byte,
    // so the second call needs no length of its own.
    if (!FromHex(text.substr(26, 2 * wrapped), wrappedKey) || !FromHex(text.substr(26 + 2 * wrapped), body) ||
        !FromHex(key.modulusHex, n) || !FromHex(key.privateExponentHex, d))
        return false;
    // The private exponent recovers the 8-byte DES key as a number. A result longer than 8 bytes
    // cannot be such a key and ends the decoding, which also keeps 8 - size below from wrapping.
    TBytes requestKey = RsaPowerMod(Bytes(wrappedKey), Bytes(d), Bytes(n));
    if (requestKey.size() > 8) return false;
    // A key that comes back shorter than 8 bytes gets its leading zero bytes back here, so that a
    // 6-byte result is preceded by two zeros. Padding at the end instead would give a different
    // key.
    requestKey.insert(requestKey.begin(), 8 - requestKey.size(), 0);
    // Decrypts in place and counts in blocks of 8 bytes, so a body of 16 bytes is 2 blocks. An
    // empty body is valid and has nothing to decrypt.
    if (!body.empty()) {
        DesContext des;
        DesContextSetKey(&des, requestKey.data());
        DesContextDecrypt(&des, reinterpret_cast<unsigned char*>(body.data()), static_cast<int>(body.size() / 8));
    }
    // Cuts off the padding: with length 13 and padded 16 the last three bytes are dropped.
    out = body.substr(0, length);
    return true;
}

// Lenient by design of the loop: a "%" without two hex digits after it is copied as it stands, and
// "+" is not turned into a space, which matters for cipher text that contains it. "a%2Bb" becomes
// "a+b", while "50%" stays "50%".
std::string PercentDecode(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Both bounds are inclusive, so equal bounds ask for an exact length. The test is on characters
// and not on a number, so leading zeros count and no length can overflow.
bool Digits(const std::string& text, std::size_t minLength, std::size_t maxLength) {
    return text.size() >= minLength && text.size() <= maxLength &&
           text.find_first_not_of("0123456789") == std::string::npos;
}

// An empty amount is accepted as "not given". Otherwise a minus may stand only in front, at most
// one dot is allowed, and a lone "-" fails because nothing follows it: "-12.50" passes, "1.2.3"
// and "1-2" do not.
bool AmountText(const std::string& text) {
    if (text.empty()) return true;
    std::size_t start = text[0] == '-' ? 1 : 0;
    std::size_t dot = text.find('.');
    return text.find_first_not_of("0123456789.", start) == std::string::npos && start < text.size() &&
           (dot == std::string::npos || text.find('.', dot + 1) == std::string::npos);
}


// key=value pairs split at "&" (values are not URL-decoded: names and amounts travel as they are).
std::map<std::string, std::string> ParseQuery(const std::string& query) {
    // Each pair is split at its first "=", so a value may itself contain that sign: "miwen1=ab="
    // gives "ab=". A piece without "=" is dropped, and of two pairs with the same key the later
    // one wins.
    std::map<std::string, std::string> values;
    std::size_t start = 0;
    // The bound includes the size so that an empty last piece is still looked at; the loop ends
    // because the last piece sets start to size + 1. An empty query thus makes one pass and gives
    // an empty map.
    while (start <= query.size()) {
        std::size_t end = query.find('&', start);
        if (end == std::string::npos) end = query.size();
        std::string pair = query.substr(start, end - start);
        std::size_t eq = pair.find('=');
        if (eq != std::string::npos) values[pair.substr(0, eq)] = pair.substr(eq + 1);
        start = end + 1;
    }
    return values;
}

// Covers the characters that matter in element text. Quotes are left alone, so the result is not
// fit for an attribute value.
std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else out += c;
    }
    return out;
}

std::string Element(const std::string& name, const std::string& text) {
    return "<" + name + ">" + Escape(text) + "</" + name + ">";
}

// Month code of a certification time "yyyy-mm-dd ...": (year - 1900) * 16 + month.
int MonthCode(const std::string& time) {
    // Needs digits at the year and month places, since std::stoi throws on other text. Example:
    // "2017-03-15 10:00:00" gives (2017 - 1900) * 16 + 3 = 1875. A text too short to hold a month
    // gives -1.
    if (time.size() < 7) return -1;
    return (std::stoi(time.substr(0, 4)) - 1900) * 16 + std::stoi(time.substr(5, 2));
}

// "2017-03-15 10:00:00" gives "201703", the form in which the invoice queries name a month. This
// is not the number MonthCode gives, which the form requests use.
std::string Yyyymm(const std::string& time) { return time.size() >= 7 ? time.substr(0, 4) + time.substr(5, 2) : ""; }

// A missing key and an empty value look the same to the caller, and looking up a key does not add
// it to the map.
std::string Get(const std::map<std::string, std::string>& values, const std::string& key) {
    auto it = values.find(key);
    return it == values.end() ? std::string() : it->second;
}

// The first field of a certification request the service could not read ("" when all can be read).
std::string MalformedInvoiceField(const std::map<std::string, std::string>& values) {
    // Checks run in a fixed order and stop at the first failure, so a request with several bad
    // fields is answered with the first one below. The seller number and the cipher rows are not
    // looked at here; HandleJson judges the rows itself and answers those with a certification
    // result code.
    const std::string taxpayer = Get(values, "nsrsbh");
    if (taxpayer.size() < 15 || taxpayer.size() > 20) return "nsrsbh";
    // The code has 10 or 12 digits; the range alone would also let 11 through.
    if (!Digits(Get(values, "fpdm"), 10, 12) || Get(values, "fpdm").size() == 11) return "fpdm";
    if (!Digits(Get(values, "fphm"), 8, 8)) return "fphm";
    if (!Digits(Get(values, "kpyear"), 4, 4)) return "kpyear";
    const std::string month = Get(values, "kpmonth"), day = Get(values, "kpday");
    // Comparing as text gives the numeric order here because the value is already known to be
    // exactly two digits.
    if (!Digits(month, 2, 2) || month < "01" || month > "12") return "kpmonth";
    if (!Digits(day, 2, 2) || day < "01" || day > "31") return "kpday";
    const std::string buyer = Get(values, "gsbh");
    if (buyer.size() < 15 || buyer.size() > 20) return "gsbh";
    if (!AmountText(Get(values, "jine"))) return "jine";
    if (!AmountText(Get(values, "shuie"))) return "shuie";
    return {};
}

}  // namespace

CertificationPeer::CertificationPeer(PeerKey key) : key_(std::move(key)) {}

// The handler given to the server captures this object, so the server is stopped before the state
// it works on is destroyed.
CertificationPeer::~CertificationPeer() { Stop(); }

bool CertificationPeer::Start(int port) {
    // Handle has released the mutex when the delay begins, so a slow answer does not block the
    // test's own calls on this object, such as Requests.
    return server_.Start(port, [this](const httplib::Request& req, httplib::Response& res) {
        Reply reply = Handle(req.path, req.get_header_value("Content-Type"), req.body);
        if (reply.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(reply.delayMs));
        res.status = reply.status;
        res.set_content(reply.body, "text/plain");
    });
}

void CertificationPeer::Stop() { server_.Stop(); }

std::string CertificationPeer::Url() const { return server_.Url(); }

void CertificationPeer::AddAccount(const std::string& taxpayer, const std::string& operatorCode,
                                   const std::string& password, AccountState state) {
    // The key of taxpayer, "/" and operator code is built the same way in Authenticated and in the
    // password change. Adding an account again replaces both its password and its state.
    std::lock_guard lock(mutex_);
    accounts_[taxpayer + "/" + operatorCode] = Account{password, state};
}

std::string CertificationPeer::PasswordOf(const std::string& taxpayer, const std::string& operatorCode) const {
    std::lock_guard lock(mutex_);
    auto it = accounts_.find(taxpayer + "/" + operatorCode);
    return it == accounts_.end() ? std::string() : it->second.password;
}

// Kept apart from the operator accounts: the "qypwd" request checks and changes this password, and
// log-ins do not consult it.
void CertificationPeer::SetEnterprisePassword(const std::string& taxpayer, const std::string& password) {
    std::lock_guard lock(mutex_);
    enterprisePasswords_[taxpayer] = password;
}

std::string CertificationPeer::EnterprisePasswordOf(const std::string& taxpayer) const {
    std::lock_guard lock(mutex_);
    auto it = enterprisePasswords_.find(taxpayer);
    return it == enterprisePasswords_.end() ? std::string() : it->second;
}

void CertificationPeer::SetWelcome(const std::string& text) {
    std::lock_guard lock(mutex_);
    welcome_ = text;
}

// The text is used as it is for each later certification and log-in answer, and the queries cut
// year, month and day out of it by position, so it should read "yyyy-mm-dd hh:mm:ss". An empty
// text goes back to the system clock.
void CertificationPeer::SetCertificationTime(const std::string& time) {
    std::lock_guard lock(mutex_);
    certificationTime_ = time;
}

void CertificationPeer::AddDownload(const std::string& name, const std::string& bytes) {
    std::lock_guard lock(mutex_);
    downloads_[name] = bytes;
}

void CertificationPeer::AddTransportOperator(const std::string& operatorCode, const std::string& password) {
    std::lock_guard lock(mutex_);
    transportOperators_[operatorCode] = password;
}

// Lists the "fpdm/fphm" keys certified one at a time through HandleTransport. Rows sent in a batch
// document are counted in TransportBatchUploads instead and do not show up here.
std::vector<std::string> CertificationPeer::TransportCertified() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> keys;
    for (const auto& [key, time] : transportCertified_) keys.push_back(key);
    return keys;
}

// These records are the sole source of the getCarCount and getCarDetails answers. Certifying
// through the service does not add one, so a test has to supply the rows it wants to query.
void CertificationPeer::AddTransportRecord(const TransportRecord& record) {
    std::lock_guard lock(mutex_);
    transportRecords_.push_back(record);
}

// A count of zero or more replaces the counted rows in the getCarCount answer; a negative one
// restores counting. The details are unaffected, so the two answers can be made to disagree.
void CertificationPeer::SetTransportSummaryCount(long long count) {
    std::lock_guard lock(mutex_);
    transportSummaryCount_ = count;
}

// Faults queue up and each request takes one from the front, whether or not its handler has a use
// for that kind. A test must therefore queue them in the order of the requests it will send.
void CertificationPeer::InjectFault(PeerFault fault) {
    std::lock_guard lock(mutex_);
    faults_.push_back(std::move(fault));
}

std::vector<ReceivedRequest> CertificationPeer::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void CertificationPeer::ClearRequests() {
    std::lock_guard lock(mutex_);
    requests_.clear();
}

// Puts an invoice in as already certified, so a later authInvoice for the same code and number is
// answered as a repeat. Its time decides which month and day queries find it, and an entry under
// the same key is replaced.
void CertificationPeer::AddCertified(const Invoice& invoice) {
    std::lock_guard<std::mutex> lock(mutex_);
    certified_[invoice.fpdm + "/" + invoice.fphm] = invoice;
}

std::vector<std::string> CertificationPeer::Certified() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> keys;
    for (const auto& [key, invoice] : certified_) keys.push_back(key);
    return keys;
}

// Reads the fixed time without locking, so it may be called only while mutex_ is held, as it is
// throughout Handle.
std::string CertificationPeer::Now() const {
    if (!certificationTime_.empty()) return certificationTime_;
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
    return text;
}

bool CertificationPeer::Authenticated(const std::string& taxpayer, const std::string& operatorCode,
                                      const std::string& password, int* refusal) const {
    // Takes no lock, as the caller already holds mutex_. An unknown account and a wrong password
    // give the same 510, and the state is looked at only after the password matches: a disabled
    // account with a wrong password is answered 510, not 520. On success the refusal is left as it
    // was.
    auto it = accounts_.find(taxpayer + "/" + operatorCode);
    if (it == accounts_.end() || it->second.password != password) {
        *refusal = 510;
        return false;
    }
    if (it->second.state == AccountState::Disabled) {
        *refusal = 520;
        return false;
    }
    if (it->second.state == AccountState::Expired) {
        *refusal = 525;
        return false;
    }
    return true;
}

CertificationPeer::Reply CertificationPeer::Handle(const std::string& path, const std::string& contentType,
                                                   const std::string& body) {
    // Held for the whole request, so requests change the state one at a time. The handlers called
    // below must not lock again: this is a plain std::mutex, and neither may they call the public
    // methods that lock it.
    std::lock_guard lock(mutex_);
    ReceivedRequest request;
    request.path = path;
    request.contentType = contentType;
    request.body = body;
    std::optional<PeerFault> fault;
    if (!faults_.empty()) {
        fault = faults_.front();
        faults_.pop_front();
    }
    static const std::string kFrameworkPrefix = "/acceptframework/";
    // The handlers get the request by reference and fill in what they read from it, such as the
    // query and the request id. The path is tested for starting with the prefix, and the framework
    // handler receives just the operation name after it.
    Reply reply = path.rfind(kFrameworkPrefix, 0) == 0
                      ? HandleFramework(path.substr(kFrameworkPrefix.size()), request, fault)
                      : Dispatch(path, request, fault);
    // Stored after the handler has run so that the record includes the decoded parts. Requests
    // that were refused or not found are recorded as well.
    requests_.push_back(std::move(request));
    // These faults alter the answer after the handler has done its work. An invoice is then
    // certified although the client saw an error or half a reply, and a repeat of the request gets
    // the "already certified" answer. Kinds that act inside the handlers fall through to the
    // default.
    if (fault) {
        switch (fault->kind) {
        case PeerFault::RawReply: reply.body = fault->text; break;
        case PeerFault::HttpStatus:
            reply.status = fault->status;
            reply.body.clear();
            break;
        case PeerFault::Delay: reply.delayMs = fault->delayMs; break;
        case PeerFault::CutReply: reply.body = reply.body.substr(0, reply.body.size() / 2); break;
        default: break;
        }
    }
    return reply;
}

CertificationPeer::Reply CertificationPeer::Dispatch(const std::string& path, ReceivedRequest& request,
                                                     std::optional<PeerFault>& fault) {
    // Serves both direct requests and those unwrapped from the framework's "send". On the two
    // shared paths the first character of the body, not the path, decides between the JSON and the
    // encrypted form protocol.
    Reply reply;
    if (path == "/WlrzYsfpControlServlet") {
        reply = HandleTransport(request, fault);
    } else if (path != "/wlrz/WlrzJmjControlServlet" && path != "/wlrz/fpwlrz.do") {
        reply.status = 404;
    } else if (!request.body.empty() && request.body.front() == '{') {
        reply = HandleJson(request, fault);
    } else {
        reply = HandleForm(request, fault);
    }
    return reply;
}

CertificationPeer::Reply CertificationPeer::HandleFramework(const std::string& operation, ReceivedRequest& request,
                                                            std::optional<PeerFault>& fault) {
    Reply reply;
    // "<message length>\n<technical message><data>"
    const std::string raw = request.body;
    std::size_t line = raw.find('\n');
    std::size_t length = 0;
    // The length line must hold 1 to 9 characters, which keeps the number at 999999999 or less, so
    // adding it up cannot overflow. With "12" the loop below goes from 1 to 1 * 10 + 2 = 12, and
    // the first character that is not a digit ends it.
    bool framed = line != std::string::npos && line > 0 && line <= 9;
    for (std::size_t i = 0; framed && i < line; ++i) {
        framed = raw[i] >= '0' && raw[i] <= '9';
        length = length * 10 + static_cast<std::size_t>(raw[i] - '0');
    }
    // The order matters: the subtraction is reached only when a line break was found, so it cannot
    // wrap. Data after the counted message may be of any length, including none.
    if (!framed || raw.size() - line - 1 < length) {
        reply.status = 400;
        return reply;
    }
    request.techMessage = raw.substr(line + 1, length);
    std::string data = raw.substr(line + 1 + length);
    auto answer = [](const std::string& code, const std::string& payload) { return code + "\n" + payload; };
    // Answers before any service handler runs, so nothing is certified or changed. Clearing the
    // fault tells Handle that it has been dealt with.
    if (fault && fault->kind == PeerFault::FrameworkCode) {
        reply.body = answer(fault->code, Utf8ToGbk(fault->text));
        fault.reset();
        return reply;
    }
    if (operation == "send") {
        // The service address the message names picks the service's handler; the connectivity check
        // sends an empty request and only needs the channel.
        std::string uri;
        // The address is cut out as plain text, without parsing the message; 12 is the length of
        // the opening tag. A missing tag leaves the address empty, which leads to the default path
        // below.
        if (std::size_t a = request.techMessage.find("<serviceURI>"); a != std::string::npos) {
            std::size_t b = request.techMessage.find("</serviceURI>", a);
            if (b != std::string::npos) uri = request.techMessage.substr(a + 12, b - a - 12);
        }
        std::string inner;
        // The search for the path starts after the three characters of "://", as their slashes
        // would otherwise be taken for its beginning.
        if (std::size_t scheme = uri.find("://"); scheme != std::string::npos) {
            std::size_t slash = uri.find('/', scheme + 3);
            if (slash != std::string::npos) inner = uri.substr(slash);
        }
        bool json = !data.empty() && data.front() == '{';
        // An address without a path is served by the kind of data: JSON goes to one service path
        // and anything else to the other.
        if (inner.empty() || inner == "/") inner = json ? "/wlrz/fpwlrz.do" : "/wlrz/WlrzJmjControlServlet";
        std::unique_ptr<cJSON, decltype(&cJSON_Delete)> parsed(json ? cJSON_Parse(data.c_str()) : nullptr, cJSON_Delete);
        const cJSON* id = parsed ? cJSON_GetObjectItemCaseSensitive(parsed.get(), "requestId") : nullptr;
        // The check is recorded under a path of its own, so a test can tell it from real sends.
        // Text that does not parse as JSON is not a check and goes on to the service, which
        // refuses it.
        if (data.empty() || (cJSON_IsString(id) && std::string(id->valuestring).empty())) {
            request.path = "/acceptframework/check";
            reply.body = answer("0", "");
            return reply;
        }
        // The handlers must see the bare data, just as a direct request would carry it. The
        // recorded path gets its framework prefix back only after they have run.
        request.body = data;
        Reply service = Dispatch(inner, request, fault);
        request.path = "/acceptframework/send" + inner;
        // A service failure travels as the framework's code, not as the HTTP status: an unknown
        // inner path gives an answer whose first line is 404.
        reply.body = service.status == 200 ? answer("0", service.body)
                                           : answer(std::to_string(service.status), "service status");
        return reply;
    }
    if (operation == "upload") {
        reply.body = answer("0", Utf8ToGbk("上传成功"));
        return reply;
    }
    if (operation == "content") {
        // The transport batch content envelope: its context is the Base64 of the batch document.
        namespace xml = platform::xml;
        // Text that does not parse, a document without a root and one without the context element
        // all end in the same -2 answer.
        xml::XmlDoc doc = xml::ParseXml(data);
        xmlNode* root = doc ? xml::RootElement(doc) : nullptr;
        const xmlNode* context = root ? xml::FirstChildElement(root, "context") : nullptr;
        if (context == nullptr) {
            reply.body = answer("-2", "no context");
            return reply;
        }
        std::string document = platform::text::Base64DecodeText(xml::ElementText(context));
        // The unpacked document is kept with the recorded request, so tests can look at it without
        // undoing the Base64.
        request.query = document;
        std::string batch = HandleTransportBatch(document);
        reply.body = answer("0", "<?xml version=\"1.0\" encoding=\"GBK\"?><root><context>" +
                                     platform::text::Base64EncodeText(batch) + "</context></root>");
        return reply;
    }
    reply.status = 404;
    return reply;
}

std::string CertificationPeer::Envelope(const std::string& code, const std::string& message,
                                        const std::string& rzjgCode, const std::string& rzjgMessage,
                                        const std::string* rzsj, const std::string& data,
                                        const std::optional<PeerFault>& fault) const {
    // Lets a test leave out one header element by naming it in the fault, to see how a client
    // copes with its absence. The data part is not covered by this.
    auto include = [&](const char* name) {
        return !(fault && fault->kind == PeerFault::MissingElement && fault->text == name);
    };
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><RESULT>";
    if (include("CODE")) xml += Element("CODE", code);
    if (include("MESSAGE")) xml += Element("MESSAGE", message);
    if (include("RZJGCODE")) xml += Element("RZJGCODE", rzjgCode);
    if (include("RZJGMSG")) xml += Element("RZJGMSG", rzjgMessage);
    // A null time means that this answer carries no RZSJ element, which differs from an empty one.
    if (rzsj != nullptr && include("RZSJ") && !(fault && fault->kind == PeerFault::NoRzsj))
        xml += Element("RZSJ", *rzsj);
    // Inserted without escaping because it is already markup; callers build it with Element, which
    // escapes the values. Passing raw text here would break the document.
    if (!data.empty()) xml += "<DATA>" + data + "</DATA>";
    xml += "</RESULT>";
    // The service declares UTF-8; told to, it sends the same document in GBK bytes.
    return fault && fault->kind == PeerFault::GbkReply ? Utf8ToGbk(xml) : xml;
}

// No value means the request was read and the caller goes on; a reply means the request is
// finished and must be sent as it is. On success the request id and the query are stored in the
// request for the caller.
std::optional<CertificationPeer::Reply> CertificationPeer::ReadJsonRequest(ReceivedRequest& request,
                                                                          const std::optional<PeerFault>& fault) const {
    Reply reply;
    std::unique_ptr<cJSON, decltype(&cJSON_Delete)> json(cJSON_Parse(request.body.c_str()), cJSON_Delete);
    const cJSON* id = json ? cJSON_GetObjectItemCaseSensitive(json.get(), "requestId") : nullptr;
    const cJSON* encode = json ? cJSON_GetObjectItemCaseSensitive(json.get(), "encode") : nullptr;
    // cJSON_IsString is false for a null item, so broken JSON, a missing field and a field of
    // another type are refused together.
    if (!cJSON_IsString(id) || !cJSON_IsString(encode)) {
        reply.body = Envelope("1", "请求报文格式错误", "", "", nullptr, "", fault);
        return reply;
    }
    request.requestId = id->valuestring;
    request.query = encode->valuestring;
    // Comes after the fields are stored, so the recorded request is complete although the service
    // refuses it.
    if (fault && fault->kind == PeerFault::CodeNotZero) {
        reply.body = Envelope(fault->code, fault->text, "", "", nullptr, "", fault);
        return reply;
    }
    return std::nullopt;
}

CertificationPeer::Reply CertificationPeer::HandleJson(ReceivedRequest& request, std::optional<PeerFault>& fault) {
    if (std::optional<Reply> refused = ReadJsonRequest(request, fault)) return *refused;
    Reply reply;
    auto values = ParseQuery(request.query);
    std::string taxpayer = Get(values, "nsrsbh");

    if (request.requestId == "authInvoice") {
        std::string action = Get(values, "action");
        if (action != "hzfwhlht" && action != "wlrzhlht") {
            reply.body = Envelope("1", "未知的认证方式", "", "", nullptr, "", fault);
            return reply;
        }
        // A request the service cannot read is refused as the service refuses it, never certified.
        if (std::string field = MalformedInvoiceField(values); !field.empty()) {
            reply.body = Envelope("1", "请求参数错误：" + field, "", "", nullptr, "", fault);
            return reply;
        }
        std::string key = Get(values, "fpdm") + "/" + Get(values, "fphm");
        // Placed before the look-up and the storing, so a refusal forced by a test leaves the
        // invoice uncertified and the next attempt can pass.
        if (fault && fault->kind == PeerFault::RzjgCode) {
            reply.body = Envelope("0", "", fault->code, fault->text, nullptr, "", fault);
            return reply;
        }
        // A repeat is answered with the time of the first certification, and the stored invoice is
        // not overwritten by the new request.
        auto it = certified_.find(key);
        if (it != certified_.end()) {
            reply.body = Envelope("0", "", "1002", "该发票已认证，重复认证", &it->second.time, "", fault);
            return reply;
        }
        Invoice invoice;
        invoice.taxpayer = taxpayer;
        invoice.fpdm = Get(values, "fpdm");
        invoice.fphm = Get(values, "fphm");
        invoice.date = Get(values, "kpyear") + "-" + Get(values, "kpmonth") + "-" + Get(values, "kpday");
        invoice.buyerId = Get(values, "gsbh");
        invoice.sellerId = Get(values, "xsbh");
        invoice.amount = Get(values, "jine");
        invoice.tax = Get(values, "shuie");
        // The same four field names mean different things by action. For "hzfwhlht" the first is
        // the whole cipher and the others are buyer name, seller name and goods, converted from
        // GBK because the stored text goes into UTF-8 answers. For the other action all four are
        // rows of the cipher, joined in order.
        if (action == "hzfwhlht") {
            invoice.cipher = PercentDecode(Get(values, "miwen1"));
            invoice.buyerName = GbkToUtf8(Get(values, "miwen2"));
            invoice.sellerName = GbkToUtf8(Get(values, "miwen3"));
            invoice.goods = GbkToUtf8(Get(values, "miwen4"));
        } else {
            for (const char* row : {"miwen1", "miwen2", "miwen3", "miwen4"}) invoice.cipher += PercentDecode(Get(values, row));
        }
        bool rowMissing = Get(values, "miwen1").empty();
        if (action == "wlrzhlht")
            for (const char* row : {"miwen2", "miwen3", "miwen4"}) rowMissing = rowMissing || Get(values, row).empty();
        const std::size_t cipherLength = invoice.cipher.size();
        // The length is that of the decoded, joined cipher and is checked for "wlrzhlht" alone: up
        // to 84 characters pass, then only 108 and 112. Four rows of 21 make 84, of 27 make 108
        // and of 28 make 112, while a total of 85 is refused. A missing row is refused before
        // anything is stored.
        if (rowMissing || (action == "wlrzhlht" && cipherLength > 84 && cipherLength != 108 && cipherLength != 112)) {
            reply.body = Envelope("0", "", "30020101", "密文信息有误", nullptr, "", fault);
            return reply;
        }
        invoice.time = Now();
        certified_[key] = invoice;
        reply.body = Envelope("0", "", "0", "认证通过", &invoice.time, "", fault);
        return reply;
    }

    // Count and details run the same loop, so for the same period the count equals the number of
    // rows.
    if (request.requestId == "getInvoiceCount" || request.requestId == "getInvoiceDetails") {
        bool byMonth = Get(values, "yccx") == "yf";
        std::string month = Get(values, "ssyf");
        std::string from = Get(values, "bfrom"), to = Get(values, "bto");
        int count = 0;
        std::string rows;
        for (const auto& [key, invoice] : certified_) {
            if (invoice.taxpayer != taxpayer) continue;
            std::string day = invoice.time.substr(0, 10);
            // The day range includes its start and excludes its end: from "2017-03-01" to
            // "2017-04-01" is the whole of March. Text comparison gives the date order because the
            // days are written as yyyy-mm-dd.
            if (byMonth ? Yyyymm(invoice.time) != month : (day < from || day >= to)) continue;
            ++count;
            rows += "<FP>" + Element("RZYF", Yyyymm(invoice.time)) + Element("NSRSBH", invoice.taxpayer) +
                    Element("RZSJ", invoice.time) + Element("FPDM", invoice.fpdm) + Element("FPHM", invoice.fphm) +
                    Element("FP_KPRQ", invoice.date) + Element("FPGF", invoice.buyerId) +
                    Element("FPXF", invoice.sellerId) + Element("FPJE", invoice.amount) +
                    Element("FPSE", invoice.tax) + Element("FP_MW", invoice.cipher) +
                    Element("XF_QYMC", invoice.sellerName.empty() ? "no" : invoice.sellerName) +
                    Element("GF_QYMC", invoice.buyerName.empty() ? "no" : invoice.buyerName) +
                    Element("RZJGFL", "0") + "</FP>";
        }
        std::string data = request.requestId == "getInvoiceCount"
                               ? Element("HS", std::to_string(count)) + Element("JESUM", "0.00") +
                                     Element("GFNSRSBH", taxpayer)
                               : rows;
        reply.body = Envelope("0", "", "0", "查询成功", nullptr, data, fault);
        return reply;
    }

    if (request.requestId == "getInvoiceWpmx") {
        auto it = certified_.find(Get(values, "fpdm") + "/" + Get(values, "fphm"));
        if (it == certified_.end()) {
            reply.body = Envelope("0", "", "1", "没有查询到该发票", nullptr, "", fault);
            return reply;
        }
        // Goods text: the line count, then name, unit and quantity of each line, all split by "¤".
        std::vector<std::string> parts;
        // The separator is more than one byte long in UTF-8, so the step past it uses its measured
        // size. As in ParseQuery, the bound includes the size so that the last part is kept.
        const std::string& goods = it->second.goods;
        std::size_t start = 0;
        while (start <= goods.size()) {
            std::size_t end = goods.find("¤", start);
            if (end == std::string::npos) end = goods.size();
            parts.push_back(goods.substr(start, end - start));
            start = end + std::string("¤").size();
        }
        std::string data;
        // Starts at 1 to skip the line count, which is not compared with the lines found.
        // "1¤pen¤box¤10" has four parts and gives one line with name pen, unit box and quantity
        // 10; an incomplete group at the end is left out.
        for (std::size_t i = 1, line = 1; i + 2 < parts.size(); i += 3, ++line)
            data += "<HW>" + Element("ID", std::to_string(line)) + Element("HW_MC", parts[i]) +
                    Element("DW", parts[i + 1]) + Element("SL", parts[i + 2]) + "</HW>";
        reply.body = Envelope("0", "", "0", "查询成功", nullptr, data, fault);
        return reply;
    }

    reply.body = Envelope("1", "未知的请求：" + request.requestId, "", "", nullptr, "", fault);
    return reply;
}

std::string CertificationPeer::TransportQuery(const ReceivedRequest& request, const std::optional<PeerFault>& fault) const {
    auto values = ParseQuery(request.query);
    const std::string taxpayer = Get(values, "nsrsbh");
    // Type "04" selects its own records; any other type, or none, selects the records that are not
    // "04".
    const bool motorVehicles = Get(values, "fplx") == "04";
    const bool byMonth = Get(values, "yccx") == "yf";
    const std::string month = Get(values, "ssyf"), from = Get(values, "bfrom"), to = Get(values, "bto");
    if (fault && fault->kind == PeerFault::RzjgCode) return Envelope("0", "", fault->code, fault->text, nullptr, "", fault);
    long long count = 0;
    std::string rows;
    for (const TransportRecord& r : transportRecords_) {
        if (r.taxpayer != taxpayer || (r.fplx == "04") != motorVehicles) continue;
        const std::string day = r.rzsj.substr(0, 10);
        // A month query compares the record's own ssyf, not the month of its certification time,
        // so a test can set the two apart. A day query uses the time, with the end day excluded.
        if (byMonth ? r.ssyf != month : (day < from || day >= to)) continue;
        ++count;
        std::string row = "<FP>";
        // A field left empty in the record is omitted from the row instead of being sent as an
        // empty element.
        auto add = [&row](const char* name, const std::string& text) {
            if (!text.empty()) row += Element(name, text);
        };
        add("HJJE", r.amount), add("SWJGDM", r.swjg), add("XFNSRSBH", r.carrier), add("KPRQ", r.kprq);
        add("JQBH", r.jqbh), add("FPHM", r.fphm), add("FPDM", r.fpdm), add("GFNSRSBH", r.buyer), add("SHR", r.shr);
        add("SKM", r.skm), add("KJSE", r.tax), add("LX", r.fplx), add("DKDW", r.dkdw), add("SL", r.sl);
        add("RZSJ", r.rzsj), add("SSYF", r.ssyf);
        rows += row + Element("RZJGCODE", "0") + Element("RZJGMSG", "认证通过") + "</FP>";
    }
    if (transportSummaryCount_ >= 0) count = transportSummaryCount_;
    const std::string data = request.requestId == "getCarCount" ? Element("HS", std::to_string(count)) +
                                                                      Element("JESUM", "0.00") + Element("GFNSRSBH", taxpayer)
                                                                : rows;
    return Envelope("0", "", "0", "查询成功", nullptr, data, fault);
}

CertificationPeer::Reply CertificationPeer::HandleTransport(ReceivedRequest& request, std::optional<PeerFault>& fault) {
    Reply reply;
    if (!request.body.empty() && request.body.front() == '{') {
        if (std::optional<Reply> refused = ReadJsonRequest(request, fault)) return *refused;
        if (request.requestId == "getCarCount" || request.requestId == "getCarDetails") {
            reply.body = TransportQuery(request, fault);
            return reply;
        }
        if (request.requestId != "authCar") {
            reply.body = Envelope("1", "未知的请求：" + request.requestId, "", "", nullptr, "", fault);
            return reply;
        }
        auto values = ParseQuery(request.query);
        // Carries a time, unlike the same fault for an invoice, but records no certification.
        if (fault && fault->kind == PeerFault::RzjgCode) {
            std::string time = Now();
            reply.body = Envelope("0", "", fault->code, fault->text, &time, "", fault);
            return reply;
        }
        std::string key = Get(values, "fpdm") + "/" + Get(values, "fphm");
        if (Get(values, "fplx") != "04" || Get(values, "fpyz") != "N") {
            reply.body = Envelope("0", "", "10010201", "发票信息不符", nullptr, "", fault);
            return reply;
        }
        // Shared with the encrypted single request further down, so an invoice certified by one
        // way is reported as a repeat by the other.
        auto it = transportCertified_.find(key);
        if (it != transportCertified_.end()) {
            reply.body = Envelope("0", "", "1002", "该发票已认证，重复认证", &it->second, "", fault);
            return reply;
        }
        std::string time = Now();
        transportCertified_[key] = time;
        reply.body = Envelope("0", "", "0", "认证通过", &time, "", fault);
        return reply;
    }
    std::string body = request.body;
    std::size_t at = body.find("ENCODE=");
    // The encrypted text begins after the 7 characters of "ENCODE=". On success the plain text is
    // written to the recorded request, where the steps below read it.
    if (at == std::string::npos || !DecodeVq(std::string_view(body).substr(at + 7), key_, request.query)) {
        reply.body = LineReply(-1, "请求无法解密", "");
        return reply;
    }
    request.decoded = true;
    // The same encrypted channel carries both kinds of request: text that opens as XML is a batch
    // document, anything else is read as key=value pairs.
    if (request.query.rfind("<?xml", 0) == 0) {
        reply.body = HandleTransportBatch(request.query);
        return reply;
    }
    auto values = ParseQuery(request.query);
    if (Get(values, "action") != "ysrz") {
        reply.body = LineReply(-1, "未知的请求", "");
        return reply;
    }
    // Operator code and password arrive in GBK and are compared in UTF-8, the form in which tests
    // give them to AddTransportOperator.
    auto op = transportOperators_.find(GbkToUtf8(Get(values, "czydm")));
    if (op == transportOperators_.end() || op->second != GbkToUtf8(Get(values, "passwd"))) {
        reply.body = LineReply(501, "操作员代码或密码错误", "");
        return reply;
    }
    std::string key = Get(values, "fpdm") + "/" + Get(values, "fphm");
    auto it = transportCertified_.find(key);
    if (it != transportCertified_.end()) {
        // Code 520 here means already certified, and the text gives the earlier time, not the
        // present one.
        reply.body = LineReply(520, "该发票已认证", it->second + "  " + Get(values, "fpdm") + " " + Get(values, "fphm"));
        return reply;
    }
    std::string time = Now();
    transportCertified_[key] = time;
    reply.body = LineReply(0, "认证通过", time + "  " + Get(values, "fpdm") + " " + Get(values, "fphm"));
    return reply;
}

// Reached both from the framework's "content" operation and from an encrypted request; the caller
// holds mutex_. The answer is GBK, matching its declaration, and each caller wraps it as its own
// channel needs.
std::string CertificationPeer::HandleTransportBatch(const std::string& document) {
    namespace xml = platform::xml;
    auto text = [](const xmlNode* row, const char* name) {
        const xmlNode* child = xml::FirstChildElement(row, name);
        return child == nullptr ? std::string() : xml::ElementText(child);
    };
    auto element = [](const char* name, const std::string& value) {
        return "<" + std::string(name) + ">" + value + "</" + name + ">";
    };
    xml::XmlDoc doc = xml::ParseXml(document);
    xmlNode* root = doc ? xml::RootElement(doc) : nullptr;
    const xmlNode* client = root ? xml::FirstChildElement(root, "client") : nullptr;
    std::string ssid = client ? text(client, "ssid") : "";
    bool upload = ssid == "UPFPXX";
    const xmlNode* rows = root ? xml::FirstChildElement(root, upload ? "fpxx" : "cxxx") : nullptr;
    // An unknown ssid is refused even when the document has rows, because without an upload the
    // search above would have looked for query rows.
    if (rows == nullptr || (ssid != "UPFPXX" && ssid != "JGCX"))
        return Utf8ToGbk("<?xml version=\"1.0\" encoding=\"GBK\"?><invoice><error>请求报文格式错误</error></invoice>");
    std::string out = std::string("<?xml version=\"1.0\" encoding=\"GBK\"?><invoice type=\"YSFP\"><") +
                      (upload ? "fpxx" : "cxxx") + ">";
    // Taken once, so the rows of one answer share the same time.
    std::string time = Now();
    for (const xmlNode* row : xml::ChildElements(rows)) {
        std::string key = text(row, "fpdm") + "/" + text(row, "fphm");
        out += "<row>" + element("fpdm", text(row, "fpdm")) + element("fphm", text(row, "fphm")) +
               element("cyr", text(row, "cyr")) + element("yfxj", text(row, "yfxj"));
        if (upload) {
            // A new key starts at zero, so the first upload answers 1 and sending the same invoice
            // again answers 2.
            int count = ++transportBatchUploads_[key];
            out += element("rkjg", std::to_string(count)) + element("rzsj", time) + element("rkjgsm", "上传成功");
        } else {
            auto result = transportBatchResults_.find(key);
            // A result set by the test comes first, even for an invoice never uploaded. Without
            // one, an uploaded invoice counts as passed with 1 and an unknown one gets 6.
            int code = result != transportBatchResults_.end() ? result->second
                       : transportBatchUploads_.count(key) ? 1 : 6;
            out += element("rzjgdm", std::to_string(code)) + element("rzsj", time) + element("rzcs", text(row, "rzcs")) +
                   element("rzjgsm", code == 1 ? "认证通过" : "认证结果");
        }
        out += "</row>";
    }
    out += std::string("</") + (upload ? "fpxx" : "cxxx") + "></invoice>";
    return Utf8ToGbk(out);
}

void CertificationPeer::SetTransportBatchResult(const std::string& fpdm, const std::string& fphm, int rzjgdm) {
    std::lock_guard lock(mutex_);
    transportBatchResults_[fpdm + "/" + fphm] = rzjgdm;
}

std::map<std::string, int> CertificationPeer::TransportBatchUploads() const {
    std::lock_guard lock(mutex_);
    return transportBatchUploads_;
}

CertificationPeer::Reply CertificationPeer::HandleForm(ReceivedRequest& request, std::optional<PeerFault>&) {
    Reply reply;
    // Works on a copy so that the recorded body stays as received. The line breaks have to go
    // because DecodeVq accepts only a text of the exact length.
    std::string body = request.body;
    while (!body.empty() && (body.back() == '\n' || body.back() == '\r')) body.pop_back();
    std::size_t at = body.find("ENCODE=");
    if (at == std::string::npos || !DecodeVq(std::string_view(body).substr(at + 7), key_, request.query)) {
        reply.body = LineReply(0, "请求无法解密", "");
        return reply;
    }
    request.decoded = true;
    // The decrypted query is GBK, so values are converted one by one where they are compared with
    // text held in UTF-8.
    auto values = ParseQuery(request.query);
    std::string action = Get(values, "action");
    std::string taxpayer = GbkToUtf8(Get(values, "nsrsbh"));
    std::string operatorCode = GbkToUtf8(Get(values, "czydm"));
    int refusal = 0;

    if (action == "login") {
        if (!Authenticated(taxpayer, operatorCode, GbkToUtf8(Get(values, "passwd")), &refusal))
            reply.body = LineReply(refusal, "登录被拒绝", "");
        else
            reply.body = LineReply(100, welcome_, Now());
        return reply;
    }
    if (action == "pwd") {
        if (!Authenticated(taxpayer, operatorCode, GbkToUtf8(Get(values, "pwd")), &refusal)) {
            reply.body = LineReply(refusal, "原密码不正确，密码未修改。", "");
        } else {
            // The index cannot create a new account here, since Authenticated has just found this
            // key. The state stays as it was.
            accounts_[taxpayer + "/" + operatorCode].password = GbkToUtf8(Get(values, "newpwd"));
            reply.body = LineReply(100, "密码修改成功！", "");
        }
        return reply;
    }
    // The batch-transfer service's enterprise password: 2 unknown taxpayer, 7 wrong old password, 0 changed.
    if (action == "qypwd") {
        auto it = enterprisePasswords_.find(taxpayer);
        if (it == enterprisePasswords_.end()) reply.body = LineReply(2, "用户不存在", "");
        else if (it->second != GbkToUtf8(Get(values, "pwd"))) reply.body = LineReply(7, "原密码有误", "");
        else {
            it->second = GbkToUtf8(Get(values, "newpwd"));
            reply.body = LineReply(0, "密码已修改", "");
        }
        return reply;
    }
    if (action == "delete") {
        // The checks run in the order 4 (log-in refused), 2 (no such invoice for this taxpayer), 3
        // (other month), and 1 means deleted. The month is compared in MonthCode form: an invoice
        // certified in March 2017 needs rzyf=1875. Once erased, the invoice can be certified
        // again.
        int result = 1;
        auto it = certified_.find(Get(values, "fpdm") + "/" + Get(values, "fphm"));
        if (!Authenticated(taxpayer, operatorCode, GbkToUtf8(Get(values, "passwd")), &refusal))
            result = 4;
        else if (it == certified_.end() || it->second.taxpayer != Get(values, "nsrsbh"))
            result = 2;
        else if (std::to_string(MonthCode(it->second.time)) != Get(values, "rzyf"))
            result = 3;
        else
            certified_.erase(it);
        reply.body = "<html><body>Result=" + std::to_string(result) + "</body></html>";
        return reply;
    }
    if (action == "tjcx") {
        // Each kind of refusal gives 501 here; the specific code from Authenticated is not passed
        // on, unlike at log-in.
        if (!Authenticated(taxpayer, operatorCode, GbkToUtf8(Get(values, "passwd")), &refusal)) {
            reply.body = LineReply(501, "未开户货用户名密码错", "");
            return reply;
        }
        int count = 0;
        double amount = 0, tax = 0;
        for (const auto& [key, invoice] : certified_) {
            if (invoice.taxpayer == Get(values, "nsrsbh") && std::to_string(MonthCode(invoice.time)) == Get(values, "rzyf")) {
                ++count;
                // std::atof gives 0 for an empty amount, so an invoice without one still counts
                // but adds nothing.
                amount += std::atof(invoice.amount.c_str());
                tax += std::atof(invoice.tax.c_str());
            }
        }
        if (count == 0) {
            reply.body = LineReply(201, "没有记录", "");
        } else if (Get(values, "report") == "1") {
            // The report names the result list the download then fetches.
            reply.body = LineReply(100, "rzqd_" + Get(values, "nsrsbh") + "_" + Get(values, "rzyf") + ".pdf", "");
        } else {
            // Five leading tokens, then count, amount and tax of: all submitted, matching, not
            // decryptable, not matching, not passed. Every invoice here was certified as matching.
            char groups[256];
            // All submitted and matching get the same figures, and the other three groups are
            // zero. Two invoices of 100.00 and 50.50 with tax 17.00 and 8.50 give "2 150.50 25.50
            // 2 150.50 25.50" followed by three groups of "0 0.00 0.00".
            std::snprintf(groups, sizeof groups, "%d %.2f %.2f %d %.2f %.2f 0 0.00 0.00 0 0.00 0.00 0 0.00 0.00", count,
                          amount, tax, count, amount, tax);
            reply.body = LineReply(100, Get(values, "nsrsbh") + " " + Get(values, "rzyf") + " TJ 0 END " + groups, "");
        }
        return reply;
    }
    if (action == "rzjgcx" && Get(values, "cxfs") == "downld") {
        if (!Authenticated(taxpayer, operatorCode, GbkToUtf8(Get(values, "passwd")), &refusal)) {
            reply.body = LineReply(refusal, "登录被拒绝", "");
            return reply;
        }
        auto it = downloads_.find(GbkToUtf8(Get(values, "file")));
        // The offset lets a client resume a download. A missing value or one that is not a number
        // becomes 0 through std::atoi, and a negative one is raised to 0 before the cast, which
        // would otherwise make it huge.
        std::size_t from = static_cast<std::size_t>(std::max(0, std::atoi(Get(values, "from").c_str())));
        if (it == downloads_.end()) {
            reply.body = LineReply(202, "文件不存在", "");
            return reply;
        }
        // Built by hand because LineReply would convert the file's bytes as text and add its
        // ending to them. The offset is capped since substr throws past the end: of a 1000-byte
        // file, offset 600 sends the last 400 bytes and offset 5000 sends the two header lines
        // alone.
        reply.body = Utf8ToGbk("100\r\n文件下载\r\n") + it->second.substr(std::min(from, it->second.size()));
        return reply;
    }
    reply.body = LineReply(0, "未知的请求", "");
    return reply;
}

}  // namespace testpeers
