// libzip behind the two zip entry points. The extracted file is written beside its target under a
// temporary name and renamed into place, so a damaged archive never leaves half a file behind.
#include "platform/zip/ZipFile.h"

#include <zip.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string_view>
#include <vector>

namespace platform::zip {
namespace {

// Packs one file, or one source read through a callback, into a zip archive, and extracts the
// first file entry of an archive. The two packing calls differ in the libzip source they build;
// WriteOneEntry does the rest for both. libzip reads that source during zip_close, so whatever the
// source refers to must live until then. Extraction inflates into a temporary file beside the
// target, counting bytes, and renames it at the end. The archive deleter discards instead of
// closing, so an early return drops pending changes.
struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ArchivePtr = std::unique_ptr<zip_t, ArchiveCloser>;

// UnzipOneFile declares its entry after its archive, so the entry is closed before the archive is
// discarded.
struct EntryCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using EntryPtr = std::unique_ptr<zip_file_t, EntryCloser>;

// "/data/out/a.xml" gives "a.xml", a path without a slash is returned whole, and one ending in a
// slash gives an empty name.
std::string FileNamePart(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Tries a real open, so the answer is the system's for this process. ZipOneFile asks before the
// archive is touched, which leaves an existing archive as it was when the source cannot be read.
bool IsReadableFile(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

// write may take fewer bytes than asked, so the loop goes on from where it stopped: if 40000 of
// 65536 bytes are taken, the next call offers the remaining 25536. An interrupted call is
// repeated; a size of 0 succeeds at once.
bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Index of the first entry that is a file (not a folder), or -1.
zip_int64_t FirstFileEntry(zip_t* archive) {
    zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), 0);
        if (name == nullptr) continue;
        std::string_view n(name);
        // A folder entry is known by its trailing slash: "docs/" is passed over, "docs/a.xml" is
        // taken. An empty name counts as a file, and the test for it must come first because
        // back() needs a character.
        if (n.empty() || n.back() != '/') return i;
    }
    return -1;
}

}  // namespace

const char* ZipResultText(ZipResult result) {
    switch (result) {
        case ZipResult::Ok: return "ok";
        case ZipResult::SourceUnreadable: return "the file to pack cannot be read";
        case ZipResult::ArchiveUnwritable: return "the zip archive cannot be written";
        case ZipResult::ArchiveUnreadable: return "the zip archive cannot be read";
        case ZipResult::NoEntry: return "the zip archive holds no file";
        case ZipResult::EntryDamaged: return "the file in the zip archive is damaged";
        case ZipResult::TargetUnwritable: return "the extracted file cannot be written";
        case ZipResult::TooLarge: return "the file in the zip archive is larger than allowed";
    }
    // Reached only by a value outside the enumerators.
    return "unknown zip result";
}

namespace {

// The archive's mode before anything is written to it: the library writes a temporary file beside it
// and gives it the mode of the file it replaces.
bool MakeOwnerOnly(const std::string& path) {
    // There is no O_TRUNC, so an existing archive keeps its content until the library replaces it.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // The mode given to open counts only for a file it creates; an archive that was already there
    // needs fchmod.
    const bool ok = ::fchmod(fd, 0600) == 0;
    // close stands first in the condition so that the descriptor is released even when fchmod
    // failed.
    return ::close(fd) == 0 && ok;
}

// `state` is the address of ZipOptions::progress. The callback is registered only when that
// function is set, since calling an empty std::function throws.
void ReportProgress(zip_t*, double done, void* state) {
    const auto& progress = *static_cast<const std::function<void(double)>*>(state);
    progress(done);
}

}  // namespace

namespace {

// One entry from `makeSource` into a new archive at archivePath.
ZipResult WriteOneEntry(const std::string& archivePath, const std::string& entryName,
                        const std::function<zip_source_t*(zip_t*)>& makeSource, const ZipOptions& options) {
    // Must be asked before MakeOwnerOnly, which creates the file and would make the answer true
    // every time.
    const bool existed = ::access(archivePath.c_str(), F_OK) == 0;
    if (options.ownerOnly && !MakeOwnerOnly(archivePath)) return ZipResult::ArchiveUnwritable;
    // An archive this call created and could not complete does not stay behind empty.
    auto fail = [&](ZipResult result) {
        if (options.ownerOnly && !existed) ::unlink(archivePath.c_str());
        return result;
    };
    int error = 0;
    // ZIP_TRUNCATE starts with no entries whatever the file holds, including the empty file
    // MakeOwnerOnly may just have created.
    ArchivePtr archive(zip_open(archivePath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error));
    if (!archive) return fail(ZipResult::ArchiveUnwritable);
    zip_source_t* source = makeSource(archive.get());
    if (source == nullptr) return fail(ZipResult::SourceUnreadable);
    // The archive takes over the source only when this succeeds. On failure it is still ours to
    // free; after success, freeing it here would free it twice.
    const zip_int64_t entry = zip_file_add(archive.get(), entryName.c_str(), source, ZIP_FL_OVERWRITE);
    if (entry < 0) {
        zip_source_free(source);
        return fail(ZipResult::ArchiveUnwritable);
    }
    // `stored` wins over `level`: stored with level 9 gives ZIP_CM_STORE and 0, level 9 alone
    // gives deflate at 9. With neither set the call is skipped and the library's default stands.
    if ((options.stored || options.level > 0) &&
        zip_set_file_compression(archive.get(), static_cast<zip_uint64_t>(entry),
                                 options.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                 options.stored ? 0 : static_cast<zip_uint32_t>(options.level)) != 0)
        return fail(ZipResult::ArchiveUnwritable);
    // The library keeps only the pointer, so options.progress must outlive zip_close; it does, as
    // the caller's options last for the whole call. 0.01 asks for reports in steps of about one
    // percent.
    if (options.progress)
        zip_register_progress_callback_with_state(archive.get(), 0.01, ReportProgress, nullptr,
                                                  const_cast<std::function<void(double)>*>(&options.progress));
    // zip_close reads the source and writes the archive; on failure the archive stays open for discard.
    if (zip_close(archive.get()) != 0) return fail(ZipResult::ArchiveUnwritable);
    // A successful zip_close has freed the handle, so the deleter must not see it again.
    archive.release();
    // Whatever the library did with the mode, a private archive ends private.
    if (options.ownerOnly && ::chmod(archivePath.c_str(), 0600) != 0) return ZipResult::ArchiveUnwritable;
    return ZipResult::Ok;
}

// State that libzip passes back to ReadEntry with each command. It refers to the caller's
// ZipEntrySource without copying it, and ZipOneEntry keeps it alive until WriteOneEntry has closed
// or discarded the archive.
struct EntryReading {
    const ZipEntrySource& source;
    std::uint64_t offset = 0;
    zip_error_t error{};
};

// The library's source interface over the caller's reads: what a file's source tells of the file
// (size, date, mode as a Unix host keeps it), so that both write the same entry.
zip_int64_t ReadEntry(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    EntryReading& reading = *static_cast<EntryReading*>(state);
    switch (command) {
    // Each open starts again at the beginning, so the source can be read more than once.
    case ZIP_SOURCE_OPEN: reading.offset = 0; return 0;
    case ZIP_SOURCE_READ: {
        // Never asks the caller for bytes past the stated size. With size 100000 and requests of
        // 65536, the reads give 65536, 34464 and then 0, which tells the library that the data has
        // ended; the callback is not called for that last one.
        const std::uint64_t n = std::min<std::uint64_t>(length, reading.source.size - reading.offset);
        if (n > 0 && !reading.source.read(reading.offset, data, static_cast<std::size_t>(n))) {
            // The error is stored here because the library fetches it later with ZIP_SOURCE_ERROR.
            zip_error_set(&reading.error, ZIP_ER_READ, EIO);
            return -1;
        }
        reading.offset += n;
        return static_cast<zip_int64_t>(n);
    }
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_FREE: return 0;
    case ZIP_SOURCE_STAT: {
        // The macro checks that the library's buffer is large enough for the structure; when it is
        // not, it records the error and gives null.
        zip_stat_t* stat = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &reading.error);
        if (stat == nullptr) return -1;
        zip_stat_init(stat);
        stat->size = reading.source.size;
        stat->mtime = reading.source.modified;
        // The library uses only the fields whose bits are set in `valid`.
        stat->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_GET_FILE_ATTRIBUTES: {
        zip_file_attributes_t* attributes = ZIP_SOURCE_GET_ARGS(zip_file_attributes_t, data, length, &reading.error);
        if (attributes == nullptr) return -1;
        attributes->valid |= ZIP_FILE_ATTRIBUTES_HOST_SYSTEM | ZIP_FILE_ATTRIBUTES_EXTERNAL_FILE_ATTRIBUTES;
        attributes->host_system = ZIP_OPSYS_UNIX;
        // Unix modes sit in the upper 16 bits of the zip attributes: a regular file with mode 0644
        // is 0x81A4 and becomes 0x81A40000.
        attributes->external_file_attributes = reading.source.mode << 16;
        return sizeof(zip_file_attributes_t);
    }
    case ZIP_SOURCE_ERROR: return zip_error_to_data(&reading.error, data, length);
    case ZIP_SOURCE_SUPPORTS:
        // Every command named here needs its case above; -1 ends the list.
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_GET_FILE_ATTRIBUTES, -1);
    default: zip_error_set(&reading.error, ZIP_ER_OPNOTSUPP, 0); return -1;
    }
}

}  // namespace

ZipResult ZipOneFile(const std::string& sourcePath, const std::string& archivePath, const ZipOptions& options) {
    if (!IsReadableFile(sourcePath)) return ZipResult::SourceUnreadable;
    return WriteOneEntry(archivePath, FileNamePart(sourcePath),
                         [&sourcePath](zip_t* archive) { return zip_source_file(archive, sourcePath.c_str(), 0, 0); }, options);
}

ZipResult ZipOneEntry(const ZipEntrySource& source, const std::string& archivePath, const ZipOptions& options) {
    // An empty function is refused before the archive is touched; otherwise it would throw from
    // inside the library's read.
    if (!source.read) return ZipResult::SourceUnreadable;
    EntryReading reading{source};
    zip_error_init(&reading.error);
    const ZipResult result = WriteOneEntry(archivePath, source.name,
                                           [&reading](zip_t* archive) { return zip_source_function(archive, ReadEntry, &reading); },
                                           options);
    // Comes after WriteOneEntry, because the library can still ask for the error while the archive
    // is being closed or discarded.
    zip_error_fini(&reading.error);
    return result;
}

ZipResult UnzipOneFile(const std::string& archivePath, const std::string& targetPath, std::uint64_t maxBytes) {
    int error = 0;
    // ZIP_CHECKCONS adds stricter consistency checks, so an archive that contradicts itself
    // already fails to open.
    ArchivePtr archive(zip_open(archivePath.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error));
    if (!archive) return ZipResult::ArchiveUnreadable;
    zip_int64_t index = FirstFileEntry(archive.get());
    if (index < 0) return ZipResult::NoEntry;
    zip_stat_t stat;
    zip_stat_init(&stat);
    // Turns down an oversized entry before any file is created. An entry without a known size
    // passes on to the count in the loop.
    if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(index), 0, &stat) == 0 &&
        (stat.valid & ZIP_STAT_SIZE) != 0 && stat.size > maxBytes)
        return ZipResult::TooLarge;
    EntryPtr entry(zip_fopen_index(archive.get(), static_cast<zip_uint64_t>(index), 0));
    if (!entry) return ZipResult::EntryDamaged;

    std::string temporary = targetPath + ".XXXXXX";
    // mkstemp writes the chosen name over the X characters, so it needs a writable buffer with its
    // own terminating zero.
    std::vector<char> name(temporary.begin(), temporary.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0) return ZipResult::TargetUnwritable;
    // Only for use while fd is open; the failures after the close below remove the file
    // themselves.
    auto fail = [&](ZipResult result) {
        ::close(fd);
        ::unlink(name.data());
        return result;
    };
    std::vector<char> buffer(64 * 1024);
    std::uint64_t written = 0;
    for (;;) {
        zip_int64_t n = zip_fread(entry.get(), buffer.data(), buffer.size());
        // A wrong checksum can show only once the entry has been read to its end, so the data
        // counts as whole only after a read has returned 0.
        if (n < 0) return fail(ZipResult::EntryDamaged);
        if (n == 0) break;
        // The stated size is the archive's own word; the inflated bytes are counted as well.
        written += static_cast<std::uint64_t>(n);
        // Tested before the write, so the temporary file never grows past maxBytes; exactly
        // maxBytes is still allowed.
        if (written > maxBytes) return fail(ZipResult::TooLarge);
        if (!WriteAll(fd, buffer.data(), static_cast<std::size_t>(n))) return fail(ZipResult::TargetUnwritable);
    }
    // Some file systems report a failed write only at close, so this is checked before the target
    // is replaced.
    if (::close(fd) != 0) {
        ::unlink(name.data());
        return ZipResult::TargetUnwritable;
    }
    // Both names are in the same folder, so the rename replaces the target in one step.
    if (std::rename(name.data(), targetPath.c_str()) != 0) {
        ::unlink(name.data());
        return ZipResult::TargetUnwritable;
    }
    return ZipResult::Ok;
}

}  // namespace platform::zip
