// Invoice image files: their place, and a change applied only after the rows are committed.
#include "velto/core/InvoiceImageChange.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>

#include "platform/text/TextCodec.h"
#include "platform/win/WinPath.h"
#include "velto/image/OCRImage.h"
#include "velto/records/ScanRecords.h"

namespace velto {

std::string InvoiceImageWindowsPath(std::string_view key) {
    return std::string(kImageStoreFolder) + "FPIMG\\" + std::string(key) + ".tif";
}

std::string InvoiceImageFile(std::string_view key) { return platform::win::MapWindowsPath(InvoiceImageWindowsPath(key)); }

void InvoiceImageChange::PrepareConversion(velto::scan::OCRImage& converter, const std::string& sourcePath,
                                           std::string_view key) {
    // One object holds one change: a page prepared earlier is removed here, before its name is
    // overwritten and the file left behind.
    Discard();
    target_ = InvoiceImageFile(key);
    if (!velto::scan::CreatePathDirectories(target_.c_str())) return;
    // The temporary name keeps the ".tif" ending: the converter picks its filter by extension.
    static std::atomic<unsigned> serial{0};
    std::filesystem::path target(target_);
    // Key "K1" in process 812 gives "~K1.812.0.tif", then "~K1.812.1.tif": the process id
    // separates running programs, the counter conversions within one.
    std::string name = "~";
    name += key;
    name += '.';
    name += std::to_string(getpid());
    name += '.';
    name += std::to_string(serial++);
    name += ".tif";
    // Staying in the image's own folder lets Apply put the page in place by a plain rename.
    temporary_ = (target.parent_path() / name).string();
    std::string source = platform::win::MapWindowsPath(sourcePath);
    // Any result but 0 counts as failure; with the name cleared, Apply finds nothing to do and the
    // old image stays.
    if (converter.ConvertImage(source.c_str(), temporary_.c_str(), 2) != 0) {
        std::remove(temporary_.c_str());
        temporary_.clear();
    }
}

void InvoiceImageChange::PrepareDeletion(std::string_view key) {
    Discard();
    target_ = InvoiceImageFile(key);
    deleteTarget_ = true;
}

void InvoiceImageChange::Apply() {
    // At most one branch has work, since both Prepare methods start with Discard.
    if (!temporary_.empty()) {
        std::error_code ec;
        std::filesystem::rename(temporary_, target_, ec);
        // When the rename fails, the converted page is dropped.
        if (ec) std::remove(temporary_.c_str());
        temporary_.clear();
    } else if (deleteTarget_) {
        std::remove(target_.c_str());
    }
    deleteTarget_ = false;
}

void InvoiceImageChange::Discard() {
    if (!temporary_.empty()) std::remove(temporary_.c_str());
    // The cleared state makes a repeated call, or the destructor's, harmless.
    temporary_.clear();
    deleteTarget_ = false;
}

}  // namespace velto
