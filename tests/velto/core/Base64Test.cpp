// Base64: the encoder against coreutils, the lax launcher decoder against coreutils on valid input
// and against its own rules on the tails the launcher may send.
#include <gtest/gtest.h>

#include <random>

#include "tests/support/Oracle.h"
#include "velto/core/Base64.h"

using namespace velto;

using testsupport::RunCommand;

TEST(Base64, AgreesWithCoreutils) {
    std::mt19937 rng(64);
    for (std::size_t length : {0u, 1u, 2u, 3u, 4u, 5u, 57u, 58u, 59u, 1000u}) {
        std::string data(length, '\0');
        for (char& c : data) c = static_cast<char>(rng());
        std::string expected = RunCommand("base64 -w0", data).out;
        EXPECT_EQ(Base64EncodeText(data), expected) << length;
        std::string decodedByCoreutils = RunCommand("base64 -d", Base64EncodeText(data)).out;
        EXPECT_EQ(decodedByCoreutils, data) << length;

        std::string buffer(static_cast<std::size_t>(Base64DecodedCapacity(static_cast<int>(expected.size()))), '\x7f');
        int n = Base64Decode(reinterpret_cast<unsigned char*>(buffer.data()), expected.c_str(), 0);
        EXPECT_EQ(buffer.substr(0, static_cast<std::size_t>(n)), data) << length;
        EXPECT_EQ(buffer[static_cast<std::size_t>(n)], '\0');
    }
}

TEST(Base64, LaxDecoderTails) {
    struct Case { const char* in; std::string bytes; } cases[] = {
        {"QQ==", "A"},
        {"QUI=", "AB"},
        {"QUJD", "ABC"},
        {"QQ", std::string("A\0\0", 3)},       // missing characters are not "=": all three bytes appear
        {"QUI", std::string("AB\0", 3)},
        {"Q", std::string("@\0\0", 3)},        // the first byte of a tail is always produced
        {"QUJDRA==", "ABCD"},
        {"QQ==QQ==", std::string("A\0\0A", 4)},  // "=" inside a whole group is just a zero value
        {"Q!==", "@"},                         // characters outside the alphabet count as 0
        {"", ""},
    };
    for (const Case& c : cases) {
        std::string in = c.in;
        std::string buffer(static_cast<std::size_t>(Base64DecodedCapacity(static_cast<int>(in.size()))), '\0');
        int n = Base64Decode(reinterpret_cast<unsigned char*>(buffer.data()), in.c_str(), 0);
        EXPECT_EQ(buffer.substr(0, static_cast<std::size_t>(n)), c.bytes) << c.in;
    }
    EXPECT_EQ(Base64DecodeText("QQ==QQ=="), "A") << "the text ends at the first NUL";
    EXPECT_EQ(Base64DecodeText("QQ"), "A");
    // A count limits the input.
    unsigned char out[16];
    EXPECT_EQ(Base64Decode(out, "QUJDRA==", 4), 3);
}

TEST(Base64, EncoderEdges) {
    EXPECT_EQ(Base64EncodeText(""), "");
    EXPECT_EQ(Base64Char(0), 'A');
    EXPECT_EQ(Base64Char(63), '/');
    EXPECT_EQ(Base64Char(64), '=');
    EXPECT_EQ(Base64Char(-1), '=');
    char out[16];
    EXPECT_EQ(Base64EncodeBuffer(out, reinterpret_cast<const unsigned char*>("ab"), 0), 4) << "0 = up to the NUL";
    EXPECT_STREQ(out, "YWI=");
    EXPECT_EQ(Base64EncodeText("\xc9\xa8\xc3\xe8"), "yajD6A==");
}
