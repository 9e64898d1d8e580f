// Reading the active sheet of a workbook as texts: OOXML workbooks (.xlsx, read here over libzip and
// libxml2) and the older binary workbooks (.xls, their container checked here, then read with
// libfreexl in a child process). The format is told by the file's first bytes, never by its name. Cells come back as the texts a spreadsheet shows for their
// values (numbers without forced decimals), rows and columns counted from the sheet's top-left cell.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace platform::sheet {

struct SheetCells {
    std::size_t rows = 0;     // the used rows, row 1 included
    std::size_t columns = 0;  // the used columns, column A included
    std::vector<std::vector<std::string>> cells;  // [row][column], 0-based, UTF-8; short rows padded
    // The text of a cell (1-based, as the spreadsheet numbers them); empty outside the used range.
    const std::string& At(std::size_t row, std::size_t column) const;
};

enum class ReadStatus {
    Ok,
    CannotOpen,       // the file is missing or unreadable
    NotAWorkbook,     // neither an OOXML nor a binary workbook
    Damaged,          // a workbook whose parts cannot be read
    TooLarge,         // more cells or bytes than any selection list has
};

// Limits of what is read: a workbook beyond them is refused, never half read.
inline constexpr std::size_t kMaxSheetCells = 20'000'000;
inline constexpr std::size_t kMaxPartBytes = 512u * 1024 * 1024;

ReadStatus ReadActiveSheet(const std::string& path, SheetCells& sheet, std::string& error);

// One row of the active sheet as it is read: its number (1-based) and its cells' texts from column A
// (the row's last cells that hold nothing left out). False stops the reading (the result is Ok).
using RowVisitor = std::function<bool(std::size_t row, const std::vector<std::string>& cells)>;
// Hands the active sheet's rows that hold a value to `visit` in the order the workbook stores them
// (the order of their numbers in every workbook a spreadsheet program writes), without holding the
// sheet: an OOXML workbook is read as it is unzipped, and only its shared strings and the current row
// are kept, so memory does not grow with the rows. A binary workbook is read whole by its library
// first. A workbook that turns out damaged halfway has had its earlier rows visited.
ReadStatus WalkActiveSheet(const std::string& path, const RowVisitor& visit, std::string& error);

}  // namespace platform::sheet
