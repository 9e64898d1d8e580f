// The invoice image loader: reads a scanned invoice page, a black-and-white BMP or TIFF file, into a
// monochrome bitmap for display (rows padded to 16 pixels, a set bit white), turning a page stored
// with white as 0 bits the right way round; and converts a page from one of the two formats into the
// other, as the invoice store keeps its pages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace velto::scan {

class OCRImage {
public:
    // Results besides 0 (done) and 1 (an extension other than "bmp" or "tif").
    static constexpr int kUnknownExtension = 1;
    static constexpr int kCannotOpen = 2;    // the file cannot be read
    static constexpr int kDamaged = 3;       // not an image of its extension's format, or damaged
    static constexpr int kTooLarge = 4;      // larger than a scanned page
    static constexpr int kCannotWrite = 5;   // the converted file could not be written

    static constexpr int kRowAlignBits = 16;

    OCRImage() = default;
    virtual ~OCRImage() = default;
    OCRImage(const OCRImage&) = delete;
    OCRImage& operator=(const OCRImage&) = delete;

    // Reads the page into the bitmap. 0 when read (a previous bitmap is replaced); 1 for an unknown
    // extension and another code when the file cannot be read, both leaving the previous bitmap.
    int LoadImage(const char* path);
    // Reads `sourceFile` with the reader of its extension and writes `targetFile` with the writer of
    // its own ("tif" with `option`, 2 meaning Group 4 compression). Releases the bitmap first.
    virtual int ConvertImage(const char* sourceFile, const char* targetFile, int option);
    // Frees the bitmap; always 0.
    int ReleaseImage();

    // The path last given to LoadImage (at most 255 bytes).
    const std::string& FileName() const { return fileName_; }
    bool HasBitmap() const { return loaded_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // Bitmap rows: Height() of BytesPerRow() bytes, most significant bit first, 1 white and 0 black.
    std::size_t BytesPerRow() const { return bytesPerRow_; }
    const std::uint8_t* Bits() const { return loaded_ ? bits_.data() : nullptr; }

private:
    std::string fileName_;
    bool loaded_ = false;
    int width_ = 0;
    int height_ = 0;
    std::size_t bytesPerRow_ = 0;
    std::vector<std::uint8_t> bits_;
};

// The converter of the program.
OCRImage& DefaultOcrImage();

// The polarity test of a page in rows of `bytesPerRow`: over the rows from a third to half of the
// height, every 8th byte from byte 28 while below width / 8 - 30, true when the zero bytes (eight
// black pixels each) outnumber the others, which a page of white paper never does.
bool PageLooksInverted(const std::uint8_t* bits, int width, int height, std::size_t bytesPerRow);
// Inverts the first width / 32 groups of 32 pixels of every row; the last width mod 32 pixels keep
// their value.
void InvertPageRows(std::uint8_t* bits, int width, int height, std::size_t bytesPerRow);

}  // namespace velto::scan
