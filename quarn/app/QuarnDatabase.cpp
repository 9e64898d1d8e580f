// Quarn's databases over the encrypted data layer.
#include "quarn/app/QuarnDatabase.h"

#include <filesystem>
#include <memory>

#include "platform/db/Database.h"
#include "platform/db/Transaction.h"
#include "platform/text/TextCodec.h"
#include "platform/win/SecretStore.h"
#include "quarn/app/PendingSelection.h"
#include "quarn/app/QuarnShared.h"

namespace quarn {

using platform::db::Database;

namespace {

// The same text goes to Protect when a password is stored and to Unprotect when it is compared, so
// both calls must keep using this one constant.
constexpr char kZsmmLabel[] = "zsmm";

// Statements run in array order, so a table has to stand before its index. The unique index makes
// a second InsertNsrxx for the same NSRSBH fail, which the caller sees as false, and it lets the
// lookups below read a single row by position.
const char* const kSharedSchema[] = {
    "CREATE TABLE IF NOT EXISTS nsrxxb (NSRSBH TEXT NOT NULL, NSRMC TEXT, MR TEXT, zsmm TEXT, SKSSQ TEXT,"
    " QRJZR TEXT, KPRQQ TEXT, KPRQZ TEXT, TSSKSSQ TEXT)",
    "CREATE UNIQUE INDEX IF NOT EXISTS nsrxxb_nsrsbh ON nsrxxb (NSRSBH)",
};

// Serves both the template and the files CreateTaxpayerDatabase makes. A column added here reaches
// new files only; existing ones get it through UpgradeSchema, so the two column lists have to be
// changed together.
const char* const kTaxpayerSchema[] = {
    "CREATE TABLE IF NOT EXISTS dzdz_fpxxb (ID INTEGER PRIMARY KEY AUTOINCREMENT, FPDM TEXT, FPHM TEXT,"
    " XFSBH TEXT, XF_MC TEXT, GFSBH TEXT, KPRQ TEXT, JE REAL, SE REAL, FPZT TEXT, DKGXBZ INTEGER DEFAULT 0,"
    " QuarnBZ INTEGER DEFAULT 0, FPLX TEXT, SPBZ TEXT, SPSJ TEXT, GXSJ TEXT, SCBZ TEXT, SKSSQ TEXT, RZZT TEXT,"
    " PTGXSJ TEXT, RZSJ TEXT, QRSJ TEXT, RZQX INTEGER DEFAULT 0, TPBZ INTEGER DEFAULT 0)",
    "CREATE INDEX IF NOT EXISTS dzdz_fpxxb_key ON dzdz_fpxxb (FPDM, FPHM)",
    // The import stages its rows without a column list, so this order is part of the format.
    "CREATE TABLE IF NOT EXISTS drb (DKGXBZ INTEGER, FPDM TEXT, FPHM TEXT, SCBZ TEXT)",
    kPendingTableDdl,
    "CREATE TABLE IF NOT EXISTS sd_fpxxb (ID INTEGER PRIMARY KEY AUTOINCREMENT, CJSJ TEXT, LX TEXT, BB TEXT,"
    " FPDM TEXT, FPHM TEXT, KPRQ TEXT, JE REAL, FPLX TEXT, JYM TEXT, BDJG TEXT, BZ TEXT)",
};

// No handle is kept in this file: each helper asks for its own. Statements that must succeed or
// fail together therefore belong in one ExecSqlList call, not in several ExecSql calls.
std::shared_ptr<Database> OpenExisting(const std::string& path) {
    return Database::Open(path, DatabasePassword(), Database::OpenMode::Existing);
}

std::string CellText(const DbValue& value) { return platform::db::DbValueText(value); }

template <std::size_t N>
bool CreateWithSchema(const std::string& path, const char* const (&schema)[N]) {
    try {
        std::error_code ec;
        // An existing file is accepted by its name alone, without opening it or comparing its
        // schema; columns it lacks are the business of UpgradeSchema.
        if (std::filesystem::exists(path, ec)) return true;
        // Made under a temporary name and renamed, so a half-made file never takes the real name.
        std::string temporary = path + ".new";
        // A temporary file left by an interrupted run would already hold tables, so it is removed
        // before the new one is made.
        std::filesystem::remove(temporary, ec);
        {
            // The braces release the transaction and then the database handle before the rename
            // below, so the file is not moved while this function still has it open. All
            // statements share one transaction.
            auto db = Database::Open(temporary, DatabasePassword(), Database::OpenMode::Create);
            platform::db::Transaction transaction(*db);
            for (const char* statement : schema) db->Execute(statement);
            transaction.Commit();
        }
        // The error_code form reports a failed rename through ec instead of throwing, and that
        // becomes the false result.
        std::filesystem::rename(temporary, path, ec);
        return !ec;
    } catch (...) {
        return false;
    }
}

// Adds the missing columns in order; the first failure ends the step.
void AddMissingColumns(const std::string& path, const std::string& table,
                       const std::vector<std::pair<std::string, std::string>>& columns) {
    try {
        auto db = OpenExisting(path);
        for (const auto& [name, definition] : columns) {
            // SQLite's ADD COLUMN has no "if not exists" form, so this test is what allows the
            // step to run again on a file that is already up to date.
            if (db->HasColumn(table, name)) continue;
            // The definition is appended as it stands and must begin with the column name itself,
            // as in "RZQX INTEGER DEFAULT 0"; the first half of the pair serves only the test
            // above.
            db->Execute("ALTER TABLE " + Database::QuoteIdentifier(table) + " ADD COLUMN " + definition);
        }
    } catch (...) {
    }
}

}  // namespace

bool IsYesNoColumn(const std::string& name) {
    // The name is folded before comparing, so "QuarnBZ" arrives as "QUARNBZ". A literal added here
    // has to be in upper case or it can never match.
    std::string upper = Database::UpperName(name);
    return upper == "DKGXBZ" || upper == "QUARNBZ" || upper == "TPBZ";
}

// True means that the statement ran, not that it changed something: an UPDATE or DELETE whose
// WHERE matches no row is true as well.
bool ExecSql(const std::string& statement, const std::string& database, const std::vector<DbValue>& params) {
    try {
        OpenExisting(database)->Execute(statement, params);
        return true;
    } catch (...) {
        return false;
    }
}

bool ExecSqlList(const std::vector<std::string>& statements, const std::string& database,
                 const std::vector<std::vector<DbValue>>& params) {
    try {
        auto db = OpenExisting(database);
        platform::db::Transaction transaction(*db);
        // The parameter lists pair with the statements by index. With three statements and one
        // list, the second and third run without bound values; surplus lists are ignored.
        for (std::size_t i = 0; i < statements.size(); ++i)
            db->Execute(statements[i], i < params.size() ? params[i] : std::vector<DbValue>{});
        // An exception from any statement skips this line, and the transaction is then undone as
        // its object is destroyed on the way to the catch.
        transaction.Commit();
        return true;
    } catch (...) {
        return false;
    }
}

int QuerySqlInt(const std::string& statement, const std::string& database, const std::vector<DbValue>& params) {
    try {
        DbValue value = OpenExisting(database)->QueryValue(statement, params);
        // SQL NULL, such as SUM over no rows, becomes 0. An error gives 0 too, so a caller that
        // must tell an error from a real zero cannot use this function.
        return platform::db::DbIsNull(value) ? 0 : static_cast<int>(platform::db::DbValueInteger(value));
    } catch (...) {
        return 0;
    }
}

void QuerySqlText(const std::string& statement, const std::string& database, std::string& text,
                  const std::vector<DbValue>& params) {
    try {
        // The text is replaced, not appended to, and cleared on an error, so a value from an
        // earlier call cannot pass for this one's result.
        text = CellText(OpenExisting(database)->QueryValue(statement, params));
    } catch (...) {
        text.clear();
    }
}

bool QuerySqlList(const std::string& statement, const std::string& database, std::vector<std::string>& list,
                  const std::vector<DbValue>& params) {
    if (statement.empty() || database.empty()) return false;
    try {
        auto db = OpenExisting(database);
        platform::db::Statement query = db->Prepare(statement);
        query.BindAll(params);
        bool any = false;
        // The list is flat: in a query of three columns, column c of row r lands at r * 3 + c,
        // counted from what this call appended. An exception part way returns false but leaves the
        // rows already read in the list, so callers use it only after true.
        while (query.Step()) {
            any = true;
            for (int column = 0; column < query.ColumnCount(); ++column) list.push_back(CellText(query.Column(column)));
        }
        return any;
    } catch (...) {
        return false;
    }
}

bool EnsureShippedDatabases() {
    // Needs SetProgramFolder to have run, since both paths come from it. The template is not
    // attempted when the shared database cannot be made.
    return CreateWithSchema(DbPath, kSharedSchema) && CreateWithSchema(appPath + "Nsrsbh.mdb", kTaxpayerSchema);
}

bool CreateTaxpayerDatabase(const std::string& path) { return CreateWithSchema(path, kTaxpayerSchema); }

bool GetNsrMrZsmm(const std::string& nsrsbh) {
    std::vector<std::string> list;
    if (!QuerySqlList("SELECT MR, zsmm FROM nsrxxb WHERE NSRSBH = ?", DbPath, list, {nsrsbh}) || list.size() < 2)
        return false;
    // The shared values change only after a full row was read; on false they still hold what an
    // earlier lookup left there. An empty zsmm counts as success here, unlike in GetNsrZsmm.
    DbMr = list[0];
    DbZsmm = list[1];
    return true;
}

// The password text is written as given. StoredPasswordForm is not called here, so the caller
// passes the form that is to be stored.
bool InsertNsrxx(const std::string& nsrsbh, const std::string& nsrmc, const std::string& mr, const std::string& zsmm) {
    return ExecSql("INSERT INTO nsrxxb (NSRSBH, NSRMC, MR, zsmm) VALUES (?, ?, ?, ?)", DbPath, {nsrsbh, nsrmc, mr, zsmm});
}

bool GetNsrZsmm(const std::string& nsrsbh) {
    std::string value;
    QuerySqlText("SELECT zsmm FROM nsrxxb WHERE NSRSBH = ?", DbPath, value, {nsrsbh});
    // A missing row, an empty value and a failed query all end here as false, with DbZsmm
    // untouched.
    if (value.empty()) return false;
    DbZsmm = value;
    return true;
}

bool UpdateNsrZsmm(const std::string& nsrsbh, const std::string& zsmm) {
    return ExecSql("UPDATE nsrxxb SET zsmm = ? WHERE NSRSBH = ?", DbPath, {zsmm, nsrsbh});
}

bool DeleteNsrxx(const std::string& nsrsbh) {
    return ExecSql("DELETE FROM nsrxxb WHERE NSRSBH = ?", DbPath, {nsrsbh});
}

bool GetNsrxxInfo(const std::string& nsrsbh) {
    std::vector<std::string> list;
    if (!QuerySqlList("SELECT zsmm, TSSKSSQ, QRJZR, KPRQQ, KPRQZ FROM nsrxxb WHERE NSRSBH = ?", DbPath, list,
                      {nsrsbh}) ||
        list.size() < 5)
        return false;
    // The positions follow the SELECT list, so both have to be changed together. DbSkssq is filled
    // from TSSKSSQ, not from the SKSSQ column.
    DbZsmm = list[0];
    DbSkssq = list[1];
    DbQrjzr = list[2];
    DbKprqq = list[3];
    DbKprqz = list[4];
    return true;
}

bool UpdateNsrSsq(const std::string& skssq, const std::string& qrjzr, const std::string& kprqq,
                  const std::string& kprqz, const std::string& tsskssq, const std::string& nsrsbh) {
    // All six values are plain strings, so a swapped pair would compile; the list has to keep the
    // order of the placeholders, with nsrsbh last for the WHERE.
    return ExecSql(
        "UPDATE nsrxxb SET SKSSQ = ?, QRJZR = ?, KPRQQ = ?, KPRQZ = ?, TSSKSSQ = ? WHERE NSRSBH = ?", DbPath,
        {skssq, qrjzr, kprqq, kprqz, tsskssq, nsrsbh});
}

// Without RZZT '01', an invoice dated 350 days ago gets 10 and one dated 365 days ago gets -5, so
// a negative number means the limit has passed. That branch counts from today, so its stored
// values age and the update has to be repeated on later days.
bool UpdateRzqx() {
    // Days from the confirmation (else certification) time, or from today, to the invoice date plus
    // 360 days, counted in whole calendar days as the deadline rule counts them.
    return ExecSql(
        "UPDATE dzdz_fpxxb SET RZQX = CASE WHEN RZZT = '01'"
        " THEN CAST(julianday(date(KPRQ, '+360 days')) - julianday(date(COALESCE(QRSJ, RZSJ))) AS INTEGER)"
        " ELSE CAST(julianday(date(KPRQ, '+360 days')) - julianday(date('now', 'localtime')) AS INTEGER) END",
        ShDbPath);
}

bool QueryFpTotals(int kind, std::vector<std::string>& list) {
    // A kind other than 0, 1 or 2 adds no condition of its own and counts every row with FPZT '00'
    // and DKGXBZ 0. Only kind 2 has a placeholder, so only it adds a parameter.
    std::string sql =
        "SELECT COUNT(ID) AS hjzs, SUM(JE) AS hjje, SUM(SE) AS hjse FROM dzdz_fpxxb WHERE FPZT = '00'";
    std::vector<DbValue> params;
    if (kind == 0) {
        sql += " AND (SKSSQ IS NULL OR SKSSQ = '')";
    } else if (kind == 1) {
        sql += " AND QuarnBZ = -1 AND SCBZ = '1' AND RZZT = '00' AND (SKSSQ IS NULL OR SKSSQ = '')";
    } else if (kind == 2) {
        sql += " AND QuarnBZ = -1 AND RZZT = '01' AND SKSSQ = ?";
        params.push_back(F_Skssq);
    }
    sql += " AND DKGXBZ = 0";
    std::vector<std::string> row;
    // An aggregate without GROUP BY yields one row even when nothing matches, so three texts are
    // expected here.
    if (!QuerySqlList(sql, ShDbPath, row, params) || row.size() != 3) return false;
    // Starts at 1 because the count stays a whole number. SUM over no rows is NULL; an empty text
    // becomes "0" and then "0.00", while "1234.5" becomes "1234.50".
    for (std::size_t i = 1; i < 3; ++i) {
        if (row[i].empty()) row[i] = "0";
        FormatAmountText(row[i]);
    }
    list.insert(list.end(), row.begin(), row.end());
    return true;
}

bool DeleteLocalAbnormal() { return ExecSql("DELETE FROM dzdz_fpxxb WHERE FPZT = '06'", ShDbPath); }

void UpgradeSchema() {
    // Each step handles its own errors, so a shared database that cannot be opened does not keep
    // the taxpayer database from being upgraded. ShDbPath must already name that database.
    AddMissingColumns(DbPath, "nsrxxb", {{"TSSKSSQ", "TSSKSSQ TEXT"}});
    AddMissingColumns(ShDbPath, "dzdz_fpxxb",
                      {{"QuarnBZ", "QuarnBZ INTEGER DEFAULT 0"}, {"RZQX", "RZQX INTEGER DEFAULT 0"}, {"SPSJ", "SPSJ TEXT"}});
    try {
        // The temporary handle lives until the end of this full expression, so the reference stays
        // valid throughout the call.
        EnsurePendingTable(*OpenExisting(ShDbPath));
    } catch (...) {
    }
}

std::string StoredPasswordForm(const std::string& password) {
    if (password.empty()) return {};
    // A failed Protect gives "", the same result as an empty password; StoredPasswordMatches then
    // accepts nothing for it.
    return platform::win::SecretStore(appPath + "secret.key").Protect(password, kZsmmLabel).value_or("");
}

bool StoredPasswordMatches(const std::string& stored, const std::string& password) {
    if (stored.empty()) return false;
    if (auto plain = platform::win::SecretStore(appPath + "secret.key").Unprotect(stored, kZsmmLabel))
        return *plain == password;
    // Must come before the Base64 fallback: a value that looks protected but could not be opened
    // is refused instead of being decoded as an old plain one.
    if (platform::win::SecretStore::LooksProtected(stored)) return false;
    // The older values decode to GBK bytes while `password` is UTF-8, so they are converted before
    // the comparison.
    return platform::text::GbkToUtf8(Base64DecodeStr(stored)) == password;
}

}  // namespace quarn
