// Enterprise database commands: db-init (folder tree and database of an enterprise), db-schema (tables
// and columns of a database file) and fpid (the invoice key of a cipher text and taxpayer number).

#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "platform/db/Database.h"
#include "tools/velto-tool/ToolCommand.h"
#include "velto/core/InvoiceRoutines.h"
#include "velto/core/NewDatabaseFile.h"
#include "velto/core/SettingsFile.h"
#include "velto/core/Tdbm.h"
#include "velto/records/ScanRecords.h"

using namespace velto;
using namespace platform::db;

namespace velto_tool {
namespace {

// The folders of an enterprise folder, as the programs expect them.
const char* const kEnterpriseFolders[] = {"SEND", "update", "DATA", "DATA/RECV", "DATA/Temp", "BKUP", "XML", "FPIMG"};

// Takes "--password P" out of the arguments; without it the password comes from VELTO_DB_PASSWORD, so
// that it need not appear on a command line other users can read.
bool TakePassword(Args& args, std::string& password) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--password") continue;
        if (i + 1 >= args.size()) return false;
        password = args[i + 1];
        args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
        return true;
    }
    const char* fromEnvironment = std::getenv("VELTO_DB_PASSWORD");
    if (!fromEnvironment || !*fromEnvironment) return false;
    password = fromEnvironment;
    return true;
}

// A database that opens may still be damaged inside; support staff must hear of it. True when the
// damage was reported.
bool ReportedDamage(const std::string& path, Database& db) {
    const std::string problems = db.IntegrityProblems();
    if (problems.empty()) return false;
    std::cerr << "velto-tool: " << path << " is damaged:\n" << problems << '\n';
    return true;
}

int DbInitCommand(const Args& given) {
    Args args = given;
    std::string password;
    if (!TakePassword(args, password)) return Fail("no database password: give --password or set VELTO_DB_PASSWORD");
    if (password.empty()) return Fail("the database password must not be empty");
    if (args.size() != 1) return Usage("db-init");
    std::filesystem::path folder(args[0]);
    std::error_code ec;
    for (const char* name : kEnterpriseFolders) {
        std::filesystem::create_directories(folder / name, ec);
        if (ec) return Fail("cannot create " + (folder / name).string() + ": " + ec.message());
    }
    Tdbm module;
    module.SetDatabasePassword(password);
    const std::string path = (folder / kEnterpriseDatabaseName).string();
    if (std::filesystem::exists(path)) {
        // An existing database is brought up to date in place, only when it is sound; whatever the
        // upgrade reports is a failure too.
        if (ReportedDamage(path, *Database::Open(path, password))) return 1;
        std::vector<std::string> reported;
        module.SetReporter({[&reported](const std::string& text, const std::string&, MessageIcon) { reported.push_back(text); },
                            [](const std::string&) {}});
        module.CreateDatabaseFile(path);
        if (!reported.empty()) {
            for (const std::string& text : reported) std::cerr << "velto-tool: " << text << '\n';
            return 1;
        }
    } else {
        // A new one appears only complete, so that nobody (a parallel run, the program) ever opens a
        // half-made database.
        try {
            velto::MakeDatabaseFile(module, path);
        } catch (const DbError&) {
            throw;
        } catch (const std::runtime_error& error) {
            return Fail(error.what());
        }
    }
    std::cout << path << '\n';
    return 0;
}

int DbSchemaCommand(const Args& given) {
    Args args = given;
    std::string password;
    if (!TakePassword(args, password)) return Fail("no database password: give --password or set VELTO_DB_PASSWORD");
    if (args.size() != 1) return Usage("db-schema");
    auto db = Database::Open(args[0], password);
    std::vector<std::string> tables;
    auto statement = db->Prepare("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name COLLATE NOCASE");
    while (statement.Step()) tables.push_back(DbValueText(statement.Column(0)));
    for (const std::string& table : tables) {
        std::cout << table << '\n';
        for (const auto& column : db->Columns(table)) {
            std::cout << "  " << column.name << ' ' << column.declaredType << (column.notNull ? " NOT NULL" : "");
            if (!column.defaultValue.empty()) std::cout << " DEFAULT " << column.defaultValue;
            std::cout << '\n';
        }
    }
    return ReportedDamage(args[0], *db) ? 1 : 0;
}

// The operation log of a database file: one "time  operator  action" line a row, oldest first. The
// password comes from --password, VELTO_DB_PASSWORD, or else the installation's own setting.
int DbLogCommand(const Args& given) {
    Args args = given;
    std::string password;
    if (!TakePassword(args, password)) password = LoadDatabasePassword(false);
    if (password.empty()) return Fail("no database password: give --password, set VELTO_DB_PASSWORD or VELTO_HOME");
    if (args.size() != 1) return Usage("db-log");
    auto db = Database::Open(args[0], password);
    auto statement = db->Prepare("SELECT SJ, YH, CZ FROM RZ_CZRZ ORDER BY rowid");
    while (statement.Step())
        std::cout << DbValueText(statement.Column(0)) << "  " << DbValueText(statement.Column(1)) << "  "
                  << DbValueText(statement.Column(2)) << '\n';
    return 0;
}

int FpidCommand(const Args& args) {
    if (args.size() != 2) return Usage("fpid");
    if (args[0].empty()) return Fail("the cipher text is empty");
    if (velto::scan::CheckTaxpayerIdLength(args[1].c_str()) != 1)
        return Fail("the taxpayer number must have 15 to 20 characters, not " + std::to_string(args[1].size()));
    std::cout << MakeInvoiceId(args[1], args[0]) << '\n';
    return 0;
}

}  // namespace

VELTO_TOOL_COMMAND("db-init", "DIR [--password P]  (or VELTO_DB_PASSWORD)", DbInitCommand);
VELTO_TOOL_COMMAND("db-log", "DBFILE [--password P]  (the operation log)", DbLogCommand);
VELTO_TOOL_COMMAND("db-schema", "DBFILE [--password P]  (or VELTO_DB_PASSWORD)", DbSchemaCommand);
VELTO_TOOL_COMMAND("fpid", "CIPHER NSRSBH", FpidCommand);

}  // namespace velto_tool
