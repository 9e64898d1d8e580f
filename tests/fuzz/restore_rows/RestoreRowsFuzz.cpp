// A backup file from outside (a clerk's archive, another computer's) restored into an enterprise
// database: the rows' texts converted to the columns' types and inserted with their goods lines. The
// count the restore reports is what the tables gained, a restored invoice has exactly its goods lines,
// a row whose key is stored already (or repeated in the file) is never stored twice, and nothing but
// the two restored tables changes.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/db/Database.h"
#include "tests/fuzz/FuzzSupport.h"
#include "velto/core/SysParams.h"
#include "velto/core/Tdbm.h"
#include "velto/results/files/RzBackupFile.h"
#include "velto/results/rules/DeclarationBackup.h"

using namespace velto::results;

namespace {

velto::Tdbm& Module() {
    static velto::Tdbm* module = [] {
        auto* m = new velto::Tdbm;
        m->SetDatabasePassword("fuzz-password");
        const std::string folder = fuzzsupport::ScratchFolder() + "/";
        m->CreateDatabaseFile(folder + velto::kEnterpriseDatabaseName);
        if (!m->OpenDatabaseFile(folder)) std::abort();
        // One invoice stored before any restore: a backup row with its key is skipped.
        m->DAODatabase1()->Execute("INSERT INTO RZ_FPDKL_MX (FPID, FPDM, FPHM) VALUES ('stored', '4400000000', '00000001')");
        return m;
    }();
    return *module;
}

long Count(const char* sql, const std::vector<platform::db::DbValue>& params = {}) {
    return static_cast<long>(std::get<std::int64_t>(Module().DAODatabase1()->QueryValue(sql, params)));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Module();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 65536) return 0;
    std::vector<BackupRow> rows;
    std::string error;
    if (!ReadRzBackup(std::string(fuzzsupport::AsText(data, size)), rows, &error)) return 0;
    if (rows.size() > 64) return 0;

    platform::db::Database& db = *Module().DAODatabase1();
    const long invoicesBefore = Count("SELECT COUNT(*) FROM RZ_FPDKL_MX");
    const long linesBefore = Count("SELECT COUNT(*) FROM RZ_FPDKL_MX_QD");
    const long tablesBefore = Count("SELECT COUNT(*) FROM sqlite_master");
    velto::SysParams sys;
    bool ended = false;
    std::string shown;
    BackupEnvironment env{Module(), sys,
                          [&shown](const std::string& text, const std::string&, velto::MessageIcon) { shown = text; },
                          nullptr, platform::db::DbDateTime{2026, 12, 14, 10, 20, 30}};
    const int stored = RestoreRows(rows, env, [&ended] { ended = true; });

    if (stored < 0 || static_cast<std::size_t>(stored) > rows.size() || ended != (stored > 0) || shown.empty()) std::abort();
    if (Count("SELECT COUNT(*) FROM RZ_FPDKL_MX") != invoicesBefore + stored) std::abort();
    if (Count("SELECT COUNT(*) FROM sqlite_master") != tablesBefore) std::abort();
    // Each key at most once, the stored one untouched, and each restored invoice with its own lines.
    if (Count("SELECT COUNT(*) FROM (SELECT FPID FROM RZ_FPDKL_MX GROUP BY FPID HAVING COUNT(*) > 1)") != 0) std::abort();
    if (Count("SELECT COUNT(*) FROM RZ_FPDKL_MX WHERE FPID = 'stored' AND FPHM = '00000001'") != 1) std::abort();
    std::set<std::string> seen{"stored"};
    long lines = 0;
    for (const BackupRow& row : rows) {
        const auto key = row.columns.find("FPID");
        if (key == row.columns.end() || key->second.empty() || !seen.insert(key->second).second) continue;
        if (Count("SELECT COUNT(*) FROM RZ_FPDKL_MX WHERE FPID = ?", {key->second}) == 0) continue;
        const long own = Count("SELECT COUNT(*) FROM RZ_FPDKL_MX_QD WHERE FPID = ?", {key->second});
        if (own != static_cast<long>(row.goodsLines.size())) std::abort();
        lines += own;
    }
    if (Count("SELECT COUNT(*) FROM RZ_FPDKL_MX_QD") != linesBefore + lines) std::abort();

    // Back to the one stored invoice for the next input.
    db.Execute("DELETE FROM RZ_FPDKL_MX_QD");
    db.Execute("DELETE FROM RZ_FPDKL_MX WHERE FPID <> 'stored'");
    return 0;
}
