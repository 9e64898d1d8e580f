// Workbooks from outside (selection lists a clerk edited): any file is read or refused cleanly, and a
// sheet that is read keeps its promise of a full rectangle of cells.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/sheet/SheetReader.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzzsupport::WriteScratchFile("book", fuzzsupport::AsText(data, size));
    platform::sheet::SheetCells sheet;
    std::string error;
    if (platform::sheet::ReadActiveSheet(path, sheet, error) == platform::sheet::ReadStatus::Ok) {
        if (sheet.cells.size() != sheet.rows) std::abort();
        for (const auto& row : sheet.cells)
            if (row.size() != sheet.columns) std::abort();
    } else if (sheet.rows != 0 || !sheet.cells.empty()) {
        std::abort();
    }
    return 0;
}
