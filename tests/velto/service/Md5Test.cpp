// MD5 against the RFC 1321 suite and coreutils md5sum.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "tests/support/Oracle.h"
#include "velto/service/Md5.h"

using namespace velto;

using testsupport::RunCommand;
using testsupport::ShellQuote;

// Compares the digest code with published values, with md5sum and with itself when the input is
// fed in pieces. The one-call forms take the whole text; the context form needs Md5Init, then the
// updates, then Md5Final, and after that the context is zeroed and must be initialised again.
TEST(Md5, Rfc1321Suite) {
    struct Case { const char* text; const char* hex; } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const Case& c : cases) {
        char out[kMd5DigestTextSize];
        ASSERT_EQ(Md5HexString(c.text, out), out);
        // The buffer holds two forms of the digest: 16 raw bytes, then from offset 16 the hex text
        // with its terminator.
        EXPECT_STREQ(out + 16, c.hex) << c.text;
        EXPECT_EQ(testsupport::ToHex(std::string(out, 16)), c.hex) << "raw bytes match the hex text";
        EXPECT_EQ(Md5Hex(c.text), c.hex);
    }
}

TEST(Md5, NullArgumentsWriteNothing) {
    char out[kMd5DigestTextSize] = "untouched";
    EXPECT_EQ(Md5HexString(nullptr, out), nullptr);
    EXPECT_STREQ(out, "untouched");
    EXPECT_EQ(Md5HexString("abc", nullptr), nullptr);
}

TEST(Md5, AgreesWithMd5sumAcrossBlockBoundaries) {
    std::mt19937 rng(7);
    // Padding adds one byte and an 8-byte length, so 55 bytes just fill a 64-byte block (55 + 1 +
    // 8) and 56 need a second one. 119 and 120 are the same edge one block later.
    for (std::size_t length : {1u, 55u, 56u, 57u, 63u, 64u, 65u, 119u, 120u, 1000u, 100003u}) {
        std::string data(length, '\0');
        for (char& c : data) c = static_cast<char>(rng());
        // md5sum prints the 32 hex digits first and a file name after them.
        std::string expected = RunCommand("md5sum", data).out.substr(0, 32);
        EXPECT_EQ(Md5Hex(data), expected) << length << " bytes";

        // Fed in uneven pieces, the digest is the same.
        Md5Context ctx;
        Md5Init(&ctx);
        // The pieces are 1, 4, 13, 40, 24 and so on bytes long, so they start and end at changing
        // places within a block; the minimum cuts the last piece to what is left.
        for (std::size_t pos = 0, step = 1; pos < data.size(); pos += step, step = step * 3 % 97 + 1)
            Md5Update(&ctx, reinterpret_cast<const unsigned char*>(data.data()) + pos, std::min(step, data.size() - pos));
        unsigned char digest[16];
        Md5Final(digest, &ctx);
        EXPECT_EQ(testsupport::ToHex(std::string(reinterpret_cast<char*>(digest), 16)), expected);
        Md5Context cleared{};
        EXPECT_EQ(std::memcmp(&ctx, &cleared, sizeof ctx), 0) << "the context is wiped after the final step";
    }
}
