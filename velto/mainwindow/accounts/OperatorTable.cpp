// Reading and writing the operator table with bound statements.
#include "velto/mainwindow/accounts/OperatorTable.h"

#include "platform/db/Database.h"

namespace velto {
namespace {

using platform::db::Database;
using platform::db::DbValue;
using platform::db::DbValueText;

// Maps rows of RZ_CZY_XX to OperatorRow and back. This column list sets the order for both Query
// and InsertOperator, so a change here must be made in both. Searches go through Query and are
// lenient about the code, while updates and deletes compare it exactly and should get the code as
// a found row spells it.
const char kColumns[] = "YHDM, YHXM, BMDM, BMMC, DLMM, CZQX, BZ";

// `where` becomes part of the SQL text, so it must be fixed text with "?" marks, and values belong
// in `params`.
std::vector<OperatorRow> Query(Database& db, const std::string& where, const std::vector<DbValue>& params) {
    auto statement = db.Prepare(std::string("SELECT ") + kColumns + " FROM RZ_CZY_XX " + where + " ORDER BY rowid");
    statement.BindAll(params);
    std::vector<OperatorRow> rows;
    while (statement.Step()) {
        OperatorRow row;
        row.YHDM = DbValueText(statement.Column(0));
        row.YHXM = DbValueText(statement.Column(1));
        row.BMDM = DbValueText(statement.Column(2));
        row.BMMC = DbValueText(statement.Column(3));
        row.DLMM = DbValueText(statement.Column(4));
        row.CZQX = DbValueText(statement.Column(5));
        row.BZ = DbValueText(statement.Column(6));
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace

bool IsAdministratorCode(std::string_view code) { return code == kAdministratorCode; }

// Should several codes differ only in letter case, the one with the lowest rowid is returned.
std::optional<OperatorRow> FindOperator(Database& db, const std::string& code) {
    auto rows = Query(db, "WHERE YHDM = ? COLLATE NOCASE", {code});
    if (rows.empty()) return std::nullopt;
    return rows.front();
}

std::vector<OperatorRow> ListOperators(Database& db) { return Query(db, "", {}); }

// The backslash is escaped too, or a typed one would swallow the next character: "5_%" becomes
// "5\_\%".
std::string EscapeLike(std::string_view text) {
    std::string escaped;
    for (char c : text) {
        if (c == '%' || c == '_' || c == '\\') escaped += '\\';
        escaped += c;
    }
    return escaped;
}

std::vector<OperatorRow> ListOperatorsEndingWith(Database& db, const std::string& typed) {
    // The leading "%" is added after escaping and is thus the only wildcard: "01" searches for
    // "%01".
    return Query(db, "WHERE YHDM LIKE ? ESCAPE '\\'", {"%" + EscapeLike(typed)});
}

void InsertOperator(Database& db, const OperatorRow& row) {
    db.Execute(std::string("INSERT INTO RZ_CZY_XX (") + kColumns + ") VALUES (?, ?, ?, ?, ?, ?, ?)",
               {row.YHDM, row.YHXM, row.BMDM, row.BMMC, row.DLMM, row.CZQX, row.BZ});
}

void UpdateOperatorDigest(Database& db, const std::string& code, const std::string& digest) {
    db.Execute("UPDATE RZ_CZY_XX SET DLMM = ? WHERE YHDM = ?", {digest, code});
}

bool SetOperatorRights(Database& db, const std::string& code, const std::string& rights) {
    if (IsAdministratorCode(code)) return false;
    db.Execute("UPDATE RZ_CZY_XX SET CZQX = ? WHERE YHDM = ?", {rights, code});
    // False also means that no row has exactly this code.
    return db.Changes() > 0;
}

bool DeleteOperator(Database& db, const std::string& code) {
    if (IsAdministratorCode(code)) return false;
    db.Execute("DELETE FROM RZ_CZY_XX WHERE YHDM = ?", {code});
    return db.Changes() > 0;
}

// Only a capital "Y" counts: with "YN", position 0 is true, while 1, 7 and -1 are false.
bool RightAt(std::string_view rights, int position) {
    return position >= 0 && static_cast<std::size_t>(position) < rights.size() && rights[static_cast<std::size_t>(position)] == 'Y';
}

// Ticking boxes 0 and 3 gives "YNNYNNNN".
std::string BuildRightsText(const bool (&ticked)[5]) {
    std::string rights = "NNNNNNNN";
    for (int i = 0; i < 5; ++i)
        if (ticked[i]) rights[static_cast<std::size_t>(i)] = 'Y';
    return rights;
}

}  // namespace velto
