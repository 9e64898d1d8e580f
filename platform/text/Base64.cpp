// Base64 coding as the launchers and the settings files use it.
#include "platform/text/Base64.h"

#include <cstring>

namespace platform::text {

namespace {

// Turns Base64 text into bytes and back through caller-supplied buffers, with string wrappers that
// size a buffer, run the raw call and trim the result. Decoding packs four six-bit values into
// three bytes; encoding splits three bytes into four indexes into this table. Both raw calls take
// a count of 0 as "measure up to the NUL", so the wrappers have to handle an empty text with care.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Fill "=" and foreign characters give 0 just as "A" does, so the decoder must look at the
// characters themselves to find fill.
unsigned Sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return 0;
}

}  // namespace

// For 5 characters this is (5 / 4 + 1) * 3 + 1 = 7: six bytes from two groups and the NUL.
int Base64DecodedCapacity(int count) { return count < 0 ? 1 : (count / 4 + 1) * 3 + 1; }

int Base64Decode(unsigned char* out, const char* in, int count) {
    if (out == nullptr) return 0;
    if (in == nullptr || count < 0) {
        out[0] = 0;
        return 0;
    }
    std::size_t n = count == 0 ? std::strlen(in) : static_cast<std::size_t>(count);
    int written = 0;
    std::size_t i = 0;
    // Whole groups while at least one more character follows.
    while (i + 4 < n) {
        unsigned v = Sextet(in[i]) << 18 | Sextet(in[i + 1]) << 12 | Sextet(in[i + 2]) << 6 | Sextet(in[i + 3]);
        out[written++] = static_cast<unsigned char>(v >> 16);
        out[written++] = static_cast<unsigned char>(v >> 8);
        out[written++] = static_cast<unsigned char>(v);
        i += 4;
    }
    // A non-empty input leaves its last group here even when its length is a multiple of four,
    // because "=" is tested only in this branch.
    if (i < n) {
        // The tail of one to four characters; missing characters read as 0 and are not "=".
        char t[4] = {0, 0, 0, 0};
        for (std::size_t k = 0; k < 4 && i + k < n; ++k) t[k] = in[i + k];
        unsigned v = Sextet(t[0]) << 18 | Sextet(t[1]) << 12 | Sextet(t[2]) << 6 | Sextet(t[3]);
        out[written++] = static_cast<unsigned char>(v >> 16);
        // "QQ==" gives the one byte 0x41 and "QUI=" gives 0x41 0x42; "QQ" without fill gives 0x41
        // and two zero bytes.
        if (t[1] != '=' && t[2] != '=') out[written++] = static_cast<unsigned char>(v >> 8);
        if (t[2] != '=' && t[3] != '=') out[written++] = static_cast<unsigned char>(v);
    }
    out[written] = 0;
    return written;
}

std::string Base64DecodeText(std::string_view text) {
    std::string buffer(static_cast<std::size_t>(Base64DecodedCapacity(static_cast<int>(text.size()))), '\0');
    // An empty text passes count 0, which makes the decoder look for a NUL that a view need not
    // have.
    std::string input(text);  // NUL-terminated copy
    int n = Base64Decode(reinterpret_cast<unsigned char*>(buffer.data()), input.c_str(),
                         static_cast<int>(input.size()));
    buffer.resize(static_cast<std::size_t>(n));
    std::size_t nul = buffer.find('\0');
    if (nul != std::string::npos) buffer.resize(nul);
    return buffer;
}

char Base64Char(int index) { return index >= 0 && index < 64 ? kAlphabet[index] : '='; }

int Base64EncodeBuffer(char* destination, const unsigned char* source, int length) {
    if (destination == nullptr) return 0;
    if (source == nullptr || length < 0) {
        destination[0] = 0;
        return 0;
    }
    std::size_t n = length == 0 ? std::strlen(reinterpret_cast<const char*>(source)) : static_cast<std::size_t>(length);
    int written = 0;
    for (std::size_t i = 0; i < n; i += 3) {
        unsigned v = source[i] << 16;
        if (i + 1 < n) v |= source[i + 1] << 8;
        if (i + 2 < n) v |= source[i + 2];
        destination[written++] = Base64Char((v >> 18) & 63);
        destination[written++] = Base64Char((v >> 12) & 63);
        destination[written++] = i + 1 < n ? Base64Char((v >> 6) & 63) : '=';
        destination[written++] = i + 2 < n ? Base64Char(v & 63) : '=';
    }
    destination[written] = 0;
    return written;
}

std::string Base64EncodeText(std::string_view text) {
    // Length 0 would make the encoder measure the view's data with strlen.
    if (text.empty()) return {};
    // Four bytes need 4 * 2 characters and one place for the NUL, which the resize below drops.
    std::string out(4 * ((text.size() + 2) / 3) + 1, '\0');
    int n = Base64EncodeBuffer(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                               static_cast<int>(text.size()));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

}  // namespace platform::text
