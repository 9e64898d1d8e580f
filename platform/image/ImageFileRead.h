// Image files read with their size known before their bytes: the file's size and the page size its
// header declares are checked first, and a file that is no image, or one larger than a scanned page,
// is refused without reading further (a gigabyte that is no image costs a few kilobytes).
#pragma once

#include <string>
#include <string_view>

namespace platform::image {

enum class ImageFileKind { None, Pgm, Png, Bmp, Tiff };

// The kind of an image file by its first bytes.
ImageFileKind ImageFileKindOf(std::string_view head);

// How many bytes of the front of a file are looked at before the rest is read.
constexpr std::size_t kImageHeadBytes = 64 * 1024;

enum class ImageFileStatus {
    Ok,
    CannotOpen,  // missing, unreadable, or not a plain file
    NotImage,    // none of the formats, or a header that cannot be read
    TooLarge,    // the file, or the page its header declares, is larger than a scanned page
};

// The page size the header of a PGM, PNG or BMP file declares; false when the header cannot be read
// from `head` (TIFF files keep their size in a directory anywhere in the file: see ImageFileCheck).
bool DeclaredPageSize(ImageFileKind kind, std::string_view head, long long& width, long long& height);

// The header of a binary PGM file: its size, the largest sample value and where the samples start.
bool ParsePgmHeader(std::string_view bytes, long long& width, long long& height, long long& maxValue,
                    std::size_t& samplesAt);

// Looks at the file's size and header: Ok with its kind when it is an image of one of the formats
// whose declared page fits; otherwise the status and a message naming the file.
ImageFileStatus CheckImageFile(const std::string& path, ImageFileKind& kind, std::string& error);

// CheckImageFile, then the whole file into `bytes` (only when the check passed).
ImageFileStatus ReadImageFile(const std::string& path, std::string& bytes, ImageFileKind& kind, std::string& error);

}  // namespace platform::image
