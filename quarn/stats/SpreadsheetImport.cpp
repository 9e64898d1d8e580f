// Staging, counting and applying a spreadsheet import.
#include "quarn/stats/SpreadsheetImport.h"

#include "platform/db/Database.h"
#include "platform/db/Transaction.h"
#include "quarn/app/PendingSelection.h"
#include "quarn/app/QuarnDatabase.h"
#include "quarn/app/QuarnShared.h"
#include "quarn/app/SheetWrappers.h"

namespace quarn {

using platform::db::Database;
using platform::db::DbValue;

namespace {

// Reads a quoted literal at `pos` (quotes inside doubled); nullopt when it is not one.
std::optional<std::string> ReadLiteral(std::string_view line, std::size_t& pos) {
    // On success `pos` ends just behind the closing quote, where the caller expects the next
    // separator. The literal 'a''b' gives a'b.
    if (pos >= line.size() || line[pos] != '\'') return std::nullopt;
    std::string text;
    for (++pos; pos < line.size(); ++pos) {
        if (line[pos] != '\'') {
            text += line[pos];
            continue;
        }
        // Two quotes in a row stand for one quote in the text; a single one ends the literal.
        if (pos + 1 < line.size() && line[pos + 1] == '\'') {
            text += '\'';
            ++pos;
            continue;
        }
        ++pos;
        return text;
    }
    return std::nullopt;
}

// Moves `pos` only on a match, so the caller can try another text at the same place. `pos` must
// not exceed the line's length, or substr throws.
bool Expect(std::string_view line, std::size_t& pos, std::string_view text) {
    if (line.substr(pos, text.size()) != text) return false;
    pos += text.size();
    return true;
}

// The rows of drb whose invoice is a normal, unconfirmed one not selected for deduction.
constexpr char kJoinNormal[] =
    " FROM dzdz_fpxxb a, drb b WHERE a.FPDM = b.FPDM AND a.FPHM = b.FPHM AND a.FPZT = '00' AND a.RZZT = '00'"
    " AND a.DKGXBZ = 0";

int Count(Database& db, const std::string& sql) {
    return static_cast<int>(platform::db::DbValueInteger(db.QueryValue(sql)));
}

}  // namespace

// Takes the insert text apart instead of executing it, so its values can be bound as parameters.
// "insert into drb values (-1,'011','22','1')" gives wanted -1, code 011 and number 22; any other
// shape gives nullopt.
std::optional<StagedRow> ParseStagingLine(std::string_view line) {
    std::size_t pos = 0;
    StagedRow row;
    if (!Expect(line, pos, "insert into drb values (")) return std::nullopt;
    if (Expect(line, pos, "-1,")) {
        row.wanted = -1;
    } else if (Expect(line, pos, "0,")) {
        row.wanted = 0;
    } else {
        return std::nullopt;
    }
    auto code = ReadLiteral(line, pos);
    if (!code || !Expect(line, pos, ",")) return std::nullopt;
    auto number = ReadLiteral(line, pos);
    // The line must end right after the bracket; text behind it refuses the whole line.
    if (!number || !Expect(line, pos, ",'1')") || pos != line.size()) return std::nullopt;
    if (code->empty() || number->empty()) return std::nullopt;
    row.fpdm = std::move(*code);
    row.fphm = std::move(*number);
    return row;
}

ImportRead ReadImportFile(const std::string& path) {
    ImportRead read;
    read.result = DRFromXls(path, read.lines);
    return read;
}

// Replaces the contents of drb, then compares them with the invoices. Lines that do not parse are
// not staged. ApplyImport and ChangedInvoicesSql work on the rows left here, so this runs before
// them.
ImportCounters StageAndCount(int total, const std::vector<std::string>& lines) {
    ImportCounters counters;
    counters.total = total;
    try {
        auto db = Database::Open(ShDbPath, DatabasePassword());
        {
            platform::db::Transaction transaction(*db);
            db->Execute("DELETE FROM drb");
            for (const std::string& line : lines)
                if (auto row = ParseStagingLine(line))
                    db->Execute("INSERT INTO drb (DKGXBZ, FPDM, FPHM, SCBZ) VALUES (?, ?, ?, '1')",
                                {static_cast<std::int64_t>(row->wanted), row->fpdm, row->fphm});
            transaction.Commit();
        }
        // The staged b.DKGXBZ is the wanted value of a.QuarnBZ; a.DKGXBZ is a separate flag of the
        // invoice. The count is of joined pairs, so an invoice staged twice counts twice.
        counters.ygx = Count(*db, std::string("SELECT COUNT(a.ID)") + kJoinNormal + " AND a.QuarnBZ = 0 AND b.DKGXBZ = -1");
        counters.wgx = Count(*db, std::string("SELECT COUNT(a.ID)") + kJoinNormal + " AND a.QuarnBZ = -1 AND b.DKGXBZ = 0");
        counters.yrz = Count(*db,
                             "SELECT COUNT(a.ID) FROM dzdz_fpxxb a, drb b WHERE a.RZZT = '01' AND a.FPDM = b.FPDM"
                             " AND a.FPHM = b.FPHM");
        // RZZT = '00' keeps these apart from the '01' invoices counted above, so no joined pair
        // falls under two counters.
        counters.ydk = Count(*db,
                             "SELECT COUNT(a.ID) FROM dzdz_fpxxb a, drb b WHERE a.DKGXBZ = -1 AND a.FPDM = b.FPDM"
                             " AND a.FPHM = b.FPHM AND a.RZZT = '00'");
        counters.cfdr = Count(*db, std::string("SELECT COUNT(a.ID)") + kJoinNormal + " AND a.QuarnBZ = b.DKGXBZ");
        // Rows were staged with SCBZ '1'. The rowid condition ties the subquery to the row being
        // updated; without it, one differing row would mark them all.
        if (counters.ygx > 0 || counters.wgx > 0) {
            // The staged rows that change an invoice are marked, so the grid can list exactly those.
            db->Execute(std::string("UPDATE drb SET SCBZ = '0' WHERE EXISTS (SELECT 1") + kJoinNormal +
                        " AND a.QuarnBZ <> b.DKGXBZ AND b.rowid = drb.rowid)");
        }
    } catch (...) {
    }
    return counters;
}

// The counters only decide whether to start; the changes themselves are read again from drb.
bool ApplyImport(const ImportCounters& counters) {
    if (counters.ygx <= 0 && counters.wgx <= 0) return false;
    try {
        auto db = Database::Open(ShDbPath, DatabasePassword());
        platform::db::Transaction transaction(*db);
        // Collected in full first, so the query is finished before the table it reads is updated.
        std::vector<std::pair<std::int64_t, std::int64_t>> changes;  // invoice id, wanted selection
        {
            platform::db::Statement query = db->Prepare(std::string("SELECT a.ID, b.DKGXBZ") + kJoinNormal +
                                                        " AND a.QuarnBZ <> b.DKGXBZ AND b.DKGXBZ IN (-1, 0)");
            while (query.Step())
                changes.emplace_back(platform::db::DbValueInteger(query.Column(0)),
                                     platform::db::DbValueInteger(query.Column(1)));
        }
        // RememberBeforeChange comes first, while the row still holds its old QuarnBZ. An invoice
        // at 0 staged with both -1 and 0 yields only the -1 change, since the list was compared
        // before any update.
        for (const auto& [id, wanted] : changes) {
            RememberBeforeChange(*db, id);
            db->Execute("UPDATE dzdz_fpxxb SET QuarnBZ = ?, SCBZ = '0' WHERE ID = ?", {wanted, id});
        }
        transaction.Commit();
        return !changes.empty();
    } catch (...) {
        return false;
    }
}

// DISTINCT lists an invoice once even when it was staged twice. For RZZT '00', RZQX 5 shows "5天"
// and -1 shows "超期"; otherwise 5 shows nothing and -1 shows "超期认证".
std::string ChangedInvoicesSql() {
    return "SELECT a.*, CASE WHEN a.RZZT = '00' THEN CASE WHEN a.RZQX >= 0 THEN a.RZQX || '天' ELSE '超期' END"
           " ELSE CASE WHEN a.RZQX >= 0 THEN NULL ELSE '超期认证' END END AS RZQX1 FROM dzdz_fpxxb a"
           " INNER JOIN (SELECT DISTINCT FPDM, FPHM FROM drb WHERE SCBZ = '0') b ON b.FPHM = a.FPHM AND b.FPDM = a.FPDM";
}

// Results without a line of their own, success included, give nullopt.
std::optional<std::string> ImportFailureLine(int result) {
    switch (result) {
    case -1: return std::string("启动 Excel 出错, 可能是没有安装Excel");
    case -2: return LastSheetFailure();  // the cause, when the call knew it
    case -3: return std::string("导入文件数据非法");
    case -4: return std::string("导入文件中数据为空");
    default: return std::nullopt;
    }
}

// All six lines are returned even when a count is zero, which then reads "0张".
std::array<ImportSummaryLine, 6> ImportSummary(const ImportCounters& c) {
    const std::string ok = "Quarn\\icon_ChengGong14x14";
    const std::string failed = "Quarn\\icon_ShiBai14x14";
    auto count = [](int n) { return std::to_string(n) + "张"; };
    return {{
        {ok, "已成功导入发票：", count(c.ygx), "，并设置为退税勾选状态"},
        {ok, "已成功导入发票：", count(c.wgx), "，并设置为取消退税勾选状态"},
        {failed, "导入重复发票：", count(c.cfdr), "，是已勾选/取消勾选重复发票"},
        {failed, "导入失败发票：", count(c.ydk), "，是已抵扣勾选发票"},
        {failed, "导入失败发票：", count(c.yrz), "，是已认证发票"},
        {failed, "导入失败发票：", count(c.Remainder()), "，是导入异常发票"},
    }};
}

}  // namespace quarn
