// Making an enterprise folder and its database.
#include "velto/mainwindow/accounts/EnterpriseFolder.h"

#include <stdexcept>
#include <filesystem>

#include "platform/db/Database.h"
#include "platform/db/Transaction.h"
#include "velto/core/EnterpriseSchema.h"
#include "velto/core/Tdbm.h"

namespace velto {
namespace fs = std::filesystem;

// Builds the folder of an enterprise and, on first use, its database. PrepareEnterpriseFolder
// drives the other functions: it checks the number, makes the folder, creates and fills a missing
// database, then copies the templates and makes the sub-folders if asked. Database errors reach
// the caller, while failures to make a folder or copy a file go into an ignored error code. A
// second run for the same number keeps the database but replaces the template copies.
const std::vector<std::string>& EnterpriseTemplateFiles() {
    static const std::vector<std::string> files = {"RZ00101.xtr", "RzBKUP.xtr", "YSFP_Data.xslt", "RZ_Data.xslt"};
    return files;
}

const std::vector<std::string>& EnterpriseSubFolders() {
    static const std::vector<std::string> folders = {"SEND", "update", "DATA", "DATA/RECV", "DATA/Temp", "BKUP", "XML"};
    return folders;
}

// The ranges are spelled out, so the result does not depend on the locale. Dots, slashes, blanks
// and non-ASCII bytes are refused, and "../x" fails at its first character.
bool IsEnterpriseFolderName(const std::string& nsrsbh) {
    if (nsrsbh.empty()) return false;
    for (char c : nsrsbh)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
    return true;
}

bool IsLauncherTaxpayerNumber(const std::string& nsrsbh) {
    return nsrsbh.size() >= 15 && nsrsbh.size() <= 20 && IsEnterpriseFolderName(nsrsbh);
}

// "data" and "data/" both give "data/123/" for the number 123; an empty parent gives the relative
// path "123/".
std::string EnterpriseFolderPath(const std::string& parentFolder, const std::string& nsrsbh) {
    std::string folder = parentFolder;
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder + nsrsbh + "/";
}

// The folder must end in "/", as EnterpriseFolderPath returns it, because the names are appended
// directly. One failure does not stop the remaining folders.
void MakeEnterpriseSubFolders(const std::string& enterpriseFolder) {
    std::error_code ignored;
    for (const std::string& name : EnterpriseSubFolders()) fs::create_directories(enterpriseFolder + name, ignored);
}

namespace {

// The SELECT and the INSERT below share this list, so values match columns by position. A further
// column also needs another "?" in the INSERT.
const char kNetworkColumns[] = "SERVER, DIALUP, PORT, PROXY, XPORT, ONLINE, HANGUP, INTIME, RZAUTO, AUTOF1, SJHOME, SJGGDZ";

// The network and certification settings row of the program database (the administrator's settings,
// among them the certification mode) is where a new enterprise starts from, as it would be in a copy
// of the program database. Nothing is copied when the program database is missing or has no row.
void CopyInstallationSettings(platform::db::Database& target, const std::string& programDatabase,
                              const std::string& password) {
    if (!fs::exists(programDatabase)) return;
    auto program = platform::db::Database::Open(programDatabase, password);
    auto row = program->Prepare(std::string("SELECT ") + kNetworkColumns + " FROM RZ_NET_PARA ORDER BY rowid LIMIT 1");
    if (!row.Step()) return;
    std::vector<platform::db::DbValue> values;
    for (int i = 0; i < row.ColumnCount(); ++i) values.push_back(row.Column(i));
    target.Execute(std::string("INSERT INTO RZ_NET_PARA (") + kNetworkColumns + ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                   values);
}

}  // namespace

void PrepareEnterpriseFolder(const std::string& parentFolder, const std::string& templateFolder,
                             const EnterpriseInfo& info, const std::string& databasePassword, bool makeSubFolders) {
    // This comes before any path is built, so a refused number leaves the disk untouched.
    if (!IsEnterpriseFolderName(info.nsrsbh)) throw std::invalid_argument("taxpayer number is no folder name");
    const std::string folder = EnterpriseFolderPath(parentFolder, info.nsrsbh);
    std::error_code ignored;
    fs::create_directories(folder, ignored);

    const std::string path = folder + kEnterpriseDatabaseName;
    // An existing database is left as it is: neither `info` nor the installation settings are
    // written to it again.
    if (!fs::exists(path)) {
        // A database left half made would be taken for a finished one next time: it goes on failure.
        try {
            auto db = platform::db::Database::Open(path, databasePassword, platform::db::Database::OpenMode::Create);
            // Upgrade reports trouble through a callback; throwing from it turns the message into
            // a DbError that reaches the cleanup below.
            enterprise_schema::Upgrade(*db, [](const std::string& message) {
                throw platform::db::DbError(platform::db::DbError::Kind::Engine, message);
            });
            platform::db::Transaction transaction(*db);
            db->Execute("INSERT INTO RZ_QYINFO (NSRSBH, FCHAO, NSRMC, SWJGDM, ADDR, BANK, YHZH, TELNO, SWJGMC, BZ) "
                        "VALUES (?, '0', ?, ' ', ?, ' ', ' ', ?, ' ', ' ')",
                        {info.nsrsbh, info.name, info.address, info.telephone});
            std::string parent = parentFolder;
            if (!parent.empty() && parent.back() != '/') parent += '/';
            // The program database has the same file name as an enterprise's and lies directly in
            // the parent folder.
            CopyInstallationSettings(*db, parent + kEnterpriseDatabaseName, databasePassword);
            transaction.Commit();
        } catch (...) {
            // `db` and `transaction` belong to the try block, so both are already destroyed when
            // the file is removed.
            fs::remove(path, ignored);
            throw;
        }
    }

    std::string source = templateFolder;
    if (!source.empty() && source.back() != '/') source += '/';
    // An empty template folder must yield an empty list, since otherwise the bare file names would
    // be looked up in the current directory.
    for (const std::string& name : source.empty() ? std::vector<std::string>{} : EnterpriseTemplateFiles()) {
        if (!fs::exists(source + name)) continue;
        fs::copy_file(source + name, folder + name, fs::copy_options::overwrite_existing, ignored);
    }
    if (makeSubFolders) MakeEnterpriseSubFolders(folder);
}

}  // namespace velto
