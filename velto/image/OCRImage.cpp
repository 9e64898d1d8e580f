// Loading and converting invoice pages through the 1-bit BMP and TIFF readers and writers.
#include "velto/image/OCRImage.h"

#include <algorithm>
#include <cctype>

#include "platform/image/ImageFileRead.h"
#include "platform/image/MonoImageFile.h"

namespace velto::scan {
namespace {

using platform::image::MonoImage;
using platform::image::MonoStatus;

enum class ImageKind { None, Bmp, Tiff };

constexpr std::size_t kFileNameMax = 255;

// By the text after the last "." of the path, in any letter case: "bmp" or "tif" and nothing else.
ImageKind KindOf(const char* path) {
    const std::string p(path != nullptr ? path : "");
    const std::size_t dot = p.find_last_of('.');
    if (dot == std::string::npos) return ImageKind::None;
    std::string ext = p.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == "bmp" ? ImageKind::Bmp : ext == "tif" ? ImageKind::Tiff : ImageKind::None;
}

int ResultOf(MonoStatus status) {
    switch (status) {
        case MonoStatus::Ok: return 0;
        case MonoStatus::CannotOpen: return OCRImage::kCannotOpen;
        case MonoStatus::Damaged: return OCRImage::kDamaged;
        case MonoStatus::TooLarge: return OCRImage::kTooLarge;
        case MonoStatus::CannotWrite: return OCRImage::kCannotWrite;
    }
    return OCRImage::kDamaged;
}

int ReadPage(const char* path, ImageKind kind, MonoImage& image) {
    // The file's size and header first: one that is no image or larger than a scanned page is
    // refused before the rest of it is read.
    std::string bytes, error;
    platform::image::ImageFileKind found = platform::image::ImageFileKind::None;
    switch (platform::image::ReadImageFile(path, bytes, found, error)) {
        case platform::image::ImageFileStatus::Ok: break;
        case platform::image::ImageFileStatus::CannotOpen: return OCRImage::kCannotOpen;
        case platform::image::ImageFileStatus::NotImage: return OCRImage::kDamaged;
        case platform::image::ImageFileStatus::TooLarge: return OCRImage::kTooLarge;
    }
    const int alignBits = OCRImage::kRowAlignBits;
    return ResultOf(kind == ImageKind::Bmp ? platform::image::ReadMonoBmp(bytes, image, alignBits)
                                           : platform::image::ReadMonoTiff(bytes, image, alignBits));
}

// Polarity samples: from byte 28 of a row, every 8th byte, short of the last 30 bytes of the width.
constexpr int kSampleStart = 28;
constexpr int kSampleStep = 8;
constexpr int kSampleMargin = 30;

}  // namespace

bool PageLooksInverted(const std::uint8_t* bits, int width, int height, std::size_t bytesPerRow) {
    if (bits == nullptr) return false;
    long zero = 0, other = 0;
    for (int y = height / 3; y < height / 2; ++y) {
        const std::uint8_t* row = bits + static_cast<std::size_t>(y) * bytesPerRow;
        for (int at = kSampleStart; at < width / 8 - kSampleMargin; at += kSampleStep) (row[at] == 0 ? zero : other)++;
    }
    return zero > other;
}

void InvertPageRows(std::uint8_t* bits, int width, int height, std::size_t bytesPerRow) {
    if (bits == nullptr) return;
    const std::size_t bytes = static_cast<std::size_t>(width / 32) * 4;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = bits + static_cast<std::size_t>(y) * bytesPerRow;
        for (std::size_t i = 0; i < bytes; ++i) row[i] = static_cast<std::uint8_t>(~row[i]);
    }
}

int OCRImage::LoadImage(const char* path) {
    const std::string name(path != nullptr ? path : "");
    fileName_ = name.substr(0, kFileNameMax);
    const ImageKind kind = KindOf(path);
    if (kind == ImageKind::None) return kUnknownExtension;
    MonoImage image;
    if (const int result = ReadPage(path, kind, image); result != 0) return result;
    // The bitmap takes the stored bits; a page whose samples are mostly 0 bytes was stored with white
    // as 0 and is turned round, so that the paper shows white either way.
    if (PageLooksInverted(image.bits.data(), image.width, image.height, image.rowBytes))
        InvertPageRows(image.bits.data(), image.width, image.height, image.rowBytes);
    width_ = image.width;
    height_ = image.height;
    bytesPerRow_ = image.rowBytes;
    bits_ = std::move(image.bits);
    loaded_ = true;
    return 0;
}

int OCRImage::ConvertImage(const char* sourceFile, const char* targetFile, int option) {
    ReleaseImage();
    const ImageKind from = KindOf(sourceFile);
    if (from == ImageKind::None) return kUnknownExtension;
    MonoImage image;
    if (const int result = ReadPage(sourceFile, from, image); result != 0) return result;
    width_ = image.width;
    height_ = image.height;
    const ImageKind to = KindOf(targetFile);
    if (to == ImageKind::None) return kUnknownExtension;
    // The stored bits go over unchanged, with the file's own word for which value is white, so that
    // the page looks the same in the other format.
    return ResultOf(to == ImageKind::Bmp ? platform::image::WriteMonoBmp(targetFile, image)
                                         : platform::image::WriteMonoTiff(targetFile, image, {.tiffOption = option}));
}

int OCRImage::ReleaseImage() {
    loaded_ = false;
    bits_.clear();
    bits_.shrink_to_fit();
    bytesPerRow_ = 0;
    return 0;
}

OCRImage& DefaultOcrImage() {
    static OCRImage converter;
    return converter;
}

}  // namespace velto::scan
