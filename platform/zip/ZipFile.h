// One file into a zip archive and back out, the two things the transfer files ask of a zip library.
// Every failure comes back as a result code; nothing is thrown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

namespace platform::zip {

enum class ZipResult {
    Ok,
    SourceUnreadable,    // the file to pack cannot be read
    ArchiveUnwritable,   // the archive cannot be created or written
    ArchiveUnreadable,   // not a zip archive, or it cannot be opened
    NoEntry,             // the archive holds no file
    EntryDamaged,        // the entry cannot be inflated or fails its checksum
    TargetUnwritable,    // the extracted file cannot be written
    TooLarge,            // the file in the archive is larger than the caller allows
};

// What an archive may unpack to unless the caller says otherwise: far above any result file, backup or
// refund data the system exchanges, far below what a small crafted archive can inflate to.
inline constexpr std::uint64_t kDefaultMaxExtractedBytes = 512ULL * 1024 * 1024;

// A short English description of the result, for logs and the command-line tool.
const char* ZipResultText(ZipResult result);

// How an archive is written.
struct ZipOptions {
    int level = 0;           // deflate level 1 (fastest) to 9 (smallest); 0 the library's default
    bool stored = false;     // kept as it is, not deflated: for data that does not compress (encrypted)
    bool ownerOnly = false;  // the archive readable and writable by its owner only (mode 0600)
    // Told how far the archive is written (0 to 1) while the library reads the source.
    std::function<void(double done)> progress;
};

// Packs sourcePath into a new archive at archivePath (an existing file there is replaced), as one
// deflated entry named after the source's file-name part.
ZipResult ZipOneFile(const std::string& sourcePath, const std::string& archivePath, const ZipOptions& options = {});

// A file whose bytes the caller reads itself (one another layer holds open), packed as a file of that
// name, size, date and mode is.
struct ZipEntrySource {
    std::string name;
    std::uint64_t size = 0;
    std::time_t modified = 0;
    std::uint32_t mode = 0;  // the file's mode bits (type and permissions)
    // Fills `data` with `size` bytes from `offset`; false when they cannot be read.
    std::function<bool(std::uint64_t offset, void* data, std::size_t size)> read;
};

// Packs the source into a new archive at archivePath as ZipOneFile packs a file.
ZipResult ZipOneEntry(const ZipEntrySource& source, const std::string& archivePath, const ZipOptions& options = {});

// Writes the archive's first file entry to targetPath (replacing it). The entry's own name is never
// used as a path. An entry whose size (as stated, or as it inflates) passes maxBytes is TooLarge and
// nothing is written. On failure targetPath is left as it was.
ZipResult UnzipOneFile(const std::string& archivePath, const std::string& targetPath,
                       std::uint64_t maxBytes = kDefaultMaxExtractedBytes);

}  // namespace platform::zip
