// The one 1-bit writer against ImageMagick's view of what it wrote: scanned pages state the scanning
// resolution and keep ink as ink in either format, converted pages state none, every write is whole
// or nothing, and a failed write leaves no temporary file behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/image/MonoImageFile.h"
#include "platform/image/PageImageWriter.h"
#include "tests/support/Oracle.h"
#include "tests/support/TempDir.h"

using platform::image::MonoImage;
using platform::image::MonoStatus;
using testsupport::RunCommand;
using testsupport::ShellQuote;
using testsupport::TempDir;

namespace {

// 40 x 10 pixels, the left quarter ink (set bits with white as 0, as scanned pages hold them).
MonoImage QuarterInk() {
    MonoImage image;
    image.Allocate(40, 10, 8);
    image.zeroIsWhite = true;
    for (int y = 0; y < image.height; ++y) image.Row(y)[0] = 0xFF, image.Row(y)[1] = 0x03;
    return image;
}

// identify's view: format, size, resolution in dots an inch (0 when the file states none), mean (0
// black .. 1 white).
std::string Identify(const std::string& path) {
    return RunCommand("identify -units PixelsPerInch -format '%m %w %h %[fx:round(resolution.x)] "
                      "%[fx:round(resolution.y)] %[fx:mean]' " +
                      ShellQuote(path) + " 2>/dev/null")
        .out;
}

struct WriteCase {
    const char* name;
    const char* file;
    bool (*write)(const std::string& path, const MonoImage& image);
    const char* expected;
};

bool PageBmp(const std::string& path, const MonoImage& image) {
    std::string error;
    return platform::image::WriteBitBmp(path, image, error);
}
bool PageTiff(const std::string& path, const MonoImage& image) {
    std::string error;
    return platform::image::WriteBitTiff(path, image, error);
}
bool ConvertedBmp(const std::string& path, const MonoImage& image) {
    return platform::image::WriteMonoBmp(path, image) == MonoStatus::Ok;
}
bool ConvertedTiff(const std::string& path, const MonoImage& image) {
    return platform::image::WriteMonoTiff(path, image, {.tiffOption = platform::image::kTiffGroup4Option}) ==
           MonoStatus::Ok;
}

class MonoWriter : public ::testing::TestWithParam<WriteCase> {};

TEST_P(MonoWriter, WritesWhatImageMagickReadsBack) {
    ASSERT_TRUE(testsupport::HaveProgram("identify")) << "ImageMagick is not installed";
    const WriteCase& c = GetParam();
    TempDir out;
    const std::string path = out.Path() + "/" + c.file;
    out.Write(c.file, "the page that was there");
    ASSERT_TRUE(c.write(path, QuarterInk()));
    EXPECT_EQ(Identify(path), c.expected);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out.Path()), {}), 1) << "no temporary file stays";
}

TEST_P(MonoWriter, AFailedWriteLeavesNothingBehind) {
    const WriteCase& c = GetParam();
    TempDir out;
    EXPECT_FALSE(c.write(out.Path() + "/missing/" + c.file, QuarterInk()));
    EXPECT_TRUE(std::filesystem::is_empty(out.Path()));
}

INSTANTIATE_TEST_SUITE_P(
    Writers, MonoWriter,
    ::testing::Values(WriteCase{"ScannedBmp", "page.bmp", PageBmp, "BMP3 40 10 200 200 0.75"},
                      WriteCase{"ScannedTiff", "page.tif", PageTiff, "TIFF 40 10 200 200 0.75"},
                      WriteCase{"ConvertedBmp", "page.bmp", ConvertedBmp, "BMP3 40 10 0 0 0.75"},
                      WriteCase{"ConvertedTiff", "page.tif", ConvertedTiff, "TIFF 40 10 0 0 0.75"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
