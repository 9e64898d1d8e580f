// KEY.DAT: the DER walk against OpenSSL's reading of hand-made certificates, its bounds on short,
// foreign and damaged files, and the taxpayer-number match.
#include <gtest/gtest.h>

#include <cctype>

#include "tests/support/Oracle.h"
#include "tests/support/TempDir.h"
#include "tests/velto/service/transfer/KeyFixture.h"
#include "velto/service/Certificate.h"

using namespace velto;

using testsupport::RunCommand;
using testsupport::ShellQuote;
using testsupport::TempDir;
using testsupport::ToHex;
using transfertest::MakeKeyFile;
using transfertest::ReadFileBytes;

namespace {

std::string Lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string Hex(const TBytes& b) { return ToHex(std::string(b.begin(), b.end())); }

// The modulus as OpenSSL reads it from the certificate (uppercase hex without a leading zero).
std::string OpenSslModulus(const std::string& path) {
    auto r = RunCommand("openssl x509 -inform DER -noout -modulus -in " + ShellQuote(path));
    EXPECT_EQ(r.exitCode, 0);
    std::string line = r.out.substr(0, r.out.find('\n'));
    return Lower(line.substr(line.find('=') + 1));
}

// The header of the element at offset 38 (the issuer) as openssl asn1parse prints it.
std::string AsnParseLineAt(const std::string& path, int offset) {
    auto r = RunCommand("openssl asn1parse -inform DER -in " + ShellQuote(path));
    EXPECT_EQ(r.exitCode, 0);
    std::string key = std::to_string(offset) + ":d=";
    auto at = r.out.find(key);
    if (at == std::string::npos) return {};
    return r.out.substr(at, r.out.find('\n', at) - at);
}

}  // namespace

TEST(CertificateTest, DerLengthsInShortAndLongForm) {
    struct Case {
        const char* name;
        std::string header;
        std::size_t contentBytes;
        bool ok;
        std::uint8_t headerLength;
        std::uint32_t length;
    } cases[] = {
        {"short form 0x7F", "\x30\x7F", 127, true, 1, 127},
        {"short form 0", std::string("\x05\x00", 2), 0, true, 1, 0},
        {"long form 0x81 0x90", "\x30\x81\x90", 144, true, 2, 144},
        {"long form 0x82 0x01 0x0A", "\x30\x82\x01\x0A", 266, true, 3, 266},
        {"content one byte short", "\x30\x81\x90", 143, false, 0, 0},
        {"indefinite length", "\x30\x80", 10, false, 0, 0},
        {"five length octets", "\x30\x85", 10, false, 0, 0},
        {"length octets missing", "\x30\x82\x01", 0, false, 0, 0},
        {"tag only", "\x30", 0, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = c.header + std::string(c.contentBytes, 'x');
        DerCursor cursor;
        cursor.Position = 0;
        bool ok = DerParseElement(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), cursor);
        EXPECT_EQ(ok, c.ok);
        if (ok) {
            EXPECT_EQ(cursor.Tag, static_cast<unsigned char>(c.header[0]));
            EXPECT_EQ(cursor.HeaderLength, c.headerLength);
            EXPECT_EQ(cursor.Length, c.length);
        } else {
            EXPECT_EQ(cursor.HeaderLength, 0) << "cursor unchanged";
        }
    }
}

TEST(CertificateTest, EnterAndNextMoveWithinTheBytes) {
    // SEQUENCE { INTEGER 5, NULL } followed by nothing.
    const std::string der("\x30\x05\x02\x01\x05\x05\x00", 7);
    const auto* p = reinterpret_cast<const unsigned char*>(der.data());
    DerCursor c;
    ASSERT_TRUE(DerEnter(p, der.size(), c));
    EXPECT_EQ(c.Position, 0);
    ASSERT_TRUE(DerEnter(p, der.size(), c));
    EXPECT_EQ(c.Position, 2);
    ASSERT_TRUE(DerNext(p, der.size(), c));
    EXPECT_EQ(c.Position, 5);
    EXPECT_EQ(c.Tag, 0x05);
    EXPECT_FALSE(DerNext(p, der.size(), c)) << "past the last element";
    EXPECT_EQ(c.Position, 5);
}

TEST(CertificateTest, ReadsTheKeyOpenSslReads) {
    TempDir dir;
    struct Case { const char* name; std::string args; const char* issuerHeader; } cases[] = {
        {"issuer of 127 bytes", "--issuer-length 127", "hl=2 l= 127"},
        {"issuer of 144 bytes", "--issuer-length 144", "hl=3 l= 144"},
        {"issuer of 266 bytes", "--issuer-length 266", "hl=4 l= 266"},
        {"exponent 3", "--seed 7 --exponent 3", nullptr},
        {"512-bit key", "--seed 3 --bits 512", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto key = MakeKeyFile(dir.Path() + "/KEY.DAT", c.args);
        if (c.issuerHeader) {
            EXPECT_NE(AsnParseLineAt(key.path, 38).find(c.issuerHeader), std::string::npos);
        }
        TBytes modulus, exponent;
        ASSERT_EQ(CertReadRSAPublicKey(key.path, modulus, exponent), KeyFileStatus::Ok);
        // DER keeps a leading zero octet before a modulus whose top bit is set.
        EXPECT_EQ(Hex(modulus), "00" + OpenSslModulus(key.path));
        EXPECT_EQ(Hex(modulus), "00" + key.n);
        std::string e = key.e.size() % 2 ? "0" + key.e : key.e;
        EXPECT_EQ(Hex(exponent), e);
    }
}

TEST(CertificateTest, ShortForeignAndDamagedFilesAreRefusedCleanly) {
    TempDir dir;
    auto key = MakeKeyFile(dir.Path() + "/KEY.DAT");
    std::string good = ReadFileBytes(key.path);
    const TBytes sentinel = {0xAA};

    auto read = [&](const std::string& bytes, TBytes& m, TBytes& e) { return ReadRsaPublicKeyFromCertificate(bytes, m, e); };

    // Every proper prefix: the outer SEQUENCE claims more than there is.
    for (std::size_t n = 1; n < good.size(); ++n) {
        TBytes m = sentinel, e = sentinel;
        ASSERT_EQ(read(good.substr(0, n), m, e), KeyFileStatus::Malformed) << n << " bytes";
        ASSERT_EQ(m, sentinel);
        ASSERT_EQ(e, sentinel);
    }
    // Every single damaged byte: never a read outside the bytes, whatever the outcome.
    for (std::size_t i = 0; i < good.size(); ++i) {
        for (unsigned char flip : {0x01, 0x80, 0xFF}) {
            std::string bad = good;
            bad[i] = static_cast<char>(bad[i] ^ flip);
            TBytes m, e;
            read(bad, m, e);
        }
    }

    auto v1 = MakeKeyFile(dir.Path() + "/V1.DAT", "--no-version");
    struct Case { const char* name; std::string path; KeyFileStatus expected; } cases[] = {
        {"missing", dir.Path() + "/missing.DAT", KeyFileStatus::Unreadable},
        {"empty", dir.Write("empty.DAT", ""), KeyFileStatus::Empty},
        {"garbage", dir.Write("garbage.DAT", std::string(500, '\x5A')), KeyFileStatus::Malformed},
        {"text", dir.Write("text.DAT", "-----BEGIN CERTIFICATE-----\nMIIB\n"), KeyFileStatus::Malformed},
        {"certificate without the version field", v1.path, KeyFileStatus::Malformed},
        {"two bytes", dir.Write("two.DAT", "\x30\x00"), KeyFileStatus::Malformed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TBytes m = sentinel, e = sentinel;
        EXPECT_EQ(CertReadRSAPublicKey(c.path, m, e), c.expected);
        EXPECT_EQ(m, sentinel) << "untouched";
        EXPECT_EQ(e, sentinel) << "untouched";
    }
}

TEST(CertificateTest, KeyFileMatchesTaxpayerInTheHeadOfTheFile) {
    TempDir dir;
    const std::string id = "110101199001010011";
    auto placed = [&](std::size_t size, std::size_t at, const std::string& text) {
        std::string bytes(size, 'x');
        bytes.replace(at, text.size(), text);
        return bytes;
    };
    struct Case { const char* name; std::string bytes; std::string nsrsbh; bool expected; } cases[] = {
        {"150 bytes, number at 49", placed(150, 49, id), id, true},
        {"150 bytes, number at 50", placed(150, 50, id), id, false},
        {"number ends at byte 2000", placed(5000, 2000 - id.size(), id), id, true},
        {"number crosses byte 2000", placed(5000, 2001 - id.size(), id), id, false},
        {"number after byte 2000", placed(5000, 3000, id), id, false},
        {"file shorter than 100 bytes", placed(90, 0, id), id, false},
        {"another enterprise", placed(1000, 300, id), "110101199001010012", false},
        {"case matters", placed(1000, 300, "91110000ABCDEF"), "91110000abcdef", false},
        {"empty number never matches", placed(1000, 300, id), "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dir.Write("KEY.DAT", c.bytes);
        EXPECT_EQ(KeyFileMatchesTaxpayer(dir.Path() + "/", c.nsrsbh), c.expected);
    }

    MakeKeyFile(dir.Path() + "/KEY.DAT", "--nsrsbh " + id);
    EXPECT_TRUE(KeyFileMatchesTaxpayer(dir.Path() + "/", id)) << "the number in the certificate's subject";
    EXPECT_FALSE(KeyFileMatchesTaxpayer(dir.Path() + "/missing/", id));
}
