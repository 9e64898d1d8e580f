// The import of enterprises from a program database the clerk chooses (another installation's, opened
// with this installation's database password), with operator rows of any texts. The import ends with
// its counts or a clear error; the counts add up; what it imports is in the program database with a
// password digest; and every folder it makes is an enterprise folder directly under the
// data folder, whatever the codes in the file say.
//
// Input: the source's operator rows, one a line, fields separated by tabs: code, name, telephone,
// address, password or digest, rights. At most three rows: each imported row derives a password digest
// and makes an encrypted database, seconds of work under the sanitizers.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/db/Database.h"
#include "tests/fuzz/FuzzSupport.h"
#include "velto/core/Tdbm.h"
#include "velto/mainwindow/accounts/AccountRules.h"
#include "velto/mainwindow/accounts/EnterpriseFolder.h"
#include "velto/mainwindow/accounts/OperatorTable.h"
#include "velto/mainwindow/accounts/PasswordDigest.h"

namespace fs = std::filesystem;

namespace {

constexpr char kPassword[] = "fuzz-installation";

struct Places {
    std::string root, program, source, data;
    std::shared_ptr<platform::db::Database> programDb, sourceDb;
};

Places& Setup() {
    static Places* places = [] {
        auto* p = new Places;
        p->root = fuzzsupport::ScratchFolder() + "/";
        p->data = p->root + "data/";
        fs::create_directories(p->data);
        fs::create_directories(p->root + "other");
        p->program = p->root + velto::kEnterpriseDatabaseName;
        p->source = p->root + "other/" + velto::kEnterpriseDatabaseName;
        for (const std::string& path : {p->program, p->source}) {
            velto::Tdbm module;
            module.SetDatabasePassword(kPassword);
            module.CreateDatabaseFile(path);
        }
        // Kept open, so the import's own opens share these connections.
        p->programDb = platform::db::Database::Open(p->program, kPassword);
        p->sourceDb = platform::db::Database::Open(p->source, kPassword);
        velto::InsertOperator(*p->programDb, {"sys", "系统管理员", "", "", velto::MakePasswordDigest("sys", "admin", 1000), "YYYYYYYY", " "});
        return p;
    }();
    return *places;
}

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t at = 0;
    for (;;) {
        const std::size_t end = text.find(separator, at);
        parts.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) return parts;
        at = end + 1;
    }
}

std::set<std::string> Entries(const std::string& folder) {
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(folder, ec)) names.insert(entry.path().string());
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Setup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 4096) return 0;
    Places& p = Setup();
    std::vector<velto::OperatorRow> rows;
    for (const std::string& line : Split(std::string(fuzzsupport::AsText(data, size)), '\n')) {
        if (rows.size() == 3) break;
        std::vector<std::string> f = Split(line, '\t');
        f.resize(6);
        rows.push_back({f[0], f[1], f[2], f[3], f[4], f[5], " "});
    }
    try {
        p.sourceDb->Execute("DELETE FROM RZ_CZY_XX");
        for (const velto::OperatorRow& row : rows) velto::InsertOperator(*p.sourceDb, row);
    } catch (const std::exception&) {
        return 0;  // texts the table cannot hold (the source could not hold them either)
    }
    const std::size_t programRows = velto::ListOperators(*p.programDb).size();
    const std::set<std::string> before = Entries(p.root);
    velto::AccountPlaces places{p.data, "", kPassword};
    velto::ImportOutcome outcome;
    bool failed = false;
    try {
        outcome = velto::ImportEnterprises(*p.programDb, p.source, places);
    } catch (const std::exception&) {
        failed = true;
    }
    const std::vector<velto::OperatorRow> after = velto::ListOperators(*p.programDb);
    if (!failed) {
        if (outcome.sourceRows != static_cast<int>(velto::ListOperators(*p.sourceDb).size())) std::abort();
        if (outcome.sourceRows > 1 && outcome.imported + outcome.skipped != outcome.sourceRows) std::abort();
        if (after.size() != programRows + static_cast<std::size_t>(outcome.imported)) std::abort();
    }
    // Imported rows keep a digest, never a password in clear (whether the digest opens is the digest's
    // own tests' matter: checking it here would cost a key derivation per row).
    for (const velto::OperatorRow& row : after) {
        if (velto::IsAdministratorCode(row.YHDM)) continue;
        if (!velto::IsPasswordDigest(row.DLMM)) std::abort();
        const auto source = std::find_if(rows.begin(), rows.end(), [&row](const velto::OperatorRow& s) { return s.YHDM == row.YHDM; });
        if (source != rows.end() && !velto::IsPasswordDigest(source->DLMM) && row.DLMM == source->DLMM) std::abort();
    }
    // Nothing new outside the data folder, and only enterprise folders (and their files) inside it.
    for (const std::string& path : Entries(p.root)) {
        if (before.count(path) != 0 || path.rfind(p.source, 0) == 0 || path.rfind(p.program, 0) == 0) continue;
        if (path.rfind(p.data, 0) != 0) std::abort();
        const std::string inside = path.substr(p.data.size());
        if (!velto::IsEnterpriseFolderName(inside.substr(0, inside.find('/')))) std::abort();
    }

    // Back to the administrator alone and no enterprise folders for the next input.
    for (const velto::OperatorRow& row : after)
        if (!velto::IsAdministratorCode(row.YHDM)) velto::DeleteOperator(*p.programDb, row.YHDM);
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(p.data, ec)) fs::remove_all(entry.path(), ec);
    return 0;
}
