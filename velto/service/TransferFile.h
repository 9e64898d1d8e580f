// The .DAT transfer files of batch certification: a 48-byte header, the DES file key wrapped with the
// RSA key of the enterprise's KEY.DAT, and the zip archive of the payload DES-ECB encrypted under the
// file key.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace velto {

// The header as it lies in the file: little-endian, no gaps.
#pragma pack(push, 1)
struct TransferFileHeader {
    char Magic[2];                   // "RZ"
    std::uint16_t Version;           // 0x0100
    std::uint32_t TotalLength;       // 48 + WrappedKeyLength + ZipLength rounded up to 8: the whole file
    std::uint8_t KeyTag;             // 3
    std::uint16_t WrappedKeyLength;  // bytes of the wrapped file key, at most 128
    std::uint8_t BodyTag;            // 16
    std::uint32_t ZipLength;         // bytes of the zip archive, without the padding of its last block
    char TaxpayerId[28];             // NUL-terminated, the rest zero
    std::uint32_t Reserved;          // 0
};
#pragma pack(pop)

static_assert(std::endian::native == std::endian::little, "the header is copied to and from the file as is");
static_assert(sizeof(TransferFileHeader) == 48);
static_assert(offsetof(TransferFileHeader, Version) == 2);
static_assert(offsetof(TransferFileHeader, TotalLength) == 4);
static_assert(offsetof(TransferFileHeader, KeyTag) == 8);
static_assert(offsetof(TransferFileHeader, WrappedKeyLength) == 9);
static_assert(offsetof(TransferFileHeader, BodyTag) == 11);
static_assert(offsetof(TransferFileHeader, ZipLength) == 12);
static_assert(offsetof(TransferFileHeader, TaxpayerId) == 16);
static_assert(offsetof(TransferFileHeader, Reserved) == 44);

inline constexpr std::uint16_t kTransferVersion = 0x0100;
inline constexpr std::uint8_t kTransferKeyTag = 3;
inline constexpr std::uint8_t kTransferBodyTag = 16;
inline constexpr std::size_t kMaxWrappedKeyLength = 128;
inline constexpr std::size_t kMaxTransferTaxpayerIdLength = sizeof(TransferFileHeader::TaxpayerId) - 1;

// Why a pack or unpack produced nothing.
enum class TransferError {
    None,
    SourceUnreadable,    // the file to pack, or the transfer file, cannot be opened
    ZipFailed,           // the zip archive could not be made or extracted
    OutputUnwritable,    // the transfer file, the archive or the target cannot be written
    KeyFileUnreadable,   // KEY.DAT is missing or cannot be read
    KeyFileMalformed,    // KEY.DAT is empty or not a certificate with an RSA public key
    KeyRejected,         // a key number is too long for the RSA layer
    WrapFailed,          // the file key could not be wrapped or unwrapped with the key
    BadHeader,           // the header's lengths are out of range or do not add up
    Truncated,           // the transfer file is shorter than its header says
    WrongKey,            // the unwrapped file key is not 8 bytes: made for another key file
    TaxpayerIdTooLong,   // more than 27 characters
    NoRandomSource,      // no file key could be drawn
    PathConflict,        // the packer's archive would replace the source or leave its folder
    TooLarge,            // the archive does not fit the header's 32-bit lengths
    ContentTooLarge,     // the archive's file unpacks to more than a batch result can hold
};

// The most a transfer file may unpack to: a batch result of a month's invoices is a few megabytes,
// while a small crafted archive can inflate to gigabytes.
inline constexpr std::uint64_t kMaxTransferContentBytes = 64ULL * 1024 * 1024;

const char* TransferErrorText(TransferError error);

// Replaces the last four characters of the path by the four-character extension (".zip", ".DAT",
// ".xml"), whatever they were; paths shorter than four characters stay as they are.
void ReplaceExtension(std::string& path, std::string_view extension);

// The output path: the target itself when it has at least five characters and ends in the extension
// (any case); otherwise the target as a folder, the input's file-name part, and the extension in place
// of that name's last four characters. The folder separator is "\" for a target written with
// backslashes only, else "/".
std::string TransferTargetPath(const std::string& target, const std::string& inputPath, std::string_view extension);

// Packs sourcePath (zipped first into the source path with ".zip" in place of its last four
// characters; that archive stays on disk) for the enterprise whose KEY.DAT is keyFilePath.
// targetPath is settled as TransferTargetPath(targetPath, sourcePath, ".DAT") once the key is wrapped.
// Returns the TotalLength written, or 0 with nothing written and *error set.
std::int32_t PackTransferFile(const std::string& taxpayerId, const std::string& sourcePath, std::string& targetPath,
                              const std::string& keyFilePath, TransferError* error = nullptr);

// Unpacks a transfer file made for the KEY.DAT at keyFilePath into
// TransferTargetPath(targetPath, transferPath, ".xml"), through a private temporary archive that is
// removed afterwards. Returns ZipLength, or -1 with *error set; the target is written only when the
// whole file was read and extracted.
std::int32_t UnpackTransferFile(const std::string& transferPath, std::string& targetPath,
                                const std::string& keyFilePath, TransferError* error = nullptr);

}  // namespace velto
