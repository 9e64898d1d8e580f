// The .xlsx writer of grid exports over libxlsxwriter: one text format for every cell, widths computed
// from the texts (the library cannot fit columns itself), the workbook written beside the target under
// a unique name and renamed over it once complete.
#include "platform/sheet/ExcelExport.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/text/TextCodec.h"

namespace platform::sheet {

namespace {

constexpr double kWidthMargin = 2;
constexpr double kMinimumWidth = 4;

// True when the last path component has an extension (a dot after its first character).
bool HasExtension(const std::string& path) {
    const std::string name = std::filesystem::path(path).filename().string();
    const std::size_t dot = name.rfind('.');
    return dot != std::string::npos && dot > 0 && dot + 1 < name.size();
}

// A new empty file beside `target` with a unique name; empty when none can be made.
std::string UniqueSibling(const std::string& target) {
    std::filesystem::path folder = std::filesystem::path(target).parent_path();
    std::string pattern = (folder.empty() ? std::string(".") : folder.string()) + "/.export-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = mkstemp(name.data());
    if (fd < 0) return {};
    close(fd);
    return name.data();
}

struct WorkbookCloser {
    lxw_workbook* workbook;
    ~WorkbookCloser() {
        if (workbook) workbook_close(workbook);
    }
};

}  // namespace

double FittedColumnWidth(const std::string& text, double maximum) {
    double width = static_cast<double>(platform::text::GbkByteLength(text)) + kWidthMargin;
    return std::clamp(width, kMinimumWidth, std::max(maximum, kMinimumWidth));
}

ExportResult ExportToExcel(const std::string& path, const TextSheet& sheet) {
    ExportResult result;
    result.path = HasExtension(path) ? path : path + ".xlsx";
    if (sheet.titles.empty()) {
        result.status = ExportStatus::NoTitles;
        return result;
    }
    const std::string temporary = UniqueSibling(result.path);
    if (temporary.empty()) {
        result.status = ExportStatus::CannotWrite;
        result.message = std::strerror(errno);
        return result;
    }

    lxw_workbook_options options{};
    options.constant_memory = LXW_FALSE;  // widths are set after the rows are known
    WorkbookCloser closer{workbook_new_opt(temporary.c_str(), &options)};
    lxw_worksheet* worksheet = closer.workbook ? workbook_add_worksheet(closer.workbook, nullptr) : nullptr;
    if (!worksheet) {
        closer.workbook = nullptr;
        std::remove(temporary.c_str());
        result.status = ExportStatus::CannotWrite;
        result.message = "cannot create the workbook";
        return result;
    }

    // Every cell: the grid's font, text number format "@", a solid white interior.
    lxw_format* text = workbook_add_format(closer.workbook);
    format_set_font_name(text, sheet.fontName.c_str());
    format_set_font_size(text, sheet.fontSize);
    format_set_num_format(text, "@");
    format_set_pattern(text, LXW_PATTERN_SOLID);
    format_set_fg_color(text, LXW_COLOR_WHITE);

    const std::size_t columns = sheet.titles.size();
    std::vector<double> widths(columns, kMinimumWidth);
    worksheet_set_row(worksheet, 0, sheet.titleRowHeight, text);
    for (std::size_t c = 0; c < columns; ++c) {
        worksheet_write_string(worksheet, 0, static_cast<lxw_col_t>(c), sheet.titles[c].c_str(), text);
        widths[c] = std::max(widths[c], FittedColumnWidth(sheet.titles[c]));
    }
    for (std::size_t r = 0; r < sheet.rowCount; ++r) {
        const auto row = static_cast<lxw_row_t>(r + 1);
        worksheet_set_row(worksheet, row, sheet.rowHeight, text);
        for (std::size_t c = 0; c < columns; ++c) {
            const std::string value = sheet.cell ? sheet.cell(r, c) : std::string();
            worksheet_write_string(worksheet, row, static_cast<lxw_col_t>(c), value.c_str(), text);
            widths[c] = std::max(widths[c], FittedColumnWidth(value));
        }
        if (sheet.progress) sheet.progress(r + 1);
    }
    for (std::size_t c = 0; c < columns; ++c)
        worksheet_set_column(worksheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), widths[c], text);

    lxw_workbook* workbook = closer.workbook;
    closer.workbook = nullptr;
    const lxw_error closed = workbook_close(workbook);
    if (closed != LXW_NO_ERROR) {
        std::remove(temporary.c_str());
        result.status = ExportStatus::CannotWrite;
        result.message = lxw_strerror(closed);
        return result;
    }
    std::error_code ec;
    std::filesystem::rename(temporary, result.path, ec);
    if (ec) {
        std::remove(temporary.c_str());
        result.status = ExportStatus::CannotWrite;
        result.message = ec.message();
        return result;
    }
    // mkstemp made the file private; a saved workbook gets the usual permissions of a new file.
    const mode_t mask = umask(0);
    umask(mask);
    std::filesystem::permissions(result.path, static_cast<std::filesystem::perms>(0666 & ~mask), ec);
    return result;
}

}  // namespace platform::sheet
