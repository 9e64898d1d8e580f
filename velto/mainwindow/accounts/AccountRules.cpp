// Checks, adding and importing of enterprise accounts.
#include "velto/mainwindow/accounts/AccountRules.h"

#include "platform/db/Database.h"
#include "platform/db/Transaction.h"
#include "velto/core/SysParams.h"
#include "velto/mainwindow/accounts/EnterpriseFolder.h"
#include "velto/mainwindow/accounts/OperatorTable.h"
#include "velto/mainwindow/accounts/PasswordDigest.h"

namespace velto {
namespace {

// Turns the input of the accounts window into operator rows and enterprise folders.
// CheckNewEnterprise has to run before AddEnterprise, which repeats none of its length or
// duplicate tests. AddEnterprise and ImportEnterprises both prepare the folder first and insert
// the row last, so a database that cannot be made leaves no row behind for it.
// SetAdministratorPassword works on the program database alone.
constexpr std::size_t kMinTaxpayerLength = 15;
constexpr std::size_t kMaxTaxpayerLength = 20;

// Blanks inside the text stay: "  12 3 " has its first other character at 2 and its last at 5, so
// four characters, "12 3", come back.
std::string Trimmed(const std::string& text) {
    std::size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos) return {};
    std::size_t end = text.find_last_not_of(" \t\r\n");
    return text.substr(begin, end - begin + 1);
}

}  // namespace

bool MayManageAccounts(const SysParams& params) { return RightAt(params.OperatorRights.str(), 0); }

std::optional<AccountMessage> CheckNewEnterprise(const NewEnterpriseForm& form, bool exists) {
    for (const std::string* field : {&form.yhdm, &form.yhxm, &form.bmdm, &form.bmmc})
        if (Trimmed(*field).empty()) return AccountMessage{"请填写完整的企业信息！", "系统提示", MessageIcon::Warning};
    // The length is taken without outer blanks and both limits are inclusive: 15 and 20 pass, 14
    // and 21 are refused.
    std::size_t length = Trimmed(form.yhdm).size();
    if (length < kMinTaxpayerLength || length > kMaxTaxpayerLength)
        return AccountMessage{"纳税人识别号位数不正确", "系统提示", MessageIcon::Error};
    if (exists) return AccountMessage{"该企业已存在。", "", MessageIcon::Warning};
    return std::nullopt;
}

void AddEnterprise(platform::db::Database& program, const AccountPlaces& places, const NewEnterpriseForm& form,
                   const std::string& defaultPassword) {
    // The values follow the field order of EnterpriseInfo, so bmmc (address) comes before bmdm
    // (telephone). All are strings, and a swap would still compile.
    EnterpriseInfo info{form.yhdm, form.yhxm, form.bmmc, form.bmdm};
    PrepareEnterpriseFolder(places.dataFolder, places.templateFolder, info, places.databasePassword, true);
    OperatorRow row;
    row.YHDM = form.yhdm;
    row.YHXM = form.yhxm;
    row.BMDM = form.bmdm;
    row.BMMC = form.bmmc;
    // Without a default password the digest column stays empty instead of holding a digest of the
    // empty text.
    row.DLMM = defaultPassword.empty() ? std::string() : MakePasswordDigest(form.yhdm, defaultPassword);
    row.CZQX = std::string(kNewEnterpriseRights);
    InsertOperator(program, row);
}

ImportOutcome ImportEnterprises(platform::db::Database& program, const std::string& sourcePath,
                                const AccountPlaces& places, const std::function<void(int, int)>& progress) {
    ImportOutcome outcome;
    std::vector<OperatorRow> rows;
    {
        // The rows are read into memory within this block, so the source handle is gone before the
        // first enterprise is made.
        auto source = platform::db::Database::Open(sourcePath, places.databasePassword);
        rows = ListOperators(*source);
    }
    outcome.sourceRows = static_cast<int>(rows.size());
    if (outcome.sourceRows <= 1) return outcome;

    int k = 0;
    for (const OperatorRow& sourceRow : rows) {
        ++k;
        if (progress) progress(k, outcome.sourceRows);
        // The lookup runs against the target, which already holds the rows inserted by earlier
        // rounds. A code listed twice in the source is therefore imported once and skipped the
        // second time.
        if (sourceRow.YHDM.empty() || IsAdministratorCode(sourceRow.YHDM) || FindOperator(program, sourceRow.YHDM)) {
            ++outcome.skipped;
            continue;
        }
        OperatorRow row = sourceRow;
        row.BZ = " ";
        // Copied digests keep working: they were made from this very code and the enterprise's password.
        if (!IsPasswordDigest(sourceRow.DLMM)) row.DLMM = MakePasswordDigest(sourceRow.YHDM, sourceRow.DLMM);
        EnterpriseInfo info{row.YHDM, row.YHXM, row.BMMC, row.BMDM};
        // If this throws, the current code has no row yet, so a repeated import tries it again and
        // skips those already done.
        PrepareEnterpriseFolder(places.dataFolder, places.templateFolder, info, places.databasePassword, false);
        InsertOperator(program, row);
        ++outcome.imported;
    }
    return outcome;
}

bool SetAdministratorPassword(platform::db::Database& program, const std::string& password) {
    // The login dialog takes at most 127 characters.
    constexpr std::size_t kLongest = 127;
    if (password.empty() || password.size() > kLongest) return false;
    const std::string digest = MakePasswordDigest(kAdministratorCode, password);
    if (digest.empty()) return false;
    platform::db::Transaction transaction(program);
    std::optional<OperatorRow> row = FindOperator(program, std::string(kAdministratorCode));
    // FindOperator ignores letter case but UpdateOperatorDigest matches exactly, so the update is
    // chosen only when the found code is exactly "sys".
    if (row && IsAdministratorCode(row->YHDM)) {
        UpdateOperatorDigest(program, row->YHDM, digest);
    } else {
        OperatorRow administrator;
        administrator.YHDM = std::string(kAdministratorCode);
        administrator.YHXM = kAdministratorName;
        administrator.DLMM = digest;
        administrator.CZQX = kAdministratorRights;
        InsertOperator(program, administrator);
    }
    transaction.Commit();
    return true;
}

}  // namespace velto
