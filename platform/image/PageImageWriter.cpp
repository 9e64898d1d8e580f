// Uncompressed bitmaps with a grey or black-and-white palette, and TIFF files through libtiff.
#include "platform/image/PageImageWriter.h"

#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

namespace platform::image {
namespace {

constexpr std::uint32_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 40;
// 200 dots an inch, the resolution invoices are scanned at, in pixels a metre.
constexpr std::uint32_t kPixelsPerMetre = 7874;

void PutLittle(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

bool SizeOk(int width, int height, std::string& error) {
    if (width <= 0 || height <= 0 || static_cast<long long>(width) * height > kMaxImagePixels) {
        error = "unsupported image size";
        return false;
    }
    return true;
}

// A unique name beside the target, in the same folder so the rename stays on one file system.
std::string TemporaryBeside(const std::string& path) {
    static std::atomic<unsigned> counter{0};
    return path + ".part" + std::to_string(::getpid()) + "." + std::to_string(counter++);
}

bool Commit(const std::string& temporary, const std::string& path, std::string& error) {
    std::error_code code;
    std::filesystem::rename(temporary, path, code);
    if (code) {
        std::filesystem::remove(temporary, code);
        error = "cannot write " + path;
        return false;
    }
    return true;
}

bool WriteBytes(const std::string& path, const std::string& bytes, std::string& error) {
    const std::string temporary = TemporaryBeside(path);
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            error = "cannot write " + path;
            return false;
        }
    }
    return Commit(temporary, path, error);
}

// File and information headers of a bottom-up bitmap with a palette of `colours` entries.
std::string BmpHeaders(int width, int height, int bits, std::uint32_t rowBytes, std::uint32_t colours) {
    const std::uint32_t pixelOffset = kFileHeaderSize + kInfoHeaderSize + 4 * colours;
    const std::uint32_t imageSize = rowBytes * static_cast<std::uint32_t>(height);
    std::string out;
    out += "BM";
    PutLittle(out, pixelOffset + imageSize, 4);
    PutLittle(out, 0, 4);
    PutLittle(out, pixelOffset, 4);
    PutLittle(out, kInfoHeaderSize, 4);
    PutLittle(out, static_cast<std::uint32_t>(width), 4);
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

void PutPaletteEntry(std::string& out, std::uint8_t grey) {
    out.push_back(static_cast<char>(grey));
    out.push_back(static_cast<char>(grey));
    out.push_back(static_cast<char>(grey));
    out.push_back('\0');
}

thread_local std::string t_tiffMessage;

void KeepTiffMessage(const char* module, const char* format, va_list args) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    t_tiffMessage = std::string(module != nullptr ? module : "TIFF") + ": " + text;
}

void IgnoreTiffWarning(const char*, const char*, va_list) {}

// Writes one strip-per-row TIFF; `row(y)` gives the bytes of row y.
template <typename RowOf>
bool WriteTiff(const std::string& path, int width, int height, int bits, std::uint16_t photometric,
               std::uint16_t compression, RowOf row, std::string& error) {
    TIFFSetErrorHandler(KeepTiffMessage);
    TIFFSetWarningHandler(IgnoreTiffWarning);
    t_tiffMessage.clear();
    const std::string temporary = TemporaryBeside(path);
    bool ok = false;
    {
        std::unique_ptr<TIFF, void (*)(TIFF*)> tiff(TIFFOpen(temporary.c_str(), "w"), TIFFClose);
        if (tiff) {
            TIFF* t = tiff.get();
            TIFFSetField(t, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(width));
            TIFFSetField(t, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(height));
            TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, static_cast<std::uint16_t>(bits));
            TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, static_cast<std::uint16_t>(1));
            TIFFSetField(t, TIFFTAG_PHOTOMETRIC, photometric);
            TIFFSetField(t, TIFFTAG_COMPRESSION, compression);
            TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
            TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0));
            TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
            TIFFSetField(t, TIFFTAG_XRESOLUTION, 200.0f);
            TIFFSetField(t, TIFFTAG_YRESOLUTION, 200.0f);
            ok = true;
            for (int y = 0; y < height && ok; ++y)
                ok = TIFFWriteScanline(t, const_cast<std::uint8_t*>(row(y)), static_cast<std::uint32_t>(y), 0) == 1;
        }
        if (ok && tiff) ok = TIFFFlush(tiff.get()) == 1;
    }
    if (!ok) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        error = "cannot write " + path + (t_tiffMessage.empty() ? "" : ": " + t_tiffMessage);
        return false;
    }
    return Commit(temporary, path, error);
}

}  // namespace

BitImage ToBitImage(const GreyImage& grey, std::uint8_t threshold) {
    BitImage out;
    out.width = grey.width;
    out.height = grey.height;
    out.bits.assign(out.RowBytes() * static_cast<std::size_t>(std::max(grey.height, 0)), 0);
    for (int y = 0; y < grey.height; ++y)
        for (int x = 0; x < grey.width; ++x)
            if (grey.pixels[static_cast<std::size_t>(y) * grey.width + x] < threshold)
                out.bits[static_cast<std::size_t>(y) * out.RowBytes() + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    return out;
}

bool WriteGreyBmp(const std::string& path, const GreyImage& image, std::string& error) {
    if (!SizeOk(image.width, image.height, error)) return false;
    const std::uint32_t rowBytes = (static_cast<std::uint32_t>(image.width) + 3) & ~3u;
    std::string out = BmpHeaders(image.width, image.height, 8, rowBytes, 256);
    for (int i = 0; i < 256; ++i) PutPaletteEntry(out, static_cast<std::uint8_t>(i));
    std::string row(rowBytes, '\0');
    for (int y = image.height - 1; y >= 0; --y) {
        std::copy_n(image.pixels.begin() + static_cast<std::ptrdiff_t>(y) * image.width, image.width, row.begin());
        out += row;
    }
    return WriteBytes(path, out, error);
}

bool WriteBitBmp(const std::string& path, const BitImage& image, std::string& error) {
    if (!SizeOk(image.width, image.height, error)) return false;
    const std::uint32_t rowBytes = (static_cast<std::uint32_t>(image.RowBytes()) + 3) & ~3u;
    // Palette entry 0 is white and 1 black, so a set bit stays ink.
    std::string out = BmpHeaders(image.width, image.height, 1, rowBytes, 2);
    PutPaletteEntry(out, 255);
    PutPaletteEntry(out, 0);
    std::string row(rowBytes, '\0');
    for (int y = image.height - 1; y >= 0; --y) {
        std::copy_n(image.bits.begin() + static_cast<std::ptrdiff_t>(y * image.RowBytes()), image.RowBytes(), row.begin());
        out += row;
    }
    return WriteBytes(path, out, error);
}

bool WriteGreyTiff(const std::string& path, const GreyImage& image, std::string& error) {
    if (!SizeOk(image.width, image.height, error)) return false;
    return WriteTiff(path, image.width, image.height, 8, PHOTOMETRIC_MINISBLACK, COMPRESSION_LZW,
                     [&](int y) { return image.pixels.data() + static_cast<std::size_t>(y) * image.width; }, error);
}

bool WriteBitTiff(const std::string& path, const BitImage& image, std::string& error) {
    if (!SizeOk(image.width, image.height, error)) return false;
    // White is zero: a set bit is ink, as in the bitmap; fax compression as stored pages use.
    return WriteTiff(path, image.width, image.height, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTFAX4,
                     [&](int y) { return image.bits.data() + static_cast<std::size_t>(y) * image.RowBytes(); }, error);
}

bool WriteGreyImage(const std::string& path, const GreyImage& image, std::string& error) {
    std::string extension = std::filesystem::path(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".bmp" ? WriteGreyBmp(path, image, error) : WriteGreyTiff(path, image, error);
}

}  // namespace platform::image
