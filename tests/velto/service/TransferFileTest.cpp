// Transfer files against the tax service's side, played by transfer_oracle.py with the private
// exponent: packed files are read by it, files it makes are unpacked here, and damaged, truncated
// and oversized files are refused without leaving anything behind.
#include <gtest/gtest.h>

#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "tests/support/Oracle.h"
#include "tests/support/TempDir.h"
#include "tests/velto/service/transfer/KeyFixture.h"
#include "velto/service/TransferFile.h"

using namespace velto;

using testsupport::ShellQuote;
using testsupport::TempDir;
using transfertest::JsonField;
using transfertest::MakeKeyFile;
using transfertest::ReadFileBytes;
using transfertest::TestKeyFile;
using transfertest::TransferOracle;

namespace fs = std::filesystem;

namespace {

const std::string kNsrsbh = "110101199001010011";

// A repeatable generator: the same seed gives the same bytes, and a longer run starts with the
// shorter one. The multiplication may overflow, which is defined for unsigned values. The higher
// bits are used because the low bits of such a generator repeat after a short period. The output
// hardly compresses, which the tests on archive lengths rely on.
std::string RandomBytes(std::size_t n, unsigned seed) {
    std::string s(n, '\0');
    unsigned x = seed;
    for (auto& c : s) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 23);
    }
    return s;
}

// Holds a key file for one enterprise and plays both sides: the transfer code works with the key
// file, while Decode and Encode hand the modulus and the private exponent to the oracle. The
// temporary folder is redirected for each test and restored afterwards.
class TransferFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        key_ = MakeKeyFile(dir_.Path() + "/KEY.DAT", "--nsrsbh " + kNsrsbh);
        // The unpacker's temporary archive goes here, where the tests can see that it is removed.
        const char* old = std::getenv("TMPDIR");
        // The value is copied because the pointer from getenv may become invalid once setenv
        // changes the variable.
        if (old) oldTmpDir_ = old;
        fs::create_directory(Path("tmp"));
        setenv("TMPDIR", Path("tmp").c_str(), 1);
    }
    void TearDown() override {
        // A variable that was not set before is removed again instead of being left empty, which
        // is why the old value is optional.
        if (oldTmpDir_) setenv("TMPDIR", oldTmpDir_->c_str(), 1);
        else unsetenv("TMPDIR");
    }

    bool NoTemporaryLeft() const { return fs::is_empty(Path("tmp")); }

    std::string Path(const std::string& name) const { return dir_.Path() + "/" + name; }

    // The service's reading of a packed file; the payload goes to OUT.
    std::string Decode(const std::string& dat, const std::string& out) {
        // Reading a packed file takes the private exponent d. The answer is JSON text with the
        // header fields and the file key, from which the tests pick values with JsonField.
        auto r = TransferOracle("decode " + ShellQuote(dat) + " " + ShellQuote(out) + " --n " + key_.n + " --d " + key_.d);
        EXPECT_EQ(r.exitCode, 0) << "the service's decoder failed on " << dat;
        return r.out;
    }

    // A file as the service makes it for this enterprise.
    std::string Encode(const std::string& in, const std::string& dat, const std::string& extra = {}) {
        // Wrapping the file key with d is what lets the key file's own exponent unwrap it on this
        // side. The extra options set such things as the file key, the magic or storing without
        // compression.
        auto r = TransferOracle("encode " + ShellQuote(in) + " " + ShellQuote(dat) + " --n " + key_.n + " --d " + key_.d +
                                " " + extra);
        EXPECT_EQ(r.exitCode, 0);
        return r.out;
    }

    // A source file whose zip archive (made by the packer, left beside it) has exactly zipLength
    // bytes: random data is stored uncompressed, so the archive is the data plus a fixed overhead.
    std::string SourceForZipLength(const std::string& name, std::size_t zipLength) {
        // Removes the last four characters, so the name must end in a dot and three letters:
        // RZ00100.xml gives RZ00100.zip, the name the packer uses for its archive.
        std::string source = Path(name);
        std::string archive = source.substr(0, source.size() - 4) + ".zip";
        // A first guess, with 200 bytes allowed for the archive's overhead.
        std::size_t size = zipLength > 200 ? zipLength - 200 : 0;
        for (int attempt = 0; attempt < 5; ++attempt) {
            dir_.Write(name, RandomBytes(size, 7));
            std::string target = Path("probe.DAT");
            PackTransferFile(kNsrsbh, source, target, key_.path);
            std::size_t got = fs::file_size(archive);
            if (got == zipLength) return source;
            // Corrects the size by the amount missed. For 5000 wanted, the first try has 4800
            // bytes of data; with an overhead of k the archive has 4800 + k bytes, the next size
            // is 5000 - k, and the second archive fits. Adding before subtracting keeps the
            // unsigned value from going below zero on the way.
            size = size + zipLength - got;
        }
        // This records a failure but does not return, so the caller goes on with a source of the
        // wrong length.
        ADD_FAILURE() << "cannot make an archive of " << zipLength << " bytes";
        return source;
    }

    TempDir dir_;
    TestKeyFile key_;
    std::optional<std::string> oldTmpDir_;
};

}  // namespace

TEST_F(TransferFileTest, PackedFilesAreReadByTheService) {
    // The body is the archive filled up with zeros to a multiple of 8: 5000 stays 5000, 5001
    // becomes 5008, and 8193 is 4096 + 4096 + 1 with the last byte padded to 8, which makes 8200.
    struct Case { const char* name; std::size_t zipLength; std::size_t bodyLength; } cases[] = {
        {"archive of 5000 bytes: chunks of 4096 and 904", 5000, 5000},
        {"archive of 5001 bytes: last chunk 905 padded to 912", 5001, 5008},
        {"archive of exactly one chunk", 4096, 4096},
        {"archive of 8193 bytes: three chunks", 8193, 8200},
    };
    fs::create_directory(Path("OUT"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string source = SourceForZipLength("RZ00100.xml", c.zipLength);
        std::string content = ReadFileBytes(source);
        // The target is in and out: given as a folder, it comes back as the full path of the file
        // written. It therefore has to be set anew for each case.
        std::string target = Path("OUT");
        std::int32_t total = PackTransferFile(kNsrsbh, source, target, key_.path);
        EXPECT_EQ(target, Path("OUT/RZ00100.DAT"));
        EXPECT_EQ(fs::file_size(Path("RZ00100.zip")), c.zipLength) << "the archive stays on disk";

        std::string facts = Decode(target, Path("decoded.xml"));
        EXPECT_EQ(ReadFileBytes(Path("decoded.xml")), content);
        // The wrapped key has no fixed length, because leading zero bytes are dropped. The total
        // is checked against the length found in this file: with 32 bytes and a body of 5008 it is
        // 48 + 32 + 5008 = 5088.
        std::size_t wrapped = std::stoul(JsonField(facts, "wrapped_length"));
        EXPECT_LE(wrapped, 32u);
        EXPECT_EQ(static_cast<std::size_t>(total), 48 + wrapped + c.bodyLength);
        EXPECT_EQ(JsonField(facts, "total"), std::to_string(total));
        EXPECT_EQ(JsonField(facts, "file_size"), std::to_string(total));
        EXPECT_EQ(JsonField(facts, "body_length"), std::to_string(c.bodyLength));
        EXPECT_EQ(JsonField(facts, "zip_length"), std::to_string(c.zipLength));
        EXPECT_EQ(JsonField(facts, "magic"), "RZ");
        EXPECT_EQ(JsonField(facts, "version"), "256");
        EXPECT_EQ(JsonField(facts, "key_tag"), "3");
        EXPECT_EQ(JsonField(facts, "body_tag"), "16");
        EXPECT_EQ(JsonField(facts, "reserved"), "0");
        EXPECT_EQ(JsonField(facts, "wrapped_minimal"), "true") << "leading zero bytes dropped";
        EXPECT_EQ(JsonField(facts, "padding_zero"), "true");
        // The field is 28 bytes wide and filled with zeros: the 18 characters of this number make
        // 36 hex digits, followed by 20 zero digits.
        EXPECT_EQ(JsonField(facts, "taxpayer_field"), testsupport::ToHex(kNsrsbh) + std::string(2 * (28 - kNsrsbh.size()), '0'));
        std::string fileKey = testsupport::FromHex(JsonField(facts, "key"));
        // Stops here on a wrong size; the loop below would pass without checking anything if the
        // key were empty.
        ASSERT_EQ(fileKey.size(), 8u);
        for (char k : fileKey) EXPECT_TRUE(k >= 0x20 && k <= 0x7E) << "printable file key";
    }
}

TEST_F(TransferFileTest, EveryPackedFileHasItsOwnKey) {
    std::string source = dir_.Write("RZ00100.xml", "<a/>");
    // The source, target and key file are the same for the three runs, so differing keys can come
    // just from the packer choosing a new one for each file.
    std::string keys[3];
    for (auto& k : keys) {
        std::string target = Path("RZ00100.DAT");
        ASSERT_GT(PackTransferFile(kNsrsbh, source, target, key_.path), 0);
        k = JsonField(Decode(target, Path("out.xml")), "key");
    }
    EXPECT_NE(keys[0], keys[1]);
    EXPECT_NE(keys[1], keys[2]);
    EXPECT_NE(keys[0], keys[2]);
}

TEST_F(TransferFileTest, FilesFromTheServiceUnpack) {
    // A zipLength of 0 means that the length is compared with the oracle's report alone, since a
    // deflated size depends on the compressor. With --stored the overhead is 118 bytes here, so
    // 4883 bytes of data make 5001 and 4882 make 5000. The last case shows that the magic is not
    // required to be "RZ" for unpacking.
    struct Case { const char* name; std::string content; std::string extra; std::size_t zipLength; } cases[] = {
        {"archive of 5001 bytes", RandomBytes(4883, 3), "--stored", 5001},
        {"archive of 5000 bytes", RandomBytes(4882, 4), "--stored", 5000},
        {"deflated text", std::string(20000, 'a') + "</RZJG>", "", 0},
        {"magic other than RZ", "<RZJG/>", "--magic XX", 0},
    };
    fs::create_directory(Path("IN"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string in = dir_.Write("result.xml", c.content);
        std::string made = Encode(in, Path("RZ00101.DAT"), c.extra);
        // The trailing slash marks a folder; the file name is then taken from the transfer file,
        // with .xml as its extension.
        std::string target = Path("IN/");
        // On success the return value is the length of the archive, not that of the unpacked
        // content.
        std::int32_t zipLength = UnpackTransferFile(Path("RZ00101.DAT"), target, key_.path);
        EXPECT_EQ(std::to_string(zipLength), JsonField(made, "zip_length"));
        if (c.zipLength) {
            EXPECT_EQ(zipLength, static_cast<std::int32_t>(c.zipLength));
        }
        EXPECT_EQ(target, Path("IN/RZ00101.xml"));
        EXPECT_EQ(ReadFileBytes(target), c.content);
        EXPECT_FALSE(fs::exists(Path("RZ00101.zip"))) << "no archive beside the transfer file";
        EXPECT_TRUE(NoTemporaryLeft());
    }
}

TEST_F(TransferFileTest, TargetPathsAndExtensions) {
    // A target that ends in the wanted extension, in upper or lower case, is used as it is. Any of
    // the other targets here is treated as a folder and gets the input's name with the new
    // extension. The separator follows the style of the path, so Windows paths are handled on
    // other systems too.
    struct Case { const char* target; const char* input; const char* extension; const char* expected; } cases[] = {
        {"D:\\OUT", "C:\\DATA\\RZ00100.xml", ".DAT", "D:\\OUT\\RZ00100.DAT"},
        {"D:\\OUT\\X.dat", "C:\\DATA\\RZ00100.xml", ".DAT", "D:\\OUT\\X.dat"},
        {"D:\\IN\\", "C:\\RECV\\RZ00101.DAT", ".xml", "D:\\IN\\RZ00101.xml"},
        {"/srv/out", "/data/RZ00100.xml", ".DAT", "/srv/out/RZ00100.DAT"},
        {"/srv/out/", "/data/RZ00100.xml", ".DAT", "/srv/out/RZ00100.DAT"},
        {"/srv/in/result.XML", "/recv/RZ00101.DAT", ".xml", "/srv/in/result.XML"},
        {".dat", "/data/RZ00100.xml", ".DAT", ".dat/RZ00100.DAT"},  // four characters are a folder
        {"out", "RZ00100.xml", ".DAT", "out/RZ00100.DAT"},
    };
    for (const auto& c : cases) EXPECT_EQ(TransferTargetPath(c.target, c.input, c.extension), c.expected) << c.target;

    // ReplaceExtension does not look for a dot but cuts the last four characters: "RZ00100.x"
    // loses "00.x" and becomes "RZ001.zip". A path shorter than four characters stays as it is.
    struct Ext { const char* path; const char* expected; } extensions[] = {
        {"RZ00100.xml", "RZ00100.zip"}, {"RZ00100.x", "RZ001.zip"}, {"abcd", ".zip"}, {"abc", "abc"}, {"", ""},
    };
    for (const auto& c : extensions) {
        std::string p = c.path;
        ReplaceExtension(p, ".zip");
        EXPECT_EQ(p, c.expected) << c.path;
    }
}

TEST_F(TransferFileTest, DamagedTruncatedAndOversizedFilesAreRefused) {
    std::string in = dir_.Write("result.xml", RandomBytes(6000, 5));
    std::string good = Path("good.DAT");
    Encode(in, good, "--stored");
    const std::string bytes = ReadFileBytes(good);
    TransferFileHeader h;
    // The header is read and written back as raw bytes, so this relies on the struct having the
    // same layout as the file.
    std::memcpy(&h, bytes.data(), sizeof h);
    // The encrypted body follows the 48-byte header and the wrapped key.
    const std::size_t bodyAt = 48 + h.WrappedKeyLength;

    // Makes a copy of the good file in which just the header differs. The change is applied to a
    // copy of h, so the cases do not affect one another.
    auto withHeader = [&](auto change) {
        TransferFileHeader copy = h;
        change(copy);
        std::string b = bytes;
        std::memcpy(b.data(), &copy, sizeof copy);
        return b;
    };
    std::string shortKey = Path("short-key.DAT"), longKey = Path("long-key.DAT");
    Encode(in, shortKey, "--key 41424344454647");     // 7 bytes
    Encode(in, longKey, "--key 414243444546474849");  // 9 bytes

    std::string flipped = bytes;
    // The damage lies inside the encrypted body, where the header checks cannot see it; it comes
    // to light when the archive is opened.
    flipped[bodyAt + 100] ^= 0x01;
    // Both lengths grow by 8 and 8 bytes are appended, so the header still agrees with the file
    // and the length checks pass. The refusal must then come from unwrapping: a 32-byte key has
    // become 40 bytes, longer than the modulus.
    std::string widerKey = withHeader([](TransferFileHeader& x) { x.WrappedKeyLength += 8; x.TotalLength += 8; }) +
                           std::string(8, '\0');

    // The cut body ends exactly after one chunk of 4096, so a reader that just takes whole chunks
    // would not notice; the length must be checked. The values near 4 GiB guard against sums that
    // wrap: in 32 bits 0xFFFFFFF0 + 48 would be 32.
    struct Case { const char* name; std::string bytes; TransferError expected; } cases[] = {
        {"empty file", "", TransferError::Truncated},
        {"header cut", bytes.substr(0, 47), TransferError::Truncated},
        {"wrapped key cut", bytes.substr(0, 60), TransferError::Truncated},
        {"body cut", bytes.substr(0, bodyAt + 4096), TransferError::Truncated},
        {"last byte missing", bytes.substr(0, bytes.size() - 1), TransferError::Truncated},
        {"TotalLength beyond the file", withHeader([](TransferFileHeader& x) { x.TotalLength += 8; }), TransferError::Truncated},
        {"TotalLength too small for ZipLength", withHeader([](TransferFileHeader& x) { x.TotalLength -= 8; }), TransferError::BadHeader},
        {"ZipLength beyond the body", withHeader([](TransferFileHeader& x) { x.ZipLength += 8; }), TransferError::BadHeader},
        {"ZipLength of 4 GiB", withHeader([](TransferFileHeader& x) { x.ZipLength = 0xFFFFFFF0u; }), TransferError::BadHeader},
        {"TotalLength of 4 GiB", withHeader([](TransferFileHeader& x) { x.TotalLength = 0xFFFFFFFFu; }), TransferError::BadHeader},
        {"WrappedKeyLength 0", withHeader([](TransferFileHeader& x) { x.WrappedKeyLength = 0; }), TransferError::BadHeader},
        {"WrappedKeyLength 129", withHeader([](TransferFileHeader& x) { x.WrappedKeyLength = 129; }), TransferError::BadHeader},
        {"WrappedKeyLength 65535", withHeader([](TransferFileHeader& x) { x.WrappedKeyLength = 65535; }), TransferError::BadHeader},
        {"wrapped key longer than the modulus", widerKey, TransferError::WrapFailed},
        {"file key of 7 bytes", ReadFileBytes(shortKey), TransferError::WrongKey},
        {"file key of 9 bytes", ReadFileBytes(longKey), TransferError::WrongKey},
        {"one body bit flipped", flipped, TransferError::ZipFailed},
        {"garbage", RandomBytes(3000, 9), TransferError::BadHeader},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string dat = dir_.Write("RZ00102.DAT", c.bytes);
        // The target already exists with known content, so a failed unpacking that created,
        // emptied or replaced it would be seen.
        std::string target = dir_.Write("RZ00102.xml", "previous");
        TransferError error = TransferError::None;
        EXPECT_EQ(UnpackTransferFile(dat, target, key_.path, &error), -1);
        EXPECT_EQ(error, c.expected) << TransferErrorText(error);
        EXPECT_EQ(ReadFileBytes(target), "previous") << "the target is untouched";
        EXPECT_FALSE(fs::exists(Path("RZ00102.zip"))) << "no archive left behind";
        EXPECT_TRUE(NoTemporaryLeft());
    }

    // Bytes after TotalLength are not part of the file and are ignored.
    std::string dat = dir_.Write("RZ00103.DAT", bytes + "trailing bytes");
    std::string target = Path("RZ00103.xml");
    // The result has the same length as for the good file, so the end is taken from TotalLength
    // and not from the size on disk.
    EXPECT_EQ(UnpackTransferFile(dat, target, key_.path), static_cast<std::int32_t>(h.ZipLength));
    EXPECT_EQ(ReadFileBytes(target), ReadFileBytes(in));

    struct Refused { const char* name; std::string path; TransferError expected; } refusals[] = {
        {"missing", Path("missing.DAT"), TransferError::SourceUnreadable},
        {"a directory", Path("IN.DAT"), TransferError::SourceUnreadable},
    };
    // The list above holds just the path; the folder has to exist before the loop runs.
    fs::create_directory(Path("IN.DAT"));
    for (const auto& c : refusals) {
        SCOPED_TRACE(c.name);
        TransferError error = TransferError::None;
        // Set again for each case because the call may change its target.
        target = Path("x.xml");
        EXPECT_EQ(UnpackTransferFile(c.path, target, key_.path, &error), -1);
        EXPECT_EQ(error, c.expected);
    }
}

TEST_F(TransferFileTest, AFilePackedHereDoesNotUnpackHere) {
    // Both directions raise to the key file's exponent: a packed file is for the holder of d only.
    std::string source = dir_.Write("RZ00100.xml", "<a/>");
    std::string target = Path("RZ00100.DAT");
    ASSERT_GT(PackTransferFile(kNsrsbh, source, target, key_.path), 0);
    std::string out = Path("back.xml");
    TransferError error;
    // Unwrapping raises the key to e a second time, which gives k^(e*e) and not k, so no valid
    // file key comes out. Checking a packed file needs the oracle's Decode.
    EXPECT_EQ(UnpackTransferFile(target, out, key_.path, &error), -1);
    EXPECT_EQ(error, TransferError::WrongKey);
    EXPECT_FALSE(fs::exists(out));
}

TEST_F(TransferFileTest, KeyFileFailuresAreReportedAndNeverFallBackToAnEarlierKey) {
    std::string source = dir_.Write("RZ00100.xml", "<a/>");
    std::string fromService = Path("RZ00101.DAT");
    // This file opens with the good key, so if a bad key file led to the key loaded before, the
    // unpacking below would succeed and the test would fail.
    Encode(source, fromService);

    // The RSA code takes a modulus of at most 33 bytes, so the larger key is refused when it is
    // loaded.
    std::string bigKey = MakeKeyFile(Path("BIG.DAT"), "--seed 3 --bits 512").path;
    // A modulus of 48 bits loads, but it is smaller than the 8-byte file key: the key's first
    // character is at least 0x20, so its value is 2^61 or more, and the wrapping is refused.
    std::string tinyKey = MakeKeyFile(Path("TINY.DAT"), "--seed 5 --bits 48").path;
    std::string cut = dir_.Write("CUT.DAT", ReadFileBytes(key_.path).substr(0, 200));
    struct Case { const char* name; std::string keyFile; TransferError expected; } cases[] = {
        {"missing key file", Path("NOKEY.DAT"), TransferError::KeyFileUnreadable},
        {"empty key file", dir_.Write("EMPTY.DAT", ""), TransferError::KeyFileMalformed},
        {"cut key file", cut, TransferError::KeyFileMalformed},
        {"modulus of 65 bytes", bigKey, TransferError::KeyRejected},
        {"modulus smaller than a file key", tinyKey, TransferError::WrapFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A good key is loaded first, so a fallback to it would go unnoticed without the report.
        std::string first = Path("first.DAT");
        ASSERT_GT(PackTransferFile(kNsrsbh, source, first, key_.path), 0);

        std::string target = Path("OUT.DAT");
        TransferError error = TransferError::None;
        // Failure is 0 when packing but -1 when unpacking, so the two results must not be tested
        // in the same way.
        EXPECT_EQ(PackTransferFile(kNsrsbh, source, target, c.keyFile, &error), 0);
        EXPECT_EQ(error, c.expected) << TransferErrorText(error);
        EXPECT_FALSE(fs::exists(target)) << "nothing written";

        std::string out = Path("RZ00101.xml");
        EXPECT_EQ(UnpackTransferFile(fromService, out, c.keyFile, &error), -1);
        EXPECT_EQ(error, c.expected) << TransferErrorText(error);
        EXPECT_FALSE(fs::exists(out));
    }
}

TEST_F(TransferFileTest, PackRefusals) {
    std::string source = dir_.Write("RZ00100.xml", "<a/>");
    // The archive is written beside the source under the extension .zip. A source that is itself
    // named DATA.zip would be overwritten by it, so the packer refuses. With "abc" the last four
    // characters of the full path are "/abc", and cutting them would name an archive after the
    // folder itself, one level up.
    struct Case { const char* name; std::string taxpayer; std::string source; std::string target; TransferError expected; } cases[] = {
        {"taxpayer number of 28 characters", std::string(28, '9'), source, Path("a.DAT"), TransferError::TaxpayerIdTooLong},
        {"missing source", kNsrsbh, Path("missing.xml"), Path("a.DAT"), TransferError::SourceUnreadable},
        {"target folder missing", kNsrsbh, source, Path("no/such/a.DAT"), TransferError::OutputUnwritable},
        {"source named .zip", kNsrsbh, dir_.Write("DATA.zip", "keep me"), Path("a.DAT"), TransferError::PathConflict},
        {"source name of three characters", kNsrsbh, dir_.Write("abc", "keep me"), Path("a.DAT"), TransferError::PathConflict},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string target = c.target;
        TransferError error = TransferError::None;
        EXPECT_EQ(PackTransferFile(c.taxpayer, c.source, target, key_.path, &error), 0);
        EXPECT_EQ(error, c.expected) << TransferErrorText(error);
        EXPECT_FALSE(fs::exists(target));
    }
    EXPECT_EQ(ReadFileBytes(Path("DATA.zip")), "keep me");
    EXPECT_EQ(ReadFileBytes(Path("abc")), "keep me");
    EXPECT_FALSE(fs::exists(dir_.Path() + ".zip")) << "no archive outside the source's folder";

    // The field has 28 bytes, so 27 characters leave one zero byte at the end and 28 would leave
    // none.
    std::string target = Path("RZ00100.DAT");
    ASSERT_GT(PackTransferFile(std::string(27, '9'), source, target, key_.path), 0) << "27 characters fit";
    EXPECT_EQ(JsonField(Decode(target, Path("out.xml")), "taxpayer"), std::string(27, '9'));
}

// A small transfer file whose archive inflates past what a batch result can hold is refused as such:
// nothing is written and no temporary archive stays behind.
TEST_F(TransferFileTest, ContentBeyondTheCapIsRefused) {
    // One byte past the cap, so the limit itself is tested. A run of one character deflates to a
    // tiny part of its size, so the size of the transfer file gives no warning and the content has
    // to be measured while it is unpacked or from the archive's own record.
    std::string in = dir_.Write("result.xml", std::string(kMaxTransferContentBytes + 1, '0'));
    Encode(in, Path("RZ00101.DAT"));
    ASSERT_LT(fs::file_size(Path("RZ00101.DAT")), 200u * 1024) << "the archive should be small";
    std::string target = Path("RZ00101.xml");
    TransferError error = TransferError::None;
    EXPECT_EQ(UnpackTransferFile(Path("RZ00101.DAT"), target, key_.path, &error), -1);
    EXPECT_EQ(error, TransferError::ContentTooLarge);
    // The text shown to the user names the limit, so it has to change together with
    // kMaxTransferContentBytes.
    EXPECT_NE(std::string(TransferErrorText(error)).find("64 MB"), std::string::npos);
    EXPECT_FALSE(fs::exists(target));
    EXPECT_TRUE(NoTemporaryLeft());
}
