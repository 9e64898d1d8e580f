// Conversion of a scanned page into the image file kept with a stored invoice. The scanning side
// supplies the full converter (image filters chosen by extension); until then the default one copies
// a ".tif" or ".bmp" page unchanged, so the store can keep the page it was given.
#pragma once

namespace velto::scan {

class OCRImage {
public:
    virtual ~OCRImage() = default;
    // Reads `sourceFile` with the filter of its extension ("bmp" or "tif") and writes `targetFile`
    // with the filter of its own. 1, writing nothing, when either extension is neither; 0 after
    // writing; -1 when the source cannot be read or the target cannot be written.
    virtual int ConvertImage(const char* sourceFile, const char* targetFile, int option);
};

// The converter of the program.
OCRImage& DefaultOcrImage();

}  // namespace velto::scan
