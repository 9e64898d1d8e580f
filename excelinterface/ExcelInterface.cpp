// The spreadsheet library's exports: workbooks written with libxlsxwriter, read by platform/sheet.
// libxlsxwriter writes only the OOXML format, whatever the name ends in; the reader tells the
// formats apart by content, so a file this library wrote is read back under any name.
#include "excelinterface/ExcelInterface.h"

#include <algorithm>
#include <unistd.h>
#include <xlsxwriter.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <vector>

#include "platform/sheet/SheetReader.h"
#include "platform/text/TextCodec.h"

namespace {

using excelinterface::ExportRows;

// One output column: its heading and the function that turns the dataset's current row into cell
// text. Export calls the functions in list order, so a throw from one leaves that cell and the
// ones to its right empty.
struct Column {
    const char* title;
    std::function<std::string(const ExportRows&)> text;  // throws for a row it cannot write
};

// A field the dataset cannot supply is an error, while an empty text is a normal value. The throw
// is caught by the row loop in Export, so it costs the rest of one row and not the workbook.
std::string Field(const ExportRows& rows, const char* name) {
    std::string text;
    if (!rows.FieldText(name, text)) throw std::runtime_error(std::string("no field ") + name);
    return text;
}

// Amounts become text with two decimals, so 1234.5 is written as "1234.50" in a text cell.
std::string Amount(const ExportRows& rows, const char* name) {
    double value = 0;
    if (!rows.FieldNumber(name, value)) throw std::runtime_error(std::string("no field ") + name);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", value);
    return buffer;
}

// An empty status counts as "00" and so gives the first name. "7" and "07" give the same name, and
// a number outside 0 to 9, such as "12", is written as it stands.
std::string StatusText(const ExportRows& rows) {
    std::string text = Field(rows, "FPZT");
    if (text.empty()) text = "00";
    char* end = nullptr;
    long code = std::strtol(text.c_str(), &end, 10);
    // strtol stops at the first character that is no digit, so "3a" leaves end at the "a" and
    // throws. In the export of MXDCToXLs that leaves both the status and the confirmation time
    // after it empty.
    if (*end != '\0') throw std::runtime_error("status is not a number");
    static const char* const names[] = {"正常",    "已作废",  "失控发票", "异常发票", "红冲",
                                        "出口退税", "本地异常", "平台--",   "认证异常", "逾期发票"};
    return code >= 0 && code <= 9 ? names[code] : text;
}

// Writes the header and the rows into a new workbook beside the target and puts it in place.
std::int32_t Export(const char* fileName, ExportRows* rows, const std::vector<Column>& columns,
                    int formattedColumns) {
    if (fileName == nullptr || rows == nullptr) return -2;
    std::string target = platform::text::GbkToUtf8(fileName);
    // The temporary name lies in the target's own folder, so the rename at the end stays on one
    // file system. The process id keeps two programs exporting to the same target apart.
    std::string temporary = target + ".~" + std::to_string(getpid());
    try {
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;  // rows are written in order: the memory stays flat
        lxw_workbook* workbook = workbook_new_opt(temporary.c_str(), &options);
        if (workbook == nullptr) return -2;
        lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
        lxw_format* text = workbook_add_format(workbook);
        format_set_font_name(text, "Arial");
        format_set_font_size(text, 10);
        // "@" is the text format: a code such as 044001900111 keeps its leading zero even when the
        // cell is edited later.
        format_set_num_format(text, "@");
        lxw_format* bold = workbook_add_format(workbook);
        format_set_font_name(bold, "Arial");
        format_set_font_size(bold, 10);
        format_set_num_format(bold, "@");
        format_set_bold(bold);
        // Column numbers start at 0, so a formattedColumns of 9 formats columns 0 to 8, which may
        // reach past the last titled one.
        worksheet_set_column(sheet, 0, static_cast<lxw_col_t>(formattedColumns - 1), 20, text);
        worksheet_set_row(sheet, 0, LXW_DEF_ROW_HEIGHT, bold);
        for (std::size_t c = 0; c < columns.size(); ++c)
            worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c), columns[c].title, bold);
        lxw_row_t row = 0;
        // Reading starts at the dataset's current row and leaves it at the end; nothing here moves
        // it back to the first.
        for (; !rows->Eof(); rows->Next()) {
            ++row;  // a row that fails keeps its number: its cells after the failure stay empty
            try {
                for (std::size_t c = 0; c < columns.size(); ++c) {
                    std::string value = columns[c].text(*rows);
                    // An empty value writes no cell at all; it keeps only the column's format.
                    if (!value.empty())
                        worksheet_write_string(sheet, row, static_cast<lxw_col_t>(c), value.c_str(), text);
                }
            } catch (...) {
            }
        }
        // The workbook file is completed only by this close, so the rename must come after it.
        if (workbook_close(workbook) != LXW_NO_ERROR) {
            std::filesystem::remove(temporary);
            return -2;
        }
        std::error_code ec;
        // The rename replaces an existing target in one step; until then an earlier export stays
        // whole.
        std::filesystem::rename(temporary, target, ec);
        if (ec) {
            std::filesystem::remove(temporary, ec);
            return -2;
        }
        return 0;
    } catch (...) {
        std::error_code ec;
        std::filesystem::remove(temporary, ec);
        return -2;
    }
}

// Quotes inside the text are doubled, so O'Neil becomes 'O''Neil' and cannot end the literal
// early.
std::string SqlLiteral(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        out += c;
        if (c == '\'') out += '\'';
    }
    return out + "'";
}

}  // namespace

extern "C" {

// DRFromXls finds its columns by parts of the first three titles here, so changing them breaks
// reading the list back. Only the exact text "True" gives "是".
std::int32_t DCToXls(const char* fileName, ExportRows* data) {
    static const std::vector<Column> columns = {
        {"是否勾选(是/否)", [](const ExportRows& r) { return Field(r, "QuarnBZ") == "True" ? "是" : "否"; }},
        {"发票代码", [](const ExportRows& r) { return Field(r, "FPDM"); }},
        {"发票号码", [](const ExportRows& r) { return Field(r, "FPHM"); }},
        {"开票日期", [](const ExportRows& r) { return Field(r, "KPRQ"); }},
        {"销方名称", [](const ExportRows& r) { return Field(r, "XF_MC"); }},
        {"销方税号", [](const ExportRows& r) { return Field(r, "XFSBH"); }},
        {"金额", [](const ExportRows& r) { return Amount(r, "JE"); }},
        {"税额", [](const ExportRows& r) { return Amount(r, "SE"); }},
    };
    return Export(fileName, data, columns, 9);
}

std::int32_t MXDCToXLs(const char* fileName, ExportRows* data) {
    static const std::vector<Column> columns = {
        {"发票代码", [](const ExportRows& r) { return Field(r, "FPDM"); }},
        {"发票号码", [](const ExportRows& r) { return Field(r, "FPHM"); }},
        {"开票日期", [](const ExportRows& r) { return Field(r, "KPRQ"); }},
        {"销方名称", [](const ExportRows& r) { return Field(r, "XF_MC"); }},
        {"金额", [](const ExportRows& r) { return Amount(r, "JE"); }},
        {"税额", [](const ExportRows& r) { return Amount(r, "SE"); }},
        {"发票状态", [](const ExportRows& r) { return StatusText(r); }},
        {"确认时间", [](const ExportRows& r) { return Field(r, "QRSJ"); }},
    };
    return Export(fileName, data, columns, 10);
}

// Returns the number of rows below the title row, counting those that gave no line: three rows
// with one blank choice add two lines and return 3. Failures are -2 for a null argument or an
// unreadable workbook, -3 for a wrong name or missing titles, -4 for no usable rows.
std::int32_t DRFromXls(const char* fileName, excelinterface::ImportLines* lines) {
    try {
        if (lines == nullptr || fileName == nullptr) return -2;
        lines->Clear();
        std::string name = fileName;
        if (name.find(".xls") == std::string::npos) return -3;
        // The rows are walked as they are read, so a list of any length takes the memory of one row
        // (and of the workbook's shared strings) beside the lines made.
        std::size_t rows = 0, columns = 0;
        // Column numbers count from 1 here; 0 means the title has not been found.
        std::size_t selection = 0, code = 0, number = 0;
        bool any = false;
        std::string error;
        // A row may hold fewer cells than the title row; a column past its end reads as empty.
        auto at = [](const std::vector<std::string>& cells, std::size_t column) -> const std::string& {
            static const std::string kEmpty;
            return column >= 1 && column <= cells.size() ? cells[column - 1] : kEmpty;
        };
        const platform::sheet::ReadStatus status = platform::sheet::WalkActiveSheet(
            platform::text::GbkToUtf8(name),
            [&](std::size_t row, const std::vector<std::string>& cells) {
                rows = std::max(rows, row);
                // Only cells beyond the widest column so far are looked at, from the right, so
                // trailing empty cells do not widen the sheet.
                for (std::size_t c = cells.size(); c > columns; --c)
                    if (!cells[c - 1].empty()) {
                        columns = c;
                        break;
                    }
                if (row == 1) {
                    for (std::size_t c = 1; c <= cells.size(); ++c) {
                        const std::string& title = cells[c - 1];
                        // The first matching title wins, and a part is enough: "是否勾选(是/否)" matches
                        // too.
                        if (selection == 0 && title.find("是否勾选") != std::string::npos) selection = c;
                        else if (code == 0 && title.find("发票代码") != std::string::npos) code = c;
                        else if (number == 0 && title.find("发票号码") != std::string::npos) number = c;
                    }
                    return true;
                }
                if (selection == 0 || code == 0 || number == 0) return true;  // no list: only counted
                const std::string& choice = at(cells, selection);
                const char* flag = choice == "是" ? "-1" : choice == "否" ? "0" : nullptr;
                const std::string& dm = at(cells, code);
                const std::string& hm = at(cells, number);
                if (flag == nullptr || dm.empty() || hm.empty()) return true;
                lines->Add(std::string("insert into drb values (") + flag + "," + SqlLiteral(dm) + "," + SqlLiteral(hm) + ",'1')");
                any = true;
                return true;
            },
            error);
        // The engine is always there (-1 never happens); a workbook that cannot be opened or read is a
        // failed import, and the lines of the rows read before the damage are not used.
        if (status != platform::sheet::ReadStatus::Ok) {
            lines->Clear();
            return -2;
        }
        // A sheet with only a title row of three or more columns gives -4 even when the titles are
        // not the list's.
        if (columns < 3 || selection == 0 || code == 0 || number == 0) {
            lines->Clear();
            return rows < 2 && columns >= 3 ? -4 : -3;
        }
        if (rows < 2) return -4;
        if (!any) return -4;
        // rows is the highest row number seen, so 50001 gives 50000.
        return static_cast<std::int32_t>(rows - 1);
    } catch (...) {
        return -2;
    }
}

}  // extern "C"
