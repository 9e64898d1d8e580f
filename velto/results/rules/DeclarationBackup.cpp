// Declaration export, backup and restore.
#include "velto/results/rules/DeclarationBackup.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include "platform/db/Database.h"
#include "platform/db/Transaction.h"
#include "platform/text/XmlText.h"
#include "platform/zip/ZipFile.h"
#include "velto/core/InvoiceRoutines.h"
#include "velto/core/OperationLog.h"
#include "velto/core/SysParams.h"
#include "velto/core/Tdbm.h"
#include "velto/results/files/Rz00102File.h"
#include "velto/results/files/RzBackupFile.h"
#include "velto/service/PrivateFile.h"

namespace velto::results {
namespace {

namespace fs = std::filesystem;
using platform::db::DataSet;
using platform::db::DbDateTime;
using platform::db::DbValue;

// This one limit goes into both the read-back check in RunBackup and the extraction in
// LoadBackupArchive. Keep the two equal, so that an archive passed by the check is not held to a
// smaller limit at restore.
constexpr std::uint64_t kMaxBackupBytes = 1u << 30;

std::string DateText(const DbDateTime& date) {
    char text[16];
    return FormatDateYmd(date, text);
}

// Serves as an exclusive upper bound: December 2023 gives 1 January 2024, every other month the
// next one in the same year.
DbDateTime FirstOfNextMonth(int year, int month) {
    return month == 12 ? DbDateTime{year + 1, 1, 1} : DbDateTime{year, month + 1, 1};
}

// February is worked out here and the other months come from MonthLength. 28 February 2024 gives
// the 29th, and the 29th gives 1 March. Only year, month and day are carried over from the
// argument.
DbDateTime NextDay(const DbDateTime& date) {
    const int length = date.month == 2 ? (IsLeapYear(date.year) ? 29 : 28) : MonthLength(date.month);
    if (date.day < length) return {date.year, date.month, date.day + 1};
    return FirstOfNextMonth(date.year, date.month);
}

// An empty folder yields the bare name, and a folder that already ends in either kind of slash
// gets no second one.
std::string Join(const std::string& folder, const std::string& name) {
    if (folder.empty() || folder.back() == '/' || folder.back() == '\\') return folder + name;
    return folder + "/" + name;
}

// Fourteen digits with leading zeros: 5 March 2024, 09:07:02 becomes 20240305090702, so names
// built from it sort by time.
std::string Stamp(const DbDateTime& t) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
    return text;
}

// Binary mode keeps the bytes as they are on disk, which the comparison in RunBackup depends on. A
// file that cannot be opened reads as an empty string.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A missing date becomes empty text, which RestoreRows turns back into a null.
std::string Yyyymmdd(const std::optional<DbDateTime>& date) {
    if (!date) return {};
    char text[16];
    std::snprintf(text, sizeof text, "%04d%02d%02d", date->year, date->month, date->day);
    return text;
}

}  // namespace

// Each placeholder is added together with its parameter, so the two stay in step; keep that
// pairing when adding a condition. A month excludes the from and to dates, and with neither month
// nor dates every row with RZJG 0 is selected.
SqlQuery BuildDeclarationQuery(const DeclarationCriteria& c) {
    SqlQuery query;
    std::string condition = "RZJG = 0";
    if (c.byMonth) {
        condition += " AND RZYF = ?";
        query.params.emplace_back(std::int64_t{MonthCode(c.year, c.month)});
    } else {
        if (c.from) {
            condition += " AND RZSJ >= ?";
            query.params.emplace_back(DateText(*c.from));
        }
        if (c.to) {
            // The end date is inclusive for the user, so the bound is the day after it: up to 31
            // January becomes earlier than 1 February, which keeps times during the 31st.
            condition += " AND RZSJ < ?";
            query.params.emplace_back(DateText(NextDay(*c.to)));
        }
    }
    query.sql = "select * from RZ_FPDKL_MX where " + condition + " order by RZSJ,FPDM,FPHM";
    return query;
}

std::string DeclarationCountText(int rows) {
    if (rows <= 0) return "没有符合查询条件的发票认证数据。";
    return "共有 " + std::to_string(rows) + " 条符合查询条件的发票认证数据。";
}

// Returns the path of the written file, or an empty string when there is no folder, no row that
// can be exported, a character XML cannot carry, or a write failure. The dataset must already be
// open. The log line and the success message come only after the file is complete.
std::string ExportDeclaration(const std::string& folder, DataSet& rows, Tdbm& module, const SysParams& sys,
                              const MessageFn& message, const DbDateTime& now) {
    if (folder.empty()) return {};
    const std::string path = Join(folder, "RZ00102" + sys.NSRSBH.str() + Stamp(now) + ".xml");
    std::vector<DeclarationRow> list;
    // A row without its issue date or certification time is left out and named: the file never
    // carries a date that does not exist.
    std::vector<LeftOutInvoice> leftOut;
    for (rows.First(); !rows.Eof(); rows.Next()) {
        DeclarationRow row;
        row.fpdm = rows.AsString("FPDM");
        row.fphm = rows.AsString("FPHM");
        row.fpgf = rows.AsString("FPGF");
        row.fpxf = rows.AsString("FPXF");
        const auto date = rows.AsDateTime("FPRQ");
        const auto time = rows.AsDateTime("RZSJ");
        if (!date || !time) {
            leftOut.push_back({row.fpdm, row.fphm});
            continue;
        }
        row.year = date->year, row.month = date->month, row.day = date->day;
        row.fpje = rows.AsString("FPJE");
        row.fpse = rows.AsString("FPSE");
        row.rzYear = time->year, row.rzMonth = time->month, row.rzDay = time->day;
        list.push_back(std::move(row));
    }
    // Puts the cursor back on the first row before any of the returns below, so the caller's
    // dataset is not left at its end.
    rows.First();
    if (!leftOut.empty()) message(LeftOutInvoicesText(leftOut, "开票日期或认证时间"), "系统提示", MessageIcon::Warning);
    if (list.empty()) return {};
    DeclarationHead head;
    head.nsr = sys.NSRSBH.str();
    head.qymc = sys.NSRMC.str();
    head.year = now.year, head.month = now.month, head.day = now.day;
    // Counts the rows kept, not those of the dataset, so the head agrees with the body when rows
    // were left out.
    head.rows = static_cast<long>(list.size());
    std::string bytes;
    try {
        // The whole file is built in memory before the disk is touched, so a character error
        // leaves no file behind.
        bytes = WriteRz00102(head, list);
    } catch (const platform::text::XmlCharacterError& error) {
        message(std::string("无法创建数据传出文件：") + error.what(), "", MessageIcon::Error);
        return {};
    }
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        // Output is buffered, so a full disk may show only at the flush; testing the write alone
        // would miss it.
        if (!out || !out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) || !out.flush()) {
            std::error_code ignored;
            fs::remove(path, ignored);
            message("无法创建数据传出文件。", "", MessageIcon::Error);
            return {};
        }
    }
    WriteOperationLog(module, sys, "申报数据输出(" + path + ")");
    message("申报进项认证数据已传出到文件" + path + "，\n共传出认证相符的专用发票认证数据 " + std::to_string(list.size()) + " 条。",
            "传出完成", MessageIcon::Information);
    return path;
}

// A fromYear of 0 means the whole table and leaves the range as the caller passed it. Otherwise
// the range is filled in for the archive name and the file head. November 2023 to January 2024
// takes rows with those month codes, plus rows without a month entered from 1 November up to but
// not including 1 February. The four parameters must keep the order of the placeholders.
SqlQuery BuildBackupQuery(int fromYear, int fromMonth, int toYear, int toMonth, BackupRange& range) {
    if (fromYear == 0) return {"select * from RZ_FPDKL_MX", {}};
    range = {fromYear, fromMonth, toYear, toMonth};
    // Rows not certified yet have no month (0, or none at all) and go by their entry date.
    return {"select * from RZ_FPDKL_MX where (RZYF>=? and RZYF<=?) or ((RZYF IS NULL or RZYF=0) and LRSJ>=? and LRSJ<?)",
            {std::int64_t{MonthCode(fromYear, fromMonth)}, std::int64_t{MonthCode(toYear, toMonth)},
             DateText(DbDateTime{fromYear, fromMonth, 1}), DateText(FirstOfNextMonth(toYear, toMonth))}};
}

// Turns a kind into a query relative to today. Only the current and previous month narrow it; any
// other kind, History included, selects the whole table, so a range of months has to go through
// BuildBackupQuery.
SqlQuery FixedBackupQuery(BackupKind kind, const DbDateTime& today, BackupRange& range) {
    switch (kind) {
        case BackupKind::CurrentMonth: return BuildBackupQuery(today.year, today.month, today.year, today.month, range);
        case BackupKind::PreviousMonth: {
            // In January the previous month is December of the year before: January 2024 gives
            // 2023 and 12. BackupArchiveName repeats this calculation, and the two must agree or
            // the name would state another month than the contents.
            const int year = today.month == 1 ? today.year - 1 : today.year;
            const int month = today.month == 1 ? 12 : today.month - 1;
            return BuildBackupQuery(year, month, year, month, range);
        }
        default: return BuildBackupQuery(0, 0, 0, 0, range);
    }
}

// The folder is put in front unchanged, so it must bring its own trailing separator. The range is
// read only for History, where November 2023 to January 2024 gives BAK202311-202401.zip. The
// current month's name carries the day, so a second backup on the same day gets the same name.
std::string BackupArchiveName(BackupKind kind, const std::string& folder, const DbDateTime& today, const BackupRange& r) {
    char name[64];
    switch (kind) {
        case BackupKind::CurrentMonth:
            std::snprintf(name, sizeof name, "BAK%04d%02d%02d.zip", today.year, today.month, today.day);
            break;
        case BackupKind::PreviousMonth:
            std::snprintf(name, sizeof name, "BAK%04d%02d.zip", today.month == 1 ? today.year - 1 : today.year,
                          today.month == 1 ? 12 : today.month - 1);
            break;
        case BackupKind::All:
            std::snprintf(name, sizeof name, "BAK%04d%02d%02d-all.zip", today.year, today.month, today.day);
            break;
        case BackupKind::History:
            std::snprintf(name, sizeof name, "BAK%04d%02d-%04d%02d.zip", r.fromYear, r.fromMonth, r.toYear, r.toMonth);
            break;
    }
    return folder + name;
}

// Works in a fixed order: query, XML file, zip, read-back check, optional deletion, log line.
// Returns true only when all requested steps succeeded; a failure before the deletion leaves the
// database rows in place. It runs on the module's shared fpQuery, replacing the SQL and parameters
// set there.
bool RunBackup(const SqlQuery& query, const BackupRange& range, const std::string& archivePath, bool removeRows,
               BackupEnvironment& env) {
    if (archivePath.empty()) return false;
    const std::size_t dot = archivePath.rfind('.');
    const std::size_t slash = archivePath.find_last_of("/\\");
    // The XML path is the archive path with its extension replaced, so a dot is needed after the
    // last slash. D:/a.b/backup is refused, because its only dot belongs to the folder.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
    const std::string backupPath = archivePath.substr(0, dot) + ".xml";

    DataSet& rows = env.module.fpQuery;
    // Stays 0 when the query throws, so that case also leaves through the test for an empty
    // result.
    int count = 0;
    try {
        rows.SetSql(query.sql);
        rows.SetParams(query.params);
        rows.Open();
        count = rows.RecordCount();
    } catch (const platform::db::DbError& error) {
        env.message(error.what(), "", MessageIcon::Error);
    }
    if (count == 0) {
        env.message("没有需要备份的认证结果数据。", "", MessageIcon::Warning);
        return false;
    }

    std::error_code ignored;
    // A failure here is ignored because creating the backup file in that folder would fail as
    // well.
    if (slash != std::string::npos) fs::create_directories(archivePath.substr(0, slash), ignored);
    RzBackupWriter writer;
    BackupHead head;
    head.nsr = env.sys.NSRSBH.str();
    // The head stores the file name without its folder; with no slash in the path the whole path
    // is the name.
    head.file = backupPath.substr(slash == std::string::npos ? 0 : slash + 1);
    head.fromYear = range.fromYear, head.fromMonth = range.fromMonth, head.toYear = range.toYear, head.toMonth = range.toMonth;
    head.year = env.now.year, head.month = env.now.month, head.day = env.now.day;
    head.rows = count;
    std::vector<std::string> keys;
    {
        // The file holds the invoices in clear: only its owner may read it.
        std::ofstream out;
        if (CreateOwnerOnlyFile(backupPath)) out.open(backupPath, std::ios::binary | std::ios::trunc);
        if (!out) {
            env.message("无法创建备份数据文件。", "", MessageIcon::Error);
            return false;
        }
        try {
            out << writer.Head(head);
            // Prepared once, then reset and bound again for each invoice. The six columns are
            // matched by position with BackupGoodsElements in the loop below, so the list and that
            // table must change together.
            platform::db::Statement goods = env.module.DAODatabase1()->Prepare(
                "SELECT FPDM, FPHM, ID, WP_MC, WP_DW, SL FROM RZ_FPDKL_MX_QD WHERE FPID = ? ORDER BY ID");
            int id = 0;
            for (rows.First(); !rows.Eof(); rows.Next()) {
                BackupRow row;
                // The issue date is written as eight digits, the form RestoreRows parses; the
                // other columns go out as the dataset's text.
                for (const auto& [element, column] : BackupElements())
                    row.columns[column] = column == "FPRQ" ? Yyyymmdd(rows.AsDateTime("FPRQ")) : rows.AsString(column);
                goods.Reset();
                goods.Bind(1, rows.AsString("FPID"));
                while (goods.Step()) {
                    BackupColumns line;
                    for (int c = 0; c < 6; ++c)
                        line[BackupGoodsElements()[static_cast<std::size_t>(c)].second] = platform::db::DbValueText(goods.Column(c));
                    row.goodsLines.push_back(std::move(line));
                }
                out << writer.Row(++id, row);
                // The keys are collected while writing, so the deletion later removes exactly the
                // invoices in this file and not rows that arrived since.
                keys.push_back(rows.AsString("FPID"));
                // The number was already raised for this row, so the last row reports 100; the
                // third of eight gives 37.
                if (env.progress) env.progress(id * 100 / count);
            }
        } catch (const platform::text::XmlCharacterError& error) {
            rows.First();
            // Closed before the removal, because Windows does not normally delete a file that is
            // still open.
            out.close();
            fs::remove(backupPath, ignored);
            env.message(std::string("无法创建备份数据文件：") + error.what(), "", MessageIcon::Error);
            return false;
        }
        rows.First();
        out << writer.Tail();
        // A stream's error state persists, so this single test also covers the writes in the loop.
        // The block then ends and closes the file, which the zip step needs.
        if (!out.flush()) {
            env.message("无法创建备份数据文件。", "", MessageIcon::Error);
            return false;
        }
    }

    // The archive must exist and read back whole before anything is deleted.
    platform::zip::ZipOptions privateArchive;
    // The archive holds the same readable invoice data as the XML file, so it gets the same
    // restriction.
    privateArchive.ownerOnly = true;
    bool verified = platform::zip::ZipOneFile(backupPath, archivePath, privateArchive) == platform::zip::ZipResult::Ok;
    if (verified) {
        PrivateFile check("backup-check");
        // The archive is unpacked into a separate temporary file and compared byte for byte with
        // the XML file. After that the text must also parse and yield as many rows as the query
        // counted; the conditions short-circuit, so parsing is tried only on identical bytes.
        verified = platform::zip::UnzipOneFile(archivePath, check.Path(), kMaxBackupBytes) == platform::zip::ZipResult::Ok &&
                   ReadAll(check.Path()) == ReadAll(backupPath);
        std::vector<BackupRow> readBack;
        verified = verified && ReadRzBackup(ReadAll(check.Path()), readBack) && static_cast<int>(readBack.size()) == count;
    }
    if (!verified) {
        env.message("无法生成备份压缩文件" + archivePath + "，数据库中的数据没有删除。", "", MessageIcon::Error);
        return false;
    }
    // Invoices and their goods lines are deleted by key in one transaction, committed only after
    // the last key. A database error returns false even though the archive is already complete.
    // The dataset is refreshed after the commit so that it no longer holds the deleted rows.
    if (removeRows) {
        try {
            platform::db::Database& db = *env.module.DAODatabase1();
            platform::db::Transaction transaction(db);
            platform::db::Statement remove = db.Prepare("DELETE FROM RZ_FPDKL_MX WHERE FPID = ?");
            platform::db::Statement removeGoods = db.Prepare("DELETE FROM RZ_FPDKL_MX_QD WHERE FPID = ?");
            for (const std::string& key : keys) {
                remove.Reset();
                remove.Bind(1, key);
                remove.Run();
                removeGoods.Reset();
                removeGoods.Bind(1, key);
                removeGoods.Run();
            }
            transaction.Commit();
            rows.Refresh();
        } catch (const platform::db::DbError& error) {
            env.message(error.what(), "", MessageIcon::Error);
            return false;
        }
    }
    WriteOperationLog(env.module, env.sys, "认证数据备份(" + backupPath + ")");
    env.message("认证数据已备份到ZIP压缩文件" + archivePath + "，\n共传出专用发票数据 " + std::to_string(count) + " 条。",
                "传出完成", MessageIcon::Information);
    return true;
}

// Returns the number of rows read, or -1 when the archive cannot be unpacked or parsed; 0 means a
// readable archive without rows. Nothing is stored here: the rows are passed on to RestoreRows.
// AppFolder must end in a separator, since BKUP is appended directly.
int LoadBackupArchive(const std::string& archivePath, BackupEnvironment& env, std::vector<BackupRow>& rows) {
    const std::string target = env.sys.AppFolder.str() + "BKUP/RESTORE.XML";
    std::error_code ignored;
    fs::create_directories(env.sys.AppFolder.str() + "BKUP", ignored);
    // The target name is fixed, so the copy left by an earlier restore has to go before the new
    // one is unpacked.
    fs::remove(target, ignored);
    if (platform::zip::UnzipOneFile(archivePath, target, kMaxBackupBytes) != platform::zip::ZipResult::Ok) return -1;
    if (!ReadRzBackup(ReadAll(target), rows)) return -1;
    return static_cast<int>(rows.size());
}

// Returns the number of invoices stored. Existing invoices are never overwritten: a row whose key
// is present is skipped, as is one with a missing key or an unreadable number or time. Values
// arrive as text and are converted by column name before the insert. If at least one row went in,
// the operator is told to log in again and endProgram is called.
int RestoreRows(const std::vector<BackupRow>& rows, BackupEnvironment& env, const std::function<void()>& endProgram) {
    // The backup holds text only; columns named here are bound as integers and must consist of a
    // number from start to end.
    static const char* const kIntegers[] = {"RZYF", "RZJG", "TJCS", "RGJZ", "WXYY", "FPSL"};
    static const char* const kTimes[] = {"LRSJ", "RZSJ"};
    platform::db::Database& db = *env.module.DAODatabase1();
    int stored = 0, handled = 0;
    // The whole archive is one transaction (one write to the disk instead of one per row); each row
    // and its goods lines are a savepoint inside it, so a row that cannot be stored leaves no part
    // behind. Statements are prepared once: rows of one archive name the same columns.
    try {
    platform::db::Transaction all(db);
    platform::db::Statement storedKey = db.Prepare("SELECT 1 FROM RZ_FPDKL_MX WHERE FPID = ?");
    platform::db::Statement insertGoods =
        db.Prepare("INSERT INTO RZ_FPDKL_MX_QD (FPDM, FPHM, ID, WP_MC, WP_DW, SL, FPID) VALUES (?, ?, ?, ?, ?, ?, ?)");
    // Rows that name different columns need different INSERT statements; rows with the same list
    // share one.
    std::map<std::string, platform::db::Statement> inserts;  // by column list
    int lastShown = -1;
    for (const BackupRow& row : rows) {
        ++handled;
        try {
            const std::string key = row.columns.count("FPID") ? row.columns.at("FPID") : std::string();
            if (key.empty()) throw std::runtime_error("no key");
            storedKey.Reset();
            storedKey.Bind(1, key);
            // The query runs inside the same transaction, so it also finds rows stored earlier in
            // this loop. If an archive holds a key twice, the first storable row wins.
            if (storedKey.Step()) throw std::runtime_error("key stored");
            std::string columns, marks;
            std::vector<DbValue> values;
            for (const auto& [column, text] : row.columns) {
                DbValue value;
                // Empty text stays null instead of becoming an empty string or a zero.
                if (!text.empty()) value = text;
                for (const char* name : kIntegers)
                    if (column == name && !text.empty()) {
                        std::size_t used = 0;
                        value = std::int64_t{std::stoll(text, &used)};
                        // The conversion stops at the first character that is not a digit: 202403x
                        // uses 6 of 7 characters and the row is refused. Text with no number, or
                        // one too large, throws by itself and ends the same way.
                        if (used != text.size()) throw std::runtime_error("not a number");
                    }
                for (const char* name : kTimes)
                    if (column == name && !text.empty()) {
                        auto time = DbDateTime::Parse(text);
                        if (!time) throw std::runtime_error("not a time");
                        // Parsed and written out again, so that the stored times share one text
                        // form whatever form the archive used.
                        value = time->ToText();
                    }
                // Turns the backup's eight digits, such as 20240305, back into the database's date
                // text. Shorter text is not parsed and is bound as it stands.
                if (column == "FPRQ" && text.size() >= 8) {
                    std::uint16_t y, m, d;
                    ParseInvoiceDate(text.c_str(), &y, &m, &d);
                    value = DbDateTime{y, m, d}.ToText();
                }
                if ((column == "FPJE" || column == "FPSE") && !text.empty()) value = std::stod(text);
                // A column name cannot be bound as a parameter, so names from the archive are
                // quoted into the SQL while their values are bound.
                columns += (columns.empty() ? "" : ", ") + platform::db::Database::QuoteIdentifier(column);
                // Tests whether a value came before this one, so it must run ahead of the
                // push_back below, or the first mark would get a comma.
                marks += values.empty() ? "?" : ", ?";
                values.push_back(value);
            }
            std::vector<std::vector<DbValue>> lines;
            for (const BackupColumns& line : row.goodsLines) {
                // A missing column and an empty one both become null, which the number conversions
                // below then skip.
                auto text = [&line](const char* column) -> DbValue {
                    auto found = line.find(column);
                    if (found == line.end() || found->second.empty()) return {};
                    return found->second;
                };
                DbValue number = text("ID"), quantity = text("SL");
                if (!platform::db::DbIsNull(number)) {
                    std::size_t used = 0;
                    const std::string& digits = std::get<std::string>(number);
                    number = std::int64_t{std::stoll(digits, &used)};
                    if (used != digits.size()) throw std::runtime_error("not a number");
                }
                if (!platform::db::DbIsNull(quantity)) {
                    std::size_t used = 0;
                    const std::string& digits = std::get<std::string>(quantity);
                    quantity = std::stod(digits, &used);
                    if (used != digits.size()) throw std::runtime_error("not a number");
                }
                // The order must match the column list of insertGoods. The last value is the
                // invoice's key, because the goods elements of the backup carry no FPID.
                lines.push_back({text("FPDM"), text("FPHM"), number, text("WP_MC"), text("WP_DW"), quantity, key});
            }
            // The row and its goods lines go in together or not at all.
            auto insert = inserts.find(columns);
            if (insert == inserts.end())
                insert = inserts.emplace(columns, db.Prepare("INSERT INTO RZ_FPDKL_MX (" + columns + ") VALUES (" + marks + ")")).first;
            // Opened only after all values of the row and its lines are converted, so a bad number
            // is found before anything is written.
            platform::db::Transaction one(db);
            insert->second.Reset();
            insert->second.BindAll(values);
            insert->second.Run();
            for (const auto& line : lines) {
                insertGoods.Reset();
                insertGoods.BindAll(line);
                insertGoods.Run();
            }
            one.Commit();
            // Counted after the inner commit, so a row that failed on one of its goods lines is
            // not included.
            ++stored;
        } catch (const std::exception&) {
            // A row that cannot be stored is skipped; the counts tell.
        }
        // Skipped rows count as handled, so the progress still reaches 100. The size cannot be 0
        // inside the loop.
        const int percent = handled * 100 / static_cast<int>(rows.size());
        // Reports only when the whole percentage changes: with 1000 rows the first nine all give 0
        // and cause one call. Starting from -1 lets that first 0 through.
        if (env.progress && percent != lastShown) env.progress(percent);
        lastShown = percent;
    }
    // Until this commit the rows above are only provisional, even those whose inner transaction
    // was committed.
    all.Commit();
    } catch (const platform::db::DbError& error) {
        // The archive's rows went in together or not at all.
        env.message(error.what(), "", MessageIcon::Error);
        // The count is cleared because the rows were not kept; the message that nothing was
        // restored then follows the error, and endProgram is not called.
        stored = 0;
    }
    if (stored == 0) {
        env.message("数据库恢复过程已完成，没有恢复任何数据到认证数据库中。", "恢复完成", MessageIcon::Information);
        return 0;
    }
    env.message("已成功恢复了 " + std::to_string(stored) + " 条记录到认证数据库中。请重新登录本系统。", "恢复完成",
                MessageIcon::Information);
    if (endProgram) endProgram();
    return stored;
}

}  // namespace velto::results
