// Bounded reading of image files: size, kind and declared page first, the bytes only then.
#include "platform/image/ImageFileRead.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <memory>

#include "platform/image/PageLimits.h"

namespace platform::image {
namespace {

// Decides from a file's size and first bytes whether it can be a scanned page before the bulk of
// it is read. Both public entry points open the file and run the same Check(), which tests for a
// regular file, a known signature, the byte limit and the declared page, in that order.
// ReadImageFile() then goes on reading behind the head bytes that Check() left in its buffer. PGM,
// PNG and BMP sizes are parsed from that head; a TIFF is opened through libtiff, as its directory
// may lie anywhere in the file.
std::uint32_t Little(std::string_view bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

// Most significant byte first, as PNG stores numbers: 00 00 04 00 gives 1024. The index is not
// checked, so callers test the length beforehand.
std::uint32_t Big(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// Reads the next header number of a PGM file, skipping blanks and comments.
bool ReadPgmNumber(std::string_view bytes, std::size_t& at, long long& value) {
    // Blanks and comments may alternate any number of times, so after a comment the loop starts
    // over with the blanks.
    for (;;) {
        while (at < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[at]))) ++at;
        if (at < bytes.size() && bytes[at] == '#') {
            while (at < bytes.size() && bytes[at] != '\n') ++at;
            continue;
        }
        break;
    }
    // A sign is no digit, so negative numbers are refused here, as is a header that ends early.
    if (at >= bytes.size() || !std::isdigit(static_cast<unsigned char>(bytes[at]))) return false;
    value = 0;
    while (at < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[at]))) {
        value = value * 10 + (bytes[at++] - '0');
        // Tested after each digit, so a long run of digits is refused before the value can
        // overflow.
        if (value > kMaxImagePixels) return false;
    }
    return true;
}

// The size in a TIFF file's first directory, read through libtiff without its messages.
int QuietTiffHandler(TIFF*, void*, const char*, const char*, va_list) { return 1; }

bool TiffPageSize(const std::string& path, long long& width, long long& height) {
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    // Handlers set in the open options apply to this one file, leaving libtiff's global handlers
    // as other code set them. Returning 1 tells libtiff that the message is dealt with.
    TIFFOpenOptionsSetErrorHandlerExtR(options, QuietTiffHandler, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, QuietTiffHandler, nullptr);
    // "m": no memory map of what may be a very large file; the directory is read where it lies.
    std::unique_ptr<TIFF, void (*)(TIFF*)> tiff(TIFFOpenExt(path.c_str(), "rm", options), TIFFClose);
    TIFFOpenOptionsFree(options);
    if (!tiff) return false;
    // A missing size tag leaves its 0 in place, which the page size test in Check() then refuses.
    std::uint32_t w = 0, h = 0;
    TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &h);
    width = w;
    height = h;
    return true;
}

// Owns the descriptor and closes it on every return path. Copying is barred because two owners
// would close the same descriptor twice. A failed open leaves -1, which Check() tests for.
struct FileHandle {
    int fd;
    // O_NONBLOCK keeps the open from waiting on a named pipe that has no writer; Check() then
    // refuses the pipe as no regular file.
    explicit FileHandle(const std::string& path) : fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {}
    ~FileHandle() {
        if (fd >= 0) ::close(fd);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
};

// Reads up to `count` bytes from `offset` on; false on a read error.
bool ReadAt(int fd, std::string& into, std::size_t offset, std::size_t count) {
    const std::size_t start = into.size();
    // Appends behind what the buffer already holds; the size is cut back at the end to the bytes
    // that really came.
    into.resize(start + count);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::pread(fd, into.data() + start + done, count - done, static_cast<off_t>(offset + done));
        // A signal interrupted the call before any data came, so the same part is asked for again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        // The file ended early, which is no error here: the buffer just comes out shorter than
        // asked for.
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    into.resize(start + done);
    return true;
}

// `head` has to come in empty, since the file's first bytes are appended to it and the signature
// is looked for at its start.
ImageFileStatus Check(const std::string& path, int fd, std::string& head, long long& size, ImageFileKind& kind,
                      std::string& error) {
    kind = ImageFileKind::None;
    struct stat info{};
    // Looks at the open descriptor, not the path, so type and size belong to the very file the
    // bytes are read from.
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = "cannot read " + path;
        return ImageFileStatus::CannotOpen;
    }
    size = info.st_size;
    if (!ReadAt(fd, head, 0, static_cast<std::size_t>(std::min<long long>(size, kImageHeadBytes)))) {
        error = "cannot read " + path;
        return ImageFileStatus::CannotOpen;
    }
    // The kind is settled before the byte limit, so a huge file of another sort is reported as no
    // image, not as too large.
    kind = ImageFileKindOf(head);
    if (kind == ImageFileKind::None) {
        error = path + " is none of binary PGM (P5), PNG, BMP or TIFF";
        return ImageFileStatus::NotImage;
    }
    if (size > kMaxImageFileBytes) {
        error = path + " is " + std::to_string(size) + " bytes, larger than any scanned page (at most " +
                std::to_string(kMaxImageFileBytes) + ")";
        return ImageFileStatus::TooLarge;
    }
    long long width = 0, height = 0;
    const bool declared = kind == ImageFileKind::Tiff ? TiffPageSize(path, width, height)
                                                      : DeclaredPageSize(kind, head, width, height);
    if (!declared) {
        error = "bad image file " + path;
        return ImageFileStatus::NotImage;
    }
    if (!FitsScannedPage(width, height, error)) {
        error = path + ": " + error;
        // A zero or negative side means the header describes no picture at all; only a real but
        // oversized page counts as too large.
        return width > 0 && height > 0 ? ImageFileStatus::TooLarge : ImageFileStatus::NotImage;
    }
    return ImageFileStatus::Ok;
}

}  // namespace

ImageFileKind ImageFileKindOf(std::string_view head) {
    if (head.size() >= 2 && head[0] == 'P' && head[1] == '5') return ImageFileKind::Pgm;
    if (head.size() >= 8 && png_sig_cmp(reinterpret_cast<png_const_bytep>(head.data()), 0, 8) == 0)
        return ImageFileKind::Png;
    if (head.size() >= 2 && head[0] == 'B' && head[1] == 'M') return ImageFileKind::Bmp;
    // The lengths are given because each signature contains a zero byte, at which a view made from
    // the bare literal would end.
    if (head.size() >= 4 && (head.substr(0, 4) == std::string_view("II*\0", 4) || head.substr(0, 4) == std::string_view("MM\0*", 4)))
        return ImageFileKind::Tiff;
    return ImageFileKind::None;
}

bool ParsePgmHeader(std::string_view bytes, long long& width, long long& height, long long& maxValue,
                    std::size_t& samplesAt) {
    std::size_t at = 2;
    if (bytes.size() < 2 || bytes[0] != 'P' || bytes[1] != '5') return false;
    if (!ReadPgmNumber(bytes, at, width) || !ReadPgmNumber(bytes, at, height) || !ReadPgmNumber(bytes, at, maxValue) ||
        at >= bytes.size() || !std::isspace(static_cast<unsigned char>(bytes[at])))
        return false;
    // Exactly one whitespace byte ends the header. Skipping more could swallow samples whose
    // values happen to be 10 or 32. In "P5 2 1 255\n" the line end is at 10, so the samples start
    // at 11.
    samplesAt = at + 1;
    return true;
}

bool DeclaredPageSize(ImageFileKind kind, std::string_view head, long long& width, long long& height) {
    switch (kind) {
        case ImageFileKind::Pgm: {
            long long maxValue = 0;
            std::size_t samplesAt = 0;
            // Only the head is parsed, so the PGM header, comments included, has to end within the
            // first kImageHeadBytes bytes.
            return ParsePgmHeader(head, width, height, maxValue, samplesAt);
        }
        case ImageFileKind::Png:
            // The signature, then the IHDR chunk: length, type, width and height (big-endian).
            if (head.size() < 24 || head.substr(12, 4) != "IHDR") return false;
            // 8 signature bytes, 4 of length and 4 of type put the width at 16 and the height at
            // 20, so 24 bytes are enough.
            width = Big(head, 16);
            height = Big(head, 20);
            return true;
        case ImageFileKind::Bmp: {
            constexpr std::size_t kFileHeader = 14;
            if (head.size() < kFileHeader + 12) return false;
            const std::uint32_t headerSize = Little(head, kFileHeader, 4);
            if (headerSize == 12) {  // the old header: unsigned 16-bit sizes
                width = Little(head, kFileHeader + 4, 2);
                height = Little(head, kFileHeader + 6, 2);
                return true;
            }
            if (headerSize < 40 || head.size() < kFileHeader + 16) return false;
            // The cast to a signed type comes before widening: a height stored as 0xFFFFFC18
            // becomes -1000 and then 1000, where widening alone would give 4294966296.
            width = static_cast<std::int32_t>(Little(head, kFileHeader + 4, 4));
            height = static_cast<std::int32_t>(Little(head, kFileHeader + 8, 4));
            if (height < 0) height = -height;  // rows stored top-down
            return true;
        }
        // Check() sends TIFF files to TiffPageSize() instead, since their size need not lie in the
        // head.
        case ImageFileKind::Tiff:
        case ImageFileKind::None: break;
    }
    return false;
}

ImageFileStatus CheckImageFile(const std::string& path, ImageFileKind& kind, std::string& error) {
    FileHandle file(path);
    std::string head;
    long long size = 0;
    return Check(path, file.fd, head, size, kind, error);
}

ImageFileStatus ReadImageFile(const std::string& path, std::string& bytes, ImageFileKind& kind, std::string& error) {
    FileHandle file(path);
    // Check() appends to this buffer, so old content would be taken for the start of the file.
    bytes.clear();
    long long size = 0;
    const ImageFileStatus status = Check(path, file.fd, bytes, size, kind, error);
    if (status != ImageFileStatus::Ok) {
        bytes.clear();
        return status;
    }
    // The bytes held so far are exactly the start of the file, so their count is also the offset
    // to go on from. A file that fitted into the head needs no second read, and one that has grown
    // since is read only up to the size that was checked.
    if (static_cast<long long>(bytes.size()) < size &&
        !ReadAt(file.fd, bytes, bytes.size(), static_cast<std::size_t>(size) - bytes.size())) {
        bytes.clear();
        error = "cannot read " + path;
        return ImageFileStatus::CannotOpen;
    }
    return ImageFileStatus::Ok;
}

}  // namespace platform::image
