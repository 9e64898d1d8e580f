// Image files read as grey pages: BMP rows in either order and TIFF pages of each stored form against
// pictures ImageMagick wrote, and
// the size checks that refuse impossible or oversized pages before anything is allocated.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/image/GreyImageFile.h"
#include "platform/image/ImageFileRead.h"
#include "tests/support/Oracle.h"
#include "tests/support/TempDir.h"

using platform::image::GreyImage;
using platform::image::LoadGreyImage;
using testsupport::RunCommand;
using testsupport::ShellQuote;
using testsupport::TempDir;

namespace {

void Put(std::string& s, std::size_t at, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) s[at + i] = static_cast<char>(value >> (8 * i) & 0xFF);
}

// A BMP with the 40-byte header; the pixel rows follow as given.
std::string BmpFile(std::int32_t width, std::int32_t height, int bits, const std::string& rows) {
    std::string s(54, '\0');
    s[0] = 'B';
    s[1] = 'M';
    Put(s, 2, static_cast<std::uint32_t>(54 + rows.size()), 4);
    Put(s, 10, 54, 4);
    Put(s, 14, 40, 4);
    Put(s, 18, static_cast<std::uint32_t>(width), 4);
    Put(s, 22, static_cast<std::uint32_t>(height), 4);
    Put(s, 26, 1, 2);
    Put(s, 28, static_cast<std::uint32_t>(bits), 2);
    return s + rows;
}

// The TIFF header and one directory with the given size, G4 compression and one strip of 8 bytes.
std::string TiffHeader(std::uint32_t width, std::uint32_t height) {
    struct Entry { std::uint16_t tag, type; std::uint32_t count, value; };
    const Entry entries[] = {{256, 4, 1, width}, {257, 4, 1, height}, {258, 3, 1, 1},  {259, 3, 1, 4},
                             {262, 3, 1, 0},     {273, 4, 1, 200},    {278, 4, 1, height}, {279, 4, 1, 8}};
    std::string s(8, '\0');
    s[0] = 'I';
    s[1] = 'I';
    Put(s, 2, 42, 2);
    Put(s, 4, 8, 4);
    std::string dir(2 + 12 * std::size(entries) + 4, '\0');
    Put(dir, 0, static_cast<std::uint32_t>(std::size(entries)), 2);
    for (std::size_t i = 0; i < std::size(entries); ++i) {
        Put(dir, 2 + 12 * i, entries[i].tag, 2);
        Put(dir, 4 + 12 * i, entries[i].type, 2);
        Put(dir, 6 + 12 * i, entries[i].count, 4);
        Put(dir, 10 + 12 * i, entries[i].value, entries[i].type == 3 ? 2 : 4);
    }
    s += dir;
    s.resize(200, '\0');
    return s + std::string(8, '\0');
}

GreyImage Load(const std::string& path) {
    GreyImage image;
    std::string error;
    EXPECT_TRUE(LoadGreyImage(path, image, error)) << error;
    return image;
}

}  // namespace

// A 24-bit picture stored top-down (negative height) reads like the same picture ImageMagick stored
// bottom-up, pixel for pixel; both also match the PGM it was made from.
TEST(ImageFileTest, TopDownBmpReadsLikeItsBottomUpTwin) {
    TempDir dir;
    const std::string pgm = dir.Path() + "/page.pgm", bmp = dir.Path() + "/page.bmp";
    ASSERT_EQ(RunCommand("convert -size 13x7 gradient:white-black -rotate 90 -depth 8 " + ShellQuote(pgm)).exitCode, 0);
    ASSERT_EQ(RunCommand("convert " + ShellQuote(pgm) + " -type TrueColor BMP3:" + ShellQuote(bmp)).exitCode, 0);
    GreyImage fromPgm = Load(pgm);
    GreyImage bottomUp = Load(bmp);
    ASSERT_EQ(fromPgm.width, 7);
    ASSERT_EQ(fromPgm.height, 13);
    EXPECT_EQ(bottomUp.pixels, fromPgm.pixels);

    // The same rows in file order reversed, with the height negated.
    const int stride = (3 * 7 + 3) / 4 * 4;
    std::string rows;
    for (int y = 0; y < 13; ++y) {
        std::string row(static_cast<std::size_t>(stride), '\0');
        for (int x = 0; x < 7; ++x)
            for (int c = 0; c < 3; ++c) row[3 * x + c] = static_cast<char>(fromPgm.pixels[y * 7 + x]);
        rows += row;
    }
    GreyImage topDown = Load(dir.Write("topdown.bmp", BmpFile(7, -13, 24, rows)));
    EXPECT_EQ(topDown.width, 7);
    EXPECT_EQ(topDown.height, 13);
    EXPECT_EQ(topDown.pixels, fromPgm.pixels);
}

// TIFF pages in the forms scanners and copiers store (8-bit grey plain and compressed, white or black
// as zero, 1-bit with fax compression) and forms the row reading leaves to libtiff's rendering (rows
// marked as stored bottom up, colour, 16-bit grey, tiles) all read as the picture ImageMagick wrote
// them from (rows marked bottom up show that picture upside down; grey bytes marked white as zero,
// which ImageMagick writes as the picture's own bytes, show its negative).
TEST(ImageFileTest, TiffFormsReadAsTheirPicture) {
    TempDir dir;
    const std::string pgm = dir.Path() + "/page.pgm", bilevel = dir.Path() + "/bilevel.pgm";
    ASSERT_EQ(RunCommand("convert -size 37x23 gradient:white-black -swirl 200 -depth 8 " + ShellQuote(pgm)).exitCode, 0);
    ASSERT_EQ(RunCommand("convert " + ShellQuote(pgm) + " -threshold 50% -depth 8 " + ShellQuote(bilevel)).exitCode, 0);
    const GreyImage grey = Load(pgm), twoTone = Load(bilevel);
    ASSERT_EQ(grey.width, 37);
    ASSERT_EQ(grey.height, 23);
    const struct {
        const char* name;
        const std::string* source;
        const char* options;
        bool upsideDown = false, negative = false;
    } forms[] = {
        {"8-bit grey", &pgm, "-type Grayscale -depth 8 -compress None"},
        {"8-bit grey, LZW, 5 rows a strip", &pgm, "-type Grayscale -depth 8 -compress LZW -define tiff:rows-per-strip=5"},
        {"8-bit grey, deflate", &pgm, "-type Grayscale -depth 8 -compress Zip"},
        {"8-bit grey, white as zero", &pgm, "-type Grayscale -depth 8 -define quantum:polarity=min-is-white", false, true},
        {"1-bit, fax group 4", &bilevel, "-type Bilevel -compress Group4"},
        {"1-bit, uncompressed, black as zero", &bilevel, "-monochrome -depth 1 -compress None"},
        {"rows marked bottom up", &pgm, "-type Grayscale -depth 8 -orient BottomLeft", true},
        {"colour", &pgm, "-type TrueColor -depth 8"},
        {"16-bit grey", &pgm, "-type Grayscale -depth 16"},
        {"tiles", &pgm, "-type Grayscale -depth 8 -define tiff:tile-geometry=16x16"},
    };
    for (const auto& form : forms) {
        SCOPED_TRACE(form.name);
        const std::string tif = dir.Path() + "/page.tif";
        std::filesystem::remove(tif);
        ASSERT_EQ(RunCommand("convert " + ShellQuote(*form.source) + " " + form.options + " TIFF:" + ShellQuote(tif)).exitCode, 0);
        const GreyImage read = Load(tif);
        EXPECT_EQ(read.width, 37);
        EXPECT_EQ(read.height, 23);
        const GreyImage& picture = form.source == &pgm ? grey : twoTone;
        GreyImage expected = picture;
        if (form.upsideDown)
            for (int y = 0; y < picture.height; ++y)
                std::copy_n(picture.pixels.begin() + (picture.height - 1 - y) * picture.width, picture.width,
                            expected.pixels.begin() + y * picture.width);
        if (form.negative)
            for (auto& p : expected.pixels) p = static_cast<std::uint8_t>(255 - p);
        EXPECT_EQ(read.pixels, expected.pixels);
    }
}

// Sizes are checked before anything is allocated: impossible sizes and pages beyond A3 at 600 dpi are
// refused with their own message; sizes within it pass the check (and then fail on the missing
// pixels, which shows that the size was accepted).
TEST(ImageFileTest, PageSizeChecks) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* errorPart;
    };
    const std::string negativeOverflow = testsupport::FromHex(
        "424d3600000000000000360000002800000000ffffffffffffff010018000000000000000000130b0000130b00000000000000000000");
    const Case cases[] = {
        {"negative width and height, whose product overflowed", negativeOverflow, "not a scanned page"},
        {"zero width", BmpFile(0, 10, 8, ""), "not a scanned page"},
        {"A3 upright at 600 dpi", BmpFile(7016, 9921, 24, ""), "pixel data is short"},
        {"A3 turned, top-down", BmpFile(9921, -7016, 24, ""), "pixel data is short"},
        {"one column wider than A3", BmpFile(7017, 9921, 1, ""), "7017 x 9921 pixels is not a scanned page"},
        {"a long strip", BmpFile(9922, 10, 1, ""), "not a scanned page"},
        {"huge top-down", BmpFile(60000, -60000, 24, ""), "not a scanned page"},
        {"PGM within the limit", "P5 9921 7016 255\n", "PGM pixel data is short"},
        {"PGM beyond the limit", "P5 10000 10000 255\n", "10000 x 10000 pixels is not a scanned page"},
        {"G4 TIFF of 20000 x 20000 in 214 bytes", TiffHeader(20000, 20000), "20000 x 20000 pixels is not a scanned page"},
        {"G4 TIFF of 8400 x 8400", TiffHeader(8400, 8400), "not a scanned page"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GreyImage image;
        std::string error;
        EXPECT_FALSE(LoadGreyImage(dir.Write("page", c.bytes), image, error));
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
        EXPECT_TRUE(image.pixels.empty());
    }
}

namespace {

// Bytes this process has read through system calls so far (the kernel's own count).
long long BytesReadSoFar() {
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = 0;
    while (io >> key >> value)
        if (key == "rchar:") return value;
    return -1;
}

// A sparse file of `size` bytes that starts with `head`: large on paper, nothing on disk.
std::string SparseFile(const TempDir& dir, const std::string& name, const std::string& head, long long size) {
    const std::string path = dir.Write(name, head);
    std::filesystem::resize_file(path, static_cast<std::uintmax_t>(size));
    return path;
}

}  // namespace

// Large files are judged by their size and header: a gigabyte that is no image, an image file larger
// than any scanned page, and a header declaring a page beyond the limit are refused having read no
// more than the front of the file. The kernel's count of bytes read is the witness.
TEST(ImageFileTest, LargeFilesAreRefusedFromTheirHeader) {
    using platform::image::ImageFileKind;
    using platform::image::ImageFileStatus;
    using platform::image::ReadImageFile;
    constexpr long long kGiB = 1LL << 30;
    struct Case {
        const char* name;
        std::string head;
        long long size;
        ImageFileStatus status;
        const char* errorPart;
    };
    const Case cases[] = {
        {"a gigabyte of zeros", std::string(16, '\0'), kGiB, ImageFileStatus::NotImage, "none of"},
        {"a gigabyte of text", "just some text, no image\n", kGiB, ImageFileStatus::NotImage, "none of"},
        {"a BMP header on a gigabyte", BmpFile(2400, 1400, 1, ""), kGiB, ImageFileStatus::TooLarge,
         "larger than any scanned page"},
        {"a BMP header declaring 60000 x 60000", BmpFile(60000, 60000, 24, ""), 64LL << 20, ImageFileStatus::TooLarge,
         "60000 x 60000 pixels is not a scanned page"},
        {"a TIFF directory declaring 20000 x 20000", TiffHeader(20000, 20000), 64LL << 20, ImageFileStatus::TooLarge,
         "20000 x 20000 pixels is not a scanned page"},
        {"a PGM header declaring 10000 x 10000", "P5 10000 10000 255\n", 64LL << 20, ImageFileStatus::TooLarge,
         "10000 x 10000 pixels is not a scanned page"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = SparseFile(dir, "big", c.head, c.size);
        const long long before = BytesReadSoFar();
        ASSERT_GE(before, 0);
        std::string bytes, error;
        ImageFileKind kind = ImageFileKind::None;
        EXPECT_EQ(ReadImageFile(path, bytes, kind, error), c.status);
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
        EXPECT_TRUE(bytes.empty());
        GreyImage image;
        error.clear();
        EXPECT_FALSE(LoadGreyImage(path, image, error));
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
        EXPECT_LT(BytesReadSoFar() - before, 1LL << 20);
    }
}

// What is not a plain file is not read at all (a pipe or a device would never end).
TEST(ImageFileTest, OnlyPlainFilesAreRead) {
    TempDir dir;
    const std::string fifo = dir.Path() + "/pipe.bmp";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {fifo, std::string("/dev/zero"), dir.Path(), dir.Path() + "/missing.bmp"}) {
        SCOPED_TRACE(path);
        GreyImage image;
        std::string error;
        EXPECT_FALSE(LoadGreyImage(path, image, error));
        EXPECT_NE(error.find("cannot read"), std::string::npos) << error;
    }
}

// A page within the limit still reads whole through the bounded reader, its bytes unchanged.
TEST(ImageFileTest, BoundedReadGivesTheWholeFile) {
    TempDir dir;
    std::string rows;
    for (int i = 0; i < 100 * 100; ++i) rows += static_cast<char>(i * 7);
    const std::string file = BmpFile(100, 100, 8, std::string(1024, '\x40') + rows);
    const std::string path = dir.Write("page.bmp", file);
    std::string bytes, error;
    platform::image::ImageFileKind kind = platform::image::ImageFileKind::None;
    ASSERT_EQ(platform::image::ReadImageFile(path, bytes, kind, error), platform::image::ImageFileStatus::Ok) << error;
    EXPECT_EQ(kind, platform::image::ImageFileKind::Bmp);
    EXPECT_EQ(bytes, file);
}
