// The default page converter: copies a ".tif" or ".bmp" page byte for byte.
#include "velto/scan/OCRImage.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <string>

namespace velto::scan {
namespace {

// A null path counts as empty and is refused. A dot before the last slash belongs to a folder, so
// "a.tif/page" has no extension, while "P1.TIF" passes.
bool KnownImageExtension(const char* path) {
    std::string p(path ? path : "");
    std::size_t dot = p.find_last_of('.');
    std::size_t slash = p.find_last_of("\\/");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
    std::string ext = p.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == "tif" || ext == "bmp";
}

}  // namespace

int OCRImage::ConvertImage(const char* sourceFile, const char* targetFile, int) {
    if (!KnownImageExtension(sourceFile) || !KnownImageExtension(targetFile)) return 1;
    std::ifstream in(sourceFile, std::ios::binary);
    if (!in) return -1;
    // Opened after the source, so an unreadable source leaves an existing target untouched.
    std::ofstream out(targetFile, std::ios::binary | std::ios::trunc);
    if (!out) return -1;
    out << in.rdbuf();
    // Closing flushes first, so a failed last write still gives -1. An empty source also gives -1,
    // because inserting no characters sets the fail bit.
    out.close();
    return out && !in.bad() ? 0 : -1;
}

OCRImage& DefaultOcrImage() {
    static OCRImage converter;
    return converter;
}

}  // namespace velto::scan
