// What the acceptance framework hands back into the caller's buffers: a reply file's "context" decoded
// (entry 19) and an upload's answer text. Nothing is written past the buffer or past the size the
// caller's size word allows, a decoded text is what an independent strict Base64 decoder makes of the
// same text, and an answer always ends with a zero inside its buffer.
//
// Input: one byte choosing the route, four bytes of the caller's size word (little-endian, signed), two
// bytes of the buffer's real size, then the text (the reply file, the encoded text or the answer).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/fuzz/FuzzSupport.h"
#include "velto/service/FrameworkFiles.h"
#include "velto/service/HttpAcceptFramework.h"

namespace {

constexpr char kCanary = '\x5a';
constexpr std::size_t kGuard = 64;

// Strict Base64: whole groups of four, padding only at the very end.
std::optional<std::string> StrictBase64(const std::string& text) {
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    if (text.size() % 4 != 0) return std::nullopt;
    std::string out;
    for (std::size_t i = 0; i < text.size(); i += 4) {
        unsigned value = 0;
        int pad = 0;
        for (std::size_t j = 0; j < 4; ++j) {
            const char c = text[i + j];
            if (c == '=') {
                if (i + 4 != text.size() || j < 2) return std::nullopt;
                ++pad;
                value <<= 6;
                continue;
            }
            if (pad > 0) return std::nullopt;
            const std::size_t at = alphabet.find(c);
            if (at == std::string::npos || c == '\0') return std::nullopt;
            value = value << 6 | static_cast<unsigned>(at);
        }
        out += static_cast<char>(value >> 16 & 0xFF);
        if (pad < 2) out += static_cast<char>(value >> 8 & 0xFF);
        if (pad < 1) out += static_cast<char>(value & 0xFF);
    }
    return out;
}

// A buffer of `size` bytes between guards whose bytes must stay untouched.
struct GuardedBuffer {
    std::vector<char> bytes;
    std::size_t size;
    explicit GuardedBuffer(std::size_t n, char fill) : bytes(n + 2 * kGuard, kCanary), size(n) {
        std::memset(Data(), fill, n);
    }
    char* Data() { return bytes.data() + kGuard; }
    std::span<char> Span() { return {Data(), size}; }
    void CheckGuards() const {
        for (std::size_t i = 0; i < kGuard; ++i)
            if (bytes[i] != kCanary || bytes[kGuard + size + i] != kCanary) std::abort();
    }
};

void Decode(const std::string& encoded, std::int32_t word, std::size_t size) {
    velto::HttpAcceptFramework framework([] { return velto::AcceptFrameworkEndpoint{}; });
    GuardedBuffer out(size, '\x11');
    std::int32_t count = word;
    const std::int32_t code = framework.DecodeText(encoded, out.Span(), count);
    out.CheckGuards();
    const std::size_t room = std::min<std::size_t>(size, word > 0 ? static_cast<std::size_t>(word) : 0);
    const std::optional<std::string> expected = StrictBase64(encoded);
    if (code != 0) {
        if (count != word) std::abort();
        // A strict text that fits is never refused.
        if (expected && expected->size() <= room) std::abort();
        return;
    }
    if (count < 0 || static_cast<std::size_t>(count) > room) std::abort();
    for (std::size_t i = static_cast<std::size_t>(count); i < size; ++i)
        if (out.Data()[i] != '\x11') std::abort();
    if (expected && std::string(out.Data(), static_cast<std::size_t>(count)) != *expected) std::abort();
}

void Answer(const std::string& payload, std::int32_t word, std::size_t size) {
    GuardedBuffer answer(size, '\x22');
    std::int32_t length = word;
    velto::CopyUploadAnswer(payload, answer.Span(), length);
    answer.CheckGuards();
    const std::size_t room = std::min<std::size_t>(size, word > 0 ? static_cast<std::size_t>(word) : 0);
    if (room == 0) {
        if (length != word) std::abort();
        return;
    }
    if (length < 0 || static_cast<std::size_t>(length) >= room || answer.Data()[length] != '\0') std::abort();
    if (std::memcmp(answer.Data(), payload.data(), static_cast<std::size_t>(length)) != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 65536) return 0;
    fuzzsupport::InputReader in(data, size);
    const std::uint8_t route = in.Byte();
    const std::uint16_t low = in.Little16(), high = in.Little16();
    const auto word = static_cast<std::int32_t>(static_cast<std::uint32_t>(high) << 16 | low);
    const std::size_t bufferSize = in.Little16();
    const std::string text(reinterpret_cast<const char*>(in.Rest()), in.RestSize());
    switch (route % 3) {
        case 0: Decode(text, word, bufferSize); break;
        case 1: {
            // The reply file of a content exchange: its "context" goes to the decoder.
            const std::string path = fuzzsupport::WriteScratchFile("reply.xml", text);
            std::string context;
            try {
                context = velto::ReadXmlNodeText(path, "context");
            } catch (const std::runtime_error&) {
                return 0;
            }
            Decode(context, word, bufferSize);
            break;
        }
        default: Answer(text, word, bufferSize); break;
    }
    return 0;
}
