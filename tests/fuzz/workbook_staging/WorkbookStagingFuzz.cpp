// A selection list the clerk hands over, from its bytes to the staged rows: the spreadsheet library
// reads the workbook into staging lines and the import parses each line. Every line the library gives
// is one the import accepts and writes back the same, there are never more lines than data rows, and
// the result says what happened (a count of data rows with at least one line, or a failure code with none).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "excelinterface/ExcelInterface.h"
#include "quarn/stats/SpreadsheetImport.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

struct Lines final : excelinterface::ImportLines {
    std::vector<std::string> lines;
    void Clear() override { lines.clear(); }
    void Add(const std::string& line) override { lines.push_back(line); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 256 * 1024) return 0;
    const std::string path = fuzzsupport::WriteScratchFile("list.xls", fuzzsupport::AsText(data, size));
    Lines staged;
    staged.lines.push_back("left over from an earlier import");
    const std::int32_t result = DRFromXls(path.c_str(), &staged);
    if (result < 0) {
        if (!staged.lines.empty() || (result != -2 && result != -3 && result != -4)) std::abort();
        return 0;
    }
    if (staged.lines.empty() || staged.lines.size() > static_cast<std::size_t>(result)) std::abort();
    for (const std::string& line : staged.lines) {
        const auto row = quarn::ParseStagingLine(line);
        if (!row) std::abort();
        const std::string again = "insert into drb values (" + std::to_string(row->wanted) + "," + fuzzsupport::SqlLiteral(row->fpdm) +
                                  "," + fuzzsupport::SqlLiteral(row->fphm) + ",'1')";
        if (again != line) std::abort();
    }
    return 0;
}
