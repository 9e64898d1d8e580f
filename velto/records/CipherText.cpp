// Cipher symbols and bytes, the check byte of the 84- and 108-character layouts, and the mark of an
// invoice issued on a seller's behalf.
#include "velto/records/CipherText.h"

#include "velto/records/CheckHooks.h"

namespace velto::scan {
namespace {

constexpr char kSymbols[] = "0123456789+-*/<>";

// The call log that records a new-layout check failure (the only trace such a failure leaves).
constexpr const char* kCallLogFolder = "C:\\rz";
constexpr const char* kCallLogCategory = "调用日志";
constexpr const char* kNewLayoutMismatch = "新108密文校验不过！";

// Byte 72 of the text, minus "0": its bits 2 and 3 say whether the agent mark is hidden in the XORed
// tail of an 84-character cipher.
constexpr std::size_t kKindCharacter = 72;
constexpr int kKindMask = 12;
constexpr int kHiddenMarkKind = 4;

// The agent mark: a pair that is not ">>", a character whose low two bits are 1, then "-3".
bool AgentMarkAt(std::string_view text, std::size_t pairAt, std::size_t markAt) {
    const bool filler = text[pairAt] == '>' && text[pairAt + 1] == '>';
    return !filler && (CipherCharValue(text[markAt]) & 3) == 1 && text[markAt + 1] == '-' && text[markAt + 2] == '3';
}

}  // namespace

int CipherCharValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    switch (c) {
        case '+': return 10;
        case '-': return 11;
        case '*': return 12;
        case '/': return 13;
        case '<': return 14;
        case '>': return 15;
        default: return -1;
    }
}

std::uint8_t HexDigitValue(int c) {
    if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
    if (c >= 'A' && c <= 'F') return static_cast<std::uint8_t>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f') return static_cast<std::uint8_t>(c - 'a' + 10);
    return 0;
}

void CipherToHexDigits(char* text, std::size_t length) {
    if (text == nullptr) return;
    for (std::size_t i = 0; i < length; ++i) {
        const int v = CipherCharValue(text[i]);
        if (v >= 10) text[i] = static_cast<char>('A' + v - 10);
    }
}

void CipherToHexDigits(std::string& text) { CipherToHexDigits(text.data(), text.size()); }

void CipherBytesToText(const std::uint8_t* bytes, char* out, std::size_t count) {
    if (out == nullptr) return;
    for (std::size_t i = 0; bytes != nullptr && i < count; ++i) {
        out[2 * i] = kSymbols[bytes[i] >> 4];
        out[2 * i + 1] = kSymbols[bytes[i] & 0x0F];
    }
    out[bytes != nullptr ? 2 * count : 0] = '\0';
}

std::string CipherBytesToText(const std::uint8_t* bytes, std::size_t count) {
    std::string text(2 * count + 1, '\0');
    CipherBytesToText(bytes, text.data(), count);
    text.resize(bytes != nullptr ? 2 * count : 0);
    return text;
}

bool ReadCipherBytes(std::string_view text, std::size_t count, std::vector<std::uint8_t>& bytes) {
    bytes.clear();
    if (text.size() < 2 * count) return false;
    bytes.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const int high = CipherCharValue(text[2 * i]), low = CipherCharValue(text[2 * i + 1]);
        if (high < 0 || low < 0) return false;
        bytes.push_back(static_cast<std::uint8_t>(high << 4 | low));
    }
    return true;
}

bool IsNewCipherLayout(std::string_view text) {
    std::vector<std::uint8_t> b;
    if (!ReadCipherBytes(text, kCipher108 / 2, b)) return false;
    return ((b[52] ^ b[23]) & 0x20) != 0;
}

int CheckCipherText(std::string_view text) {
    if (text.size() == kCipher112) return 1;
    std::vector<std::uint8_t> b;
    if (text.size() == kCipher84) {
        if (!ReadCipherBytes(text, 42, b)) return 0;
        unsigned sum = 0;
        for (std::size_t i = 0; i < 41; ++i) sum += b[i];
        return (sum & 0xFF) == b[41] ? 1 : 0;
    }
    // Every other length is judged as 108 characters: a longer text by its first 108, a shorter one
    // (or one with a character outside the alphabet) fails, as it would in the old layout.
    if (!ReadCipherBytes(text, kCipher108 / 2, b)) return 0;
    unsigned sum = 0;
    for (std::size_t i = 0; i < 53; ++i) sum += b[i];
    if (((b[52] ^ b[23]) & 0x20) != 0) {
        if (((sum + (b[53] & 0x0F)) & 0x0F) == static_cast<unsigned>(b[53] >> 4)) return 1;
        WriteCheckLog(kCallLogFolder, kCallLogCategory, kNewLayoutMismatch);
        return 0;
    }
    return (sum & 0xFF) == b[53] ? 1 : 0;
}

bool ClassifyCipherText(std::string_view text) {
    if (text.size() < kCipher84) return false;
    const int kind = (static_cast<unsigned char>(text[kKindCharacter]) - '0') & 0xFF;
    if (text[80] == '>' && text[81] == '>' && (kind & kKindMask) != 0) {
        if ((kind & kKindMask) != kHiddenMarkKind) return false;
        // The mark lies under two XOR layers: bytes 29..39 were XORed with bytes 0..10 and 11..21.
        // Undone on a copy; the cipher itself stays as recognised.
        std::vector<std::uint8_t> b;
        if (!ReadCipherBytes(text, 42, b)) return false;
        for (std::size_t i = 0; i <= 10; ++i) b[29 + i] = static_cast<std::uint8_t>(b[29 + i] ^ b[i] ^ b[11 + i]);
        const std::string rewritten = CipherBytesToText(b.data(), b.size());
        return AgentMarkAt(rewritten, 66, 60);
    }
    return AgentMarkAt(text, 70, 64);
}

}  // namespace velto::scan
