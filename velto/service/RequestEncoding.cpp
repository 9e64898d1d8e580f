// Request encoding for the certification service's form posts.
#include "velto/service/RequestEncoding.h"

#include <sys/random.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <stdexcept>

#include "platform/text/AsciiText.h"
#include "velto/service/Des.h"

namespace velto {

namespace {

// Builds the encoded request from a text and the configured public key. EncodeRequest checks the C
// string and buffer, EncodeRequestText takes a copy of the shared key and draws a request key, and
// EncodeRequestWith wraps that key, encrypts the text and writes both as hex behind the header.
// The shared key is touched under the mutex alone. A key has to be set before the first encoding.
std::mutex gKeyMutex;
std::optional<ServiceKey> gServiceKey;

void AppendHex(std::string& out, const unsigned char* p, std::size_t n) { platform::text::AppendHex(out, p, n); }

}  // namespace

bool ServiceKeyFromHex(const std::string& modulusHex, const std::string& exponentHex, ServiceKey& out) {
    ServiceKey key;
    if (!KeyComponentFromHex(modulusHex, key.modulus) || !KeyComponentFromHex(exponentHex, key.exponent))
        return false;
    // KeyComponentFromHex takes up to 128 bytes, but RsaLoadKey refuses more than kRsaMaxKeyBytes,
    // so the tighter limit is applied here, when the key is set up.
    if (key.modulus.count == 0 || key.modulus.count > kRsaMaxKeyBytes || key.exponent.count == 0 ||
        key.exponent.count > kRsaMaxKeyBytes)
        return false;
    out = key;
    return true;
}

void SetServiceKey(const ServiceKey& key) {
    std::lock_guard lock(gKeyMutex);
    gServiceKey = key;
}

void ClearServiceKey() {
    std::lock_guard lock(gKeyMutex);
    gServiceKey.reset();
}

// Returns a copy, so an encoding in progress keeps its key while another thread sets or clears the
// shared one.
std::optional<ServiceKey> CurrentServiceKey() {
    std::lock_guard lock(gKeyMutex);
    return gServiceKey;
}

std::string NewRequestKey() {
    // Four random bytes print as eight hex characters, and those characters themselves are the
    // 8-byte DES key.
    unsigned char random[4];
    std::size_t got = 0;
    while (got < sizeof random) {
        ssize_t r = getrandom(random + got, sizeof random - got, 0);
        if (r < 0) throw std::runtime_error("no random source for the request key");
        got += static_cast<std::size_t>(r);
    }
    std::string key;
    AppendHex(key, random, sizeof random);
    return key;
}

std::size_t EncodedRequestLength(std::size_t textBytes, std::size_t wrappedBytes) {
    // Rounds up to whole 8-byte DES blocks. A 10-byte text pads to 16, so with a 32-byte wrapped
    // key the length is 26 + 64 + 32 = 122.
    std::size_t padded = (textBytes + 7) / 8 * 8;
    return 26 + 2 * wrappedBytes + 2 * padded;
}

std::string EncodeRequestWith(std::string_view text, const ServiceKey& key, std::string_view requestKey) {
    // Both the wrap length and the DES key setup below count on exactly 8 bytes.
    if (requestKey.size() != 8) return {};
    if (RsaLoadKey(key.exponent, key.modulus) != 0) return {};
    unsigned char wrapped[kRsaMaxKeyBytes];
    // Goes in as the request key's size and comes back as the size of the wrapped key, which can
    // differ between requests because leading zero bytes are dropped.
    int wrappedLength = 8;
    if (RsaEncryptBuffer(reinterpret_cast<const unsigned char*>(requestKey.data()), wrapped, &wrappedLength) != 0)
        return {};

    std::size_t length = text.size();
    std::size_t padded = (length + 7) / 8 * 8;
    std::string body(padded, '\0');
    std::memcpy(body.data(), text.data(), length);
    // An empty text has no block to encrypt; the result is then the header and the wrapped key,
    // which still counts as success.
    if (padded > 0) {
        DesContext des;
        DesContextSetKey(&des, reinterpret_cast<const unsigned char*>(requestKey.data()));
        DesContextEncrypt(&des, reinterpret_cast<unsigned char*>(body.data()), static_cast<int>(padded / 8));
        std::memset(&des, 0, sizeof des);
    }

    // Two letters, three 8-digit hex numbers and the NUL make 27. The unpadded length is among
    // them because the zero padding cannot be told from the text itself.
    char header[27];
    std::snprintf(header, sizeof header, "VQ%08x%08x%08x", static_cast<unsigned>(wrappedLength),
                  static_cast<unsigned>(length), static_cast<unsigned>(padded));
    std::string out;
    out.reserve(EncodedRequestLength(length, static_cast<std::size_t>(wrappedLength)));
    out += header;
    AppendHex(out, wrapped, static_cast<std::size_t>(wrappedLength));
    AppendHex(out, reinterpret_cast<const unsigned char*>(body.data()), padded);
    return out;
}

char* EncodeRequest(const char* text, char* out, std::size_t outSize) {
    if (out != nullptr && outSize > 0) out[0] = '\0';
    if (text == nullptr || out == nullptr) return nullptr;
    // Looking one byte past the limit tells a text of 4095 bytes from a longer one without
    // scanning further.
    std::size_t length = strnlen(text, kMaxRequestTextBytes + 1);
    if (length > kMaxRequestTextBytes) return nullptr;
    std::string encoded;
    if (!EncodeRequestText(std::string(text, length), encoded) || encoded.size() + 1 > outSize) return nullptr;
    std::memcpy(out, encoded.c_str(), encoded.size() + 1);
    return out;
}

// text and out must be different strings, since out is cleared before text is read.
bool EncodeRequestText(const std::string& text, std::string& out) {
    out.clear();
    std::optional<ServiceKey> key = CurrentServiceKey();
    if (!key) return false;
    std::string requestKey = NewRequestKey();
    out = EncodeRequestWith(text, *key, requestKey);
    std::fill(requestKey.begin(), requestKey.end(), '\0');
    return !out.empty();
}

}  // namespace velto
