// PBKDF2-HMAC-SHA256 digests through OpenSSL, and the check of the older MD5 form.
#include "velto/mainwindow/accounts/PasswordDigest.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <charconv>
#include <vector>

#include "platform/text/TextCodec.h"
#include "velto/service/Md5.h"

namespace velto {
namespace {

// Turns a code and password into a stored digest text and checks a typed pair against such a text.
// Both directions build the same GBK secret and run the same derivation, and the stored text
// carries its own iteration count and salt, so old rows stay checkable when the default count
// changes. Checking tries the scheme form first and falls back to MD5. The secret is wiped once
// the digest work on it is done.
constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kKeyBytes = 32;
// Bounds on a stored iteration count, so that a damaged row can neither skip the work nor stall a login.
constexpr int kMinIterations = 1000;
constexpr int kMaxIterations = 1000000;

std::string Hex(const unsigned char* bytes, std::size_t length) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(length * 2);
    for (std::size_t i = 0; i < length; ++i) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0x0f];
    }
    return text;
}

// Accepts lowercase pairs, so "3f" gives 3 * 16 + 15 = 63; uppercase or an odd length fails. Empty
// input succeeds with no bytes, which is why SplitScheme tests the salt for emptiness itself. On
// failure out may hold a partial result.
bool FromHex(std::string_view hex, std::vector<unsigned char>& out) {
    if (hex.size() % 2 != 0) return false;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    out.clear();
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        int high = nibble(hex[i]), low = nibble(hex[i + 1]);
        if (high < 0 || low < 0) return false;
        out.push_back(static_cast<unsigned char>(high * 16 + low));
    }
    return true;
}

std::string Secret(std::string_view code, std::string_view password) {
    return platform::text::Utf8ToGbk(code) + platform::text::Utf8ToGbk(password);
}

bool Derive(const std::string& secret, const std::vector<unsigned char>& salt, int iterations, unsigned char* key) {
    return PKCS5_PBKDF2_HMAC(secret.data(), static_cast<int>(secret.size()), salt.data(), static_cast<int>(salt.size()),
                             iterations, EVP_sha256(), static_cast<int>(kKeyBytes), key) == 1;
}

struct SchemeParts {
    int iterations = 0;
    std::vector<unsigned char> salt;
    std::vector<unsigned char> key;
};

// With the prefix removed, "100000$" plus 32 salt digits and "$" puts a at 6 and b at 39. A
// further '$' would land in the key part, where FromHex refuses it. When the result is false,
// parts may be half filled.
bool SplitScheme(std::string_view stored, SchemeParts& parts) {
    std::string prefix = std::string(kDigestScheme) + "$";
    if (stored.substr(0, prefix.size()) != prefix) return false;
    stored.remove_prefix(prefix.size());
    std::size_t a = stored.find('$');
    if (a == std::string_view::npos) return false;
    std::size_t b = stored.find('$', a + 1);
    if (b == std::string_view::npos) return false;
    std::string_view count = stored.substr(0, a);
    auto [end, error] = std::from_chars(count.data(), count.data() + count.size(), parts.iterations);
    // from_chars stops at the first character it can't use, so the end test is what refuses a
    // count such as "1000x".
    if (error != std::errc() || end != count.data() + count.size()) return false;
    if (parts.iterations < kMinIterations || parts.iterations > kMaxIterations) return false;
    return FromHex(stored.substr(a + 1, b - a - 1), parts.salt) && !parts.salt.empty() &&
           FromHex(stored.substr(b + 1), parts.key) && parts.key.size() == kKeyBytes;
}

void Wipe(std::string& text) {
    // Unlike a plain memset, this overwrite is not dropped by the optimizer. It has to come before
    // clear, which sets the size to 0.
    OPENSSL_cleanse(text.data(), text.size());
    text.clear();
}

}  // namespace

bool IsLegacyDigest(std::string_view stored) {
    if (stored.size() != 32) return false;
    for (char c : stored)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

bool IsSchemeDigest(std::string_view stored) {
    SchemeParts parts;
    return SplitScheme(stored, parts);
}

// Returns an empty text when either the random source or the derivation fails. An iteration count
// outside kMinIterations to kMaxIterations would give a digest that SplitScheme refuses later.
std::string MakePasswordDigest(std::string_view code, std::string_view password, int iterations) {
    std::vector<unsigned char> salt(kSaltBytes);
    if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1) return {};
    unsigned char key[kKeyBytes];
    std::string secret = Secret(code, password);
    bool derived = Derive(secret, salt, iterations, key);
    // Wiped before the result is tested, so the failure return is covered too.
    Wipe(secret);
    if (!derived) return {};
    return std::string(kDigestScheme) + "$" + std::to_string(iterations) + "$" + Hex(salt.data(), salt.size()) + "$" +
           Hex(key, kKeyBytes);
}

DigestMatch CheckPasswordDigest(std::string_view stored, std::string_view code, std::string_view password) {
    std::string secret = Secret(code, password);
    DigestMatch match = DigestMatch::No;
    SchemeParts parts;
    if (SplitScheme(stored, parts)) {
        unsigned char key[kKeyBytes];
        // SplitScheme has already required exactly kKeyBytes in parts.key, so the comparison stays
        // within both buffers. CRYPTO_memcmp takes the same time wherever the first difference
        // lies.
        if (Derive(secret, parts.salt, parts.iterations, key) && CRYPTO_memcmp(key, parts.key.data(), kKeyBytes) == 0)
            match = DigestMatch::Yes;
    } else if (IsLegacyDigest(stored)) {
        std::string legacy = Md5Hex(secret);
        if (CRYPTO_memcmp(legacy.data(), stored.data(), legacy.size()) == 0) match = DigestMatch::YesLegacy;
    }
    Wipe(secret);
    return match;
}

}  // namespace velto
