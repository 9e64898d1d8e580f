// Enterprise database tables and their in-place upgrade.
#include "velto/core/EnterpriseSchema.h"

#include <algorithm>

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
const std::vector<Index> kIndexes = {
    {"IDX_RZ_FPDKL_MX_FPID", "RZ_FPDKL_MX", "FPID", false},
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

void EnsureIndexes(Database& db, const Table& table) {
    for (const Index& index : kIndexes) {
        if (Database::UpperName(index.table) != Database::UpperName(table.name)) continue;
        db.Execute(std::string("CREATE ") + (index.unique ? "UNIQUE " : "") + "INDEX IF NOT EXISTS " + index.name +
                   " ON " + Database::QuoteIdentifier(table.name) + " (" + index.columns + ")");
    }
}

// Copies the table into a new one of the current layout: integer columns of an older type are cast,
// every row is kept.
void Rebuild(Database& db, const Table& table, const std::vector<Database::ColumnInfo>& existing) {
    std::string old = std::string(table.name) + "_velto_old";
    db.Execute("ALTER TABLE " + Database::QuoteIdentifier(table.name) + " RENAME TO " + Database::QuoteIdentifier(old));
    db.Execute(CreateSql(table, table.name));
    std::string targets, sources;
    for (const Column& column : table.columns) {
        auto found = std::find_if(existing.begin(), existing.end(),
                                  [&](const auto& info) { return Database::UpperName(info.name) == Database::UpperName(column.name); });
        if (found == existing.end()) continue;
        std::string name = Database::QuoteIdentifier(column.name);
        targets += (targets.empty() ? "" : ", ") + name;
        bool integer = StartsWith(column.type, "INTEGER");
        sources += (sources.empty() ? "" : ", ") + (integer ? "CAST(" + name + " AS INTEGER)" : name);
    }
    db.Execute("INSERT INTO " + Database::QuoteIdentifier(table.name) + " (" + targets + ") SELECT " + sources +
               " FROM " + Database::QuoteIdentifier(old));
    db.Execute("DROP TABLE " + Database::QuoteIdentifier(old));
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
    if (rebuild) Rebuild(db, table, db.Columns(table.name));
    EnsureIndexes(db, table);
}

bool Upgrade(Database& db, const std::function<void(const std::string&)>& stepFailed) {
    if (db.UserVersion() >= kEnterpriseSchemaVersion) return true;
    Transaction transaction(db);
    bool allDone = true;
    for (const Table& table : kTables) {
        try {
            Transaction step(db);
            EnsureTable(db, table);
            step.Commit();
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
