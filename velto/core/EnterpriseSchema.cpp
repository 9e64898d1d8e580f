// Enterprise database tables and their in-place upgrade.
#include "velto/core/EnterpriseSchema.h"

#include <algorithm>
#include <filesystem>

#include "platform/db/Database.h"
#include "platform/db/Transaction.h"

namespace velto {

using namespace platform::db;

namespace enterprise_schema {
namespace {

// Dates are ISO text, amounts REAL (2 places), counters and codes INTEGER, quantities and tax rates
// FLOAT (a rate such as 0.015 is no amount).
const std::vector<Column> kInvoiceColumns = {
    {"FPID", "TEXT NOT NULL"}, {"RZBM", "TEXT"},    {"RZYF", "INTEGER"},  {"RZSJ", "TEXT"},   {"TJCS", "INTEGER"},
    {"RZJG", "INTEGER"},       {"RGJZ", "INTEGER"}, {"FPDM", "TEXT"},     {"FPHM", "TEXT"},   {"FPRQ", "TEXT"},
    {"FPGF", "TEXT"},          {"FPXF", "TEXT"},    {"FPJE", "REAL"},     {"FPSL", "INTEGER"}, {"FPSE", "REAL"},
    {"FPMW", "TEXT"},          {"WXYY", "INTEGER"}, {"YHID", "TEXT"},     {"LRSJ", "TEXT"},   {"JMBB", "TEXT"},
    {"QD_BZ", "TEXT DEFAULT 'N'"}, {"HZMW", "TEXT"}, {"XF_QYMC", "TEXT"}, {"GF_QYMC", "TEXT"}, {"BDJG", "TEXT"},
    {"JQBH", "TEXT"},          {"MYTX", "TEXT"},    {"GDZC", "TEXT"},     {"FPLX", "TEXT"},
};

const std::vector<Column> kSubmittedColumns = {
    {"FPID", "TEXT NOT NULL"}, {"RZBM", "TEXT NOT NULL"}, {"RZYF", "INTEGER"}, {"RZSJ", "TEXT"},
    {"TJCS", "INTEGER"},       {"RZJG", "INTEGER"},       {"RGJZ", "INTEGER"}, {"FPDM", "TEXT NOT NULL"},
    {"FPHM", "TEXT NOT NULL"}, {"FPRQ", "TEXT"},          {"FPGF", "TEXT"},    {"FPXF", "TEXT"},
    {"FPJE", "REAL"},          {"FPSL", "INTEGER"},       {"FPSE", "REAL"},    {"FPMW", "TEXT NOT NULL"},
    {"WXYY", "INTEGER"},       {"YHID", "TEXT"},          {"LRSJ", "TEXT"},
};

const std::vector<Table> kTables = {
    {"RZ_FPDKL_MX", kInvoiceColumns},
    // Goods lines: ID is the line number 1..20, an integer so that lines sort 1, 2, ..., 10.
    {"RZ_FPDKL_MX_QD",
     {{"FPDM", "TEXT NOT NULL"}, {"FPHM", "TEXT NOT NULL"}, {"ID", "INTEGER"}, {"WP_MC", "TEXT"},
      {"WP_DW", "TEXT"}, {"SL", "FLOAT"}, {"FPID", "TEXT NOT NULL"}}},
    {"rz_tjrz_mx", kSubmittedColumns},
    {"RZ_TJRZ_FP_DKL_MX", kSubmittedColumns},
    // Column order matters: the account functions insert rows by position.
    {"RZ_QYINFO",
     {{"NSRSBH", "TEXT"}, {"FCHAO", "TEXT"}, {"NSRMC", "TEXT"}, {"SWJGDM", "TEXT"}, {"ADDR", "TEXT"},
      {"BANK", "TEXT"}, {"YHZH", "TEXT"}, {"TELNO", "TEXT"}, {"SWJGMC", "TEXT"}, {"BZ", "TEXT"}}},
    {"RZ_NET_PARA",
     {{"SERVER", "TEXT"}, {"DIALUP", "TEXT"}, {"PORT", "INTEGER"}, {"PROXY", "TEXT"}, {"XPORT", "INTEGER"},
      {"ONLINE", "INTEGER"}, {"HANGUP", "INTEGER"}, {"INTIME", "INTEGER"}, {"RZAUTO", "INTEGER"},
      {"AUTOF1", "INTEGER"}, {"SJHOME", "TEXT"}, {"SJGGDZ", "TEXT"}}},
    {"RZ_CZY_XX",
     {{"YHDM", "TEXT"}, {"YHXM", "TEXT"}, {"BMDM", "TEXT"}, {"BMMC", "TEXT"}, {"DLMM", "TEXT"}, {"CZQX", "TEXT"},
      {"BZ", "TEXT"}}},
    {"RZ_QY_XFNSR",
     {{"QYSH", "TEXT"}, {"QYMC", "TEXT"}, {"ADDR", "TEXT"}, {"TLNO", "TEXT"}, {"BANK", "TEXT"}, {"YHZH", "TEXT"}}},
    {"RZ_UNIT", {{"BMDM", "TEXT"}, {"BMMC", "TEXT"}}},
    {"RZ_CZRZ", {{"SJ", "TEXT"}, {"YH", "TEXT"}, {"XM", "TEXT"}, {"CZ", "TEXT"}}},
    // Transport and motor-vehicle invoices; rzyf holds a month code such as 1912.
    {"RZ_YSFP_MX",
     {{"FPID", "TEXT NOT NULL"}, {"kprq", "TEXT"}, {"rzsj", "TEXT"}, {"rzyf", "INTEGER"}, {"rzjg", "INTEGER"},
      {"tjcs", "INTEGER"}, {"cyr", "TEXT"}, {"zgsw", "TEXT"}, {"fphm", "TEXT"}, {"fpdm", "TEXT"}, {"fhr", "TEXT"},
      {"shr", "TEXT"}, {"kpdw", "TEXT"}, {"dkdw", "TEXT"}, {"fplx", "TEXT"}, {"skm", "TEXT"}, {"yfxj", "REAL"},
      {"kjse", "REAL"}, {"jqbh", "TEXT"}, {"sjspr", "TEXT"}, {"clsbh", "TEXT"}, {"zsl", "TEXT"}, {"lrsj", "TEXT"}}},
    {"dzdz_fpxx_mx",
     {{"FPDM", "TEXT NOT NULL"}, {"FPHM", "TEXT NOT NULL"}, {"XFSBH", "TEXT"}, {"GFSBH", "TEXT NOT NULL"},
      {"KPRQ", "TEXT NOT NULL"}, {"JE", "REAL NOT NULL"}, {"SE", "REAL"}, {"FPZT", "TEXT NOT NULL"},
      {"DKGXBZ", "INTEGER"}, {"SPBZ", "TEXT NOT NULL"}, {"FPLX", "TEXT"}, {"GXSJ", "TEXT NOT NULL"},
      {"SCBZ", "TEXT NOT NULL"}, {"XF_MC", "TEXT"}, {"RZSJ", "TEXT"}, {"SKSSQ", "TEXT"}, {"PTGXSJ", "TEXT"},
      {"SLV", "FLOAT"}}},
};

// Every look-up of an invoice by its key, its cipher text or its code and number uses an index.
// The query window's criteria (result, submissions, certification and entry time, month, type, tax
// rate, department) are each held whole by the indexes that find its rows, and so are amount and tax:
// a query's count and footer sums read index entries only, never the table's long rows.
// - RESULT, led by the window's order (result) and then the certification time: a whole year's
//   first screen is read in order without sorting every match, and the passed invoices of a time
//   range are found directly.
// - RZSJ and LRSJ, led by the certification and the entry time: the rows of a month whose pending
//   or failed invoices count by their entry time are found in both and sorted (a month of a large
//   enterprise is a small share of it; read in the result's order it would come after every later
//   month's entries).
// - RZYF, led by the certification month and then the result: a month's first screen in order.
// The seller page's criteria (seller, type, rate, department) have a small index of their own.
const std::vector<Index> kIndexes = {
    {"IDX_RZ_FPDKL_MX_FPID", "RZ_FPDKL_MX", "FPID", false},
    {"IDX_RZ_FPDKL_MX_RESULT", "RZ_FPDKL_MX", "RZJG, RZSJ, FPLX, TJCS, LRSJ, RZYF, FPSL, RZBM, FPJE, FPSE", false},
    {"IDX_RZ_FPDKL_MX_RZSJ", "RZ_FPDKL_MX", "RZSJ, RZJG, FPLX, TJCS, LRSJ, FPSL, RZBM, FPJE, FPSE", false},
    {"IDX_RZ_FPDKL_MX_LRSJ", "RZ_FPDKL_MX", "LRSJ, RZJG, FPLX, TJCS, RZSJ, FPSL, RZBM, FPJE, FPSE", false},
    {"IDX_RZ_FPDKL_MX_RZYF", "RZ_FPDKL_MX", "RZYF, RZJG, FPLX, FPSL, RZBM, FPJE, FPSE", false},
    {"IDX_RZ_FPDKL_MX_SELLER", "RZ_FPDKL_MX", "RZJG, FPXF, FPLX, RZBM, FPSL", false},
    {"IDX_RZ_FPDKL_MX_FPMW", "RZ_FPDKL_MX", "FPMW", false},
    {"IDX_RZ_FPDKL_MX_FPDM", "RZ_FPDKL_MX", "FPDM, FPHM", false},
    {"IDX_RZ_FPDKL_MX_QD_FPID", "RZ_FPDKL_MX_QD", "FPID, ID", false},
    {"IDX_RZ_YSFP_MX_FPID", "RZ_YSFP_MX", "FPID", false},
    {"IDX_RZ_TJRZ_FP_DKL_MX", "RZ_TJRZ_FP_DKL_MX", "FPDM, FPHM, FPID, FPMW", true},
};

bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// A column added to an existing table cannot be NOT NULL without a default; old rows have none.
std::string AddedColumnType(const Column& column) {
    std::string type = column.type;
    if (auto at = type.find(" NOT NULL"); at != std::string::npos) type.erase(at, 9);
    return type;
}

std::string CreateSql(const Table& table, const std::string& name) {
    std::string sql = "CREATE TABLE " + Database::QuoteIdentifier(name) + " (";
    for (std::size_t i = 0; i < table.columns.size(); ++i)
        sql += (i ? ", " : "") + Database::QuoteIdentifier(table.columns[i].name) + " " + table.columns[i].type;
    return sql + ")";
}

// Indexes of earlier versions that a current one replaces.
const std::vector<Index> kRetiredIndexes = {
    {"IDX_RZ_FPDKL_MX_QUERY", "RZ_FPDKL_MX", "", false},
    {"IDX_RZ_FPDKL_MX_LIST", "RZ_FPDKL_MX", "", false},
};

void EnsureIndexes(Database& db, const Table& table) {
    for (const Index& index : kRetiredIndexes)
        if (Database::UpperName(index.table) == Database::UpperName(table.name))
            db.Execute(std::string("DROP INDEX IF EXISTS ") + index.name);
    for (const Index& index : kIndexes) {
        if (Database::UpperName(index.table) != Database::UpperName(table.name)) continue;
        db.Execute(std::string("CREATE ") + (index.unique ? "UNIQUE " : "") + "INDEX IF NOT EXISTS " + index.name +
                   " ON " + Database::QuoteIdentifier(table.name) + " (" + index.columns + ")");
    }
}

// The table's columns for a rebuild of an existing table: the program's columns with their types,
// keeping NOT NULL only where the old column had it (old rows may hold NULL there), then every other
// column the old table has, as it was declared.
std::string RebuildSql(const Table& table, const std::vector<Database::ColumnInfo>& existing) {
    std::string sql = "CREATE TABLE " + Database::QuoteIdentifier(table.name) + " (";
    bool first = true;
    auto add = [&](const std::string& definition) {
        sql += (first ? "" : ", ") + definition;
        first = false;
    };
    for (const Column& column : table.columns) {
        auto found = std::find_if(existing.begin(), existing.end(), [&](const auto& info) {
            return Database::UpperName(info.name) == Database::UpperName(column.name);
        });
        std::string type = found != existing.end() && found->notNull ? column.type : AddedColumnType(column);
        add(Database::QuoteIdentifier(column.name) + " " + type);
    }
    for (const Database::ColumnInfo& info : existing) {
        bool known = std::any_of(table.columns.begin(), table.columns.end(), [&](const Column& column) {
            return Database::UpperName(info.name) == Database::UpperName(column.name);
        });
        if (known) continue;
        std::string definition = Database::QuoteIdentifier(info.name);
        if (!info.declaredType.empty()) definition += " " + info.declaredType;
        if (info.notNull) definition += " NOT NULL";
        if (!info.defaultValue.empty()) definition += " DEFAULT " + info.defaultValue;
        add(definition);
    }
    return sql + ")";
}

// Copies the table into a new one of the current layout: integer columns of an older type are cast,
// every column and every row is kept. Throws RebuildFailed naming the table when a row cannot be
// carried.
void Rebuild(Database& db, const Table& table, const std::vector<Database::ColumnInfo>& existing) {
    const std::string old = std::string(table.name) + "_velto_old";
    try {
        db.Execute("ALTER TABLE " + Database::QuoteIdentifier(table.name) + " RENAME TO " +
                   Database::QuoteIdentifier(old));
        db.Execute(RebuildSql(table, existing));
        std::string targets, sources;
        for (const Database::ColumnInfo& info : existing) {
            std::string name = Database::QuoteIdentifier(info.name);
            auto known = std::find_if(table.columns.begin(), table.columns.end(), [&](const Column& column) {
                return Database::UpperName(info.name) == Database::UpperName(column.name);
            });
            bool integer = known != table.columns.end() && StartsWith(known->type, "INTEGER");
            targets += (targets.empty() ? "" : ", ") + name;
            sources += (sources.empty() ? "" : ", ") + (integer ? "CAST(" + name + " AS INTEGER)" : name);
        }
        db.Execute("INSERT INTO " + Database::QuoteIdentifier(table.name) + " (" + targets + ") SELECT " + sources +
                   " FROM " + Database::QuoteIdentifier(old));
        db.Execute("DROP TABLE " + Database::QuoteIdentifier(old));
        EnsureIndexes(db, table);
    } catch (const DbError& error) {
        throw RebuildFailed("数据库升级未完成：表" + std::string(table.name) + "的数据无法转换为新的结构（" +
                            error.what() + "），数据库保持原样，请与技术支持联系。");
    }
}

// Copies the file beside itself once, under a temporary name renamed into place. Called inside the
// upgrade's write transaction, so no other writer can change the file while it is copied.
void KeepPreUpgradeCopy(const std::string& path) {
    const std::string copy = PreUpgradeCopyPath(path);
    std::error_code ec;
    if (std::filesystem::exists(copy, ec)) return;
    const std::string partial = copy + ".partial";
    std::filesystem::copy_file(path, partial, std::filesystem::copy_options::overwrite_existing, ec);
    if (!ec) std::filesystem::rename(partial, copy, ec);
    if (ec) {
        std::filesystem::remove(partial, ec);
        throw DbError(DbError::Kind::Engine, "数据库升级前无法保留副本：" + copy);
    }
}

}  // namespace

const std::vector<Table>& Tables() { return kTables; }
const std::vector<Index>& Indexes() { return kIndexes; }

const Table* FindTable(const std::string& name) {
    for (const Table& table : kTables)
        if (Database::UpperName(table.name) == Database::UpperName(name)) return &table;
    return nullptr;
}

void EnsureTable(Database& db, const Table& table) {
    if (!db.HasTable(table.name)) {
        db.Execute(CreateSql(table, table.name));
        EnsureIndexes(db, table);
        return;
    }
    std::vector<Database::ColumnInfo> existing = db.Columns(table.name);
    bool rebuild = false;
    for (const Column& column : table.columns) {
        auto found = std::find_if(existing.begin(), existing.end(),
                                  [&](const auto& info) { return Database::UpperName(info.name) == Database::UpperName(column.name); });
        if (found == existing.end()) {
            db.Execute("ALTER TABLE " + Database::QuoteIdentifier(table.name) + " ADD COLUMN " +
                       Database::QuoteIdentifier(column.name) + " " + AddedColumnType(column));
        } else if (StartsWith(column.type, "INTEGER") && found->declaredType != "INTEGER") {
            rebuild = true;
        }
    }
    if (rebuild) {
        Rebuild(db, table, db.Columns(table.name));
        return;
    }
    EnsureIndexes(db, table);
}

bool NeedsRebuild(Database& db, const Table& table) {
    if (!db.HasTable(table.name)) return false;
    std::vector<Database::ColumnInfo> existing = db.Columns(table.name);
    for (const Column& column : table.columns) {
        auto found = std::find_if(existing.begin(), existing.end(), [&](const auto& info) {
            return Database::UpperName(info.name) == Database::UpperName(column.name);
        });
        if (found != existing.end() && StartsWith(column.type, "INTEGER") && found->declaredType != "INTEGER")
            return true;
    }
    return false;
}

std::string PreUpgradeCopyPath(const std::string& databasePath) { return databasePath + ".before-upgrade"; }

bool Upgrade(Database& db, const std::function<void(const std::string&)>& stepFailed) {
    if (db.UserVersion() >= kEnterpriseSchemaVersion) return true;
    Transaction transaction(db);
    bool rebuilds = std::any_of(kTables.begin(), kTables.end(), [&](const Table& table) { return NeedsRebuild(db, table); });
    try {
        if (rebuilds) KeepPreUpgradeCopy(db.Path());
    } catch (const DbError& error) {
        if (stepFailed) stepFailed(error.what());
        return false;  // the transaction rolls back: nothing was changed
    }
    bool allDone = true;
    for (const Table& table : kTables) {
        try {
            Transaction step(db);
            EnsureTable(db, table);
            step.Commit();
        } catch (const RebuildFailed& failure) {
            // Rows that cannot be carried stop the whole upgrade; the file stays as it was.
            if (stepFailed) stepFailed(failure.what());
            return false;
        } catch (const DbError& error) {
            allDone = false;
            if (stepFailed) stepFailed(error.what());
        }
    }
    if (allDone) db.SetUserVersion(kEnterpriseSchemaVersion);
    transaction.Commit();
    return allDone;
}

}  // namespace enterprise_schema

}  // namespace velto
