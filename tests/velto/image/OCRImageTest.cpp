// The invoice image loader against ImageMagick: BMP <-> TIFF conversions compared pixel by pixel and
// described by identify, pages stored with either polarity, 1700-pixel rows, extensions in any case,
// and files that cannot be read or written.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/Oracle.h"
#include "tests/support/TempDir.h"
#include "velto/image/OCRImage.h"

using testsupport::RunCommand;
using testsupport::ShellQuote;
using velto::scan::OCRImage;

namespace {

// A page of white paper with black strokes: true is black.
struct Page {
    // The vector holds width * height entries, row by row from the top, so Black needs 0 <= x <
    // width and 0 <= y < height. The cast widens y before the multiplication.
    int width = 0, height = 0;
    std::vector<bool> black;
    bool Black(int x, int y) const { return black[static_cast<std::size_t>(y) * width + x]; }
};

// The pattern depends on the coordinates alone, so two pages of the same size are identical. Lines
// two pixels thick run every 97 rows and every 131 columns. Strokes of 4 x 8 pixels sit in one of
// five 7 x 11 cells, and only where (y / 40) % 3 is 1, such as rows 40 to 79.
Page InvoiceLikePage(int width, int height) {
    Page p{width, height, std::vector<bool>(static_cast<std::size_t>(width) * height, false)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool frame = y % 97 < 2 || x % 131 < 2;
            const bool glyph = (x / 7 + y / 11) % 5 == 0 && y % 11 < 8 && x % 7 < 4 && (y / 40) % 3 == 1;
            p.black[static_cast<std::size_t>(y) * width + x] = frame || glyph;
        }
    return p;
}

// Appends the low n bytes of v, least significant first, as BMP headers store numbers: Put(out,
// 62, 4) adds 3E 00 00 00. The order comes from the shifts, so it does not depend on the machine.
void Put(std::string& out, std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) out += static_cast<char>(v >> (8 * i) & 0xFF);
}

// A 1-bit BMP written by hand: white pixels stored as `whiteBit`, the palette saying so.
std::string BmpBytes(const Page& page, int whiteBit) {
    // BMP rows are padded to whole groups of 4 bytes: 1700 pixels give 1731 / 32 = 54 groups, so
    // 216 bytes.
    const std::uint32_t row = (page.width + 31) / 32 * 4;
    std::string out = "BM";
    // The 62 bytes before the pixels are the 14-byte file header, the 40-byte info header and two
    // palette entries of 4 bytes. The same 62 is written below as the offset of the pixels, so the
    // two must change together.
    Put(out, 62 + row * page.height, 4);
    Put(out, 0, 4);
    Put(out, 62, 4);
    Put(out, 40, 4);
    Put(out, page.width, 4);
    Put(out, page.height, 4);
    // One plane, then one bit per pixel. Both fields are two bytes wide, unlike their neighbours;
    // a wrong width here would shift the rest of the header.
    Put(out, 1, 2);
    Put(out, 1, 2);
    Put(out, 0, 4);
    Put(out, row * page.height, 4);
    Put(out, 0, 4);
    Put(out, 0, 4);
    Put(out, 2, 4);
    Put(out, 0, 4);
    // The palette is swapped together with the bits, so both values of whiteBit describe the same
    // visible page. An entry is blue, green, red and a zero byte, and 0xFFFFFF comes out as FF FF
    // FF 00.
    Put(out, whiteBit == 1 ? 0 : 0xFFFFFF, 4);  // entry 0
    Put(out, whiteBit == 1 ? 0xFFFFFF : 0, 4);  // entry 1
    // A positive height in the header means the rows are stored from the bottom up, so the last
    // row of the page is written first.
    for (int y = page.height - 1; y >= 0; --y) {
        std::string bits(row, '\0');
        for (int x = 0; x < page.width; ++x) {
            // With whiteBit 1 a black pixel is 0; with whiteBit 0 it is 1. The padding bits after
            // the last pixel stay 0 in both cases, which the inversion test below counts on.
            const int bit = page.Black(x, y) ? 1 - whiteBit : whiteBit;
            if (bit) bits[x / 8] = static_cast<char>(bits[x / 8] | 0x80 >> (x % 8));
        }
        out += bits;
    }
    return out;
}

// A PBM (1 is black) of the page, from which ImageMagick makes the TIFF files.
std::string PbmBytes(const Page& page) {
    // Unlike BMP, a binary PBM stores its rows from the top down and pads them only to a whole
    // byte: 1700 pixels take 213 bytes.
    std::string out = "P4\n" + std::to_string(page.width) + " " + std::to_string(page.height) + "\n";
    for (int y = 0; y < page.height; ++y) {
        std::string bits((page.width + 7) / 8, '\0');
        for (int x = 0; x < page.width; ++x)
            if (page.Black(x, y)) bits[x / 8] = static_cast<char>(bits[x / 8] | 0x80 >> (x % 8));
        out += bits;
    }
    return out;
}

bool HaveImageMagick() { return testsupport::HaveProgram("identify") && testsupport::HaveProgram("compare"); }

// Pixels that differ between two files, by ImageMagick; -1 when it could not compare them.
long Differing(const std::string& a, const std::string& b) {
    // compare prints the metric on the error stream, so 2>&1 is needed to get it into the output;
    // null: discards the difference picture. The exit code is not used, because compare also
    // returns non-zero when the pictures merely differ. An error message does not start with a
    // number, so stol throws and the result is -1.
    const auto r = RunCommand("compare -metric AE " + ShellQuote(a) + " " + ShellQuote(b) + " null: 2>&1");
    try {
        return std::stol(r.out);
    } catch (...) {
        return -1;
    }
}

std::string Identify(const std::string& format, const std::string& file) {
    return RunCommand("identify -format " + ShellQuote(format) + " " + ShellQuote(file)).out;
}

// The bitmap's pixel: true for white (a set bit).
bool BitmapWhite(const OCRImage& image, int x, int y) {
    // The leftmost pixel is the most significant bit of its byte: x = 10 is read from byte 1 of
    // the row, shifted right by 5.
    return (image.Bits()[static_cast<std::size_t>(y) * image.BytesPerRow() + x / 8] >> (7 - x % 8) & 1) != 0;
}

void ExpectBitmapShowsPage(const OCRImage& image, const Page& page, const std::string& name) {
    // These assertions leave only this helper, not the test that called it. They come first
    // because the loop below reads pixels by the page's size and would run outside a missing or
    // smaller bitmap.
    ASSERT_TRUE(image.HasBitmap()) << name;
    ASSERT_EQ(image.Width(), page.width) << name;
    ASSERT_EQ(image.Height(), page.height) << name;
    int wrong = 0;
    // Only whole groups of 32 columns are compared: for a width of 1700 that is columns 0 to 1695,
    // since the last 4 may keep the stored polarity. A pixel is wrong when white in the bitmap
    // equals black on the page. Counting them gives one message per image instead of thousands.
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width / 32 * 32; ++x) wrong += BitmapWhite(image, x, y) == page.Black(x, y);
    EXPECT_EQ(wrong, 0) << name;
}

// This is a macro because GTEST_FAIL returns from the function it stands in, which has to be the
// test body itself. A machine without the tools fails the test here, whereas a skip would let it
// pass unnoticed.
#define REQUIRE_IMAGEMAGICK() \
    if (!HaveImageMagick()) GTEST_FAIL() << "ImageMagick (identify, compare) is not installed"

}  // namespace

TEST(OCRImage, ExtensionsChooseTheFormat) {
    testsupport::TempDir dir;
    const Page page = InvoiceLikePage(320, 200);
    const std::string bmp = dir.Write("scan.bmp", BmpBytes(page, 1));
    const std::string upper = dir.Write("SCAN.BMP", BmpBytes(page, 1));
    // Most rows hold the same valid BMP bytes, so their results differ through the name alone. The
    // short file keeps its 62 header bytes but only 138 of the 8000 pixel bytes (200 rows of 40),
    // so it is damaged although its header reads well.
    struct Case { const char* name; std::string path; int result; } cases[] = {
        {"bmp", bmp, 0},
        {"BMP in capitals", upper, 0},
        {".tiff is not .tif", dir.Write("scan.tiff", BmpBytes(page, 1)), OCRImage::kUnknownExtension},
        {"no extension", dir.Write("scan", BmpBytes(page, 1)), OCRImage::kUnknownExtension},
        {"jpg", dir.Write("scan.jpg", BmpBytes(page, 1)), OCRImage::kUnknownExtension},
        {"a BMP named .tif", dir.Write("bmp.tif", BmpBytes(page, 1)), OCRImage::kDamaged},
        {"missing file", dir.Path() + "/none.tif", OCRImage::kCannotOpen},
        {"damaged BMP", dir.Write("short.bmp", BmpBytes(page, 1).substr(0, 200)), OCRImage::kDamaged},
    };
    for (const Case& c : cases) {
        OCRImage image;
        EXPECT_EQ(image.LoadImage(c.path.c_str()), c.result) << c.name;
        EXPECT_EQ(image.HasBitmap(), c.result == 0) << c.name;
    }
    // A failed load leaves the bitmap shown before.
    OCRImage image;
    ASSERT_EQ(image.LoadImage(bmp.c_str()), 0);
    EXPECT_EQ(image.LoadImage((dir.Path() + "/none.bmp").c_str()), OCRImage::kCannotOpen);
    EXPECT_TRUE(image.HasBitmap());
    // The name follows the failed attempt while the bitmap is still the earlier one, so after a
    // failed load FileName does not tell where the pixels came from.
    EXPECT_EQ(image.FileName(), dir.Path() + "/none.bmp");
    EXPECT_EQ(image.ReleaseImage(), 0);
    EXPECT_FALSE(image.HasBitmap());
    EXPECT_EQ(image.Bits(), nullptr);
}

TEST(OCRImage, BothPolaritiesGiveTheSameBitmap) {
    REQUIRE_IMAGEMAGICK();
    testsupport::TempDir dir;
    const Page page = InvoiceLikePage(1700, 600);
    const std::string whiteOne = dir.Write("white1.bmp", BmpBytes(page, 1));
    const std::string whiteZero = dir.Write("white0.bmp", BmpBytes(page, 0));
    // An independent tool first confirms that the two hand-written files show the same page; a
    // later mismatch then points at the loader and not at BmpBytes.
    ASSERT_EQ(Differing(whiteOne, whiteZero), 0) << "the two files show the same page";
    const std::string pbm = dir.Write("page.pbm", PbmBytes(page));
    const std::string minWhite = dir.Path() + "/minwhite.tif", minBlack = dir.Path() + "/minblack.tif";
    ASSERT_EQ(RunCommand("convert " + ShellQuote(pbm) + " -compress Group4 -define tiff:photometric=min-is-white " +
                         ShellQuote(minWhite)).exitCode, 0);
    ASSERT_EQ(RunCommand("convert " + ShellQuote(pbm) + " -compress None -define tiff:photometric=min-is-black " +
                         ShellQuote(minBlack)).exitCode, 0);
    // Confirms that convert obeyed the photometric settings. If both TIFF files had the same
    // polarity, the loop below would pass without testing the other one.
    ASSERT_EQ(Identify("%[tiff:photometric]", minWhite), "min-is-white");
    ASSERT_EQ(Identify("%[tiff:photometric]", minBlack), "min-is-black");
    for (const std::string& file : {whiteOne, whiteZero, minWhite, minBlack}) {
        OCRImage image;
        ASSERT_EQ(image.LoadImage(file.c_str()), 0) << file;
        ExpectBitmapShowsPage(image, page, file);
        // The loader's rows are not the file's: 107 groups of 16 pixels make 214 bytes, while the
        // BMP stores 216 bytes per row.
        EXPECT_EQ(image.BytesPerRow(), 214u) << "1700 pixels padded to 1712";
    }
}

TEST(OCRImage, InversionCoversWholeGroupsOf32Pixels) {
    testsupport::TempDir dir;
    const Page page = InvoiceLikePage(1700, 300);
    OCRImage stored, turned;
    ASSERT_EQ(stored.LoadImage(dir.Write("white1.bmp", BmpBytes(page, 1)).c_str()), 0);
    ASSERT_EQ(turned.LoadImage(dir.Write("white0.bmp", BmpBytes(page, 0)).c_str()), 0);
    // 1700 pixels: 53 groups of 32 (212 bytes) are turned; the last 4 pixels and the padding keep
    // the stored bits (white as 0).
    for (int y = 0; y < page.height; ++y) {
        const std::uint8_t* a = stored.Bits() + y * stored.BytesPerRow();
        const std::uint8_t* b = turned.Bits() + y * turned.BytesPerRow();
        for (int i = 0; i < 212; ++i) ASSERT_EQ(a[i], b[i]) << "row " << y << " byte " << i;
        // Byte 212 holds the last 4 pixels in its upper half and padding in its lower half, hence
        // the mask. Four white pixels are F0 in the first image and 00 in the second; in row 40,
        // which has two black pixels there, they are 30 and C0.
        EXPECT_EQ(b[212], static_cast<std::uint8_t>(~a[212] & 0xF0)) << "row " << y;
        EXPECT_EQ(b[213], 0) << "padding stays zero";
    }
}

TEST(OCRImage, PagesTooSmallToSampleAreNeverInverted) {
    struct Case { const char* name; int width, height; } cases[] = {
        {"narrower than 31 bytes of samples", 470, 300}, {"one row", 1700, 1}, {"narrower than 32 pixels", 20, 40}};
    for (const Case& c : cases) {
        // An all-black page with white stored as 1 consists of zero bytes, padding included. Any
        // inversion would therefore show up as non-zero bytes, and the loop checks whole rows up
        // to BytesPerRow.
        Page dark{c.width, c.height, std::vector<bool>(static_cast<std::size_t>(c.width) * c.height, true)};
        testsupport::TempDir dir;
        OCRImage image;
        ASSERT_EQ(image.LoadImage(dir.Write("dark.bmp", BmpBytes(dark, 1)).c_str()), 0) << c.name;
        for (std::size_t i = 0; i < image.BytesPerRow() * static_cast<std::size_t>(c.height); ++i)
            ASSERT_EQ(image.Bits()[i], 0) << c.name << " byte " << i;
    }
    const std::uint8_t none[1] = {0};
    EXPECT_FALSE(velto::scan::PageLooksInverted(none, 8, 1, 1));
}

TEST(OCRImage, ConversionsKeepThePage) {
    REQUIRE_IMAGEMAGICK();
    testsupport::TempDir dir;
    const Page page = InvoiceLikePage(1700, 500);
    // The rows must stay in this order: the last two read a.tif and b.TIF, which the first two
    // conversions write. Option 2 is expected to give Group 4 and option 0 no compression; an
    // empty compression means that it is not checked, as for the BMP target.
    struct Case { const char* name; std::string source; const char* target; int option; const char* compression; } cases[] = {
        {"BMP, white 1, to Group 4 TIFF", dir.Write("a.bmp", BmpBytes(page, 1)), "a.tif", 2, "Group4"},
        {"BMP, white 0, to TIFF", dir.Write("b.bmp", BmpBytes(page, 0)), "b.TIF", 2, "Group4"},
        {"BMP to uncompressed TIFF", dir.Write("c.Bmp", BmpBytes(page, 1)), "c.tif", 0, "None"},
        {"TIFF to BMP", dir.Path() + "/a.tif", "d.bmp", 2, ""},
        {"TIFF to TIFF", dir.Path() + "/b.TIF", "e.tif", 2, "Group4"},
    };
    for (const Case& c : cases) {
        const std::string target = dir.Path() + "/" + c.target;
        OCRImage converter;
        EXPECT_EQ(converter.ConvertImage(c.source.c_str(), target.c_str(), c.option), 0) << c.name;
        // ImageMagick compares the files first, without the class under test, so an error that
        // loading and saving share cannot cancel itself out. Reading the target back further down
        // then tests the loader on the converter's own output.
        EXPECT_EQ(Differing(c.source, target), 0) << c.name;
        EXPECT_EQ(Identify("%w %h %z", target), "1700 500 1") << c.name;
        if (*c.compression) {
            EXPECT_EQ(Identify("%C", target), c.compression) << c.name;
        }
        EXPECT_FALSE(converter.HasBitmap()) << c.name;
        OCRImage shown;
        ASSERT_EQ(shown.LoadImage(target.c_str()), 0) << c.name;
        ExpectBitmapShowsPage(shown, page, c.name);
    }
}

TEST(OCRImage, ConversionsThatCannotBeDone) {
    testsupport::TempDir dir;
    const Page page = InvoiceLikePage(256, 128);
    const std::string bmp = dir.Write("a.bmp", BmpBytes(page, 1));
    struct Case { const char* name; std::string source, target; int result; bool written; } cases[] = {
        {"into a jpg", bmp, dir.Path() + "/x.jpg", OCRImage::kUnknownExtension, false},
        {"from a png", dir.Write("p.png", "x"), dir.Path() + "/y.tif", OCRImage::kUnknownExtension, false},
        {"missing source", dir.Path() + "/none.bmp", dir.Path() + "/z.tif", OCRImage::kCannotOpen, false},
        {"TIFF target in a missing folder", bmp, dir.Path() + "/no/such/folder/t.tif", OCRImage::kCannotWrite, false},
        {"BMP target in a missing folder", bmp, dir.Path() + "/no/such/folder/t.bmp", OCRImage::kCannotWrite, false},
    };
    for (const Case& c : cases) {
        OCRImage converter;
        // A bitmap is loaded first so that its release can be seen. ConvertImage drops it even
        // when the conversion fails, while a failed LoadImage keeps it.
        ASSERT_EQ(converter.LoadImage(bmp.c_str()), 0);
        EXPECT_EQ(converter.ConvertImage(c.source.c_str(), c.target.c_str(), 2), c.result) << c.name;
        EXPECT_FALSE(converter.HasBitmap()) << c.name << ": the bitmap shown before is released";
        // The stream is good only if the target can be opened, so this shows that a refused
        // conversion leaves no file behind, not even an empty one.
        EXPECT_EQ(std::ifstream(c.target).good(), c.written) << c.name;
    }
}

TEST(OCRImage, GreyPagesAreCutAtHalfBrightness) {
    REQUIRE_IMAGEMAGICK();
    testsupport::TempDir dir;
    const std::string grey = dir.Path() + "/grey.bmp", target = dir.Path() + "/grey.tif";
    // Left half dark grey (100), right half light grey (180).
    ASSERT_EQ(RunCommand("convert -size 64x32 xc:'gray(100)' -size 64x32 xc:'gray(180)' +append -type Grayscale BMP3:" +
                         ShellQuote(grey)).exitCode, 0);
    // The greys lie on either side of half brightness (about 127), so 100 must become black and
    // 180 white. The page is 128 pixels wide, a whole number of 32-pixel groups.
    OCRImage converter;
    ASSERT_EQ(converter.ConvertImage(grey.c_str(), target.c_str(), 2), 0);
    const std::string black = dir.Path() + "/expected.tif";
    ASSERT_EQ(RunCommand("convert -size 64x32 xc:black -size 64x32 xc:white +append " + ShellQuote(black)).exitCode, 0);
    EXPECT_EQ(Differing(target, black), 0);
}

// Files larger than a scanned page are refused from their size and header, whatever their extension
// promises: a gigabyte that is no image is damaged, a bitmap header on a gigabyte or one declaring a
// page beyond the limit is too large, and nothing is held afterwards.
TEST(OCRImage, LargeFilesAreRefusedFromTheirHeader) {
    testsupport::TempDir dir;
    // Writes the head and then extends the file with zeros to the wanted size. File systems with
    // sparse files store no blocks for the extension, so a gigabyte costs next to nothing.
    auto sparse = [&dir](const std::string& name, const std::string& head, long long size) {
        const std::string path = dir.Write(name, head);
        std::filesystem::resize_file(path, static_cast<std::uintmax_t>(size));
        return path;
    };
    std::string hugeHeader = BmpBytes(InvoiceLikePage(64, 8), 1).substr(0, 62);
    // Width is at offset 18 and height at 22, both least significant byte first: 60000 is EA60 in
    // hexadecimal, so the bytes are 60 EA 00 00. Such a page would need 450,000,000 bytes of
    // pixels, far more than the 1 MiB file holds.
    for (int i = 0; i < 4; ++i) hugeHeader[18 + i] = hugeHeader[22 + i] = "\x60\xea\x00\x00"[i];  // 60000 x 60000
    struct Case { const char* name; std::string path; int result; } cases[] = {
        {"a gigabyte of zeros named .bmp", sparse("zeros.bmp", std::string(64, '\0'), 1LL << 30), OCRImage::kDamaged},
        {"a gigabyte of zeros named .tif", sparse("zeros.tif", std::string(64, '\0'), 1LL << 30), OCRImage::kDamaged},
        {"a page's header on a gigabyte", sparse("page.bmp", BmpBytes(InvoiceLikePage(64, 8), 1), 1LL << 30),
         OCRImage::kTooLarge},
        {"a header declaring 60000 x 60000", sparse("huge.bmp", hugeHeader, 1LL << 20), OCRImage::kTooLarge},
    };
    for (const Case& c : cases) {
        OCRImage image;
        EXPECT_EQ(image.LoadImage(c.path.c_str()), c.result) << c.name;
        EXPECT_FALSE(image.HasBitmap()) << c.name;
    }
}
