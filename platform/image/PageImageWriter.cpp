// Uncompressed bitmaps with a grey or black-and-white palette, and TIFF files through libtiff.
#include "platform/image/PageImageWriter.h"

#include <tiffio.h>

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "platform/image/WholeFile.h"

namespace platform::image {
namespace {

// Turns grey or 1-bit pages into files and reports failure as false plus a message. Each public
// writer checks the page size before any output. Grey bitmaps are built whole in memory, whereas
// grey TIFF rows go through libtiff into a temporary file that replaces the target only after a
// successful flush. 1-bit pages are handed to WriteMonoBmp or WriteMonoTiff, and ToBitImage makes
// such a page from a grey one.
constexpr std::uint32_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 40;
// The resolution invoices are scanned at, in dots an inch and in pixels a metre.
constexpr int kDotsPerInch = 200;
// 200 * 10000 / 254 = 7874, rounded down.
constexpr std::uint32_t kPixelsPerMetre = kDotsPerInch * 10000 / 254;

void PutLittle(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

bool SizeOk(int width, int height, std::string& error) {
    // Widened before multiplying, because a product such as 50000 * 50000 does not fit an int.
    if (width <= 0 || height <= 0 || static_cast<long long>(width) * height > kMaxImagePixels) {
        error = "unsupported image size";
        return false;
    }
    return true;
}

// File and information headers of a bottom-up bitmap with a palette of `colours` entries.
std::string BmpHeaders(int width, int height, int bits, std::uint32_t rowBytes, std::uint32_t colours) {
    // Each palette entry takes 4 bytes, so 256 colours put the pixels at 14 + 40 + 1024 = 1078.
    const std::uint32_t pixelOffset = kFileHeaderSize + kInfoHeaderSize + 4 * colours;
    const std::uint32_t imageSize = rowBytes * static_cast<std::uint32_t>(height);
    std::string out;
    out += "BM";
    PutLittle(out, pixelOffset + imageSize, 4);
    PutLittle(out, 0, 4);
    PutLittle(out, pixelOffset, 4);
    PutLittle(out, kInfoHeaderSize, 4);
    PutLittle(out, static_cast<std::uint32_t>(width), 4);
    // A positive height declares bottom-up rows, so the caller has to append the last row first.
    PutLittle(out, static_cast<std::uint32_t>(height), 4);
    PutLittle(out, 1, 2);
    PutLittle(out, static_cast<std::uint32_t>(bits), 2);
    PutLittle(out, 0, 4);  // uncompressed
    PutLittle(out, imageSize, 4);
    PutLittle(out, kPixelsPerMetre, 4);
    PutLittle(out, kPixelsPerMetre, 4);
    PutLittle(out, colours, 4);
    PutLittle(out, 0, 4);
    return out;
}

// Blue, green and red are equal, which makes the entry grey; the fourth byte is reserved and stays
// 0.
void PutPaletteEntry(std::string& out, std::uint8_t grey) {
    out.push_back(static_cast<char>(grey));
    out.push_back(static_cast<char>(grey));
    out.push_back(static_cast<char>(grey));
    out.push_back('\0');
}

// One message for each thread, so a failure reported here does not pick up text from a write on
// another thread.
thread_local std::string t_tiffMessage;

// Each call replaces the previous text, so the last error is the one reported. Messages longer
// than 511 characters are cut off.
void KeepTiffMessage(const char* module, const char* format, va_list args) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    t_tiffMessage = std::string(module != nullptr ? module : "TIFF") + ": " + text;
}

void IgnoreTiffWarning(const char*, const char*, va_list) {}

// Writes a grey TIFF with LZW compression.
bool WriteGreyTiffFile(const std::string& path, const GreyImage& image, std::string& error) {
    TIFFSetErrorHandler(KeepTiffMessage);
    TIFFSetWarningHandler(IgnoreTiffWarning);
    // Without this, a failure that libtiff says nothing about would show the message of an earlier
    // write.
    t_tiffMessage.clear();
    const std::string temporary = TemporaryBeside(path);
    bool ok = false;
    {
        std::unique_ptr<TIFF, void (*)(TIFF*)> tiff(TIFFOpen(temporary.c_str(), "w"), TIFFClose);
        if (tiff) {
            TIFF* t = tiff.get();
            TIFFSetField(t, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(image.width));
            TIFFSetField(t, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(image.height));
            TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, static_cast<std::uint16_t>(8));
            TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, static_cast<std::uint16_t>(1));
            TIFFSetField(t, TIFFTAG_PHOTOMETRIC, static_cast<std::uint16_t>(PHOTOMETRIC_MINISBLACK));
            TIFFSetField(t, TIFFTAG_COMPRESSION, static_cast<std::uint16_t>(COMPRESSION_LZW));
            TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
            // The default is worked out from the scanline size, so the width, depth and sample
            // tags must already be set.
            TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0));
            TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
            TIFFSetField(t, TIFFTAG_XRESOLUTION, static_cast<float>(kDotsPerInch));
            TIFFSetField(t, TIFFTAG_YRESOLUTION, static_cast<float>(kDotsPerInch));
            ok = true;
            // Stops at the first row that fails; `ok` then skips the flush and leads to the
            // temporary file being dropped.
            for (int y = 0; y < image.height && ok; ++y) {
                const std::uint8_t* row = image.pixels.data() + static_cast<std::size_t>(y) * image.width;
                // libtiff takes a non-const pointer, hence the cast. Grey rows have no padding, so
                // row y starts at y * width.
                ok = TIFFWriteScanline(t, const_cast<std::uint8_t*>(row), static_cast<std::uint32_t>(y), 0) == 1;
            }
        }
        // TIFFClose returns no result, so the flush is where a late write error can still be
        // noticed.
        if (ok && tiff) ok = TIFFFlush(tiff.get()) == 1;
    }
    if (!ok) {
        DropTemporary(temporary);
        error = "cannot write " + path + (t_tiffMessage.empty() ? "" : ": " + t_tiffMessage);
        return false;
    }
    // The handle's block has ended, so the file is closed before it takes the target's name.
    if (ReplaceWithTemporary(temporary, path)) return true;
    error = "cannot write " + path;
    return false;
}

// A bi-level page through the one 1-bit writer: it states the scanning resolution, and a TIFF page
// takes the fax compression stored pages use.
bool WriteBitPage(const std::string& path, const MonoImage& image, bool bmp, std::string& error) {
    // Checked here as well as in the 1-bit writers, so that a bad size gets its own message
    // instead of "cannot write".
    if (!SizeOk(image.width, image.height, error)) return false;
    // The fields are in declaration order, compression then resolution; the bitmap writer uses
    // only the resolution.
    const MonoWriteOptions options{kTiffGroup4Option, kDotsPerInch};
    if ((bmp ? WriteMonoBmp(path, image, options) : WriteMonoTiff(path, image, options)) == MonoStatus::Ok) return true;
    error = "cannot write " + path;
    return false;
}

}  // namespace

MonoImage ToBitImage(const GreyImage& grey, std::uint8_t threshold) {
    MonoImage out;
    // Negative sizes count as 0 and give an empty image. The zero-filled rows already mean white,
    // so only ink has to be set.
    out.Allocate(std::max(grey.width, 0), std::max(grey.height, 0), 8);
    out.zeroIsWhite = true;
    for (int y = 0; y < grey.height; ++y)
        for (int x = 0; x < grey.width; ++x)
            if (grey.pixels[static_cast<std::size_t>(y) * grey.width + x] < threshold)
                out.Row(y)[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    return out;
}

bool WriteGreyBmp(const std::string& path, const GreyImage& image, std::string& error) {
    if (!SizeOk(image.width, image.height, error)) return false;
    // Rounds up to a multiple of 4, as bitmap rows require: width 13 gives 16.
    const std::uint32_t rowBytes = (static_cast<std::uint32_t>(image.width) + 3) & ~3u;
    std::string out = BmpHeaders(image.width, image.height, 8, rowBytes, 256);
    // Entry i is grey i, so samples can be stored directly as palette indexes.
    for (int i = 0; i < 256; ++i) PutPaletteEntry(out, static_cast<std::uint8_t>(i));
    // Reused for all rows: each copy overwrites just the first `width` bytes, so the padding stays
    // zero.
    std::string row(rowBytes, '\0');
    for (int y = image.height - 1; y >= 0; --y) {
        std::copy_n(image.pixels.begin() + static_cast<std::ptrdiff_t>(y) * image.width, image.width, row.begin());
        out += row;
    }
    if (WriteWholeFile(path, out)) return true;
    error = "cannot write " + path;
    return false;
}

bool WriteBitBmp(const std::string& path, const MonoImage& image, std::string& error) {
    return WriteBitPage(path, image, true, error);
}

bool WriteGreyTiff(const std::string& path, const GreyImage& image, std::string& error) {
    // WriteGreyTiffFile runs only when the size passes; otherwise SizeOk has already set the
    // message.
    return SizeOk(image.width, image.height, error) && WriteGreyTiffFile(path, image, error);
}

bool WriteBitTiff(const std::string& path, const MonoImage& image, std::string& error) {
    return WriteBitPage(path, image, false, error);
}

bool WriteGreyImage(const std::string& path, const GreyImage& image, std::string& error) {
    std::string extension = std::filesystem::path(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The extension has been lowered, so "page.BMP" becomes a bitmap too, while a path without an
    // extension becomes a TIFF.
    return extension == ".bmp" ? WriteGreyBmp(path, image, error) : WriteGreyTiff(path, image, error);
}

}  // namespace platform::image
