/*
 * Turns one month's refund archive into confirmed rows of the table dzdz_fpxxb. YTSZipData
 * downloads and unpacks the archive, jiexiYTSEXCEL has the sheet rewritten as an INI file,
 * WriteInvoicesFromIni splits that file into parallel lists, and WriteYRZDB writes the lists in
 * one transaction. An invoice is held together only by its position in the lists, so the code that
 * builds them must keep their item counts equal. The steps pass data on through files, so each one
 * needs the file of the step before it, and they share one progress box, which a failure closes.
 */
#include "quarn/service/RefundData.h"

#include <filesystem>
#include <map>
#include <optional>

#include "platform/db/Database.h"
#include "platform/db/Transaction.h"
#include "platform/sheet/SheetReader.h"
#include "platform/win/IniFile.h"
#include "platform/zip/ZipFile.h"
#include "quarn/app/QuarnDatabase.h"
#include "quarn/app/QuarnLog.h"
#include "quarn/app/QuarnShared.h"
#include "quarn/service/Download.h"
#include "quarn/service/FpRecords.h"
#include "quarn/service/FpdkWrappers.h"
#include "quarn/service/ServiceHooks.h"
#include "quarn/service/Session.h"

namespace quarn {

namespace {

namespace fs = std::filesystem;
using platform::db::DbValue;

void Log(const std::string& tag, const std::string& text) { WriteLog(text, tag, "JXLog"); }

// A failure of the download ends its progress box first, so the notice is never hidden behind it.
void Failed(const std::string& text, const std::string& second = {}) {
    ProgressClose();
    Notice(text, second);
}

// Every byte up to 0x20 counts as blank, so tabs and line ends go as well. The cast matters where
// char is signed: the bytes of Chinese text would be negative there and would be cut away as
// blanks.
std::string Trim(const std::string& text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && static_cast<unsigned char>(text[begin]) <= 0x20) ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 0x20) --end;
    return text.substr(begin, end - begin);
}

// Empty items are kept because positions pair the columns: "a,,b" gives three items and "a," gives
// two. Only an empty text gives no items, which is what lets an optional column be left out whole.
std::vector<std::string> SplitComma(const std::string& text) {
    std::vector<std::string> items;
    if (text.empty()) return items;
    std::size_t from = 0;
    while (true) {
        std::size_t at = text.find(',', from);
        items.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) break;
        from = at + 1;
    }
    return items;
}

// Column header -> key of the invoice file; the amounts lose their thousands separators.
struct Column {
    const char* header;
    const char* key;
    bool amount;
};
// WriteInvoicesFromIni asks for these keys by the same spelling, so a key changed here must change
// there too.
constexpr Column kColumns[] = {
    {"发票代码", "InvDM", false}, {"发票号码", "INvHM", false}, {"发票状态", "GXZT", false},
    {"开票日期", "KPRQ", false},  {"销方名称", "XFMC", false},  {"金额", "JE", true},
    {"税额", "SE", true},         {"销方税号", "XFSBH", false}, {"确认时间", "RZSJ", false},
    {"认证方式", "RZFS", false},  {"发票类型", "FPLX", false},
};

// The folder is joined on without a separator, so appPath must already end with one.
std::string DownloadFolder() { return appPath + "Download/"; }

void RemoveFile(const std::string& path) {
    // With the error code passed in, a file that is missing or cannot be removed does not throw
    // and end the download.
    std::error_code ec;
    fs::remove(path, ec);
}

// An index past the end gives an empty text; this is how left-out methods and types reach
// WriteYRZDB. The static string gives the returned reference something that outlives the call.
const std::string& Item(const std::vector<std::string>& list, std::size_t i) {
    static const std::string empty;
    return i < list.size() ? list[i] : empty;
}

}  // namespace

// The match is by substring, so "机动车销售统一发票" gives "03", while a text that is already a code, such
// as "01", passes through.
std::string MapInvoiceType(const std::string& text) {
    static const char* const kTypes[][2] = {{"增值税专票", "01"}, {"货运", "02"}, {"机动车", "03"}, {"通行费", "12"}};
    for (const auto& entry : kTypes)
        if (text.find(entry[0]) != std::string::npos) return entry[1];
    return text;
}

// When a text holds two of the words, the order of the table decides, not their place in the text:
// "正常" is tried first.
std::string MapStatusWord(const std::string& word) {
    static const char* const kWords[][2] = {{"正常", "00"}, {"作废", "01"}, {"失控", "02"}, {"异常", "03"}, {"红冲", "04"}};
    for (const auto& entry : kWords)
        if (word.find(entry[0]) != std::string::npos) return entry[1];
    return word;
}

// The INI file is built in memory and saved last, so a sheet that cannot be read or has no code
// column writes nothing to iniPath.
bool WriteInvoiceIni(const std::string& sheetPath, const std::string& iniPath, std::string& error) {
    platform::sheet::SheetCells sheet;
    if (platform::sheet::ReadActiveSheet(sheetPath, sheet, error) != platform::sheet::ReadStatus::Ok) return false;
    platform::win::IniFile ini;
    if (!InvoiceIniFromSheet(sheet, ini, error)) return false;
    if (!ini.Save(iniPath)) {
        error = "无法写入 " + iniPath;
        return false;
    }
    return true;
}

// Works in two passes: the header row gives each key its column, then every key collects its cells
// from the rows below. The row filter looks at the invoice code and not at the column being
// collected, so all columns found in the sheet give the same number of items.
bool InvoiceIniFromSheet(const platform::sheet::SheetCells& sheet, platform::win::IniFile& ini, std::string& error) {
    std::map<std::string, std::size_t> columnOf;  // key -> 1-based column
    for (std::size_t c = 1; c <= sheet.columns; ++c) {
        std::string header = Trim(sheet.At(1, c));
        // When a header occurs twice, the leftmost column is used.
        for (const Column& column : kColumns)
            if (header == column.header && !columnOf.count(column.key)) columnOf[column.key] = c;
    }
    // The code column decides which rows count, so nothing can be collected without it. Another
    // required column that is missing does not fail here; its key is written empty and
    // WriteInvoicesFromIni refuses it.
    if (!columnOf.count("InvDM")) {
        error = "没有“发票代码”列";
        return false;
    }
    for (const Column& column : kColumns) {
        std::string value;
        auto found = columnOf.find(column.key);
        // Whether a comma is due cannot be read from `value` being empty: the items "" and "5"
        // must give ",5", and without the flag the empty first item would vanish and shift the
        // rest.
        bool first = true;
        // A column the sheet does not have stays empty (an optional column then gives no items).
        for (std::size_t r = 2; found != columnOf.end() && r <= sheet.rows; ++r) {
            // A row without an invoice code is no invoice (trailing empty rows of a sheet).
            if (Trim(sheet.At(r, columnOf["InvDM"])).empty()) continue;
            std::string cell = Trim(sheet.At(r, found->second));
            // Items are joined by ",": a comma inside a value would shift every later item, and a line
            // break (Alt+Enter in a cell; CR LF counts once) would cut the INI line. Both become "，"
            // in texts and go from amounts.
            std::string clean;
            for (std::size_t i = 0; i < cell.size(); ++i) {
                const char ch = cell[i];
                if (ch != ',' && ch != '\r' && ch != '\n') {
                    clean.push_back(ch);
                    continue;
                }
                if (ch == '\r' && i + 1 < cell.size() && cell[i + 1] == '\n') ++i;
                // The amount "1,234.50" becomes "1234.50", while the name "A,B" becomes "A，B".
                if (!column.amount) clean += "，";
            }
            if (!first) value += ",";
            first = false;
            value += clean;
        }
        if (!ini.Set("INVOICE", column.key, value)) {
            error = std::string("无法写入 ") + column.key;
            return false;
        }
    }
    return true;
}

// Each invoice is looked up by code and number, then updated when it is held and inserted when it
// is not. The lists must have been checked for equal length before, since a short list reads as
// empty items here.
bool WriteYRZDB(const RefundLists& lists, const std::string& month) {
    const std::size_t count = lists.codes.size();
    std::shared_ptr<platform::db::Database> db;
    try {
        db = platform::db::Database::Open(ShDbPath, DatabasePassword());
    } catch (const std::exception& e) {
        Failed(e.what());
        return false;
    }
    Log("WriteYRZDB", "已认证的发票数据开始入库");
    // Taken once, so all invoices of one run carry the same GXSJ.
    const std::string now = ServiceNow();
    bool complete = true;
    {
        // The optional lets the start of the transaction fail in a try block of its own while the
        // transaction itself lives on until the Commit after the loop.
        std::optional<platform::db::Transaction> transaction;
        try {
            transaction.emplace(*db);
        } catch (const std::exception& e) {
            Failed(e.what());
            return false;
        }
        for (std::size_t i = 0; i < count; ++i) {
            const std::string n = std::to_string(i + 1);
            const std::string& code = lists.codes[i];
            const std::string& number = Item(lists.numbers, i);
            int known = 0;
            try {
                known = static_cast<int>(platform::db::DbValueInteger(db->QueryValue(
                    "SELECT COUNT(*) FROM dzdz_fpxxb WHERE FPDM = ? AND FPHM = ?", {code, number})));
            } catch (const std::exception& e) {
                // Without knowing whether the invoice is held, writing it could add a second copy.
                Failed("解析出错: 第" + n + "张，第" + n + "张发票，代码：" + code + "号码" + number + "更新时间" + now +
                       ", " + e.what());
                complete = false;
                continue;
            }
            // The method decides which column gets the confirmation time: "扫描认证" fills RZSJ, and
            // any other text, also an empty one, fills QRSJ. The other column gets an empty value.
            const bool scanned = Item(lists.methods, i) == "扫描认证";
            const std::string time = Trim(Item(lists.times, i));
            std::optional<std::string> timeValue;
            if (!time.empty()) timeValue = DateTimeValue(time);
            // Declared outside the try so that the error text can quote it; it is still empty when
            // the time was what failed.
            std::string statement;
            try {
                // An empty time is accepted and stored as an empty value; only a time that is
                // given but cannot be converted stops the writing.
                if (!time.empty() && !timeValue) throw std::runtime_error("时间“" + time + "”无效");
                DbValue stamp = timeValue ? DbValue{*timeValue} : DbValue{};
                DbValue rzsj = scanned ? stamp : DbValue{};
                DbValue qrsj = scanned ? DbValue{} : stamp;
                const std::string fplx = MapInvoiceType(Item(lists.types, i));
                const std::string fpzt = MapStatusWord(Item(lists.statuses, i));
                const std::string spbz = scanned ? "1" : "0";
                // A held invoice keeps its seller name, date and amounts. Those are parsed for an
                // insert only, so a bad date or amount in the sheet does not stop an update.
                if (known > 0) {
                    statement =
                        "UPDATE dzdz_fpxxb SET RZZT = '01', SKSSQ = ?, GXSJ = ?, QuarnBZ = -1, DKGXBZ = 0, FPLX = ?,"
                        " FPZT = ?, XFSBH = ?, SPBZ = ?, RZSJ = ?, QRSJ = ? WHERE FPDM = ? AND FPHM = ?";
                    db->Execute(statement, {month, now, fplx, fpzt, Item(lists.sellerNumbers, i), spbz, rzsj, qrsj,
                                            code, number});
                } else {
                    statement =
                        "INSERT INTO dzdz_fpxxb (FPDM, FPHM, RZZT, SKSSQ, GXSJ, QuarnBZ, DKGXBZ, FPLX, FPZT, XFSBH, SPBZ,"
                        " RZSJ, QRSJ, XF_MC, KPRQ, JE, SE, GFSBH, SCBZ) VALUES (?, ?, '01', ?, ?, -1, 0, ?, ?, ?, ?, ?,"
                        " ?, ?, ?, ?, ?, ?, '1')";
                    auto kprq = InvoiceDateValue(Item(lists.dates, i));
                    if (!kprq) throw std::runtime_error("开票日期“" + Item(lists.dates, i) + "”无效");
                    auto je = AmountValue(Item(lists.amounts, i));
                    auto se = AmountValue(Item(lists.taxes, i));
                    if (!je || !se) throw std::runtime_error("金额或税额无效");
                    // The values follow the order of the question marks; RZZT, QuarnBZ, DKGXBZ and
                    // SCBZ are fixed in the statement and have no entry here.
                    db->Execute(statement, {code, number, month, now, fplx, fpzt, Item(lists.sellerNumbers, i), spbz,
                                            rzsj, qrsj, Item(lists.sellers, i), *kprq, *je, *se, F_Nsrsbh});
                }
            } catch (const std::exception& e) {
                const std::string text = "写入数据出错(第" + n + "行)：" + statement + " , " + e.what();
                Log("WriteYRZDB ", text);
                Failed(text);
                complete = false;
                break;
            }
        }
        // Reached after a failed write too: if invoice 5 of 10 fails, those written among the
        // first four are committed and the last five are not tried.
        try {
            transaction->Commit();
        } catch (const std::exception& e) {
            Failed(e.what());
            complete = false;
        }
    }
    Log("WriteYRZDB ", "大票量下载已认证的发票入库完成，共：" + std::to_string(count) + "张");
    return complete;
}

// Splits each key into a list and hands the lists on only when they fit together, so a malformed
// file is refused before the database is opened.
int WriteInvoicesFromIni(const std::string& iniPath, const std::string& month) {
    platform::win::IniFile ini = platform::win::IniFile::Load(iniPath);
    auto value = [&](const char* key) { return Trim(ini.Get("INVOICE", key).value_or("")); };
    // RZFS and FPLX are absent from this check because they are optional. A sheet with only a
    // header row leaves every key empty and so ends here as kRefundNoData. This is only logged, so
    // telling the user is left to the caller.
    for (const char* key : {"InvDM", "INvHM", "GXZT", "KPRQ", "XFMC", "JE", "SE", "XFSBH", "RZSJ"}) {
        if (value(key).empty()) {
            Log("jiexiYTSEXCEL:", "导入文件数据非法");
            return kRefundNoData;
        }
    }
    RefundLists lists;
    lists.codes = SplitComma(value("InvDM"));
    lists.numbers = SplitComma(value("INvHM"));
    lists.dates = SplitComma(value("KPRQ"));
    lists.sellers = SplitComma(value("XFMC"));
    lists.amounts = SplitComma(value("JE"));
    lists.taxes = SplitComma(value("SE"));
    lists.sellerNumbers = SplitComma(value("XFSBH"));
    lists.times = SplitComma(value("RZSJ"));
    lists.methods = SplitComma(value("RZFS"));
    lists.types = SplitComma(value("FPLX"));
    lists.statuses = SplitComma(value("GXZT"));
    // Every column must give one item per invoice (an optional column may be left out whole):
    // otherwise items would be paired with the wrong invoice.
    const std::size_t count = lists.codes.size();
    const struct {
        const std::vector<std::string>* list;
        bool optional;
    } columns[] = {{&lists.numbers, false}, {&lists.dates, false},   {&lists.sellers, false},
                   {&lists.amounts, false}, {&lists.taxes, false},   {&lists.sellerNumbers, false},
                   {&lists.times, false},   {&lists.methods, true},  {&lists.types, true},
                   {&lists.statuses, false}};
    // With three codes, two dates are refused. Methods may number three or none, but not two.
    for (const auto& column : columns) {
        if (column.list->size() == count || (column.optional && column.list->empty())) continue;
        Log("jiexiYTSEXCEL:", "导入文件各列数据个数不一致");
        Failed("退税数据文件有误：各列的数据个数不一致，未写入任何发票。");
        return kRefundFailed;
    }
    ProgressPos(50);
    return WriteYRZDB(lists, month) ? kRefundDone : kRefundFailed;
}

int jiexiYTSEXCEL(const std::string& month) {
    const std::string iniPath = appPath + "Tessimor_xls.ini";
    // A file left by an earlier run must go first, or a failed conversion could leave another
    // month's invoices lying there under the same name.
    RemoveFile(iniPath);
    Log("jiexiYTSEXCEL ", "开始从EXCEL读取已认证的发票");
    std::string error;
    if (!WriteInvoiceIni(DownloadFolder() + "data.xls", iniPath, error)) {
        Log("jiexiYRZEXCEL:", "读入已认证数据出现问题：" + error);
        Failed("退税数据文件无法读取：" + error);
        return kRefundFailed;
    }
    ProgressPos(40);
    return WriteInvoicesFromIni(iniPath, month);
}

int YTSZipData(const std::string& month) {
    Log("BigData:", "开始下载已退税的发票数据:");
    ProgressShow("正在查询数据，请稍等......");
    ProgressPos(0);
    const std::string archive = DownloadFolder() + "attachment.zip";
    const std::string sheet = DownloadFolder() + "data.xls";
    // Both names are the same for every month. Without the removal, the existence checks below
    // could take an earlier month's files for the ones just downloaded.
    RemoveFile(sheet);
    RemoveFile(archive);
    ProgressPos(10);
    // Checked before the call, so a malformed month never reaches the service.
    if (!IsRefundMonth(month)) {
        Failed("退税月份有误：" + month);
        return kRefundFailed;
    }
    int result = 0;
    try {
        result = FpdkDownloadTs(month);
    } catch (const FpdkError& e) {
        Log("YTSZipData:", std::string("下载已认证数据结束:") + e.what());
        Failed("远程查询失败，请稍后再试！", e.what());
        return kRefundFailed;
    }
    Log("YTSZipData:", "下载已认证数据结束:" + std::to_string(result));
    if (result != 1) {
        Log("YTSZipData:", "下载已退税的数据失败，请一会后重试！");
        // The message of the call just made is read from the shared helper object, which is null
        // when no login has made one.
        const std::string said = CurrentFpdkHelper ? CurrentFpdkHelper->RetMess() : std::string();
        // The service answered and said why (for example that the month has no refund data): that is
        // its answer to the question, not a failure to be tried again.
        if (result == 0 && !said.empty()) {
            Failed("远程查询：" + said);
            return kRefundFailed;
        }
        Failed("远程查询失败，请稍后再试！", said);
        return kRefundFailed;
    }
    ProgressPos(20);
    std::error_code ec;
    // The error code keeps the check from throwing; a path that cannot be examined counts as a
    // missing file.
    if (!fs::exists(archive, ec)) {
        Log("YTSZipData:", "没有要解压的已认证数据文件:" + archive);
        Failed("远程查询失败：没有收到退税数据文件。");
        return kRefundFailed;
    }
    // Only the archive's first file is taken, always to the same name: no name inside the archive
    // becomes a path here, and its size is bounded.
    platform::zip::ZipResult unzipped = platform::zip::UnzipOneFile(archive, sheet, kMaxRefundSheetBytes);
    ProgressPos(30);
    if (unzipped != platform::zip::ZipResult::Ok || !fs::exists(sheet, ec)) {
        Log("YTSZipData:", "没有要解析的已认证数据文件:" + sheet + " " + platform::zip::ZipResultText(unzipped));
        Failed("远程查询失败：退税数据文件无法解压。");
        return kRefundFailed;
    }
    Log("YTSZipData:", "准备解析已认证的数据。");
    // The result is kept until the two files are removed, so a failed reading cleans up in the
    // same way as a successful one.
    int read = jiexiYTSEXCEL(month);
    if (read == kRefundNoData) return kRefundNoData;
    ProgressPos(60);
    RemoveFile(sheet);
    RemoveFile(archive);
    return read;
}

}  // namespace quarn
