// Packing and unpacking of transfer files. The file key is drawn from the system's random source and
// never leaves memory in clear; every length read from a file is checked against the file before it
// is used, and whatever fails removes the half-written files it made.
#include "velto/service/TransferFile.h"

#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>

#include "platform/text/AsciiText.h"
#include "platform/zip/ZipFile.h"
#include "velto/service/Certificate.h"
#include "velto/service/Des.h"
#include "velto/service/Rsa.h"

namespace velto {

namespace {

using platform::zip::ZipResult;

// Turns a payload into an encrypted transfer file and back. Packer zips the source, draws a file
// key, wraps it with RSA and writes header, wrapped key and encrypted archive; Unpacker checks the
// lengths, unwraps the key, decrypts into a temporary archive and extracts that. In both, a
// private method does the steps and returns at the first error, while Run cleans up and forms the
// return value. The RSA calls take no key argument: they work with the key LoadKeyFile has loaded,
// so it must succeed before either of them.
constexpr std::size_t kChunkBytes = 4096;
constexpr std::size_t kFileKeyBytes = 8;
constexpr std::uint64_t kHeaderBytes = sizeof(TransferFileHeader);
// Both lengths are returned as signed 32-bit numbers.
constexpr std::uint64_t kMaxTotalLength = std::numeric_limits<std::int32_t>::max();

using FileKey = std::array<unsigned char, kFileKeyBytes>;

// The result of fclose is dropped here, which is fine for reading and for error paths. Where
// written data must be known to have arrived, the code releases the pointer and calls fclose
// itself.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Clears a secret when it goes out of scope.
template <typename T>
struct Wiped {
    T value{};
    // explicit_bzero is not optimised away, unlike a plain memset on an object about to die. It
    // overwrites the raw bytes, so T must be a plain type that owns no memory.
    ~Wiped() { explicit_bzero(&value, sizeof value); }
};

// DES works on blocks of 8 bytes: 13 gives 20 / 8 * 8 = 16, while 16 and 0 stay as they are.
std::uint64_t RoundUpToBlock(std::uint64_t n) { return (n + 7) / 8 * 8; }

bool EndsWithIgnoringCase(std::string_view text, std::string_view suffix) {
    return platform::text::EndsWithIgnoreAsciiCase(text, suffix);
}

// 8 printable ASCII characters (0x20-0x7E), uniformly drawn.
bool DrawFileKey(FileKey& key) {
    std::size_t filled = 0;
    while (filled < key.size()) {
        unsigned char random[16];
        ssize_t got = getrandom(random, sizeof random, 0);
        if (got < 0) {
            // A signal may interrupt the call before it delivers anything; that is simply tried
            // again. Other errors mean there is no key.
            if (errno == EINTR) continue;
            return false;
        }
        // There are 95 printable characters, and 190 is twice that, so the accepted bytes 0-189
        // hit each remainder exactly twice. Taking 190-255 as well would favour some characters. A
        // byte of 100 gives 0x20 + 5 = 0x25, "%". Rejected bytes are why the outer loop may need
        // another draw.
        for (ssize_t i = 0; i < got && filled < key.size(); ++i)
            if (random[i] < 190) key[filled++] = static_cast<unsigned char>(0x20 + random[i] % 95);
        explicit_bzero(random, sizeof random);
    }
    return true;
}

// The zip archive beside an input file: its path with ".zip" in place of the last four characters.
// Refused when that would be the input itself, or when those characters reach into the folder part
// (the archive would land outside the input's folder and could replace an unrelated file).
bool IntermediateArchivePath(const std::string& input, std::string& archive) {
    // "/a/inv.xml" passes and becomes "/a/inv.zip"; "/a/b" is refused because its last four
    // characters contain a separator. The length test comes first, as the subtraction would wrap
    // around for a shorter path.
    if (input.size() < 4 || input.find_first_of("/\\", input.size() - 4) != std::string::npos) return false;
    archive = input;
    ReplaceExtension(archive, ".zip");
    // An input already ending in ".zip" comes out unchanged, and zipping it would overwrite the
    // source.
    return archive != input;
}

// Gives -1 for anything but a regular file, because a pipe or a folder has no length that could go
// into or be compared with a header.
std::int64_t FileSize(std::FILE* f) {
    struct stat st {};
    if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return st.st_size;
}

bool WriteAll(std::FILE* f, const void* data, std::size_t size) { return std::fwrite(data, 1, size, f) == size; }

// Loads the RSA key of the key file; a failure leaves the error and never falls back to a key loaded
// earlier.
bool LoadKeyFile(const std::string& keyFilePath, TransferError& error) {
    TBytes modulus, exponent;
    switch (CertReadRSAPublicKey(keyFilePath, modulus, exponent)) {
        case KeyFileStatus::Ok: break;
        case KeyFileStatus::Unreadable: error = TransferError::KeyFileUnreadable; return false;
        case KeyFileStatus::Empty:
        case KeyFileStatus::Malformed: error = TransferError::KeyFileMalformed; return false;
    }
    KeyComponent m, e;
    // This test must stay ahead of the copies, which would otherwise write past the fixed digit
    // arrays.
    if (modulus.size() > sizeof m.digits || exponent.size() > sizeof e.digits) {
        error = TransferError::KeyRejected;
        return false;
    }
    m.count = static_cast<std::int16_t>(modulus.size());
    std::copy(modulus.begin(), modulus.end(), m.digits);
    e.count = static_cast<std::int16_t>(exponent.size());
    std::copy(exponent.begin(), exponent.end(), e.digits);
    // The exponent goes first and the modulus second. Both have the same type, so the compiler
    // would not notice a swap.
    if (RsaLoadKey(e, m) != 0) {
        error = TransferError::KeyRejected;
        return false;
    }
    return true;
}

// Does one packing run. It holds references to the caller's strings, so it must not outlive them,
// and targetPath_ is changed in the caller's own variable.
class Packer {
public:
    Packer(const std::string& taxpayerId, const std::string& sourcePath, std::string& targetPath,
           const std::string& keyFilePath)
        : taxpayerId_(taxpayerId), sourcePath_(sourcePath), targetPath_(targetPath), keyFilePath_(keyFilePath) {}

    std::int32_t Run(TransferError& error) {
        std::uint32_t total = 0;
        error = Pack(total);
        if (error != TransferError::None) {
            // Pack has returned by now, so its file handles are closed before the removal. The
            // flag keeps an existing file that could not be opened for writing from being deleted.
            if (outputCreated_) std::remove(targetPath_.c_str());
            return 0;
        }
        // A successful total includes the 48 header bytes, so it cannot be confused with the 0 of
        // a failure. The cast fits because Pack refuses totals above the signed 32-bit maximum.
        return static_cast<std::int32_t>(total);
    }

private:
    TransferError Pack(std::uint32_t& total) {
        // Checked before any file is made; the limit leaves room for the closing NUL in the header
        // field.
        if (taxpayerId_.size() > kMaxTransferTaxpayerIdLength) return TransferError::TaxpayerIdTooLong;
        std::string archivePath;
        if (!IntermediateArchivePath(sourcePath_, archivePath)) return TransferError::PathConflict;
        ZipResult zipped = platform::zip::ZipOneFile(sourcePath_, archivePath);
        if (zipped == ZipResult::SourceUnreadable) return TransferError::SourceUnreadable;
        if (zipped != ZipResult::Ok) return TransferError::ZipFailed;

        Wiped<FileKey> fileKey;
        if (!DrawFileKey(fileKey.value)) return TransferError::NoRandomSource;

        FilePtr archive(std::fopen(archivePath.c_str(), "rb"));
        if (!archive) return TransferError::ZipFailed;
        std::int64_t zipLength = FileSize(archive.get());
        if (zipLength < 0) return TransferError::ZipFailed;

        TransferError error = TransferError::None;
        if (!LoadKeyFile(keyFilePath_, error)) return error;
        unsigned char wrapped[kRsaMaxKeyBytes];
        // Goes in as the 8 bytes to wrap and comes back as the length of the wrapped key.
        int wrappedLength = static_cast<int>(kFileKeyBytes);
        if (RsaEncryptBuffer(fileKey.value.data(), wrapped, &wrappedLength) != 0) return TransferError::WrapFailed;

        // An archive of 1001 bytes with a 128-byte wrapped key gives 48 + 128 + 1008 = 1184. The
        // sum is done in 64 bits so that it cannot wrap before the limit is tested.
        std::uint64_t totalLength = kHeaderBytes + static_cast<std::uint64_t>(wrappedLength) +
                                    RoundUpToBlock(static_cast<std::uint64_t>(zipLength));
        if (totalLength > kMaxTotalLength) return TransferError::TooLarge;

        // Settled only now, so earlier failures leave the caller's path as it was and create no
        // output file.
        targetPath_ = TransferTargetPath(targetPath_, sourcePath_, ".DAT");
        FilePtr output(std::fopen(targetPath_.c_str(), "wb"));
        if (!output) return TransferError::OutputUnwritable;
        // From here on a failure makes Run remove the target.
        outputCreated_ = true;

        // Zeroing the whole header supplies the Reserved field and the NUL padding behind the
        // taxpayer number, which is copied without a terminator.
        TransferFileHeader header{};
        std::memcpy(header.Magic, "RZ", 2);
        header.Version = kTransferVersion;
        header.TotalLength = static_cast<std::uint32_t>(totalLength);
        header.KeyTag = kTransferKeyTag;
        header.WrappedKeyLength = static_cast<std::uint16_t>(wrappedLength);
        header.BodyTag = kTransferBodyTag;
        header.ZipLength = static_cast<std::uint32_t>(zipLength);
        std::memcpy(header.TaxpayerId, taxpayerId_.data(), taxpayerId_.size());
        if (!WriteAll(output.get(), &header, sizeof header) ||
            !WriteAll(output.get(), wrapped, static_cast<std::size_t>(wrappedLength)))
            return TransferError::OutputUnwritable;

        TransferError bodyError = WriteBody(archive.get(), output.get(), fileKey.value, static_cast<std::uint64_t>(zipLength));
        if (bodyError != TransferError::None) return bodyError;
        // Buffered data may reach the disk only at this point, so a full disk can first show here.
        // release() keeps the deleter from closing the file a second time.
        if (std::fclose(output.release()) != 0) return TransferError::OutputUnwritable;
        total = static_cast<std::uint32_t>(totalLength);
        return TransferError::None;
    }

    // The archive in chunks of 4096 bytes, the last one zero-padded to whole DES blocks.
    static TransferError WriteBody(std::FILE* archive, std::FILE* output, const FileKey& key, std::uint64_t zipLength) {
        Wiped<DesContext> des;
        DesContextSetKey(&des.value, key.data());
        unsigned char chunk[kChunkBytes + 8];
        std::uint64_t remaining = zipLength;
        while (remaining > 0) {
            // An archive of 4100 bytes is read as 4096 and then 4; the second chunk is padded to
            // 8, so 4104 bytes are written. The full chunk size is a multiple of 8, so padding
            // occurs only in the last chunk.
            std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kChunkBytes, remaining));
            std::size_t got = std::fread(chunk, 1, want, archive);
            // The archive changed under us: the header's ZipLength would be wrong.
            if (got != want) return TransferError::ZipFailed;
            std::size_t padded = static_cast<std::size_t>(RoundUpToBlock(got));
            std::memset(chunk + got, 0, padded - got);
            DesContextEncrypt(&des.value, chunk, static_cast<int>(padded / 8));
            if (!WriteAll(output, chunk, padded)) return TransferError::OutputUnwritable;
            remaining -= got;
        }
        return TransferError::None;
    }

    const std::string& taxpayerId_;
    const std::string& sourcePath_;
    std::string& targetPath_;
    const std::string& keyFilePath_;
    bool outputCreated_ = false;
};

// Does one unpacking run, on references to the caller's strings like Packer. It remembers the
// temporary archive it made so that Run can delete it.
class Unpacker {
public:
    Unpacker(const std::string& transferPath, std::string& targetPath, const std::string& keyFilePath)
        : transferPath_(transferPath), targetPath_(targetPath), keyFilePath_(keyFilePath) {}

    std::int32_t Run(TransferError& error) {
        std::uint32_t zipLength = 0;
        error = Unpack(zipLength);
        // Runs after success as well as failure, since the decrypted archive is only a step on the
        // way to the target.
        if (archiveCreated_) std::remove(archivePath_.c_str());
        // Failure is -1 rather than 0 because the header check lets a ZipLength of 0 through.
        return error == TransferError::None ? static_cast<std::int32_t>(zipLength) : -1;
    }

private:
    TransferError Unpack(std::uint32_t& zipLength) {
        FilePtr input(std::fopen(transferPath_.c_str(), "rb"));
        if (!input) return TransferError::SourceUnreadable;
        std::int64_t fileSize = FileSize(input.get());
        if (fileSize < 0) return TransferError::SourceUnreadable;

        TransferFileHeader header{};
        if (std::fread(&header, 1, sizeof header, input.get()) != sizeof header) return TransferError::Truncated;
        // Must come before the wrapped key is read: the 16-bit field can say up to 65535, while
        // the buffer below holds 128 bytes.
        TransferError error = CheckLengths(header, static_cast<std::uint64_t>(fileSize));
        if (error != TransferError::None) return error;

        unsigned char wrapped[kMaxWrappedKeyLength];
        if (std::fread(wrapped, 1, header.WrappedKeyLength, input.get()) != header.WrappedKeyLength)
            return TransferError::Truncated;
        if (!LoadKeyFile(keyFilePath_, error)) return error;
        // The unwrapped value can be as long as the modulus; only exactly 8 bytes is a file key.
        Wiped<std::array<unsigned char, kRsaMaxKeyBytes>> unwrapped;
        // In and out again: the wrapped length goes in, the length of the unwrapped value comes
        // back.
        int length = header.WrappedKeyLength;
        if (RsaDecryptBuffer(wrapped, unwrapped.value.data(), &length) != 0) return TransferError::WrapFailed;
        if (length != static_cast<int>(kFileKeyBytes)) return TransferError::WrongKey;

        FilePtr archive = CreatePrivateArchive();
        if (!archive) return TransferError::OutputUnwritable;

        error = DecryptBody(input.get(), archive.get(), unwrapped.value.data(), header.ZipLength);
        if (error != TransferError::None) return error;
        // Closing flushes the archive, which has to be complete on disk before UnzipOneFile opens
        // it by its path.
        if (std::fclose(archive.release()) != 0) return TransferError::OutputUnwritable;
        input.reset();

        // The caller's path changes only once the whole archive has been decrypted; earlier errors
        // leave it alone.
        targetPath_ = TransferTargetPath(targetPath_, transferPath_, ".xml");
        switch (platform::zip::UnzipOneFile(archivePath_, targetPath_, kMaxTransferContentBytes)) {
            case ZipResult::Ok: break;
            case ZipResult::TooLarge: return TransferError::ContentTooLarge;
            case ZipResult::TargetUnwritable: return TransferError::OutputUnwritable;
            default: return TransferError::ZipFailed;
        }
        zipLength = header.ZipLength;
        return TransferError::None;
    }

    // The decrypted archive is a temporary: a private file with a unique name in the temporary folder,
    // never a file beside the transfer file that might already exist.
    FilePtr CreatePrivateArchive() {
        std::error_code ec;
        std::string pattern = (std::filesystem::temp_directory_path(ec) / "velto-transfer-XXXXXX").string();
        if (ec) return nullptr;
        // mkstemp fills in the X characters within the pattern and creates the file in the same
        // step, so the name cannot collide with an existing file. The final path is known only
        // afterwards.
        int fd = ::mkstemp(pattern.data());
        if (fd < 0) return nullptr;
        archivePath_ = pattern;
        // Set before fdopen, so that the file is removed even when no stream can be made for it.
        archiveCreated_ = true;
        std::FILE* f = ::fdopen(fd, "wb");
        // Without a stream nothing else owns the descriptor, so it is closed here. The null
        // FilePtr then tells the caller of the failure.
        if (f == nullptr) ::close(fd);
        return FilePtr(f);
    }

    // Only the three lengths are used; magic, version, tags and taxpayer id are not checked.
    static TransferError CheckLengths(const TransferFileHeader& header, std::uint64_t fileSize) {
        std::uint64_t wrappedLength = header.WrappedKeyLength;
        if (wrappedLength == 0 || wrappedLength > kMaxWrappedKeyLength) return TransferError::BadHeader;
        // With both lengths held to the signed maximum, the 64-bit sum below cannot overflow and
        // the cast in Run keeps its value.
        if (header.ZipLength > kMaxTotalLength || header.TotalLength > kMaxTotalLength) return TransferError::BadHeader;
        // A larger TotalLength than the parts need is accepted, and so is a file longer than
        // TotalLength; only a shortage is refused. For ZipLength 1001 and a 128-byte key, 1184 is
        // the smallest value that passes.
        if (header.TotalLength < kHeaderBytes + wrappedLength + RoundUpToBlock(header.ZipLength))
            return TransferError::BadHeader;
        if (fileSize < header.TotalLength) return TransferError::Truncated;
        return TransferError::None;
    }

    static TransferError DecryptBody(std::FILE* input, std::FILE* archive, const unsigned char* key, std::uint64_t zipLength) {
        Wiped<DesContext> des;
        DesContextSetKey(&des.value, key);
        unsigned char chunk[kChunkBytes];
        std::uint64_t remaining = zipLength;
        while (remaining > 0) {
            // Whole blocks are read but only archive bytes are kept. With a zipLength of 4100 the
            // first round reads and keeps 4096; the second reads 8, keeps 4 and drops the padding,
            // which brings remaining to exactly 0.
            std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kChunkBytes, RoundUpToBlock(remaining)));
            if (std::fread(chunk, 1, want, input) != want) return TransferError::Truncated;
            DesContextDecrypt(&des.value, chunk, static_cast<int>(want / 8));
            std::size_t keep = static_cast<std::size_t>(std::min<std::uint64_t>(want, remaining));
            if (!WriteAll(archive, chunk, keep)) return TransferError::OutputUnwritable;
            remaining -= keep;
        }
        explicit_bzero(chunk, sizeof chunk);
        return TransferError::None;
    }

    const std::string& transferPath_;
    std::string& targetPath_;
    const std::string& keyFilePath_;
    std::string archivePath_;
    bool archiveCreated_ = false;
};

}  // namespace

// The texts are string literals, so the caller has nothing to free. The switch has no default,
// which lets a compiler warn when a new error is added without a text; the last return serves
// values outside the enumeration.
const char* TransferErrorText(TransferError error) {
    switch (error) {
        case TransferError::None: return "ok";
        case TransferError::SourceUnreadable: return "the input file cannot be read";
        case TransferError::ZipFailed: return "the zip archive could not be made or extracted";
        case TransferError::OutputUnwritable: return "the output file cannot be written";
        case TransferError::KeyFileUnreadable: return "the key file cannot be read";
        case TransferError::KeyFileMalformed: return "the key file is not a certificate with an RSA public key";
        case TransferError::KeyRejected: return "the key file's RSA key is longer than 33 bytes";
        case TransferError::WrapFailed: return "the file key cannot be wrapped or unwrapped with the key file";
        case TransferError::BadHeader: return "the transfer file's header lengths are invalid";
        case TransferError::Truncated: return "the transfer file is shorter than its header says";
        case TransferError::WrongKey: return "the transfer file was not made for this key file";
        case TransferError::TaxpayerIdTooLong: return "the taxpayer number is longer than 27 characters";
        case TransferError::NoRandomSource: return "no random file key could be drawn";
        case TransferError::PathConflict: return "the input's name leaves no room for the intermediate zip archive";
        case TransferError::TooLarge: return "the zip archive is too large for a transfer file";
        case TransferError::ContentTooLarge: return "the transfer file unpacks to more than 64 MB, more than a batch result holds";
    }
    return "unknown transfer error";
}

void ReplaceExtension(std::string& path, std::string_view extension) {
    // Counts characters and does not look for a dot: "data.json" with ".zip" becomes "data..zip".
    if (path.size() >= 4) path.replace(path.size() - 4, 4, extension);
}

std::string TransferTargetPath(const std::string& target, const std::string& inputPath, std::string_view extension) {
    // A bare ".DAT" has only four characters and is therefore taken as a folder name, not as a
    // file without a stem.
    if (target.size() >= 5 && EndsWithIgnoringCase(target, extension)) return target;
    bool backslashes = target.find('\\') != std::string::npos && target.find('/') == std::string::npos;
    std::string path = target;
    // A separator is added only when the target does not already end in one of either kind.
    if (path.empty() || (path.back() != '/' && path.back() != '\\')) path += backslashes ? '\\' : '/';
    std::size_t separator = inputPath.find_last_of("/\\");
    std::string name = separator == std::string::npos ? inputPath : inputPath.substr(separator + 1);
    // Target "out" with input "/in/res.DAT" and ".xml" gives "out/res.xml". An input name under
    // four characters keeps its name without the extension.
    ReplaceExtension(name, extension);
    return path + name;
}

std::int32_t PackTransferFile(const std::string& taxpayerId, const std::string& sourcePath, std::string& targetPath,
                              const std::string& keyFilePath, TransferError* error) {
    // Stands in when the caller passes no error pointer, so that Run can write its result without
    // a null check.
    TransferError ignored;
    return Packer(taxpayerId, sourcePath, targetPath, keyFilePath).Run(error ? *error : ignored);
}

std::int32_t UnpackTransferFile(const std::string& transferPath, std::string& targetPath,
                                const std::string& keyFilePath, TransferError* error) {
    TransferError ignored;
    return Unpacker(transferPath, targetPath, keyFilePath).Run(error ? *error : ignored);
}

}  // namespace velto
