// The image file kept with a stored invoice ("C:\VUDIZI\FPIMG\<key>.tif", through the path mapping)
// and the one change a save makes to it. The change is prepared before the rows are committed and
// applied only after: a new page is converted into a temporary file beside the image and renamed
// over it after the commit, and an image to be deleted is deleted after the commit. A save that fails
// or is killed half-way therefore leaves the previous image as it was.
#pragma once

#include <string>
#include <string_view>

namespace velto {

namespace scan {
class OCRImage;
}

// The fixed folder of invoice images, the same for every enterprise.
inline constexpr char kImageStoreFolder[] = "C:\\VUDIZI\\";

// "C:\VUDIZI\FPIMG\<key>.tif": the image of an invoice as the records carry it.
std::string InvoiceImageWindowsPath(std::string_view key);
// The same file on this system.
std::string InvoiceImageFile(std::string_view key);

class InvoiceImageChange {
public:
    InvoiceImageChange() = default;
    ~InvoiceImageChange() { Discard(); }
    InvoiceImageChange(const InvoiceImageChange&) = delete;
    InvoiceImageChange& operator=(const InvoiceImageChange&) = delete;

    // Converts the page at `sourcePath` (a Windows or local path) into a temporary file beside the
    // invoice's image. A page that cannot be converted leaves nothing to apply.
    void PrepareConversion(velto::scan::OCRImage& converter, const std::string& sourcePath, std::string_view key);
    // Marks the invoice's image for deletion.
    void PrepareDeletion(std::string_view key);
    // After the commit: puts the converted page in place, or deletes the image.
    void Apply();
    // The save did not go through: removes the converted page and keeps the image.
    void Discard();

private:
    std::string target_;     // the image file concerned
    std::string temporary_;  // the converted page waiting for the commit
    bool deleteTarget_ = false;
};

}  // namespace velto
