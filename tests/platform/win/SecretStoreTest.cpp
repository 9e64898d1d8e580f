// Protected password values: the key file, the stored form (checked by Python's AES-GCM), and the
// values that must not open.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "platform/win/SecretStore.h"
#include "tests/support/Oracle.h"
#include "tests/support/TempDir.h"

using platform::win::SecretStore;
using testsupport::RunCommand;
using testsupport::ShellQuote;

namespace {

// Protects short texts in a temporary folder and checks the key file, the stored form and the
// refusals. The first Protect creates the key file, and later calls or other objects on the same
// path use that key. Unprotect needs the same key and the same label to give the text back. One
// test lets Python open a stored value and is skipped when the import tried here fails.
bool HavePythonCryptography() { return RunCommand("python3 -c 'import cryptography' 2>/dev/null").exitCode == 0; }

}  // namespace

TEST(SecretStore, KeyFileIsPrivateAndCreatedOnce) {
    testsupport::TempDir dir;
    SecretStore store(dir.Path() + "/secret.key");
    EXPECT_FALSE(store.Unprotect("AAAA", "PWD")) << "no key file yet";
    ASSERT_TRUE(store.Protect("口令", "PWD"));
    struct stat st {};
    ASSERT_EQ(stat(store.KeyFilePath().c_str(), &st), 0);
    // The mask removes the file type bits, leaving owner read and write only.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 32);
    std::string key = testsupport::ReadFileBytes(store.KeyFilePath());
    ASSERT_TRUE(store.Protect("again", "PWD"));
    // A key replaced by the second call would make values stored earlier impossible to open.
    EXPECT_EQ(testsupport::ReadFileBytes(store.KeyFilePath()), key);
}

TEST(SecretStore, ConcurrentFirstUsesAgreeOnOneKey) {
    testsupport::TempDir dir;
    std::string path = dir.Path() + "/secret.key";
    std::optional<std::string> a, b;
    // Each thread has its own SecretStore, so the two meet only at the key file. Had each kept a
    // key of its own, one of the values would not open below.
    std::thread t1([&] { a = SecretStore(path).Protect("x", "L"); });
    std::thread t2([&] { b = SecretStore(path).Protect("y", "L"); });
    t1.join();
    t2.join();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(SecretStore(path).Unprotect(*a, "L").value_or("?"), "x");
    EXPECT_EQ(SecretStore(path).Unprotect(*b, "L").value_or("?"), "y");
}

TEST(SecretStore, StoredFormIsAesGcmUnderTheKeyFile) {
    if (!HavePythonCryptography()) GTEST_SKIP() << "python3-cryptography missing";
    testsupport::TempDir dir;
    SecretStore store(dir.Path() + "/secret.key");
    const std::string plain = "证书密码-Pw1";
    std::optional<std::string> stored = store.Protect(plain, "PWD");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->find(plain), std::string::npos);
    EXPECT_EQ(stored->find('\n'), std::string::npos);
    EXPECT_EQ(stored->size() % 4, 0u);
    // Byte 0 must be 1, bytes 1 to 12 are the nonce, and the rest is the ciphertext with its tag.
    // The label goes in as associated data, which is why a value opens only under its own name.
    std::string script =
        "import base64,sys\n"
        "from cryptography.hazmat.primitives.ciphers.aead import AESGCM\n"
        "raw=base64.b64decode(sys.argv[2],validate=True)\n"
        "assert raw[0]==1\n"
        "key=open(sys.argv[1],'rb').read()\n"
        "sys.stdout.buffer.write(AESGCM(key).decrypt(raw[1:13],raw[13:],sys.argv[3].encode()))\n";
    auto r = RunCommand("python3 -c " + ShellQuote(script) + " " + ShellQuote(store.KeyFilePath()) + " " +
                        ShellQuote(*stored) + " PWD");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, plain);
    EXPECT_EQ(store.Unprotect(*stored, "PWD").value_or("?"), plain);
}

TEST(SecretStore, ValuesThatDoNotOpen) {
    testsupport::TempDir dir;
    SecretStore store(dir.Path() + "/secret.key");
    std::string stored = store.Protect("pw", "PWD").value();
    std::string tampered = stored;
    // Exchanging one base64 letter for another keeps the text decodable, so the refusal has to
    // come from the tag check. Character 10 belongs to bytes 7 and 8, inside the nonce.
    tampered[10] = tampered[10] == 'A' ? 'B' : 'A';
    SecretStore otherInstallation(dir.Path() + "/other.key");
    // Creates the second key file, so its row fails on a different key and not on a missing one.
    ASSERT_TRUE(otherInstallation.Protect("", "x"));
    struct Case { const char* name; const SecretStore* store; std::string value; const char* label; } cases[] = {
        {"another key name", &store, stored, "F_ProxyPassword"},
        {"tampered", &store, tampered, "PWD"},
        {"another installation", &otherInstallation, stored, "PWD"},
        {"clear text", &store, "pw", "PWD"},
        {"base64 of the password", &store, "cHc=", "PWD"},
        {"empty", &store, "", "PWD"},
    };
    for (const Case& c : cases) EXPECT_FALSE(c.store->Unprotect(c.value, c.label)) << c.name;
    EXPECT_TRUE(SecretStore::LooksProtected(stored));
    EXPECT_FALSE(SecretStore::LooksProtected("cHc="));
    EXPECT_FALSE(SecretStore::LooksProtected("password"));
    // An empty password is a valid value; the "?" tells it from a refusal.
    EXPECT_EQ(store.Unprotect(store.Protect("", "PWD").value(), "PWD").value_or("?"), "");
}

TEST(SecretStore, NoKeyFileWhereItCannotBeWritten) {
    // Folders cannot be made under /proc, even by root, so the key file cannot be created.
    SecretStore store("/proc/velto-no-such-folder/secret.key");
    EXPECT_FALSE(store.Protect("pw", "PWD"));
}
