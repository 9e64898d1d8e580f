// Pelgo's functions for host programs, with any texts, files and buffer sizes a host may hand them:
// nothing is written outside the host's buffer, what is written ends with a zero inside it, a list is
// pieces each with its zero and one more zero, and the shared text values stay zero-terminated in
// their buffers whatever the host left in them.
//
// Input: one byte choosing the function, two bytes of the buffer size, then the text; for the list
// the text up to the first zero byte is split at the separator after it, for the file functions the
// text is the file's bytes. The text also becomes the taxpayer number value the host left behind.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pelgo/PelgoHostApi.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

constexpr char kCanary = '\x5a';
constexpr std::size_t kGuard = 64;

struct GuardedBuffer {
    std::vector<char> bytes;
    std::size_t size;
    explicit GuardedBuffer(std::size_t n) : bytes(n + 2 * kGuard, kCanary), size(n) { std::memset(Data(), '\x33', n); }
    char* Data() { return bytes.data() + kGuard; }
    void Check() {
        for (std::size_t i = 0; i < kGuard; ++i)
            if (bytes[i] != kCanary || bytes[kGuard + size + i] != kCanary) std::abort();
    }
    // A zero inside the buffer (when it has room for anything).
    void CheckEnded() {
        if (size > 0 && std::memchr(Data(), '\0', size) == nullptr) std::abort();
    }
};

void CheckValues() {
    for (const char* value : {appPath, F_Nsrsbh, F_Qymc, F_ProxyPort, szSKSSQ, DbPath})
        if (std::memchr(value, '\0', PELGO_TEXT_SIZE) == nullptr) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 16384) return 0;
    fuzzsupport::InputReader in(data, size);
    const std::uint8_t route = in.Byte();
    const std::size_t bufferSize = in.Little16() % 4096;
    const std::string text(reinterpret_cast<const char*>(in.Rest()), in.RestSize());
    const std::string first = text.substr(0, text.find('\0'));
    const std::string second = text.find('\0') == std::string::npos ? std::string() : text.substr(text.find('\0') + 1);

    // Whatever the host left in a value: here its buffer filled to the brim, with no zero.
    std::memset(F_Nsrsbh, 0, PELGO_TEXT_SIZE);
    std::memcpy(F_Nsrsbh, text.data(), std::min<std::size_t>(text.size(), PELGO_TEXT_SIZE));

    GuardedBuffer out(bufferSize);
    const auto outSize = static_cast<std::int32_t>(bufferSize);
    switch (route % 8) {
        case 0: {
            const std::int32_t ok = Base64EncodeStr(first.c_str(), out.Data(), outSize);
            out.Check();
            if (ok == 1) out.CheckEnded();
            break;
        }
        case 1: {
            const std::int32_t ok = Base64DecodeStr(first.c_str(), out.Data(), outSize);
            out.Check();
            if (ok == 1) out.CheckEnded();
            break;
        }
        case 2: {
            const std::int32_t ok = GetRQ(first.c_str(), out.Data(), outSize);
            out.Check();
            if (ok == 1) out.CheckEnded();
            break;
        }
        case 3: {
            const std::int32_t separator = static_cast<std::int32_t>(second.find('\0'));
            const std::string sep = second.substr(0, static_cast<std::size_t>(separator < 0 ? second.size() : separator));
            const std::int32_t count = SplitStringByStr(first.c_str(), sep.c_str(), out.Data(), outSize);
            out.Check();
            if (count >= 0) {
                // count pieces, each ended by a zero, then one more zero, all inside the buffer.
                std::size_t at = 0;
                for (std::int32_t i = 0; i < count; ++i) {
                    const void* zero = std::memchr(out.Data() + at, '\0', bufferSize - at);
                    if (zero == nullptr) std::abort();
                    at = static_cast<std::size_t>(static_cast<const char*>(zero) - out.Data()) + 1;
                    if (at >= bufferSize) std::abort();
                }
                if (out.Data()[at] != '\0') std::abort();
            }
            break;
        }
        case 4: {
            const std::int32_t ok = CheckStr(first.c_str(), out.Data(), outSize);
            out.Check();
            if (ok == 1) out.CheckEnded();
            break;
        }
        case 5: {
            const std::string path = fuzzsupport::WriteScratchFile("host.txt", text);
            if (readFile(path.c_str(), out.Data(), outSize) == 1) out.CheckEnded();
            out.Check();
            break;
        }
        case 6: {
            const std::string path = fuzzsupport::WriteScratchFile("host.txt", text);
            std::int32_t length = 0;
            if (bufferSize > 0) out.Data()[bufferSize - 1] = '\0';
            getJishuBaoWen(path.c_str(), &length, out.Data(), outSize);
            out.Check();
            out.CheckEnded();
            break;
        }
        default: {
            const std::string path = fuzzsupport::WriteScratchFile("tech.xml", text);
            const std::int32_t found = getNSRfromJSBW(path.c_str(), out.Data(), outSize);
            out.Check();
            if (found == 1) out.CheckEnded();
            break;
        }
    }
    CheckValues();
    return 0;
}
