// The refund-data download of the result printing window ("远程查询"): the month's archive from the
// deduction service, its spreadsheet extracted to "Download/data.xls", the spreadsheet read into the
// invoice file "Tessimor_xls.ini" (section "INVOICE", one key per column, items joined by ","), and
// the invoices written into the taxpayer's invoice table as confirmed.
//
// The spreadsheet: the first sheet, a header row naming the columns (in any order) and one invoice a
// row below it: "发票代码", "发票号码", "发票状态", "开票日期", "销方名称", "金额", "税额", "销方税号",
// "确认时间", and optionally "认证方式" and "发票类型".
#pragma once

#include <string>
#include <vector>

#include "platform/sheet/SheetReader.h"
#include "platform/win/IniFile.h"

namespace quarn {

// Results of YTSZipData and jiexiYTSEXCEL.
inline constexpr int kRefundDone = 1;
inline constexpr int kRefundNoData = 2;   // the file held no invoices for the month
inline constexpr int kRefundFailed = 0;   // refused, missing or unreadable (a notice was shown)

// The largest spreadsheet taken from an archive.
inline constexpr unsigned long long kMaxRefundSheetBytes = 64ULL * 1024 * 1024;

// The whole chain for `month` ("yyyymm"). Opens the progress window and leaves it open for the caller.
int YTSZipData(const std::string& month);

// Reads "Download/data.xls" into "Tessimor_xls.ini" and the invoices from there into the database.
int jiexiYTSEXCEL(const std::string& month);

// Reads the invoice file and writes its invoices: kRefundNoData when a required key is empty,
// kRefundFailed (after a notice) when the columns give different numbers of items or a write failed.
int WriteInvoicesFromIni(const std::string& iniPath, const std::string& month);

// The reader that stands in for the outside reader program: the spreadsheet at `sheetPath` written as
// the invoice file at `iniPath`. False with the reason when the workbook cannot be read or has no
// invoice-code column.
bool WriteInvoiceIni(const std::string& sheetPath, const std::string& iniPath, std::string& error);
// The same for a sheet already read: one key of section "INVOICE" per column, its items (one per row
// with an invoice code) joined by ","; commas and line breaks inside a cell become "，" in texts and
// go from amounts.
bool InvoiceIniFromSheet(const platform::sheet::SheetCells& sheet, platform::win::IniFile& ini, std::string& error);

// The type text and the status word as local codes (first contained word wins; else unchanged).
std::string MapInvoiceType(const std::string& text);
std::string MapStatusWord(const std::string& word);

// One list per column, one item per invoice.
struct RefundLists {
    std::vector<std::string> codes, numbers, dates, sellers, amounts, taxes, sellerNumbers, times, methods, types,
        statuses;
};

// Writes the invoices as confirmed in `month`. A look-up that fails skips its invoice; a write that
// fails ends the writing (the invoices before it stay written). False when anything was not written.
bool WriteYRZDB(const RefundLists& lists, const std::string& month);

}  // namespace quarn
