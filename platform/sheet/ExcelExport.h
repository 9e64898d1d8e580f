// Grid exports to a spreadsheet workbook (.xlsx, written with libxlsxwriter): a title row and one row
// per record, every cell a text in the grid's font, so codes keep their leading zeros. The windows
// that export a grid build the sheet from their own column rules and show their own messages.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace platform::sheet {

struct TextSheet {
    std::vector<std::string> titles;  // row 1, one per column (UTF-8)
    std::size_t rowCount = 0;
    // The text of a data cell (UTF-8); rows are asked for in order, 0 to rowCount - 1, each row's
    // columns 0 to titles.size() - 1 before the next row.
    std::function<std::string(std::size_t row, std::size_t column)> cell;
    std::string fontName = "宋体";
    double fontSize = 9;
    double titleRowHeight = 20;  // points
    double rowHeight = 16;
    // Called after each data row with the number of rows written so far.
    std::function<void(std::size_t rowsDone)> progress;
};

enum class ExportStatus {
    Saved,
    NoTitles,     // nothing to export: the sheet has no column
    CannotWrite,  // the workbook could not be written or put in place (message in ExportResult)
};

struct ExportResult {
    ExportStatus status = ExportStatus::Saved;
    std::string path;     // the file written (the name asked for, with ".xlsx" when it had no extension)
    std::string message;  // why the workbook was not saved
};

// Writes the sheet as the only worksheet of a new workbook at `path`. A name without an extension
// gets ".xlsx" (the format written). An existing file is replaced only once the new workbook is
// complete: a failure leaves it as it was and removes the partial file.
ExportResult ExportToExcel(const std::string& path, const TextSheet& sheet);

// The column width (in character widths of the default font) that fits `text`: its GBK bytes (a
// Chinese character is two widths) plus a margin, at most `maximum`.
double FittedColumnWidth(const std::string& text, double maximum = 60);

}  // namespace platform::sheet
