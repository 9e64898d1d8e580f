// The posting library's entry point over the HTTP client.
#include "platform/net/PostData.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace platform::net {
namespace {

// Guards gSettings. CurrentPostingSettings hands out a copy, so a post runs without the lock and a
// change made meanwhile reaches only later calls.
std::mutex gSettingsMutex;
PostingSettings gSettings;

// Copies what fits and closes it with a NUL: ten bytes into a buffer of eight leave seven and the
// NUL.
void PutText(char* reply, std::size_t replySize, const std::string& text) {
    if (reply == nullptr || replySize == 0) return;
    std::size_t n = std::min(text.size(), replySize - 1);
    std::memcpy(reply, text.data(), n);
    reply[n] = '\0';
}

// Writes the bytes beside the target and renames them over it, so a reader never sees half a reply
// and a failed write leaves no stale copy behind.
bool ReplaceFile(const std::string& path, const std::string& bytes) {
    std::string temp = path + ".XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) return false;
    std::size_t done = 0;
    // write may take fewer bytes than asked, so the rest is offered again; an error or a zero
    // leaves done short, which the test below takes as failure.
    while (done < bytes.size()) {
        ssize_t w = write(fd, bytes.data() + done, bytes.size() - done);
        if (w <= 0) break;
        done += static_cast<std::size_t>(w);
    }
    // Flushed to the disk before the rename, so that the target's name does not come to stand for
    // contents not yet stored.
    bool ok = done == bytes.size() && fsync(fd) == 0;
    // close stands first in the condition so that the descriptor is given back even when the write
    // or fsync failed.
    ok = close(fd) == 0 && ok;
    if (ok && std::rename(temp.c_str(), path.c_str()) == 0) return true;
    std::remove(temp.c_str());
    std::remove(path.c_str());
    return false;
}

}  // namespace

void SetPostingSettings(PostingSettings settings) {
    std::lock_guard lock(gSettingsMutex);
    gSettings = std::move(settings);
}

PostingSettings CurrentPostingSettings() {
    std::lock_guard lock(gSettingsMutex);
    return gSettings;
}

std::string RequestContentType(const std::string& request) {
    // Only the first byte decides: a space before the brace, or a text that starts with "[", makes
    // it a form.
    return !request.empty() && request.front() == '{' ? "application/json; charset=GBK"
                                                      : "application/x-www-form-urlencoded; charset=GBK";
}

unsigned char PostData(const char* taxpayerNumber, const char* unused1, const char* unused2, const char* url,
                       const char* proxyHost, std::uint16_t proxyPort, const char* request, char* reply,
                       std::size_t replySize, const char* replyFile, const char* unused3) {
    return PostData(CurrentPostingSettings(), taxpayerNumber, unused1, unused2, url, proxyHost, proxyPort, request,
                    reply, replySize, replyFile, unused3);
}

// The form that does the work; the others end up here. Arguments are checked before anything is
// sent, then the answer is tested in turn for arrival, status, NUL bytes and the reply file. The
// first test that fails decides the returned status and puts its message into reply.
unsigned char PostData(const PostingSettings& settings, const char* taxpayerNumber, const char*, const char*,
                       const char* url, const char* proxyHost, std::uint16_t proxyPort, const char* request,
                       std::string& reply, const char* replyFile, const char*) {
    reply.clear();
    if (request == nullptr) {
        reply = "no request to post";
        return kPostBadArgument;
    }
    std::string address = url != nullptr && url[0] != '\0' ? url : settings.emptyAddressUrl;
    if (address.empty()) {
        reply = "no service address is configured";
        return kPostBadArgument;
    }
    (void)taxpayerNumber;  // the service reads the taxpayer from the request itself

    HttpSettings http;
    http.proxyHost = proxyHost != nullptr ? proxyHost : "";
    http.proxyPort = proxyPort;
    http.proxyUser = settings.proxyUser;
    http.proxyPassword = settings.proxyPassword;
    http.connectTimeoutMs = settings.connectTimeoutMs;
    http.totalTimeoutMs = settings.totalTimeoutMs;
    HttpClient client(http);
    if (settings.trace) client.SetTrace(settings.trace);

    std::string body(request);
    HttpReply answer = client.Post(address, body, RequestContentType(body));
    if (!answer.exchanged) {
        reply = answer.tooLarge ? "服务器返回的数据过长（超过64MB）" : "网络连接失败：" + answer.error;
        return answer.tooLarge ? kPostReplyTooLarge : kPostFailed;
    }
    if (!answer.Ok()) {
        // Redirects are not followed, so a 302 ends here as well.
        reply = "服务器返回错误：HTTP " + std::to_string(answer.status);
        return kPostHttpError;
    }
    // Replies are text: a NUL byte means the body is not a reply of the service.
    if (answer.body.find('\0') != std::string::npos) {
        reply = "服务器返回的数据无法识别";
        return kPostReplyTooLarge;
    }
    std::string file = replyFile != nullptr ? replyFile : "";
    // A slash makes the name a path: "/tmp/r.txt" and "./r.txt" are written, "r.txt" is not. This
    // must run before the move below, which takes the bytes out of answer.body.
    if (file.find('/') != std::string::npos && !ReplaceFile(file, answer.body)) {
        reply = "无法写入返回结果文件";
        return kPostFileError;
    }
    reply = std::move(answer.body);
    return kPostOk;
}

unsigned char PostData(const PostingSettings& settings, const char* taxpayerNumber, const char* unused1,
                       const char* unused2, const char* url, const char* proxyHost, std::uint16_t proxyPort,
                       const char* request, char* reply, std::size_t replySize, const char* replyFile,
                       const char* unused3) {
    // Tested before the post, so that no request goes out whose reply has nowhere to go.
    if (reply == nullptr || replySize == 0) return kPostBadArgument;
    reply[0] = '\0';
    std::string text;
    unsigned char status = PostData(settings, taxpayerNumber, unused1, unused2, url, proxyHost, proxyPort, request,
                                    text, replyFile, unused3);
    // The NUL needs a byte of its own: a buffer of 1024 takes a reply of 1023. A longer reply is
    // replaced by a message rather than cut, while a long failure message is cut by PutText and
    // keeps its status.
    if (status == kPostOk && text.size() + 1 > replySize) {
        PutText(reply, replySize, "服务器返回的数据过长，无法读取。请稍后重试，仍不成功时请与当地服务单位联系。");
        return kPostReplyTooLarge;
    }
    PutText(reply, replySize, text);
    return status;
}

}  // namespace platform::net
