// The deduction-service component over the system's HTTP client and cJSON.
#include "quarn/service/FPDKHelper.h"

#include <cjson/cJSON.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <unistd.h>

#include "platform/net/HttpClient.h"
#include "platform/text/TextCodec.h"

namespace quarn {

namespace {

// Holds the state that all helper objects of the process share: the proxy each constructor copies
// and the time-outs each Call reads. The mutex guards the other fields, so take it before reading
// or writing them.
struct ProcessSettings {
    std::mutex mutex;
    bool proxySet = false;
    std::string host, user, password;
    int port = 0;
    long connectMs = 15000;
    long totalMs = 120000;
};

// The function-local static is built at the first call, once even when threads race for it. It
// returns the settings unlocked, so the caller takes the mutex.
ProcessSettings& Settings() {
    static ProcessSettings settings;
    return settings;
}

using Json = std::unique_ptr<cJSON, decltype(&cJSON_Delete)>;

// Maps a Base64 character to its six bits, for example 'b' to 1 + 26 = 27. The fill sign "=" gives
// -1 like any foreign character, so DecodeBase64 has to deal with fill before it asks here.
int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Strict Base64 (RFC 4648 with "=" fill, no line breaks); false on anything else.
bool DecodeBase64(const std::string& text, std::string& out) {
    out.clear();
    // An empty text passes this test, skips the loop and decodes successfully to no bytes.
    if (text.size() % 4 != 0) return false;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        int v[4];
        int fill = 0;
        for (int k = 0; k < 4; ++k) {
            char c = text[i + k];
            // "=" counts as fill only in the third or fourth place of the last group. Anywhere
            // else it falls through to Base64Value, which refuses it.
            if (c == '=' && i + 4 == text.size() && k >= 2) {
                v[k] = 0;
                ++fill;
                continue;
            }
            // Once fill has begun no data character may follow, so "TQ=A" is refused.
            if (fill > 0) return false;
            v[k] = Base64Value(c);
            if (v[k] < 0) return false;
        }
        // Four values of six bits make 24 bits, that is three bytes, less one for each fill sign.
        // "TQ==" gives 19 and 16, the group 0x4D0000 with fill 2, and so the single byte 0x4D,
        // "M".
        std::uint32_t group = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
        out.push_back(static_cast<char>((group >> 16) & 0xFF));
        if (fill < 2) out.push_back(static_cast<char>((group >> 8) & 0xFF));
        if (fill < 1) out.push_back(static_cast<char>(group & 0xFF));
    }
    return true;
}

// Writes `bytes` to `path` under a temporary name and renames it, so the file is whole or absent.
bool WriteWhole(const std::string& path, const std::string& bytes) {
    std::error_code ec;
    std::filesystem::path target(path);
    // The result of this step is not tested: when the folder could not be made, opening the stream
    // below fails and reports it.
    std::filesystem::create_directories(target.parent_path(), ec);
    // The temporary file lies in the target's own folder, so the rename stays within one file
    // system. The process id keeps two processes from writing the same temporary file.
    std::string temporary = path + ".part" + std::to_string(::getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Flushing before the test brings a full disk to light here. Left to the destructor, the
        // error would be lost and a cut file renamed into place. The enclosing block closes the
        // stream before the rename.
        out.flush();
        if (!out) {
            out.close();
            std::filesystem::remove(temporary, ec);
            return false;
        }
    }
    std::filesystem::rename(temporary, target, ec);
    if (ec) {
        std::filesystem::remove(temporary, ec);
        return false;
    }
    return true;
}

}  // namespace

// Checks the code strictly and reads message, session and items leniently: a missing one, or one
// of another type, stays empty without failing the reply. When it returns false, `reply` may be
// partly filled and should not be used.
bool ParseFpdkReply(const std::string& body, FpdkReply& reply, std::string& failure) {
    reply = {};
    std::string text = platform::text::DecodeReplyText(body);
    Json parsed(cJSON_ParseWithLength(text.data(), text.size()), cJSON_Delete);
    const cJSON* code = parsed ? cJSON_GetObjectItemCaseSensitive(parsed.get(), "code") : nullptr;
    // The range is tested before the cast below, because converting a double outside int is
    // undefined. A code such as 1.5 is refused too instead of being rounded to a valid one.
    if (!parsed || !cJSON_IsObject(parsed.get()) || !cJSON_IsNumber(code) ||
        std::floor(code->valuedouble) != code->valuedouble || std::fabs(code->valuedouble) > 2147483647.0) {
        failure = "发票抵扣服务应答无效";
        return false;
    }
    reply.code = static_cast<int>(code->valuedouble);
    const cJSON* message = cJSON_GetObjectItemCaseSensitive(parsed.get(), "message");
    if (cJSON_IsString(message)) reply.message = message->valuestring;
    const cJSON* session = cJSON_GetObjectItemCaseSensitive(parsed.get(), "session");
    if (cJSON_IsString(session)) reply.session = session->valuestring;
    const cJSON* items = cJSON_GetObjectItemCaseSensitive(parsed.get(), "items");
    if (cJSON_IsObject(items)) {
        for (const cJSON* item = items->child; item != nullptr; item = item->next) {
            if (!cJSON_IsString(item) || item->string == nullptr) continue;
            char* end = nullptr;
            // The whole key must be a number from 0 to 999: "12" is kept as item 12, while "12a",
            // "1000" and an empty key are passed over. Keys of equal value, such as "1" and "01",
            // share one item and the later one wins.
            long number = std::strtol(item->string, &end, 10);
            if (end != item->string && *end == '\0' && number >= 0 && number < 1000)
                reply.items[static_cast<int>(number)] = item->valuestring;
        }
    }
    const cJSON* attachment = cJSON_GetObjectItemCaseSensitive(parsed.get(), "attachment");
    // An empty string still counts as an attachment, of no bytes; only a missing or non-text one
    // leaves the flag false. DownloadTs relies on this difference.
    reply.hasAttachment = cJSON_IsString(attachment);
    if (reply.hasAttachment && !DecodeBase64(attachment->valuestring, reply.attachment)) {
        failure = "发票抵扣服务应答无效：附件无法解码";
        return false;
    }
    return true;
}

// Copies the stored proxy once, at construction. A proxy set later through another object does not
// reach this one.
FPDKHelper::FPDKHelper() {
    ProcessSettings& settings = Settings();
    std::lock_guard lock(settings.mutex);
    if (settings.proxySet) {
        proxyHost_ = settings.host;
        proxyPort_ = settings.port;
        proxyUser_ = settings.user;
        proxyPassword_ = settings.password;
    }
}

// Takes effect from the next Call of every object, existing ones included, since Call reads the
// time-outs afresh.
void FPDKHelper::SetTimeouts(long connectMs, long totalMs) {
    std::lock_guard lock(Settings().mutex);
    Settings().connectMs = connectMs;
    Settings().totalMs = totalMs;
}

// Objects already made keep the proxy they copied; only those made afterwards start without one.
void FPDKHelper::ResetProxy() {
    std::lock_guard lock(Settings().mutex);
    Settings().proxySet = false;
    Settings().host.clear();
    Settings().user.clear();
    Settings().password.clear();
    Settings().port = 0;
}

// Sets the proxy in two places: in this object for its own next calls, and in the shared settings
// for the constructors that run later.
void FPDKHelper::SetProxy(const std::string& host, int port, const std::string& user, const std::string& password) {
    proxyHost_ = host;
    proxyPort_ = port;
    proxyUser_ = user;
    proxyPassword_ = password;
    std::lock_guard lock(Settings().mutex);
    Settings().proxySet = true;
    Settings().host = host;
    Settings().port = port;
    Settings().user = user;
    Settings().password = password;
}

// Performs one exchange and reports trouble in the Answer without throwing, so that each caller
// can choose between an exception and a code. The last message and items are cleared first: after
// a failure, RetMess and GetKey never show the results of an earlier call.
FPDKHelper::Answer FPDKHelper::Call(const std::string& name, const std::map<std::string, std::string>& texts,
                                    const std::map<std::string, int>& numbers) {
    Answer answer;
    message_.clear();
    items_.clear();

    Json request(cJSON_CreateObject(), cJSON_Delete);
    if (!request) {
        answer.failure = "请求无法生成";
        return answer;
    }
    // "call" and "session" share one object with the arguments, so an argument must not use either
    // name.
    cJSON_AddStringToObject(request.get(), "call", name.c_str());
    cJSON_AddStringToObject(request.get(), "session", session_.c_str());
    for (const auto& [key, value] : texts) {
        // cJSON takes C strings: a NUL inside a text would cut it short without notice.
        if (value.find('\0') != std::string::npos || !platform::text::IsValidUtf8(value)) {
            answer.failure = "请求参数无效：" + key;
            return answer;
        }
        cJSON_AddStringToObject(request.get(), key.c_str(), value.c_str());
    }
    for (const auto& [key, value] : numbers) cJSON_AddNumberToObject(request.get(), key.c_str(), value);
    // cJSON allocates the printed text itself, so it has to be released with cJSON_free.
    std::unique_ptr<char, decltype(&cJSON_free)> body(cJSON_PrintUnformatted(request.get()), cJSON_free);
    if (!body) {
        answer.failure = "请求无法生成";
        return answer;
    }

    platform::net::HttpSettings http;
    {
        // The lock covers only the copying. Held during the exchange, it would make other threads
        // wait for as long as the service takes to answer.
        std::lock_guard lock(Settings().mutex);
        http.connectTimeoutMs = Settings().connectMs;
        http.totalTimeoutMs = Settings().totalMs;
    }
    if (!proxyHost_.empty()) {
        http.proxyHost = proxyHost_;
        // A port outside 1 to 65535 becomes 80 before the cast; 65536 would otherwise wrap round
        // to 0.
        http.proxyPort = static_cast<std::uint16_t>(proxyPort_ > 0 && proxyPort_ <= 65535 ? proxyPort_ : 80);
        http.proxyUser = proxyUser_;
        http.proxyPassword = proxyPassword_;
    }
    platform::net::HttpClient client(http);
    platform::net::HttpReply reply = client.Post(address_, body.get(), "application/json;charset=UTF-8");
    if (!reply.exchanged) {
        answer.failure = "无法连接发票抵扣服务：" + (reply.tooLarge ? std::string("应答过长") : reply.error);
        return answer;
    }
    if (!reply.Ok()) {
        answer.failure = "发票抵扣服务应答失败（HTTP " + std::to_string(reply.status) + "）";
        return answer;
    }
    FpdkReply parsed;
    if (!ParseFpdkReply(reply.body, parsed, answer.failure)) return answer;
    answer.ok = true;
    answer.code = parsed.code;
    message_ = std::move(parsed.message);
    // The session is replaced only when the reply brings one, so the token of the login survives
    // the later calls whose replies carry none.
    if (!parsed.session.empty()) session_ = std::move(parsed.session);
    items_ = std::move(parsed.items);
    answer.hasAttachment = parsed.hasAttachment;
    answer.attachment = std::move(parsed.attachment);
    return answer;
}

// Turns a failed exchange into an FpdkError and passes on any code the service gave, refusals
// included. The reason is only in the exception, as Call has left the message empty.
int FPDKHelper::Examined(const Answer& answer) {
    if (!answer.ok) throw FpdkError(answer.failure);
    return answer.code;
}

int FPDKHelper::Login() {
    // The login request must not carry an older token, and a failed login must not leave one for
    // the next calls.
    session_.clear();
    Answer answer = Call("login", {{"nsrsbh", nsrsbh_}, {"zskl", zskl_}, {"ptmm", ptmm_}}, {});
    if (!answer.ok) {
        message_ = answer.failure;
        return kFpdkNoAnswer;
    }
    return answer.code;
}

// These five calls differ only in the name sent. Their results are read afterwards through RetMess
// and GetKey, before the next call clears them.
int FPDKHelper::Nsrcx() { return Examined(Call("Nsrcx", {}, {})); }
int FPDKHelper::Qrgycx() { return Examined(Call("Qrgycx", {}, {})); }
int FPDKHelper::Hqssq() { return Examined(Call("Hqssq", {}, {})); }
int FPDKHelper::TsQrhz() { return Examined(Call("TsQrhz", {}, {})); }
int FPDKHelper::TsQrgx() { return Examined(Call("TsQrgx", {}, {})); }

// A missing item is no error: it gives an empty text. Only the items of the most recent call can
// be read.
int FPDKHelper::GetKey(int item, std::string& text) const {
    auto found = items_.find(item);
    text = found == items_.end() ? std::string() : found->second;
    return 1;
}

int FPDKHelper::Quarncx(const std::string& fpdm, const std::string& fphm, const std::string& kprqq,
                        const std::string& kprqz, const std::string& xfsbh, int qrzt, int gxzt, int fpzt) {
    // The two date arguments travel under the names "kprq_q" and "kprq_z". A failure puts its
    // reason where a refusal's text would be, so the caller reads RetMess in both cases.
    Answer answer = Call("Quarncx", {{"fpdm", fpdm}, {"fphm", fphm}, {"kprq_q", kprqq}, {"kprq_z", kprqz}, {"xfsbh", xfsbh}},
                         {{"qrzt", qrzt}, {"gxzt", gxzt}, {"fpzt", fpzt}});
    if (!answer.ok) {
        message_ = answer.failure;
        return kFpdkNoAnswer;
    }
    return answer.code;
}

int FPDKHelper::Quarntj(const std::string& codes, const std::string& numbers, const std::string& dates,
                        const std::string& states) {
    return Examined(Call("Quarntj", {{"fpdm", codes}, {"fphm", numbers}, {"kprq", dates}, {"zt", states}}, {}));
}

// Here 0 is the code of success, and it is returned only once the archive is written.
// `downloadFolder` must end with a separator because the file name is appended directly. With any
// other code nothing is written, and an archive from an earlier download stays in place.
int FPDKHelper::DownloadTs(const std::string& month, const std::string& downloadFolder) {
    Answer answer = Call("DownloadTs", {{"skssq", month}}, {});
    int code = Examined(answer);
    if (code == 0 && !answer.hasAttachment) throw FpdkError("发票抵扣服务应答无效：没有附件");
    if (code == 0 && !WriteWhole(downloadFolder + "attachment.zip", answer.attachment))
        throw FpdkError("下载文件无法写入：" + downloadFolder + "attachment.zip");
    return code;
}

}  // namespace quarn
