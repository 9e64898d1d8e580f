// DES-ECB against published vectors and `openssl enc -des-ecb -nopad`.
#include <gtest/gtest.h>

#include <random>
#include <thread>

#include "tests/support/Oracle.h"
#include "velto/service/Des.h"

using namespace velto;

using testsupport::FromHex;
using testsupport::RunCommand;
using testsupport::ToHex;

namespace {

// Checks the DES-ECB code on known vectors, against the openssl tool, and through the calls that
// take no context. Crypt and OpenSsl take the same hex key, raw data and direction, so a test can
// compare their results directly. Crypt sets the key on a fresh context at each call, so nothing
// carries over from one case to the next. It works in place on its own copy of the data and counts
// whole 8-byte blocks, so 16 bytes make 2. The last two tests use DesSetKey, DesEncrypt and
// DesDecrypt, where the key has to be set before the data calls.
std::string Crypt(const std::string& keyHex, std::string data, bool decrypt) {
    DesContext ctx;
    std::string key = FromHex(keyHex);
    DesContextSetKey(&ctx, reinterpret_cast<const unsigned char*>(key.data()));
    auto* p = reinterpret_cast<unsigned char*>(data.data());
    int blocks = static_cast<int>(data.size() / 8);
    EXPECT_EQ(decrypt ? DesContextDecrypt(&ctx, p, blocks) : DesContextEncrypt(&ctx, p, blocks), 1);
    return data;
}

// Needs data in whole 8-byte blocks, because -nopad stops openssl from padding and keeps output
// and input the same length. Single DES sits in OpenSSL's legacy provider; default is named too
// because naming one provider stops the automatic loading of the other.
std::string OpenSsl(const std::string& keyHex, const std::string& data, bool decrypt) {
    return RunCommand(std::string("openssl enc -des-ecb -nopad ") + (decrypt ? "-d " : "") + "-K " + keyHex +
                   " -provider legacy -provider default",
               data)
        .out;
}

}  // namespace

TEST(Des, PublishedVectors) {
    struct Case { const char* key; const char* plain; const char* cipher; } cases[] = {
        {"133457799bbcdff1", "0123456789abcdef", "85fdbe62ba2fbffe"},
        {"0e329232ea6d0d73", "8787878787878787", "0000000000000000"},
        {"0123456789abcdef", "4e6f772069732074", "3fa40e8a984d4815"},
        {"0101010101010101", "8000000000000000", "95f8a5e5dd31d900"},
        {"8001010101010101", "0000000000000000", "95a8d72813daa94d"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToHex(Crypt(c.key, FromHex(c.plain), false)), c.cipher) << c.key;
        // Decrypting the expected cipher text, not the output of the line above, keeps the two
        // directions independent: a matching error in both can't cancel out.
        EXPECT_EQ(ToHex(Crypt(c.key, FromHex(c.cipher), true)), c.plain) << c.key;
    }
}

TEST(Des, AgreesWithOpenSslOnRandomBuffers) {
    // The fixed seed gives the same keys and buffers on every run, so a failure can be repeated.
    std::mt19937 rng(46);
    for (int round = 0; round < 6; ++round) {
        // Lengths grow from 1 block in round 0 to 98 in round 1 and 486 in round 5, which covers
        // single and long runs.
        std::string key(8, '\0'), data(8 * (1 + round * 97), '\0');
        for (char& c : key) c = static_cast<char>(rng());
        for (char& c : data) c = static_cast<char>(rng());
        std::string keyHex = ToHex(key);
        std::string cipher = Crypt(keyHex, data, false);
        EXPECT_EQ(ToHex(cipher), ToHex(OpenSsl(keyHex, data, false))) << keyHex;
        EXPECT_EQ(Crypt(keyHex, cipher, true), data);
    }
}

TEST(Des, ParityBitsAreIgnored) {
    std::string data = FromHex("0123456789abcdeffedcba9876543210");
    // The keys differ only in the lowest bit of each byte, such as 0x31 against 0x30, which is the
    // parity bit DES leaves out of its key schedule.
    EXPECT_EQ(Crypt("3132333435363738", data, false), Crypt("3033323534373639", data, false));
}

TEST(Des, NullOrEmptyInputLeavesDataAlone) {
    unsigned char key[8] = {'1', '2', '3', '4', '5', '6', '7', '8'};
    unsigned char data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // A valid key comes first, so the zero results below are down to the block count or the null
    // pointer.
    ASSERT_EQ(DesSetKey(key), 1);
    EXPECT_EQ(DesEncrypt(data, 0), 0);
    EXPECT_EQ(DesDecrypt(data, -1), 0);
    EXPECT_EQ(DesEncrypt(nullptr, 1), 0);
    EXPECT_EQ(DesSetKey(nullptr), 0);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(data[i], i + 1);
}

TEST(Des, ThreadsWithTheirOwnKeysDoNotMix) {
    // Each thread sets its key and encrypts in a loop; with one shared context the keys would mix.
    const std::string plain = FromHex("0123456789abcdef");
    // Stops at the first mismatch and leaves ok false. It captures plain by reference, so both
    // threads must be joined before the test returns.
    auto worker = [&](const char* keyHex, const char* expected, bool* ok) {
        std::string key = FromHex(keyHex);
        *ok = true;
        for (int i = 0; i < 20000 && *ok; ++i) {
            DesSetKey(reinterpret_cast<const unsigned char*>(key.data()));
            // Encryption overwrites its buffer, so each pass starts again from a copy of the plain
            // text.
            std::string block = plain;
            DesEncrypt(reinterpret_cast<unsigned char*>(block.data()), 1);
            *ok = ToHex(block) == expected;
        }
    };
    bool ok1 = false, ok2 = false;
    std::thread a(worker, "133457799bbcdff1", "85fdbe62ba2fbffe", &ok1);
    std::thread b(worker, "0123456789abcdef", "5685a654a3fcf055", &ok2);
    // Each flag is written by one thread only and read after its join, so neither needs a lock.
    a.join();
    b.join();
    EXPECT_TRUE(ok1);
    EXPECT_TRUE(ok2);
}
