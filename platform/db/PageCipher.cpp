// The prepared page cipher over the engine's cipher layer's provider table.
#include "platform/db/PageCipher.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <sqlite3.h>
#include <strings.h>

#include <array>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>

namespace platform::db {

namespace {

// The cipher layer's table of functions as its version 3.4 lays it out (it installs no header for
// it); only the version checked below is given this table.
struct CipherFunctions {
    int (*activate)(void* ctx);
    int (*deactivate)(void* ctx);
    const char* (*get_provider_name)(void* ctx);
    int (*add_random)(void* ctx, void* buffer, int length);
    int (*random)(void* ctx, void* buffer, int length);
    int (*hmac)(void* ctx, unsigned char* key, int keySize, unsigned char* in, int inSize, unsigned char* in2,
                int in2Size, unsigned char* out);
    int (*kdf)(void* ctx, const unsigned char* pass, int passSize, unsigned char* salt, int saltSize, int workFactor,
               int keySize, unsigned char* key);
    int (*cipher)(void* ctx, int mode, unsigned char* key, int keySize, unsigned char* iv, unsigned char* in, int inSize,
                  unsigned char* out);
    int (*set_cipher)(void* ctx, const char* name);
    const char* (*get_cipher)(void* ctx);
    int (*get_key_sz)(void* ctx);
    int (*get_iv_sz)(void* ctx);
    int (*get_block_sz)(void* ctx);
    int (*get_hmac_sz)(void* ctx);
    int (*ctx_copy)(void* target, void* source);
    int (*ctx_cmp)(void* a, void* b);
    int (*ctx_init)(void** ctx);
    int (*ctx_free)(void** ctx);
    int (*fips_status)(void* ctx);
    const char* (*get_provider_version)(void* ctx);
};

// Room for the table as the layer fills it, whatever it adds at its end.
constexpr int kTableBytes = 64 * sizeof(void*);

}  // namespace

}  // namespace platform::db

extern "C" {
// The cipher layer's own entry points (exported by its library, declared in no installed header).
void sqlcipher_activate(void);
int sqlcipher_openssl_setup(void* table);
int sqlcipher_register_provider(void* table);
void* sqlcipher_malloc(int size);
}

namespace platform::db {

namespace {

constexpr int kEncrypt = 1;  // the layer's modes, as OpenSSL's: 1 encrypts, 0 decrypts
constexpr int kAesKeyBytes = 32;
constexpr int kAesBlockBytes = 16;
constexpr int kShaBlockBytes = 64;
constexpr int kShaBytes = 20;

CipherFunctions g_engine{};  // the layer's own functions, which the prepared ones stand in for
std::atomic<bool> g_inUse{false};

const EVP_CIPHER* Aes() {
    static EVP_CIPHER* aes = EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr);
    return aes;
}

const EVP_MD* Sha1() {
    static EVP_MD* sha1 = EVP_MD_fetch(nullptr, "SHA1", nullptr);
    return sha1;
}

// A thread's keyed contexts for the last key it used (one connection reads and writes a file under
// one key, so the key changes only when a thread turns to another file). The keys are wiped when the
// thread ends.
struct Prepared {
    std::array<EVP_CIPHER_CTX*, 2> cipher{};  // [mode]
    std::array<std::array<unsigned char, kAesKeyBytes>, 2> cipherKey{};
    std::array<bool, 2> cipherKeyed{};
    EVP_MD_CTX* inner = nullptr;  // SHA1 after (key ^ ipad)
    EVP_MD_CTX* outer = nullptr;  // SHA1 after (key ^ opad)
    EVP_MD_CTX* work = nullptr;
    std::array<unsigned char, kShaBlockBytes> macKey{};
    int macKeySize = -1;

    ~Prepared() {
        for (EVP_CIPHER_CTX* c : cipher) EVP_CIPHER_CTX_free(c);
        EVP_MD_CTX_free(inner);
        EVP_MD_CTX_free(outer);
        EVP_MD_CTX_free(work);
        OPENSSL_cleanse(cipherKey.data(), sizeof cipherKey);
        OPENSSL_cleanse(macKey.data(), macKey.size());
    }
};

Prepared& ThreadPrepared() {
    thread_local Prepared prepared;
    return prepared;
}

// AES-256-CBC over whole blocks, without padding, as the layer's own function makes it.
bool PreparedCipher(int mode, const unsigned char* key, const unsigned char* iv, const unsigned char* in, int inSize,
                    unsigned char* out) {
    Prepared& p = ThreadPrepared();
    const int m = mode == kEncrypt ? 1 : 0;
    EVP_CIPHER_CTX*& c = p.cipher[static_cast<std::size_t>(m)];
    if (c == nullptr && (c = EVP_CIPHER_CTX_new()) == nullptr) return false;
    if (!p.cipherKeyed[static_cast<std::size_t>(m)] || CRYPTO_memcmp(p.cipherKey[static_cast<std::size_t>(m)].data(), key, kAesKeyBytes) != 0) {
        p.cipherKeyed[static_cast<std::size_t>(m)] = false;
        if (EVP_CipherInit_ex(c, Aes(), nullptr, key, nullptr, m) != 1 || EVP_CIPHER_CTX_set_padding(c, 0) != 1) return false;
        std::memcpy(p.cipherKey[static_cast<std::size_t>(m)].data(), key, kAesKeyBytes);
        p.cipherKeyed[static_cast<std::size_t>(m)] = true;
    }
    int written = 0, last = 0;
    return EVP_CipherInit_ex(c, nullptr, nullptr, nullptr, iv, m) == 1 && EVP_CipherUpdate(c, out, &written, in, inSize) == 1 &&
           EVP_CipherFinal_ex(c, out + written, &last) == 1 && written + last == inSize;
}

// HMAC-SHA1 of in || in2 under a key of at most one SHA1 block.
bool PreparedMac(const unsigned char* key, int keySize, const unsigned char* in, int inSize, const unsigned char* in2,
                 int in2Size, unsigned char* out) {
    Prepared& p = ThreadPrepared();
    if (p.work == nullptr) {
        p.inner = EVP_MD_CTX_new(), p.outer = EVP_MD_CTX_new(), p.work = EVP_MD_CTX_new();
        if (p.inner == nullptr || p.outer == nullptr || p.work == nullptr) return false;
    }
    if (p.macKeySize != keySize || CRYPTO_memcmp(p.macKey.data(), key, static_cast<std::size_t>(keySize)) != 0) {
        p.macKeySize = -1;
        std::array<unsigned char, kShaBlockBytes> pad{};
        std::memcpy(pad.data(), key, static_cast<std::size_t>(keySize));
        for (unsigned char& b : pad) b ^= 0x36;
        if (EVP_DigestInit_ex(p.inner, Sha1(), nullptr) != 1 || EVP_DigestUpdate(p.inner, pad.data(), pad.size()) != 1) return false;
        for (unsigned char& b : pad) b ^= 0x36 ^ 0x5c;
        const bool keyed = EVP_DigestInit_ex(p.outer, Sha1(), nullptr) == 1 && EVP_DigestUpdate(p.outer, pad.data(), pad.size()) == 1;
        OPENSSL_cleanse(pad.data(), pad.size());
        if (!keyed) return false;
        p.macKey.fill(0);
        std::memcpy(p.macKey.data(), key, static_cast<std::size_t>(keySize));
        p.macKeySize = keySize;
    }
    std::array<unsigned char, kShaBytes> innerHash{};
    unsigned int size = 0;
    return EVP_MD_CTX_copy_ex(p.work, p.inner) == 1 && EVP_DigestUpdate(p.work, in, static_cast<std::size_t>(inSize)) == 1 &&
           (in2 == nullptr || in2Size == 0 || EVP_DigestUpdate(p.work, in2, static_cast<std::size_t>(in2Size)) == 1) &&
           EVP_DigestFinal_ex(p.work, innerHash.data(), &size) == 1 && EVP_MD_CTX_copy_ex(p.work, p.outer) == 1 &&
           EVP_DigestUpdate(p.work, innerHash.data(), innerHash.size()) == 1 && EVP_DigestFinal_ex(p.work, out, &size) == 1;
}

int CipherPage(void* ctx, int mode, unsigned char* key, int keySize, unsigned char* iv, unsigned char* in, int inSize,
               unsigned char* out) {
    // Another cipher than the layer's default (none is set by this program) keeps the layer's own work.
    const char* name = g_engine.get_cipher(ctx);
    if (keySize != kAesKeyBytes || inSize <= 0 || inSize % kAesBlockBytes != 0 || name == nullptr ||
        strcasecmp(name, "AES-256-CBC") != 0)
        return g_engine.cipher(ctx, mode, key, keySize, iv, in, inSize, out);
    return PreparedCipher(mode, key, iv, in, inSize, out) ? SQLITE_OK : SQLITE_ERROR;
}

int MacPage(void* ctx, unsigned char* key, int keySize, unsigned char* in, int inSize, unsigned char* in2, int in2Size,
            unsigned char* out) {
    if (keySize < 0 || keySize > kShaBlockBytes || inSize < 0 || in2Size < 0)
        return g_engine.hmac(ctx, key, keySize, in, inSize, in2, in2Size, out);
    return PreparedMac(key, keySize, in, inSize, in2, in2Size, out) ? SQLITE_OK : SQLITE_ERROR;
}

// The layer's version, read on a connection of no file.
std::string CipherLayerVersion() {
    sqlite3* db = nullptr;
    std::string version;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA cipher_version", -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0) != nullptr)
            version = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return version;
}

// The prepared functions give what the layer's own give, over keys and pages of the layer's sizes
// (which also proves the table's places of the two functions).
bool SameAsTheLayers(const CipherFunctions& engine) {
    if (engine.get_provider_name == nullptr || engine.hmac == nullptr || engine.cipher == nullptr ||
        engine.ctx_init == nullptr || engine.ctx_free == nullptr || engine.set_cipher == nullptr || engine.get_cipher == nullptr)
        return false;
    const char* provider = engine.get_provider_name(nullptr);
    if (provider == nullptr || std::strcmp(provider, "openssl") != 0) return false;
    std::array<unsigned char, 1024> page{}, ours{}, theirs{}, back{};
    std::array<unsigned char, kAesKeyBytes> key{}, macKey{};
    std::array<unsigned char, kAesBlockBytes> iv{};
    for (std::size_t i = 0; i < page.size(); ++i) page[i] = static_cast<unsigned char>(i * 7 + 3);
    for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<unsigned char>(i * 13 + 1), macKey[i] = static_cast<unsigned char>(255 - i);
    for (std::size_t i = 0; i < iv.size(); ++i) iv[i] = static_cast<unsigned char>(i * 31);
    unsigned char pageNumber[4] = {7, 0, 0, 0};

    std::array<unsigned char, kShaBytes> macOurs{}, macTheirs{};
    if (engine.hmac(nullptr, macKey.data(), kAesKeyBytes, page.data(), 976, pageNumber, 4, macTheirs.data()) != SQLITE_OK ||
        !PreparedMac(macKey.data(), kAesKeyBytes, page.data(), 976, pageNumber, 4, macOurs.data()) || macOurs != macTheirs)
        return false;

    void* ctx = nullptr;
    if (engine.ctx_init(&ctx) != SQLITE_OK || ctx == nullptr) return false;
    bool same = engine.set_cipher(ctx, "aes-256-cbc") == SQLITE_OK && engine.get_cipher(ctx) != nullptr &&
                strcasecmp(engine.get_cipher(ctx), "AES-256-CBC") == 0 &&
                engine.cipher(ctx, kEncrypt, key.data(), kAesKeyBytes, iv.data(), page.data(), 976, theirs.data()) == SQLITE_OK &&
                PreparedCipher(kEncrypt, key.data(), iv.data(), page.data(), 976, ours.data()) &&
                std::memcmp(ours.data(), theirs.data(), 976) == 0 &&
                engine.cipher(ctx, 0, key.data(), kAesKeyBytes, iv.data(), theirs.data(), 976, back.data()) == SQLITE_OK &&
                std::memcmp(back.data(), page.data(), 976) == 0 && PreparedCipher(0, key.data(), iv.data(), theirs.data(), 976, back.data()) &&
                std::memcmp(back.data(), page.data(), 976) == 0;
    // The next page under the same key: only its initial vector is new.
    iv[0] ^= 0xa5;
    same = same && engine.cipher(ctx, kEncrypt, key.data(), kAesKeyBytes, iv.data(), page.data(), 976, theirs.data()) == SQLITE_OK &&
           PreparedCipher(kEncrypt, key.data(), iv.data(), page.data(), 976, ours.data()) &&
           std::memcmp(ours.data(), theirs.data(), 976) == 0 && PreparedCipher(0, key.data(), iv.data(), theirs.data(), 976, back.data()) &&
           std::memcmp(back.data(), page.data(), 976) == 0;
    engine.ctx_free(&ctx);
    return same;
}

bool Install() {
    if (Aes() == nullptr || Sha1() == nullptr || CipherLayerVersion().rfind("3.4.", 0) != 0) return false;
    // One activation for the life of the process: the layer would otherwise drop the table installed
    // here when its last connection closes and set up its own again.
    sqlcipher_activate();
    alignas(void*) static unsigned char engineTable[kTableBytes];
    if (sqlcipher_openssl_setup(engineTable) != SQLITE_OK) return false;
    std::memcpy(&g_engine, engineTable, sizeof g_engine);
    if (!SameAsTheLayers(g_engine)) return false;
    // The layer frees the table it is given with its own allocator when another replaces it.
    void* table = sqlcipher_malloc(kTableBytes);
    if (table == nullptr) return false;
    std::memcpy(table, engineTable, kTableBytes);
    auto* functions = static_cast<CipherFunctions*>(table);
    functions->hmac = MacPage;
    functions->cipher = CipherPage;
    return sqlcipher_register_provider(table) == SQLITE_OK;
}

}  // namespace

bool UsePreparedPageCipher() {
    static std::once_flag once;
    std::call_once(once, [] { g_inUse = Install(); });
    return g_inUse;
}

bool PreparedPageCipherInUse() { return g_inUse; }

}  // namespace platform::db
