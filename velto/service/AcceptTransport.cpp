// The acceptance-framework transport over the process-wide framework instance and hooks.
#include "velto/service/AcceptTransport.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <exception>
#include <filesystem>
#include <mutex>
#include <vector>

#include "platform/net/HttpClient.h"
#include "platform/text/TextCodec.h"
#include "velto/service/AcceptFramework.h"
#include "velto/service/FrameworkFiles.h"
#include "velto/service/LogRedaction.h"

namespace velto {

namespace {

// Fixed values every operation puts into its technical message.
constexpr char kRealTimeApplicationId[] = "hyfp_001";
constexpr char kBatchApplicationId[] = "zzs_wsrz_pc";
constexpr char kSenderName[] = "qmv";
constexpr char kErrorCaption[] = "系统提示";
// Stands between the framework's text and the code in failure messages; the real-time freight
// request leaves it out.
constexpr char kProcessingError[] = "处理错误";
constexpr char kErrorCodeLabel[] = "错误代码：";
// A reply file that the framework leaves for the caller to read itself.
constexpr char kFreightDetailReply[] = "ysmx.xml";

// Texts of this system's own failures of the framework output.
constexpr char kCutReplyText[] = "返回结果文件不完整";
// Used both when the framework reports an encoding error and when its output does not fit or has
// no end.
constexpr char kEncodeFailedText[] = "内容编码失败";
constexpr char kDecodeFailedText[] = "返回结果解码失败";

std::mutex& HooksLock() {
    static std::mutex lock;
    return lock;
}

// Read and replaced only under HooksLock(), through the two public functions below.
AcceptTransportHooks& Hooks() {
    static AcceptTransportHooks hooks;
    return hooks;
}

// One operation's view of the program: the hooks, settings and framework of the moment it started.
class Call {
public:
    // Takes copies, so an operation sees one consistent set even if hooks or framework are
    // replaced while it runs, and no lock is held during a slow network call. Without a settings
    // hook the default settings apply.
    Call()
        : hooks_(CurrentAcceptTransportHooks()),
          settings_(hooks_.settings ? hooks_.settings() : AcceptTransportSettings{}),
          framework_(CurrentAcceptFramework()) {}

    const AcceptTransportSettings& Settings() const { return settings_; }
    AcceptFramework& Framework() const { return *framework_; }

    // Like the other reporting methods, does nothing when its hook is not set.
    void Log(const std::string& category, const std::string& message) const {
        if (hooks_.folderLog) hooks_.folderLog(message, hooks_.logFolder, category);
    }
    void DailyLog(const std::string& message, const std::string& title, const std::string& category) const {
        if (hooks_.dailyLog) hooks_.dailyLog(message, title, category);
    }
    void ShowError(const std::string& text) const {
        if (hooks_.showError) hooks_.showError(text, kErrorCaption);
    }
    void ShowMessage(const std::string& text) const {
        if (hooks_.showMessage) hooks_.showMessage(text);
    }

private:
    // Must stay declared before settings_: members are initialised in declaration order, and
    // settings_ is obtained by calling a hook of this copy.
    AcceptTransportHooks hooks_;
    AcceptTransportSettings settings_;
    std::shared_ptr<AcceptFramework> framework_;
};

// The message carries the certificate password: it is wiped when the operation ends.
class MessageText {
public:
    explicit MessageText(std::string text) : text_(std::move(text)) {}
    ~MessageText() { WipeText(text_); }
    // Copying is forbidden because a second copy of the text would need its own wiping.
    MessageText(const MessageText&) = delete;
    MessageText& operator=(const MessageText&) = delete;
    const std::string& Text() const { return text_; }

private:
    std::string text_;
};

// The buffer size bounds the read, so a text that fills the buffer without a NUL is still handled.
std::string ErrorTextOf(const AcceptFramework::ErrorText& errorText) {
    return FrameworkBufferText(errorText.data(), errorText.size());
}

// Bytes from outside (request bodies, replies, file contents) as UTF-8 for a log line.
std::string LogText(std::string_view bytes) { return platform::text::DecodeReplyText(bytes); }

// A stale reply must never be read as the answer to this call.
void RemoveOldReply(const std::string& path) { std::filesystem::remove(path); }

// Reads a reply file whole; false when its text is cut short by a NUL byte or the file is larger
// than any reply the service sends.
bool ReadWholeReply(const std::string& path, std::string& reply) {
    // An error here, such as a missing file, only skips the size check and leaves the outcome to
    // ReadFileText.
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (!ec && size > platform::net::kMaxReplyBytes) return false;
    std::size_t length = 0;
    std::string text;
    ReadFileText(path, length, text);
    // The file's length is compared with the text obtained. `reply` is assigned only after this
    // check, so a false result leaves the caller's string unchanged.
    if (text.size() != length) return false;
    reply = std::move(text);
    return true;
}

// The buffer sizes the framework expects for encoding and decoding, computed multiplication first;
// false when they pass the framework's 32-bit size word.
bool EncodeBufferSize(std::size_t length, std::size_t& size) {
    // Multiplying first keeps the fraction: 100 bytes give 400 / 3 = 133, plus 128 is 261, while
    // dividing first would give 132 + 128. `size` is set even when the result is false, so callers
    // must test the result before allocating.
    unsigned long long s = static_cast<unsigned long long>(length) * 4 / 3 + 128;
    size = static_cast<std::size_t>(s);
    return s <= INT32_MAX;
}

bool DecodeBufferSize(std::size_t length, std::size_t& size) {
    // The reverse ratio: 100 characters give 300 / 4 = 75, plus 128 is 203. An empty text still
    // gets 128 bytes.
    unsigned long long s = static_cast<unsigned long long>(length) * 3 / 4 + 128;
    size = static_cast<std::size_t>(s);
    return s <= INT32_MAX;
}

enum class RealTimeKind { Vat, Freight };

// Shared path of the VAT and freight requests: build the message, delete the old reply, send, then
// read the reply file. On 0 `reply` holds the service's answer; otherwise it holds the failure
// text, so callers must test the code before parsing it.
int RealTimePost(RealTimeKind kind, const std::string& body, const std::string& replyPath, std::string& reply,
                 const std::string& address) {
    Call call;
    const AcceptTransportSettings& s = call.Settings();
    bool vat = kind == RealTimeKind::Vat;
    const std::string category = vat ? "PostDataToShouLi" : "ysfpPostDataToShouLi";
    MessageText message(vat ? WriteTechMessage(s.message, kRealTimeApplicationId, RealTimeServiceId(s.acceptVersion),
                                               address, s.nsrsbh, kSenderName)
                            : WriteFreightTechMessage(s.message, kRealTimeApplicationId,
                                                      FreightServiceId(s.acceptVersion), address, s.nsrsbh,
                                                      kSenderName));
    AcceptFramework::ErrorText errorText{};
    // Deleting comes before sending; if the old file cannot be removed, the exception ends the
    // operation with nothing sent.
    RemoveOldReply(replyPath);
    std::int32_t code = call.Framework().SendData(message.Text(), body, replyPath, errorText);
    std::string errorMessage = ErrorTextOf(errorText);

    if (code == 0) {
        reply.clear();
        // For this one file name a freight reply stays on disk and `reply` remains empty although
        // the result is 0. The caller has to open the file itself.
        bool callerReadsReply = !vat && FileNamePart(replyPath) == kFreightDetailReply;
        if (callerReadsReply || ReadWholeReply(replyPath, reply)) {
            if (vat) {
                call.Log(category + "-success", RedactRequestBody(LogText(body)));
            } else {
                call.Log(category + "-success", "响应结果写入文件:" + replyPath);
                call.Log(category + "-success", RedactRequestBody(LogText(body)));
            }
            return 0;
        }
        reply.clear();
        // The framework reported success but the reply is unusable, so the code is replaced and
        // control falls through to the failure handling below.
        code = kFrameworkBadOutput;
        errorMessage = kCutReplyText;
    }
    call.ShowError(FrameworkErrorMessage(code));
    // With the text "X" and code -960011121, VAT gives "X处理错误-960011121" and freight gives
    // "X-960011121".
    std::string failure = errorMessage + (vat ? kProcessingError : "") + std::to_string(code);
    call.Log(category + "-failed", failure);
    reply = failure;
    return code;
}

enum class FreightDirection { Upload, Download };

// Runs a batch in four steps: encode the content file, send it, extract `context` from the XML
// reply, and decode that into the reply file. Failures go to the log and into `reply`, without the
// error box that RealTimePost shows. On success `reply` is empty and the result is in the file at
// replyPath.
int FreightBatch(FreightDirection direction, const std::string& contentPath, const std::string& replyPath,
                 std::string& reply, const std::string& address, const std::string& serviceId) {
    Call call;
    const AcceptTransportSettings& s = call.Settings();
    bool upload = direction == FreightDirection::Upload;
    const std::string operation = upload ? "运输发票批量上传" : "运输发票批量下载";
    MessageText message(
        WriteFreightBatchTechMessage(s.message, kBatchApplicationId, serviceId, address, s.nsrsbh, kSenderName));

    std::size_t contentLength = 0;
    std::string content;
    ReadFileText(contentPath, contentLength, content);
    call.Log(operation + "-context", LogText(content));

    // Gives the failure exits below one form: it logs the text, stores it in `reply` and hands the
    // code back for the return statement.
    auto fail = [&](std::int32_t code, const std::string& errorMessage) {
        std::string failure = errorMessage + kErrorCodeLabel + std::to_string(code);
        call.Log(operation + "-failed", failure);
        reply = failure;
        return code;
    };

    std::size_t encodeSize = 0;
    // This check comes before the allocation and also guarantees that the size fits the 32-bit
    // word passed to the framework.
    if (!EncodeBufferSize(contentLength, encodeSize)) return fail(kFrameworkBadOutput, kEncodeFailedText);
    std::vector<char> encoded(encodeSize, '\0');
    std::int32_t encodedSize = static_cast<std::int32_t>(encodeSize);
    std::int32_t encodeCode = call.Framework().EncodeData(content, encoded, encodedSize);
    // The end of the encoded text is found by its NUL, not taken from the returned size word.
    auto encodedEnd = std::find(encoded.begin(), encoded.end(), '\0');
    // Sending an unfinished encoding would hand the service garbage in place of the invoices.
    if (encodeCode != 0) return fail(encodeCode, kEncodeFailedText);
    // No NUL in the whole buffer means the text has no proven end, so it is treated as bad output
    // even though the framework returned 0.
    if (encodedEnd == encoded.end()) return fail(kFrameworkBadOutput, kEncodeFailedText);
    // The encoded content replaces the plain content in the same file. A repeated call therefore
    // needs the plain content written there again, or it would be encoded twice.
    WriteFreightBatchContent(std::string(encoded.begin(), encodedEnd), contentPath);

    AcceptFramework::ErrorText errorText{};
    RemoveOldReply(replyPath);
    std::int32_t code = call.Framework().SendContentFile(message.Text(), contentPath, replyPath, errorText);
    if (code != 0) return fail(code, ErrorTextOf(errorText));

    // Records that the exchange succeeded; reading or decoding the reply can still fail afterwards
    // and then adds a "-failed" entry.
    call.Log(operation + "-success", operation + "返回结果文件：" + replyPath);
    reply.clear();
    std::string context;
    try {
        // A std::runtime_error from reading the XML becomes an ordinary failure code here;
        // exceptions of other types pass on to the caller.
        context = ReadXmlNodeText(replyPath, "context");
    } catch (const std::runtime_error&) {
        return fail(kFrameworkBadOutput, kCutReplyText);
    }
    std::size_t decodeSize = 0;
    if (!DecodeBufferSize(context.size(), decodeSize)) return fail(kFrameworkBadOutput, kDecodeFailedText);
    std::vector<char> decoded(decodeSize, '\0');
    std::int32_t decodedCount = static_cast<std::int32_t>(decodeSize);
    std::int32_t decodeCode = call.Framework().DecodeText(context, decoded, decodedCount);
    if (decodeCode != 0) return fail(decodeCode, kDecodeFailedText);
    // The count comes from the framework and is used as a length below, so a negative one or one
    // beyond the buffer is refused first.
    if (decodedCount < 0 || static_cast<std::size_t>(decodedCount) > decoded.size())
        return fail(kFrameworkBadOutput, kDecodeFailedText);
    // Overwrites the XML reply with the decoded bytes. Writing by count instead of up to a NUL
    // keeps zero bytes inside the data.
    WriteBufferToFile(replyPath, decoded.data(), static_cast<std::size_t>(decodedCount));
    if (upload)
        call.Log(operation + "-context decode",
                 LogText(std::string_view(decoded.data(), static_cast<std::size_t>(decodedCount))));
    return 0;
}

}  // namespace

// Affects operations that start later; a running one keeps the copy in its Call.
void SetAcceptTransportHooks(AcceptTransportHooks hooks) {
    std::lock_guard<std::mutex> guard(HooksLock());
    Hooks() = std::move(hooks);
}

AcceptTransportHooks CurrentAcceptTransportHooks() {
    std::lock_guard<std::mutex> guard(HooksLock());
    return Hooks();
}

// Looks the code up in a short table where several codes share one text: -960011121 and -960011120
// both give "网络不通。". A code without an entry is put into the general text, so -1 gives
// "网络连接失败，错误码：-1".
std::string FrameworkErrorMessage(std::int32_t code) {
    struct Entry {
        std::int32_t code;
        const char* text;
    };
    static const char kNoDevice[] = "请插入税控设备建立网络通道，插入设备后重试。";
    static const char kWrongPassword[] =
        "   证书密码输入错误，请确认企业信息“证书密码”是否填写正确，\n"
        "   您共有8次重输机会，重输失败后将锁死设备，请谨慎输入！";
    static const char kLocked[] = "Harnix证书密码输入错误超限，已被锁死，请税局大厅解锁。";
    static const char kNoNetwork[] = "网络不通。";
    static const Entry kTable[] = {
        {-960031167, kNoDevice},      {-960031185, kNoDevice},  {-960032031, kWrongPassword},
        {-960011105, kWrongPassword}, {-960032032, kLocked},    {-960011121, kNoNetwork},
        {-960011120, kNoNetwork},
    };
    for (const Entry& entry : kTable)
        if (entry.code == code) return entry.text;
    return "网络连接失败，错误码：" + std::to_string(code);
}

// An unlisted version yields an empty id, which callers put into the message without a check.
std::string RealTimeServiceId(int acceptVersion) {
    switch (acceptVersion) {
        case 0: return "wsrz_rt_860001";
        case 1: return "kvz_rz_rt";
        case 2: return "fprz_wsrz_zzszp";
        default: return "";
    }
}

std::string FreightServiceId(int acceptVersion) {
    // Freight differs from VAT only for version 2; other versions share the VAT ids, including the
    // empty one.
    return acceptVersion == 2 ? "fprz_wsrz_jdc" : RealTimeServiceId(acceptVersion);
}

// Version 2 has no entry here, unlike in RealTimeServiceId, and gives an empty id.
std::string BatchServiceId(int acceptVersion) {
    switch (acceptVersion) {
        case 0: return "wsrz_batch_860001";
        case 1: return "kvz_rz_zzszp";
        default: return "";
    }
}

// Keeps the name up to and including its first dot and adds "dat": "a.b.zip" becomes "a.dat". A
// name without a dot is dropped entirely and gives just "dat".
std::string TransferFileName(const std::string& targetPath) {
    std::string name = FileNamePart(targetPath);
    std::size_t dot = name.find('.');
    name = dot == std::string::npos ? std::string() : name.substr(0, dot + 1);
    // The cast matters: bytes of multi-byte characters are negative where char is signed and would
    // otherwise count as blanks.
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    std::size_t first = 0, last = name.size();
    while (first < last && blank(name[first])) ++first;
    while (last > first && blank(name[last - 1])) --last;
    return name.substr(first, last - first) + "dat";
}

std::string FrameworkBufferText(const char* buffer, std::size_t size) {
    const char* end = static_cast<const char*>(std::memchr(buffer, '\0', size));
    // Without a NUL the whole buffer counts as text; a size of 0 gives an empty string.
    std::size_t length = end ? static_cast<std::size_t>(end - buffer) : size;
    return platform::text::DecodeReplyText(std::string_view(buffer, length));
}

int PostDataToShouLi(const std::string& body, const std::string& replyPath, std::string& reply,
                     const std::string& address) {
    return RealTimePost(RealTimeKind::Vat, body, replyPath, reply, address);
}

int ysfpPostDataToShouLi(const std::string& body, const std::string& replyPath, std::string& reply,
                         const std::string& address) {
    return RealTimePost(RealTimeKind::Freight, body, replyPath, reply, address);
}

// Tests the connection by sending a real request and looks only at the code, not at the reply
// file. `codeText` is set when the framework returns a non-zero code; after an exception it keeps
// its old value and the result is false. Deleting the old reply lies outside the try block, so its
// errors reach the caller.
bool CheckNet(const std::string& replyPath, const std::string& body, const std::string& address,
              std::string& codeText) {
    Call call;
    const AcceptTransportSettings& s = call.Settings();
    MessageText message(WriteTechMessage(s.message, kRealTimeApplicationId, RealTimeServiceId(s.acceptVersion),
                                         address, s.nsrsbh, kSenderName));
    AcceptFramework::ErrorText errorText{};
    RemoveOldReply(replyPath);
    // Declared outside the try block so the handler can log it; it is still 0 there if SendData
    // itself threw.
    std::int32_t code = 0;
    try {
        code = call.Framework().SendData(message.Text(), body, replyPath, errorText);
        if (code == 0) {
            // Uses the same log category as the VAT request in RealTimePost, so the entries of
            // both end up together.
            call.Log("PostDataToShouLi-success", RedactRequestBody(LogText(body)));
            return true;
        }
        codeText = std::to_string(code);
        call.Log("PostDataToShouLi-failed", ErrorTextOf(errorText) + kProcessingError + std::to_string(code));
        return false;
    } catch (const std::exception& e) {
        call.ShowMessage("网络检测返回异常。");
        call.DailyLog(std::string("网络检测异常：") + e.what(), "CheckNet", "JXLog");
        call.DailyLog("网络检测异常：retval=" + std::to_string(code), "CheckNet", "JXLog");
        call.DailyLog("网络检测异常：errorMessage=" + ErrorTextOf(errorText), "CheckNet", "JXLog");
        return false;
    }
}

// Asks the service for a file with the "get" operation and lets the framework write it to
// targetPath. The requested name is derived by TransferFileName, so it can differ from the local
// one. `errorText` is written only on failure, and no message box appears.
int rzDownldDataFromShouLi(const std::string& targetPath, const std::string& data, const std::string& address,
                           std::string& errorText) {
    Call call;
    const AcceptTransportSettings& s = call.Settings();
    MessageText message(WriteBatchTechMessage(s.message, kBatchApplicationId, BatchServiceId(s.acceptVersion),
                                              address, s.nsrsbh, kSenderName, s.frameworkVersion, "get",
                                              TransferFileName(targetPath)));
    AcceptFramework::ErrorText libraryError{};
    RemoveOldReply(targetPath);
    std::int32_t code = call.Framework().SendData(message.Text(), data, targetPath, libraryError);
    if (code == 0) {
        call.Log("rzDownldDataFromShouLi-success", RedactRequestBody(LogText(data)) + targetPath);
        return code;
    }
    errorText = ErrorTextOf(libraryError);
    call.Log("rzDownldDataFromShouLi-failed", errorText + kProcessingError + std::to_string(code) + "文件 " +
                                                  targetPath + " 未下载成功。");
    return code;
}

// Sends a file under its own name with the "put" operation. The service's answer goes to the log
// only; the caller receives just the code.
int rzUploadDataToShouLi(const std::string& dataPath, const std::string& address) {
    Call call;
    const AcceptTransportSettings& s = call.Settings();
    MessageText message(WriteBatchTechMessage(s.message, kBatchApplicationId, BatchServiceId(s.acceptVersion),
                                              address, s.nsrsbh, kSenderName, s.frameworkVersion, "put",
                                              FileNamePart(dataPath)));
    std::array<char, AcceptFramework::kAnswerSize> answer{};
    std::int32_t answerLength = static_cast<std::int32_t>(answer.size());
    AcceptFramework::ErrorText errorText{};
    std::int32_t code = call.Framework().UploadFile(message.Text(), dataPath, answer, answerLength, errorText);
    // The length word comes back from the framework and is clamped to the buffer: 5000 becomes
    // 1024 and -3 becomes 0. FrameworkBufferText then also stops at the first NUL.
    std::size_t bound = answerLength >= 0 ? std::min(static_cast<std::size_t>(answerLength), answer.size()) : 0;
    std::string answerText = FrameworkBufferText(answer.data(), bound);
    if (code == 0) {
        call.Log("rzUploadDataToShouLi-success", answerText + dataPath);
    } else {
        call.Log("rzUploadDataToShouLi-failed", ErrorTextOf(errorText) + kProcessingError + std::to_string(code));
        // A refused upload may still carry an answer text, so it is logged beside the error.
        call.Log("rzUploadDataToShouLi-failed", answerText);
    }
    return code;
}

int FreightBatchUpload(const std::string& contentPath, const std::string& replyPath, std::string& reply,
                       const std::string& address, const std::string& serviceId) {
    return FreightBatch(FreightDirection::Upload, contentPath, replyPath, reply, address, serviceId);
}

// Takes the same steps as the upload, including the rewriting of contentPath; it differs in its
// log labels and in not logging the decoded result.
int FreightBatchDownload(const std::string& contentPath, const std::string& replyPath, std::string& reply,
                         const std::string& address, const std::string& serviceId) {
    return FreightBatch(FreightDirection::Download, contentPath, replyPath, reply, address, serviceId);
}

}  // namespace velto
