// Password digests against Python's hashlib: the salted PBKDF2-HMAC-SHA256 form over the GBK bytes
// of code and password, and the older MD5 form accepted as a legacy match only.
#include <gtest/gtest.h>

#include "platform/text/TextCodec.h"
#include "tests/support/Oracle.h"
#include "velto/mainwindow/accounts/PasswordDigest.h"

using namespace velto;
using testsupport::RunCommand;
using testsupport::ShellQuote;

namespace {

// Computes the key with Python's hashlib. The secret goes through stdin because raw GBK bytes are
// awkward as an argument; salt and count are plain ASCII. EXPECT is used because ASSERT needs a
// function returning void.
std::string PythonPbkdf2(const std::string& secretGbk, const std::string& saltHex, int iterations) {
    auto result = RunCommand("python3 -c 'import hashlib,sys; s=sys.stdin.buffer.read(); print(hashlib.pbkdf2_hmac("
                             "\"sha256\", s, bytes.fromhex(sys.argv[1]), int(sys.argv[2])).hex())' " +
                                 ShellQuote(saltHex) + " " + std::to_string(iterations),
                             secretGbk);
    EXPECT_EQ(result.exitCode, 0);
    return result.out.substr(0, result.out.find('\n'));
}

std::string PythonMd5(const std::string& bytes) {
    auto result = RunCommand("python3 -c 'import hashlib,sys; print(hashlib.md5(sys.stdin.buffer.read()).hexdigest())'", bytes);
    EXPECT_EQ(result.exitCode, 0);
    return result.out.substr(0, result.out.find('\n'));
}

struct Credentials {
    const char* name;
    const char* code;
    const char* password;
};

// The Han password is the row where GBK and UTF-8 bytes differ, so a wrong encoding shows there.
// With the empty password the digest covers the code alone.
const Credentials kCredentials[] = {
    {"ascii", "91110108MA01DEMO8X", "Ab123456"},
    {"han characters in the password", "440300123456789", "密码2019"},
    {"administrator", "sys", "Admin-2019"},
    {"empty password", "110101199001011234", ""},
};

}  // namespace

TEST(PasswordDigest, SchemeDigestIsPbkdf2OverGbkBytesOfCodeAndPassword) {
    for (const auto& c : kCredentials) {
        std::string stored = MakePasswordDigest(c.code, c.password, 2000);
        // The splitting below relies on the four-part form, so the test stops if the form is
        // wrong.
        ASSERT_TRUE(IsSchemeDigest(stored)) << c.name << ": " << stored;
        // pbkdf2-sha256$2000$<salt>$<key>
        std::size_t a = stored.find('$'), b = stored.find('$', a + 1), d = stored.find('$', b + 1);
        EXPECT_EQ(stored.substr(0, a), "pbkdf2-sha256");
        EXPECT_EQ(stored.substr(a + 1, b - a - 1), "2000");
        std::string salt = stored.substr(b + 1, d - b - 1);
        // 32 hex digits are a salt of 16 bytes.
        EXPECT_EQ(salt.size(), 32u) << c.name;
        std::string secret = platform::text::Utf8ToGbk(std::string(c.code) + c.password);
        EXPECT_EQ(stored.substr(d + 1), PythonPbkdf2(secret, salt, 2000)) << c.name;
        EXPECT_EQ(CheckPasswordDigest(stored, c.code, c.password), DigestMatch::Yes) << c.name;
        EXPECT_EQ(CheckPasswordDigest(stored, c.code, std::string(c.password) + "x"), DigestMatch::No) << c.name;
    }
}

// Equal code and password give different texts, so two digests can't be compared as strings; a
// check has to compute the key again with the stored salt.
TEST(PasswordDigest, EachDigestHasItsOwnSalt) {
    EXPECT_NE(MakePasswordDigest("sys", "same", 1000), MakePasswordDigest("sys", "same", 1000));
}

// The count stands between dollar signs in the digest, so the default of 100000 can be read there.
// Other tests pass 1000 or 2000, which costs far less time.
TEST(PasswordDigest, DefaultIterationsAreSlow) {
    std::string stored = MakePasswordDigest("sys", "pw");
    EXPECT_NE(stored.find("$100000$"), std::string::npos) << stored;
}

// The right password against an MD5 digest gives YesLegacy, not Yes, so a caller can tell the old
// form apart; a wrong one gives plain No.
TEST(PasswordDigest, LegacyMd5MatchesOnlyAsLegacy) {
    for (const auto& c : kCredentials) {
        std::string legacy = PythonMd5(platform::text::Utf8ToGbk(std::string(c.code) + c.password));
        ASSERT_TRUE(IsLegacyDigest(legacy)) << c.name;
        EXPECT_EQ(CheckPasswordDigest(legacy, c.code, c.password), DigestMatch::YesLegacy) << c.name;
        EXPECT_EQ(CheckPasswordDigest(legacy, c.code, "wrong"), DigestMatch::No) << c.name;
    }
}

// The code is hashed with its case kept. A caller who found the row by SYS gets a match only by
// passing the stored code, sys.
TEST(PasswordDigest, CodeTakesPartAsTyped) {
    // The administrator's row is found by "SYS" too, but its digest was made from "sys".
    std::string scheme = MakePasswordDigest("sys", "Admin-2019", 1000);
    std::string legacy = PythonMd5("sysAdmin-2019");
    EXPECT_EQ(CheckPasswordDigest(scheme, "SYS", "Admin-2019"), DigestMatch::No);
    EXPECT_EQ(CheckPasswordDigest(legacy, "SYS", "Admin-2019"), DigestMatch::No);
}

// The password passed is the right one throughout, so No has to come from the form of the stored
// text. Clear text is refused even when it equals the password.
TEST(PasswordDigest, UnknownOrDamagedFormsNeverMatch) {
    // The prefix pbkdf2-sha256$ takes indexes 0 to 13, so find('$', 14) gives the dollar after the
    // count, index 18 for 1000. The table sets another count in front of that tail and leaves salt
    // and key intact.
    std::string good = MakePasswordDigest("sys", "pw", 1000);
    std::string legacy = PythonMd5("syspw");
    struct Case {
        const char* name;
        std::string stored;
    } cases[] = {
        {"empty", ""},
        {"clear password", "pw"},
        {"legacy in capitals", [&] { std::string s = legacy; for (char& ch : s) ch = static_cast<char>(toupper(ch)); return s; }()},
        {"legacy cut", legacy.substr(0, 31)},
        {"other scheme", "pbkdf2-sha1" + good.substr(good.find('$'))},
        {"iteration count too small", "pbkdf2-sha256$1" + good.substr(good.find('$', 14))},
        {"iteration count not a number", "pbkdf2-sha256$1x00" + good.substr(good.find('$', 14))},
        {"key cut", good.substr(0, good.size() - 2)},
        {"salt missing", "pbkdf2-sha256$1000$$" + good.substr(good.rfind('$') + 1)},
        {"odd hex", good + "0"},
    };
    for (const auto& c : cases) EXPECT_EQ(CheckPasswordDigest(c.stored, "sys", "pw"), DigestMatch::No) << c.name;
}
