// The "VQ" request encoding, read back by a holder of the service's private key: the wrapped key is
// unwrapped with Python's pow and the body decrypted with openssl.
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "tests/support/Oracle.h"
#include "velto/service/Des.h"
#include "velto/service/RequestEncoding.h"

using namespace velto;

using testsupport::FromHex;
using testsupport::RunCommand;
using testsupport::ShellQuote;
using testsupport::ToHex;

namespace {

// Test key pair of 256 bits (made for these tests only).
const std::string kN = "c84f723115037f01b717673a92e9e12cc60a5a5c56eae980aa1ad42c6a0d2391";
const std::string kE = "010001";
// The private exponent. Only the decoding side of these tests uses it; the code that encodes gets
// the modulus and the public exponent.
const std::string kD = "b609f54603c9dc978b741a5d51fc78a463720ac041046dbcd8880d2d36297fed";

ServiceKey TestKey() {
    ServiceKey key;
    EXPECT_TRUE(ServiceKeyFromHex(kN, kE, key));
    return key;
}

// The three lengths count bytes, while the encoded text spends two hex digits on each byte. The
// text has its length without padding, and padded is the size of the body before it was written as
// hex.
struct Decoded {
    unsigned wrappedLength = 0, length = 0, padded = 0;
    std::string requestKey;
    std::string text;
};

// Reads one of the header's eight-digit fields. They stand at offsets 2, 10 and 18, after "VQ";
// the wrapped key begins at 26 and the body follows it.
unsigned HexField(const std::string& s, std::size_t pos) { return static_cast<unsigned>(std::stoul(s.substr(pos, 8), nullptr, 16)); }

// Decodes with independent tools: Python for the RSA unwrap, openssl for DES.
Decoded DecodeWithOracles(const std::string& encoded) {
    Decoded d;
    EXPECT_EQ(encoded.substr(0, 2), "VQ");
    d.wrappedLength = HexField(encoded, 2);
    d.length = HexField(encoded, 10);
    d.padded = HexField(encoded, 18);
    // Nothing may follow the body: the total must be exactly the header plus both parts, as their
    // length fields give them.
    EXPECT_EQ(encoded.size(), 26 + 2 * d.wrappedLength + 2 * d.padded);
    std::string wrappedHex = encoded.substr(26, 2 * d.wrappedLength);
    // Raises the wrapped value to the private exponent. to_bytes(8) fails for a larger number, so
    // a wrong unwrap gives no key instead of a shortened one.
    std::string script = "r=pow(int('" + wrappedHex + "',16),int('" + kD + "',16),int('" + kN +
                         "',16))\nprint(r.to_bytes(8,'big').hex())";
    std::string keyHex = RunCommand("python3 -c " + ShellQuote(script)).out.substr(0, 16);
    d.requestKey = FromHex(keyHex);
    std::string body = FromHex(encoded.substr(26 + 2 * d.wrappedLength));
    // With -nopad openssl returns the padding too, so the zero bytes can be checked below. Single
    // DES is in OpenSSL's legacy provider, which must be named together with the default one. An
    // empty body is not sent to the tool at all.
    std::string plain = body.empty() ? std::string()
                                     : RunCommand("openssl enc -d -des-ecb -nopad -K " + keyHex +
                                               " -provider legacy -provider default",
                                           body)
                                           .out;
    EXPECT_EQ(plain.size(), d.padded);
    d.text = plain.substr(0, d.length);
    EXPECT_EQ(plain.substr(d.length), std::string(d.padded - d.length, '\0')) << "zero padding";
    return d;
}

// An empty string passes as well, so the length has to be checked apart where it matters.
bool IsLowerHex(const std::string& s) {
    return s.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// The service key is process-wide, so it is set for each test and cleared after it, and no test
// depends on the key of the one before.
class RequestEncodingTest : public ::testing::Test {
protected:
    void SetUp() override { SetServiceKey(TestKey()); }
    void TearDown() override { ClearServiceKey(); }
};

}  // namespace

TEST_F(RequestEncodingTest, HolderOfThePrivateKeyReadsTheText) {
    // The body is padded to the next multiple of 8: 9 bytes give 16, the 27 bytes of the GBK row
    // give 32, and exactly 8 stay 8 with no extra block. That is why the true length has its own
    // field in the header.
    struct Case { const char* name; std::string text; unsigned padded; } cases[] = {
        {"empty", "", 0},
        {"one block", "12345678", 8},
        {"nine bytes", "123456789", 16},
        {"ten bytes", "0123456789", 16},
        {"GBK text", "NSRSBH=110101&QYMC=\xc9\xa8\xc3\xe8\xc8\xcf\xd6\xa4", 32},
        {"largest", std::string(kMaxRequestTextBytes, 'x'), 4096},
    };
    for (const auto& c : cases) {
        std::string out;
        ASSERT_TRUE(EncodeRequestText(c.text, out)) << c.name;
        // The check starts after "VQ", whose capitals are the only characters outside lowercase
        // hex.
        EXPECT_TRUE(IsLowerHex(out.substr(2))) << c.name;
        Decoded d = DecodeWithOracles(out);
        EXPECT_EQ(d.text, c.text) << c.name;
        EXPECT_EQ(d.length, c.text.size()) << c.name;
        EXPECT_EQ(d.padded, c.padded) << c.name;
        EXPECT_TRUE(IsLowerHex(d.requestKey)) << c.name << ": request key " << d.requestKey;
    }
}

TEST_F(RequestEncodingTest, EmptyTextIsHeaderAndWrappedKey) {
    std::string out = EncodeRequestWith("", TestKey(), "0badcafe");
    // A 32-byte wrapped key: 90 characters.
    EXPECT_EQ(out.substr(0, 26), "VQ000000200000000000000000");
    EXPECT_EQ(out.size(), 90u);
}

TEST_F(RequestEncodingTest, WrappedKeyWithLeadingZeroIsWrittenShort) {
    // Look for a request key whose wrap starts with a zero byte; about one key in 256 does.
    for (unsigned i = 0; i < 100000; ++i) {
        char key[9];
        // Eight hex digits and the terminator fill the nine bytes. Counting up makes the search
        // repeatable, where random keys would find another key on each run.
        std::snprintf(key, sizeof key, "%08x", i);
        std::string out = EncodeRequestWith("0123456789", TestKey(), key);
        // The wrap's length field is 0x1f = 31 when the leading zero byte is dropped, against 32
        // for a full one.
        if (out.substr(2, 8) != "0000001f") continue;
        EXPECT_EQ(out.substr(0, 26), "VQ0000001f0000000a00000010");
        // 26 for the header, 31 * 2 = 62 for the short wrap and 16 * 2 = 32 for ten bytes padded
        // to sixteen, together 120. A reader must take the body's start from the length field,
        // since a fixed offset of 90 would be wrong here.
        EXPECT_EQ(out.size(), 26u + 62 + 32);
        Decoded d = DecodeWithOracles(out);
        EXPECT_EQ(d.requestKey, key);
        EXPECT_EQ(d.text, "0123456789");
        return;
    }
    FAIL() << "no 31-byte wrap found";
}

TEST_F(RequestEncodingTest, RequestKeysAreFreshLowercaseHex) {
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        std::string k = NewRequestKey();
        EXPECT_EQ(k.size(), 8u);
        EXPECT_TRUE(IsLowerHex(k)) << k;
        seen.insert(k);
    }
    // Eight hex digits hold 32 bits, so a repeat among 200 draws is unlikely; the margin keeps a
    // chance repeat from failing the test.
    EXPECT_GT(seen.size(), 195u) << "keys come from a random source, not a clock";
}

TEST_F(RequestEncodingTest, RefusalsLeaveAnEmptyResult) {
    char out[8192];
    std::string tooLong(kMaxRequestTextBytes + 1, 'x');
    EXPECT_EQ(EncodeRequest(tooLong.c_str(), out, sizeof out), nullptr);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(EncodeRequest(nullptr, out, sizeof out), nullptr);
    EXPECT_EQ(EncodeRequest("abc", nullptr, 10), nullptr);
    char small[100];
    // Twenty bytes are padded to 24, which is 48 hex digits; with the header, the wrap and the
    // terminator 139 bytes are needed and 100 are given. The refusal must also leave an empty
    // string, so a caller that ignores the null result sends no partial text.
    EXPECT_EQ(EncodeRequest("0123456789abcdef0123", small, sizeof small), nullptr) << "needs 26+64+48+1 bytes";
    EXPECT_STREQ(small, "");
    ASSERT_NE(EncodeRequest("abc", out, sizeof out), nullptr);
    EXPECT_EQ(DecodeWithOracles(out).text, "abc");

    // From here on no key is set, so these checks come after the last encoding that is meant to
    // succeed.
    ClearServiceKey();
    std::string text;
    EXPECT_FALSE(EncodeRequestText("abc", text)) << "no built-in key to fall back on";
    EXPECT_EQ(EncodeRequest("abc", out, sizeof out), nullptr);

    ServiceKey tiny;
    // The modulus is 0x0101 = 257, a valid key by form but far below the number that eight key
    // characters make.
    ASSERT_TRUE(ServiceKeyFromHex("0101", "03", tiny));
    EXPECT_EQ(EncodeRequestWith("abc", tiny, "12345678"), "") << "a modulus below the request key cannot wrap it";
    EXPECT_FALSE(ServiceKeyFromHex("", "03", tiny));
    // 68 hex digits are 34 bytes, more than a key may have; the 32 bytes of the test key are
    // accepted.
    EXPECT_FALSE(ServiceKeyFromHex(std::string(68, 'a'), "03", tiny));
}

TEST_F(RequestEncodingTest, ConcurrentEncodingsStayCorrect) {
    // Decoded here with the unit's own RSA and DES (both checked against oracles above).
    auto decode = [](const std::string& encoded) {
        unsigned wrapped = HexField(encoded, 2), length = HexField(encoded, 10);
        std::string w = FromHex(encoded.substr(26, 2 * wrapped));
        std::string d = FromHex(kD), n = FromHex(kN);
        // The private exponent takes the place of the public one. The request key's first
        // character is never a zero byte, so the result has all eight bytes that the DES key setup
        // reads.
        TBytes key = RsaPowerMod(TBytes(w.begin(), w.end()), TBytes(d.begin(), d.end()), TBytes(n.begin(), n.end()));
        std::string body = FromHex(encoded.substr(26 + 2 * wrapped));
        DesContext ctx;
        DesContextSetKey(&ctx, key.data());
        // The length is given in blocks of 8 bytes, and the body is decrypted in place; cutting it
        // to the header's length then removes the zero padding.
        if (!body.empty()) DesContextDecrypt(&ctx, reinterpret_cast<unsigned char*>(body.data()), static_cast<int>(body.size() / 8));
        return body.substr(0, length);
    };
    // The prefixes differ, so a key or buffer mixed up between the threads shows as a text that
    // does not match. Each thread counts in its own variable, read only after the join, so the
    // counting needs no lock.
    auto worker = [&](std::string prefix, int* good) {
        for (int i = 0; i < 300; ++i) {
            std::string text = prefix + std::to_string(i);
            std::string out;
            if (EncodeRequestText(text, out) && decode(out) == text) ++*good;
        }
    };
    int a = 0, b = 0;
    std::thread t1(worker, "FPDM=1100&FPHM=", &a);
    std::thread t2(worker, "LOGIN=operator-two&N=", &b);
    t1.join();
    t2.join();
    EXPECT_EQ(a, 300);
    EXPECT_EQ(b, 300);
}
