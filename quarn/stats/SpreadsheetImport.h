// "批量导入": a spreadsheet names invoices (code, number) and the refund selection wanted for each ("是"
// or "否"). The spreadsheet is read on a worker; its rows are staged in drb, counted against the local
// invoices, and the changes applied as unsaved selection changes (PendingSelection.h), so that they
// become permanent only with "勾选保存" and a declined save puts every invoice back.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarn {

// One staged row as the spreadsheet library writes it: "insert into drb values (F,'code','number','1')"
// with F -1 ("是") or 0 ("否") and quotes inside the texts doubled.
struct StagedRow {
    int wanted = 0;  // -1 select, 0 deselect
    std::string fpdm;
    std::string fphm;
};

// The row of a library line; nullopt for any line not of exactly that form (such a line is not staged,
// and its spreadsheet row ends up among the rows that were not used).
std::optional<StagedRow> ParseStagingLine(std::string_view line);

struct ImportCounters {
    int total = 0;  // data rows of the spreadsheet (the library's result)
    int ygx = 0;    // rows that select an unselected invoice
    int wgx = 0;    // rows that deselect a selected invoice
    int yrz = 0;    // rows of confirmed invoices
    int ydk = 0;    // rows of invoices selected for deduction
    int cfdr = 0;   // rows whose invoice already has the wanted state
    int Remainder() const { return total - ygx - wgx - yrz - ydk - cfdr; }
};

// Worker step: the library's result and its lines for the spreadsheet at `path`.
struct ImportRead {
    int result = -2;
    std::vector<std::string> lines;
};
ImportRead ReadImportFile(const std::string& path);

// Stages the rows in drb of the taxpayer database ShDbPath and counts them. A database error ends the
// steps silently: the counters computed so far stay, the rest falls into the remainder.
ImportCounters StageAndCount(int total, const std::vector<std::string>& lines);

// Applies the staged changes as unsaved selection changes, in one transaction. True when an invoice
// changed (the grid then lists ChangedInvoicesSql()); false when nothing was to change or it failed.
bool ApplyImport(const ImportCounters& counters);

// The grid's query of the invoices the last import changed.
std::string ChangedInvoicesSql();

// The second line of the "导入失败" notice for a negative result (empty for -2); nullopt when no notice
// is shown at all (any other negative result).
std::optional<std::string> ImportFailureLine(int result);

// The six lines of the "导入提示" page: icon hint, caption, count text ("N张"), closing text.
struct ImportSummaryLine {
    std::string icon, caption, count, closing;
};
std::array<ImportSummaryLine, 6> ImportSummary(const ImportCounters& counters);

}  // namespace quarn
