// Raw RSA against Python's pow, with the byte-length rules the wrapped keys rely on.
#include <gtest/gtest.h>

#include <random>
#include <thread>

#include "tests/support/Oracle.h"
#include "velto/service/Rsa.h"

using namespace velto;

using testsupport::RunCommand;
using testsupport::ToHex;

namespace {

// Takes and returns hex. The byte count is the bit length rounded up, so 5 (3 bits) gives one
// byte; max(1, ...) makes zero print as 00 instead of as nothing. This is the same shortest form
// the RSA code is held to.
std::string PythonPow(const std::string& m, const std::string& e, const std::string& n) {
    std::string script = "m,e,n=(int(x,16) for x in ('" + m + "','" + e + "','" + n +
                         "'))\nr=pow(m,e,n)\nb=r.to_bytes(max(1,(r.bit_length()+7)//8),'big')\nprint(b.hex())";
    std::string out = RunCommand("python3 -c " + testsupport::ShellQuote(script)).out;
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

// EXPECT is used because ASSERT would need a function that returns void.
KeyComponent Component(const std::string& hex) {
    KeyComponent k;
    EXPECT_TRUE(KeyComponentFromHex(hex, k));
    return k;
}

// Test key of 256 bits (made for these tests only).
const std::string kN = "c84f723115037f01b717673a92e9e12cc60a5a5c56eae980aa1ad42c6a0d2391";
// The leading zero digit is needed: KeyComponentFromHex refuses an odd number of digits.
const std::string kE = "010001";

// Needs a key loaded on the same thread. The length goes in as the size of the input and comes
// back as the size of the result, which may be shorter or longer.
std::string Wrap(const std::string& in) {
    unsigned char out[kRsaMaxKeyBytes];
    int length = static_cast<int>(in.size());
    EXPECT_EQ(RsaEncryptBuffer(reinterpret_cast<const unsigned char*>(in.data()), out, &length), 0);
    return std::string(reinterpret_cast<char*>(out), static_cast<std::size_t>(length));
}

}  // namespace

TEST(Bytetrans, BitStrings) {
    EXPECT_EQ(AscToBitStr(5), "00000101");
    EXPECT_EQ(AscToBitStr(0xA0), "10100000");
    EXPECT_EQ(BitStrToInteger("11111111"), 255);
    EXPECT_EQ(BitStrToInteger("1"), 1);
    EXPECT_EQ(BitStrToInteger(""), 0);
    EXPECT_EQ(BitStrToInteger("100000001"), 1) << "cut to 8 bits";
    // Eight digits per byte, high bit first, with leading zeros kept.
    EXPECT_EQ(BytesToStr({1, 0x80}), "0000000110000000");
}

TEST(Rsa, AgreesWithPythonPow) {
    ASSERT_EQ(RsaLoadKey(Component(kE), Component(kN)), 0);
    // The fixed seed gives the same eight messages on each run, so a failure can be repeated.
    std::mt19937 rng(2103);
    for (int i = 0; i < 8; ++i) {
        std::string m(8, '\0');
        for (char& c : m) c = static_cast<char>('0' + rng() % 10);
        std::string wrapped = Wrap(m);
        EXPECT_EQ(ToHex(wrapped), PythonPow(ToHex(m), kE, kN));
        // RsaCipher() also holds the latest result, so it has to be read before the next
        // encryption.
        EXPECT_EQ(ToHex(std::string(RsaCipher().begin(), RsaCipher().end())), ToHex(wrapped));
    }
}

TEST(Rsa, ResultsUseTheShortestBytes) {
    // Modulus 0x0100000001 (5 bytes): 2^32 mod n gives 0xffffffff... check short and zero results.
    ASSERT_EQ(RsaLoadKey(Component("01"), Component("0100000001")), 0);
    // With exponent 1 the result is the message itself, which leaves just the byte form to be
    // checked.
    EXPECT_EQ(ToHex(Wrap(std::string("\x00\x00\x05", 3))), "05") << "leading zero bytes vanish";
    EXPECT_EQ(ToHex(Wrap(std::string("\x00", 1))), "00") << "zero is one byte";
    EXPECT_EQ(ToHex(Wrap(std::string())), "00");

    ASSERT_EQ(RsaLoadKey(Component("03"), Component("0100000001")), 0);
    EXPECT_EQ(ToHex(Wrap("\x02")), "08");
    // The modulus is 2^32 + 1, so 0xffff cubed leaves 0x020002: a three-byte result from a
    // five-byte modulus. RsaPowerMod gets its numbers as arguments here and uses no loaded key.
    TBytes r = RsaPowerMod({0xff, 0xff}, {3}, {0x01, 0x00, 0x00, 0x00, 0x01});
    EXPECT_EQ(ToHex(std::string(r.begin(), r.end())), PythonPow("ffff", "03", "0100000001"));
}

TEST(Rsa, DecryptUsesTheSameExponent) {
    ASSERT_EQ(RsaLoadKey(Component(kE), Component(kN)), 0);
    std::string m = "12345678";
    unsigned char out[kRsaMaxKeyBytes];
    int length = 8;
    ASSERT_EQ(RsaDecryptBuffer(reinterpret_cast<const unsigned char*>(m.data()), out, &length), 0);
    // Decrypting gives the same bytes as encrypting the same input, so one call does not undo the
    // other under the same loaded key.
    EXPECT_EQ(ToHex(std::string(reinterpret_cast<char*>(out), static_cast<std::size_t>(length))), ToHex(Wrap(m)));
}

TEST(Rsa, KeyLengthLimits) {
    std::string n33 = "01" + kN;  // 33 bytes
    EXPECT_EQ(RsaLoadKey(Component(kE), Component(n33)), 0);
    std::string n34 = "0101" + kN;
    // 33 bytes is the longest modulus accepted; a refused load must leave the earlier key usable.
    EXPECT_EQ(RsaLoadKey(Component(kE), Component(n34)), -3);
    // The 33-byte key stays in force.
    EXPECT_EQ(ToHex(Wrap("abcdefgh")), PythonPow(ToHex("abcdefgh"), kE, n33));
    KeyComponent negative = Component(kE);
    negative.count = -1;
    EXPECT_EQ(RsaLoadKey(negative, Component(kN)), -3);
}

TEST(Rsa, RefusesWithoutKeyOrWithBadArguments) {
    // Key state is per thread: a fresh thread has none loaded.
    std::thread([] {
        // The marker byte and the length of 8 show that a refused call changes neither the buffer
        // nor the length.
        unsigned char out[kRsaMaxKeyBytes] = {0x5a};
        int length = 8;
        EXPECT_EQ(RsaEncryptBuffer(reinterpret_cast<const unsigned char*>("12345678"), out, &length), -1);
        EXPECT_EQ(length, 8);
        EXPECT_EQ(out[0], 0x5a);
    }).join();

    ASSERT_EQ(RsaLoadKey(Component("03"), Component("0100000001")), 0);
    unsigned char out[kRsaMaxKeyBytes];
    int length = 5;
    // The input is 2 * 2^32 = 8589934592 and the modulus 4294967297; both have five bytes, so the
    // values must be compared, not the lengths.
    EXPECT_EQ(RsaEncryptBuffer(reinterpret_cast<const unsigned char*>("\x02\x00\x00\x00\x00"), out, &length), -1)
        << "an input not below the modulus would not survive the round trip";
    EXPECT_EQ(RsaEncryptBuffer(nullptr, out, &length), -1);
    EXPECT_EQ(RsaEncryptBuffer(out, nullptr, &length), -1);
    EXPECT_EQ(RsaEncryptBuffer(out, out, nullptr), -1);
    length = -1;
    EXPECT_EQ(RsaEncryptBuffer(out, out, &length), -1);
}

TEST(Rsa, KeyComponentFromHexRejectsBadText) {
    KeyComponent k;
    EXPECT_FALSE(KeyComponentFromHex("abc", k));
    EXPECT_FALSE(KeyComponentFromHex("zz", k));
    // 258 digits would make 129 bytes.
    EXPECT_FALSE(KeyComponentFromHex(std::string(258, 'a'), k));
    EXPECT_TRUE(KeyComponentFromHex("00ff", k));
    // A leading zero byte is kept here, unlike in RSA results, and the digits stand in the order
    // of the text.
    EXPECT_EQ(k.count, 2);
    EXPECT_EQ(k.digits[1], 0xff);
}
