// The plain exports: Base64 decoding, the JSON post and the technical-message send. No exception
// leaves them; every failure becomes their result.
#include "pelgo/PelgoExports.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "pelgo/PelgoShared.h"
#include "platform/text/TextCodec.h"
#include "quarn/app/QuarnShared.h"
#include "velto/service/AcceptFramework.h"
#include "velto/service/HttpAcceptFramework.h"

namespace {

// Copies the GBK text into the host's buffer, cut at a character so that it and its zero fit.
void CopyOut(const std::string& gbk, char* out, std::int32_t outSize) {
    if (out == nullptr || outSize <= 0) return;
    std::string cut = platform::text::CutGbk(gbk, static_cast<std::size_t>(outSize - 1));
    std::memcpy(out, cut.data(), cut.size());
    out[cut.size()] = '\0';
}

void CopyOutText(const std::string& utf8, char* out, std::int32_t outSize) {
    CopyOut(platform::text::Utf8ToGbk(utf8), out, outSize);
}

// The acceptance framework NBpostfile sends through: one installed in this process, else the
// framework's Linux form at the address the environment gives host programs ("VELTO_ACCEPT_ADDRESS",
// read at each call; without it every send fails as on a machine without the framework).
std::shared_ptr<velto::AcceptFramework> SendingFramework() {
    std::shared_ptr<velto::AcceptFramework> current = velto::CurrentAcceptFramework();
    if (dynamic_cast<velto::UnavailableAcceptFramework*>(current.get()) == nullptr) return current;
    return std::make_shared<velto::HttpAcceptFramework>([] {
        velto::AcceptFrameworkEndpoint endpoint;
        if (const char* address = std::getenv("VELTO_ACCEPT_ADDRESS")) endpoint.address = address;
        return endpoint;
    });
}

std::string FolderOf(const std::string& path) {
    std::string folder = std::filesystem::path(path).parent_path().string();
    return folder.empty() ? "." : folder;
}

}  // namespace

extern "C" {

std::int32_t Pelgo(const char* in, char* out, std::int32_t outSize) {
    try {
        if (out == nullptr || outSize <= 0) return 0;
        std::string decoded = quarn::Base64DecodeStr(in == nullptr ? "" : in);
        std::string text = decoded.substr(0, decoded.find('\0'));
        if (text.size() + 1 > static_cast<std::size_t>(outSize)) {
            CopyOutText("输出缓冲区太小", out, outSize);
            return 0;
        }
        CopyOut(text, out, outSize);
        return 1;
    } catch (const std::exception& e) {
        CopyOutText(platform::text::DecodeReplyText(e.what()), out, outSize);
        return 0;
    } catch (...) {
        CopyOutText("解码失败", out, outSize);
        return 0;
    }
}

std::int32_t postfile(const char* url, const char* body) {
    try {
        std::string reply;
        return pelgo::postRequest(url == nullptr ? "" : url, body == nullptr ? "" : body, reply);
    } catch (const std::exception& e) {
        pelgo::WriteDllLog(std::string("发送请求报文失败：") + e.what(), "postRequest", "JXLog");
        return 0;
    } catch (...) {
        return 0;
    }
}

std::int32_t NBpostfile(const char* techMsgFile, const char* dataFile, const char* outFile, char* errOut,
                        std::int32_t errOutSize) {
    try {
        std::string techPath = techMsgFile == nullptr ? "" : techMsgFile;
        std::string dataPath = dataFile == nullptr ? "" : dataFile;
        std::string outPath = outFile == nullptr ? "" : outFile;
        std::string tech, data;
        std::int32_t techLength = 0, dataLength = 0;
        pelgo::getJishuBaoWen(techPath, techLength, tech);
        pelgo::getJishuBaoWen(dataPath, dataLength, data);
        std::error_code ec;
        if (!outPath.empty() && std::filesystem::exists(outPath, ec)) std::filesystem::remove(outPath, ec);

        velto::AcceptFramework::ErrorText errorText{};
        std::int32_t result = SendingFramework()->SendData(
            std::string_view(tech.data(), static_cast<std::size_t>(techLength) < tech.size() ? techLength : tech.size()),
            data, outPath, errorText);
        std::string message(errorText.data(), strnlen(errorText.data(), errorText.size()));
        std::string messageUtf8 = platform::text::DecodeReplyText(message);
        pelgo::WriteDllLog((result == 0 ? "发送请求报文成功，返回值：" : "发送请求报文失败，返回值：") +
                               std::to_string(result) + ",返回信息：" + messageUtf8,
                           "NBpostfile", FolderOf(techPath));
        CopyOutText(messageUtf8, errOut, errOutSize);
        return result;
    } catch (...) {
        CopyOut("", errOut, errOutSize);
        return -1;
    }
}

}  // extern "C"
