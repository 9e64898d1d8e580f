// AES-256-GCM protection of stored passwords with OpenSSL, and the installation's key file.
#include "platform/win/SecretStore.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "platform/win/WinPath.h"

namespace platform::win {
namespace {

// A protected value is laid out as 1 version byte, 12 nonce bytes, the cipher text and 16 tag
// bytes. GCM cipher text is as long as the plain text, so a 5-byte password gives 34 bytes, or 48
// Base64 characters. Protect builds the layout from these sizes and Unprotect cuts it by them, so
// changing one makes values already stored unreadable.
constexpr std::size_t kKeyBytes = 32;
constexpr std::size_t kNonceBytes = 12;
constexpr std::size_t kTagBytes = 16;
// LooksProtected refuses any other first byte, so raising this number alone would make Unprotect
// reject the values already stored.
constexpr unsigned char kVersion = 1;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// write may take only part of the bytes, so the loop goes on from `done` and repeats a call that a
// signal interrupted. On false, part of the bytes may already be in the file.
bool WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::string ToBase64(const std::string& bytes) {
    // Four characters for each started group of three bytes, plus one for the terminating NUL that
    // EVP_EncodeBlock writes. Its result does not count the NUL, so 29 bytes take a buffer of 41
    // and leave 40 characters.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

// Strict standard Base64 (complete groups, "=" only at the end); nullopt for anything else.
std::optional<std::string> FromBase64(std::string_view text) {
    if (text.empty() || text.size() % 4 != 0) return std::nullopt;
    std::size_t pad = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        bool alpha = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
        // "=" passes only in the last two places, and nothing else may follow it: "AB=C" fails at
        // "C" because `pad` is already 1, and "A===" fails at its first "=".
        if (c == '=' && i + 2 >= text.size()) {
            ++pad;
        } else if (!alpha || pad > 0) {
            return std::nullopt;
        }
    }
    // EVP_DecodeBlock turns padding into zero bytes and counts them, so they are cut off again:
    // "QQ==" decodes to 3 bytes with `pad` 2, leaving the single byte "A".
    std::string out(text.size() / 4 * 3, '\0');
    int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (n < 0) return std::nullopt;
    out.resize(static_cast<std::size_t>(n) - pad);
    return out;
}

}  // namespace

SecretStore::SecretStore(std::string keyFilePath) : keyFilePath_(std::move(keyFilePath)) {}

SecretStore SecretStore::ForProgramFolder() { return SecretStore(ProgramFolder() + "secret.key"); }

std::optional<std::string> SecretStore::ReadKey() const {
    int fd = open(keyFilePath_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    // The spare byte exposes a file that is too long: it reads as 33 bytes and is refused instead
    // of being cut to a key that looks valid.
    std::string key(kKeyBytes + 1, '\0');
    ssize_t n = read(fd, key.data(), key.size());
    close(fd);
    if (n != static_cast<ssize_t>(kKeyBytes)) return std::nullopt;
    key.resize(kKeyBytes);
    return key;
}

std::optional<std::string> SecretStore::ReadOrCreateKey() const {
    // An existing key is always kept, since a new one could not open the values protected so far.
    if (auto key = ReadKey()) return key;
    std::string key(kKeyBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), static_cast<int>(key.size())) != 1) return std::nullopt;
    // Written under a temporary name and linked into place, so that two first uses never leave a
    // half-written key and the loser reads the winner's key.
    std::string temp = keyFilePath_ + ".XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) return std::nullopt;
    fchmod(fd, 0600);
    // The bytes are flushed to disk before the file gets its final name, so that name does not
    // stand for unwritten content.
    bool ok = WriteAll(fd, key) && fsync(fd) == 0;
    // close stands first so that the descriptor is released even when writing failed.
    ok = close(fd) == 0 && ok;
    // Unlike rename, link never replaces an existing file. EEXIST means that a key file is already
    // there, and the ReadKey below takes it. If that file has the wrong length, it is left as it
    // is and the result is nullopt.
    if (ok && link(temp.c_str(), keyFilePath_.c_str()) != 0 && errno != EEXIST) ok = false;
    unlink(temp.c_str());
    if (!ok) return std::nullopt;
    return ReadKey();
}

// Encrypts under the installation's key with the label as additional authenticated data, then
// joins version, nonce, cipher text and tag into one Base64 text. The label itself is not stored,
// so the caller must pass the same one to Unprotect.
std::optional<std::string> SecretStore::Protect(std::string_view plain, std::string_view label) const {
    std::optional<std::string> key = ReadOrCreateKey();
    if (!key) return std::nullopt;
    // GCM must not use a nonce twice under one key, so each call draws a new one. Protecting the
    // same password twice therefore gives different texts.
    std::string nonce(kNonceBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(nonce.data()), static_cast<int>(nonce.size())) != 1)
        return std::nullopt;
    CipherContext ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    std::string cipher(plain.size() + kTagBytes, '\0');
    int n = 0;
    int total = 0;
    auto u = [](const char* p) { return reinterpret_cast<const unsigned char*>(p); };
    // The update without an output buffer feeds in the label. It has to come before the plain
    // text, because GCM takes all additional data first.
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, u(key->data()), u(nonce.data())) != 1 ||
        EVP_EncryptUpdate(ctx.get(), nullptr, &n, u(label.data()), static_cast<int>(label.size())) != 1 ||
        EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(cipher.data()), &n, u(plain.data()),
                          static_cast<int>(plain.size())) != 1)
        return std::nullopt;
    total = n;
    if (EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(cipher.data()) + total, &n) != 1)
        return std::nullopt;
    total += n;
    // The tag exists only once EVP_EncryptFinal_ex has run. It goes right behind the cipher text,
    // in the room reserved for it above.
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagBytes), cipher.data() + total) != 1)
        return std::nullopt;
    cipher.resize(static_cast<std::size_t>(total) + kTagBytes);
    return ToBase64(std::string(1, static_cast<char>(kVersion)) + nonce + cipher);
}

// Judges the form alone and reads no key. The shortest accepted value has 29 bytes (1 + 12 + 16),
// which is a protected empty text.
bool SecretStore::LooksProtected(std::string_view stored) {
    std::optional<std::string> bytes = FromBase64(stored);
    return bytes && bytes->size() >= 1 + kNonceBytes + kTagBytes && static_cast<unsigned char>((*bytes)[0]) == kVersion;
}

std::optional<std::string> SecretStore::Unprotect(std::string_view stored, std::string_view label) const {
    if (!LooksProtected(stored)) return std::nullopt;
    std::optional<std::string> bytes = FromBase64(stored);
    // ReadKey and not ReadOrCreateKey: a key made now could not open a value stored earlier.
    std::optional<std::string> key = ReadKey();
    if (!key) return std::nullopt;
    // LooksProtected has ensured at least 29 bytes, so the subtraction below cannot wrap. Of 34
    // bytes, 1 to 12 are the nonce, 13 to 17 the cipher text and 18 to 33 the tag.
    const std::string nonce = bytes->substr(1, kNonceBytes);
    std::string tag = bytes->substr(bytes->size() - kTagBytes);
    const std::string cipher = bytes->substr(1 + kNonceBytes, bytes->size() - 1 - kNonceBytes - kTagBytes);
    CipherContext ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    std::string plain(cipher.size() + 1, '\0');
    int n = 0;
    int total = 0;
    auto u = [](const char* p) { return reinterpret_cast<const unsigned char*>(p); };
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, u(key->data()), u(nonce.data())) != 1 ||
        EVP_DecryptUpdate(ctx.get(), nullptr, &n, u(label.data()), static_cast<int>(label.size())) != 1 ||
        EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()), &n, u(cipher.data()),
                          static_cast<int>(cipher.size())) != 1)
        return std::nullopt;
    total = n;
    // The tag must be set before the final call, which compares it. A wrong key, another label or
    // changed cipher text fails here, and the text already decrypted into `plain` is not returned.
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagBytes), tag.data()) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()) + total, &n) != 1)
        return std::nullopt;
    total += n;
    plain.resize(static_cast<std::size_t>(total));
    return plain;
}

}  // namespace platform::win
