// 1-bit BMP and TIFF pages read into padded rows with their stored bit values, and written back in
// the same two formats. Other depths go through the grey readers and are cut at half brightness.
#include "platform/image/MonoImageFile.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <memory>

#include "platform/image/GreyImageFile.h"
#include "platform/image/WholeFile.h"

namespace platform::image {
namespace {

// Converts between BMP or TIFF bytes and MonoImage rows. A reader checks the header and page size
// first and allocates only then. A 1-bit source has its rows copied with zeroIsWhite recording
// what a 0 bit shows, while other depths become a GreyImage that FromGrey cuts to bits. The
// writers go the other way and leave the bits unchanged, letting the palette or photometric tag
// carry zeroIsWhite. TIFF input reaches libtiff through callbacks over the caller's bytes, which
// must stay alive during the read.
constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kInfoHeaderSize = 40;
// The cut is inclusive on the white side: a sample of 128 becomes white, 127 black.
constexpr std::uint8_t kHalfBrightness = 128;

// Reads from the highest byte down, so the byte at `at` ends up lowest: 2C 01 gives 0x012C, which
// is 300. The range is not checked here, so callers compare the size of `bytes` first. The cast to
// unsigned char keeps bytes from 0x80 up from being sign-extended.
std::uint32_t Little(std::string_view bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

void PutLittle(std::string& out, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) out += static_cast<char>(value >> (8 * i) & 0xFF);
}

// No larger than a scanned page, the one limit of every page reader.
bool SizeFits(long long width, long long height) {
    // The message is dropped because callers report a MonoStatus instead.
    std::string error;
    return width > 0 && height > 0 && FitsScannedPage(width, height, error);
}

// Clears the bits of the last byte of each row beyond the width, so that rows compare and write alike
// whatever padding the file carried.
void MaskRowTails(MonoImage& image) {
    // For width 13, spare is 5, the last byte is byte 1 and the mask is 0xF8, which keeps the top
    // five bits. With no spare bits, byte width / 8 would lie past the pixels, hence the early
    // return.
    const int spare = image.width % 8;
    if (spare == 0) return;
    const std::size_t last = static_cast<std::size_t>(image.width / 8);
    const auto mask = static_cast<std::uint8_t>(0xFF << (8 - spare));
    for (int y = 0; y < image.height; ++y) image.Row(y)[last] &= mask;
}

// A grey or colour page cut at half brightness: white pixels become 1 bits.
MonoStatus FromGrey(const GreyImage& grey, MonoImage& image, int alignBits) {
    if (!SizeFits(grey.width, grey.height)) return MonoStatus::TooLarge;
    // Allocate leaves every bit 0, which is black here, so the loop only has to set the white
    // pixels. Pixel x = 10 sets 0x80 >> 2 = 0x20 in byte 1.
    image.Allocate(grey.width, grey.height, alignBits);
    image.zeroIsWhite = false;
    for (int y = 0; y < grey.height; ++y) {
        std::uint8_t* row = image.Row(y);
        const std::uint8_t* in = grey.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(grey.width);
        for (int x = 0; x < grey.width; ++x)
            if (in[x] >= kHalfBrightness) row[x / 8] = static_cast<std::uint8_t>(row[x / 8] | 0x80 >> (x % 8));
    }
    return MonoStatus::Ok;
}

// libtiff's messages are not shown: a file it cannot read is reported by the result.
int QuietTiffHandler(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// Owns the libtiff open options for one file. The handlers belong to that open call and not to the
// whole process, and their return value of 1 tells libtiff not to call the global handlers as
// well. Copying is deleted because two owners would free the same pointer.
struct TiffOptions {
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TiffOptions() {
        TIFFOpenOptionsSetErrorHandlerExtR(options, QuietTiffHandler, nullptr);
        TIFFOpenOptionsSetWarningHandlerExtR(options, QuietTiffHandler, nullptr);
    }
    ~TiffOptions() { TIFFOpenOptionsFree(options); }
    TiffOptions(const TiffOptions&) = delete;
    TiffOptions& operator=(const TiffOptions&) = delete;
};

// The file bytes as libtiff's client I/O.
struct MemoryFile {
    // A view only: the bytes belong to the caller of ReadMonoTiff.
    std::string_view bytes;
    toff_t position = 0;
};

tmsize_t MemoryRead(thandle_t handle, void* buffer, tmsize_t size) {
    auto* file = static_cast<MemoryFile*>(handle);
    // Seeking may leave the position beyond the end, so this test must come before the subtraction
    // below, which would otherwise wrap round.
    if (size <= 0 || file->position >= file->bytes.size()) return 0;
    // A read across the end is cut short: with 100 bytes, position 90 and size 20, it copies 10
    // and leaves the position at 100.
    const auto n = std::min<std::size_t>(static_cast<std::size_t>(size), file->bytes.size() - file->position);
    std::memcpy(buffer, file->bytes.data() + file->position, n);
    file->position += n;
    return static_cast<tmsize_t>(n);
}

// Reporting 0 bytes written makes any write fail, as the input is read-only.
tmsize_t MemoryWrite(thandle_t, void*, tmsize_t) { return 0; }

toff_t MemorySeek(thandle_t handle, toff_t offset, int whence) {
    auto* file = static_cast<MemoryFile*>(handle);
    // toff_t is unsigned, so a negative offset arrives wrapped, and adding it to the base wraps
    // back to the intended position.
    toff_t base = whence == SEEK_CUR ? file->position : whence == SEEK_END ? file->bytes.size() : 0;
    file->position = base + offset;
    return file->position;
}

// Nothing to release, since neither the bytes nor the MemoryFile belong to libtiff.
int MemoryClose(thandle_t) { return 0; }
toff_t MemorySize(thandle_t handle) { return static_cast<MemoryFile*>(handle)->bytes.size(); }
// Returning 0 says that no mapping is available, so libtiff fetches its data through MemoryRead.
int MemoryMap(thandle_t, void**, toff_t*) { return 0; }
void MemoryUnmap(thandle_t, void*, toff_t) {}

using TiffHandle = std::unique_ptr<TIFF, void (*)(TIFF*)>;

// A bi-level strip TIFF read scanline by scanline with its stored bits. False when the file is of
// another kind (the grey route then reads it).
bool ReadBilevelTiff(TIFF* tiff, std::uint32_t width, std::uint32_t height, MonoImage& image, int alignBits,
                     MonoStatus& status) {
    // The return value says whether this route took the file, not whether reading worked; `status`
    // is set only when it is true. Each false is returned before the image is touched, so the
    // caller can still take the RGBA route.
    std::uint16_t bits = 1, samples = 1, photometric = PHOTOMETRIC_MINISWHITE;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    if (!TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric)) return false;
    if (bits != 1 || samples != 1 || TIFFIsTiled(tiff)) return false;
    bool zeroIsWhite;
    if (photometric == PHOTOMETRIC_MINISWHITE) {
        zeroIsWhite = true;
    } else if (photometric == PHOTOMETRIC_MINISBLACK) {
        zeroIsWhite = false;
    } else if (photometric == PHOTOMETRIC_PALETTE) {
        std::uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
        if (!TIFFGetField(tiff, TIFFTAG_COLORMAP, &red, &green, &blue)) return false;
        // The brighter of the two entries decides what a 0 bit shows. TIFF colour maps hold 16-bit
        // values, so 65535 >> 8 gives 255. Two entries of equal grey give false.
        zeroIsWhite = GreyOf(red[0] >> 8, green[0] >> 8, blue[0] >> 8) > GreyOf(red[1] >> 8, green[1] >> 8, blue[1] >> 8);
    } else {
        return false;
    }
    const tmsize_t scanline = TIFFScanlineSize(tiff);
    const std::size_t used = (static_cast<std::size_t>(width) + 7) / 8;
    // The copy below takes `used` bytes from a buffer of `scanline` bytes, so a shorter scanline
    // would be read past its end.
    if (scanline <= 0 || static_cast<std::size_t>(scanline) < used) return false;
    image.Allocate(static_cast<int>(width), static_cast<int>(height), alignBits);
    image.zeroIsWhite = zeroIsWhite;
    std::vector<std::uint8_t> line(static_cast<std::size_t>(scanline));
    for (std::uint32_t y = 0; y < height; ++y) {
        if (TIFFReadScanline(tiff, line.data(), y, 0) < 0) {
            // True together with Damaged: the file is of this kind, so the RGBA route is not
            // tried. The rows read before the failure stay in the image.
            status = MonoStatus::Damaged;
            return true;
        }
        // Only the bytes that hold pixels are copied; the padding that alignBits adds keeps the
        // zeros from Allocate.
        std::memcpy(image.Row(static_cast<int>(y)), line.data(), used);
    }
    MaskRowTails(image);
    status = MonoStatus::Ok;
    return true;
}

MonoStatus ReadRgbaTiff(TIFF* tiff, std::uint32_t width, std::uint32_t height, MonoImage& image, int alignBits) {
    // Widening before the multiplication keeps the count from overflowing 32 bits.
    std::vector<std::uint32_t> raster(static_cast<std::size_t>(width) * height);
    // Top-left orientation puts the top row first in the raster, the order that GreyImage rows and
    // FromGrey use.
    if (!TIFFReadRGBAImageOriented(tiff, width, height, raster.data(), ORIENTATION_TOPLEFT, 0)) return MonoStatus::Damaged;
    GreyImage grey;
    grey.width = static_cast<int>(width);
    grey.height = static_cast<int>(height);
    grey.pixels.resize(raster.size());
    for (std::size_t i = 0; i < raster.size(); ++i)
        grey.pixels[i] = GreyOf(TIFFGetR(raster[i]), TIFFGetG(raster[i]), TIFFGetB(raster[i]));
    return FromGrey(grey, image, alignBits);
}

// The tags and rows of a 1-bit TIFF; false when a row or the directory cannot be written.
bool WriteTiffRows(TIFF* t, const MonoImage& image, const MonoWriteOptions& options) {
    // Any other tiffOption value, the default 0 included, writes uncompressed rows.
    const bool group4 = options.tiffOption == kTiffGroup4Option;
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(image.width));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(image.height));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    // The bits go out as stored, so this tag alone makes them show the same colours as in the
    // image.
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, image.zeroIsWhite ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_MINISBLACK);
    TIFFSetField(t, TIFFTAG_COMPRESSION, group4 ? COMPRESSION_CCITTFAX4 : COMPRESSION_NONE);
    TIFFSetField(t, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // Group 4 puts the whole page in one strip. Otherwise libtiff picks the strip height from the
    // scanline size, so the width and depth tags have to be set before this.
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, group4 ? static_cast<std::uint32_t>(image.height) : TIFFDefaultStripSize(t, 0));
    if (options.dotsPerInch > 0) {
        TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(t, TIFFTAG_XRESOLUTION, static_cast<float>(options.dotsPerInch));
        TIFFSetField(t, TIFFTAG_YRESOLUTION, static_cast<float>(options.dotsPerInch));
    }
    const std::size_t used = (static_cast<std::size_t>(image.width) + 7) / 8;
    // Sized for whichever is larger, the image's pixel bytes or libtiff's scanline, so that
    // neither the copy nor the write leaves the buffer.
    std::vector<std::uint8_t> line(std::max<std::size_t>(used, static_cast<std::size_t>(std::max<tmsize_t>(TIFFScanlineSize(t), 0))));
    for (int y = 0; y < image.height; ++y) {
        std::fill(line.begin(), line.end(), 0);
        std::memcpy(line.data(), image.Row(y), used);  // the codec may work on the line it is given
        if (TIFFWriteScanline(t, line.data(), static_cast<std::uint32_t>(y), 0) < 0) return false;
    }
    // Flushing here makes a late write error visible, since TIFFClose returns nothing.
    return TIFFFlush(t) == 1;
}

}  // namespace

void MonoImage::Allocate(int w, int h, int alignBits) {
    // Alignments below 8 count as 8, which also rules out division by zero. Width 13 takes 2 bytes
    // a row at 8 bits and 4 bytes at 32.
    const std::size_t align = static_cast<std::size_t>(std::max(alignBits, 8));
    width = w;
    height = h;
    rowBytes = (static_cast<std::size_t>(w) + align - 1) / align * (align / 8);
    // Drops the former contents as well, so a reused image starts all zero. zeroIsWhite is not
    // reset; callers set it after this call.
    bits.assign(rowBytes * static_cast<std::size_t>(h), 0);
}

bool MonoImage::White(int x, int y) const {
    // Pixel 10 is bit 5 of byte 1, counting from the lowest bit. Neither x nor y is checked
    // against the page.
    const bool set = (Row(y)[x / 8] >> (7 - x % 8) & 1) != 0;
    return set != zeroIsWhite;
}

MonoStatus ReadMonoBmp(std::string_view bytes, MonoImage& image, int alignBits) {
    // At least 26 bytes are needed, which covers the pixel offset and header size read next.
    if (bytes.size() < kFileHeaderSize + kCoreHeaderSize || bytes[0] != 'B' || bytes[1] != 'M') return MonoStatus::Damaged;
    const std::uint32_t pixelOffset = Little(bytes, 10, 4);
    const std::uint32_t headerSize = Little(bytes, kFileHeaderSize, 4);
    // Accepts the 12-byte core header or one of 40 bytes and more. With the length test that
    // follows, the field reads below stay inside the bytes.
    if (headerSize != kCoreHeaderSize && headerSize < kInfoHeaderSize) return MonoStatus::Damaged;
    if (bytes.size() < kFileHeaderSize + headerSize) return MonoStatus::Damaged;
    const bool core = headerSize == kCoreHeaderSize;
    const std::size_t h = kFileHeaderSize;
    long long width = core ? Little(bytes, h + 4, 2) : static_cast<std::int32_t>(Little(bytes, h + 4, 4));
    long long height = core ? Little(bytes, h + 6, 2) : static_cast<std::int32_t>(Little(bytes, h + 8, 4));
    const unsigned depth = Little(bytes, h + (core ? 10 : 14), 2);
    const std::uint32_t compression = core ? 0 : Little(bytes, h + 16, 4);
    const bool topDown = height < 0;
    if (topDown) height = -height;
    if (width <= 0 || height <= 0) return MonoStatus::Damaged;
    // Tested before anything is allocated or decoded, so a header alone cannot ask for a huge
    // buffer.
    if (!SizeFits(width, height)) return MonoStatus::TooLarge;

    if (depth != 1 || compression != 0) {
        GreyImage grey;
        std::string error;
        if (!DecodeBmp(std::string(bytes), grey, error)) return MonoStatus::Damaged;
        return FromGrey(grey, image, alignBits);
    }
    const std::size_t entrySize = core ? 3 : 4;
    const std::size_t palette = kFileHeaderSize + headerSize;
    if (bytes.size() < palette + 2 * entrySize) return MonoStatus::Damaged;
    auto entryGrey = [&](std::size_t i) {
        const std::size_t e = palette + i * entrySize;
        // Palette entries are stored blue, green, red, so the red value GreyOf takes first is at e
        // + 2.
        return GreyOf(static_cast<unsigned char>(bytes[e + 2]), static_cast<unsigned char>(bytes[e + 1]),
                      static_cast<unsigned char>(bytes[e]));
    };
    // BMP rows are padded to 4 bytes: width 33 takes 8 bytes in the file, of which 5 hold pixels.
    const std::size_t fileRow = (static_cast<std::size_t>(width) + 31) / 32 * 4;
    // The offset test comes first so the subtraction cannot wrap, and dividing avoids a product
    // that might overflow. With 1000 bytes, offset 62 and 8-byte rows, 938 / 8 leaves room for 117
    // rows.
    if (pixelOffset > bytes.size() || (bytes.size() - pixelOffset) / fileRow < static_cast<std::size_t>(height))
        return MonoStatus::Damaged;
    image.Allocate(static_cast<int>(width), static_cast<int>(height), alignBits);
    image.zeroIsWhite = entryGrey(0) > entryGrey(1);
    const std::size_t used = (static_cast<std::size_t>(width) + 7) / 8;
    for (int y = 0; y < image.height; ++y) {
        const std::size_t from = pixelOffset + fileRow * static_cast<std::size_t>(topDown ? y : image.height - 1 - y);
        std::memcpy(image.Row(y), bytes.data() + from, used);
    }
    MaskRowTails(image);
    return MonoStatus::Ok;
}

MonoStatus ReadMonoTiff(std::string_view bytes, MonoImage& image, int alignBits) {
    TiffOptions options;
    // Both this and the options are declared before the handle, so they are destroyed after it and
    // libtiff can still use the callbacks while closing.
    MemoryFile file{bytes, 0};
    TiffHandle tiff(TIFFClientOpenExt("page", "rm", &file, MemoryRead, MemoryWrite, MemorySeek, MemoryClose, MemorySize,
                                      MemoryMap, MemoryUnmap, options.options),
                    TIFFClose);
    if (!tiff) return MonoStatus::Damaged;
    std::uint32_t width = 0, height = 0;
    // A missing tag leaves the variable at 0, which is then reported as Damaged.
    TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height);
    if (width == 0 || height == 0) return MonoStatus::Damaged;
    if (!SizeFits(width, height)) return MonoStatus::TooLarge;
    MonoStatus status = MonoStatus::Damaged;
    if (ReadBilevelTiff(tiff.get(), width, height, image, alignBits, status)) return status;
    return ReadRgbaTiff(tiff.get(), width, height, image, alignBits);
}

MonoStatus WriteMonoBmp(const std::string& path, const MonoImage& image, const MonoWriteOptions& options) {
    if (image.width <= 0 || image.height <= 0) return MonoStatus::CannotWrite;
    if (!SizeFits(image.width, image.height)) return MonoStatus::TooLarge;
    const std::size_t fileRow = (static_cast<std::size_t>(image.width) + 31) / 32 * 4;
    const std::size_t used = (static_cast<std::size_t>(image.width) + 7) / 8;
    // 14 + 40 + 8 = 62: the pixels follow directly after the two 4-byte palette entries.
    const std::uint32_t pixelOffset = kFileHeaderSize + kInfoHeaderSize + 8;
    // An inch is 0.0254 m, so 200 dots an inch give 2000000 / 254 = 7874. An unstated resolution
    // stays 0.
    const auto pixelsPerMetre = static_cast<std::uint32_t>(options.dotsPerInch * 10000 / 254);
    std::string out;
    out.reserve(pixelOffset + fileRow * static_cast<std::size_t>(image.height));
    out += "BM";
    PutLittle(out, static_cast<std::uint32_t>(pixelOffset + fileRow * static_cast<std::size_t>(image.height)), 4);
    PutLittle(out, 0, 4);
    PutLittle(out, pixelOffset, 4);
    PutLittle(out, kInfoHeaderSize, 4);
    PutLittle(out, static_cast<std::uint32_t>(image.width), 4);
    PutLittle(out, static_cast<std::uint32_t>(image.height), 4);  // bottom-up rows
    PutLittle(out, 1, 2);                                         // planes
    PutLittle(out, 1, 2);                                         // bits a pixel
    PutLittle(out, 0, 4);                                         // no compression
    PutLittle(out, static_cast<std::uint32_t>(fileRow * static_cast<std::size_t>(image.height)), 4);
    PutLittle(out, pixelsPerMetre, 4);
    PutLittle(out, pixelsPerMetre, 4);
    PutLittle(out, 2, 4);  // palette entries
    PutLittle(out, 2, 4);
    const std::uint32_t white = 0x00FFFFFF, black = 0;
    // Entry 0 is the colour of a 0 bit, so swapping the entries stands in for inverting the
    // pixels.
    PutLittle(out, image.zeroIsWhite ? white : black, 4);
    PutLittle(out, image.zeroIsWhite ? black : white, 4);
    for (int y = image.height - 1; y >= 0; --y) {
        // Image rows can be padded differently from file rows, so only the pixel bytes are taken
        // and the rest is filled up: width 33 gives 5 bytes and 3 zeros.
        out.append(reinterpret_cast<const char*>(image.Row(y)), used);
        out.append(fileRow - used, '\0');
    }
    return WriteWholeFile(path, out) ? MonoStatus::Ok : MonoStatus::CannotWrite;
}

MonoStatus WriteMonoTiff(const std::string& path, const MonoImage& image, const MonoWriteOptions& options) {
    if (image.width <= 0 || image.height <= 0) return MonoStatus::CannotWrite;
    if (!SizeFits(image.width, image.height)) return MonoStatus::TooLarge;
    const std::string temporary = TemporaryBeside(path);
    bool written = false;
    {
        // The inner block closes the file before it is renamed or dropped; Windows, for one, may
        // refuse either while it is open.
        TiffOptions quiet;
        TiffHandle tiff(TIFFOpenExt(temporary.c_str(), "w", quiet.options), TIFFClose);
        if (tiff) written = WriteTiffRows(tiff.get(), image, options);
    }
    if (!written) {
        DropTemporary(temporary);
        return MonoStatus::CannotWrite;
    }
    return ReplaceWithTemporary(temporary, path) ? MonoStatus::Ok : MonoStatus::CannotWrite;
}

}  // namespace platform::image
