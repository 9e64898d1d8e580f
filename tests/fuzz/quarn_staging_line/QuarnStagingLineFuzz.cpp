// The import's staging lines: a line is staged only in the spreadsheet library's exact form, and what
// is staged is the same row when written in that form again.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "quarn/stats/SpreadsheetImport.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(fuzzsupport::AsText(data, size));
    auto row = quarn::ParseStagingLine(text);
    if (!row) return 0;
    if (row->fpdm.empty() || row->fphm.empty() || (row->wanted != 0 && row->wanted != -1)) std::abort();
    const std::string again = "insert into drb values (" + std::to_string(row->wanted) + "," +
                              fuzzsupport::SqlLiteral(row->fpdm) + "," + fuzzsupport::SqlLiteral(row->fphm) + ",'1')";
    if (again != text) std::abort();
    return 0;
}
