// Opening, creation and deletion of taxpayer workspaces.
#include "quarn/app/Workspace.h"

#include <filesystem>
#include <fstream>

#include "platform/text/TextCodec.h"
#include "platform/win/PrivateProfile.h"
#include "quarn/app/QuarnDatabase.h"
#include "quarn/app/QuarnShared.h"

namespace quarn {

namespace fs = std::filesystem;

namespace {

// The number is appended directly, so appPath must end with a separator. An empty number would
// name the program folder itself, which is why callers check it first.
std::string WorkspaceFolder(const std::string& nsrsbh) { return appPath + nsrsbh; }

// Creates the folder when missing and copies the template to the taxpayer database, never over an
// existing file. A template that is missing is made from the schema first.
bool CopyTemplate(const std::string& nsrsbh) {
    std::error_code ec;
    // The result is not used, because it is also false when the folder already exists; the
    // is_directory test after it decides.
    fs::create_directories(WorkspaceFolder(nsrsbh), ec);
    if (!fs::is_directory(WorkspaceFolder(nsrsbh), ec)) return false;
    if (!EnsureShippedDatabases()) return false;
    // With copy_options::none an existing target is an error, so the result is then false and the
    // database stays untouched. Callers therefore test for the file before calling.
    return fs::copy_file(appPath + "Nsrsbh.mdb", TaxpayerDatabasePath(nsrsbh), fs::copy_options::none, ec) && !ec;
}

// Each call replaces the whole file, so a second call swaps the start line instead of adding one.
bool WriteBatchFile(const std::string& thirdLine) {
    std::ofstream out(appPath + "StartTalmek.bat", std::ios::binary | std::ios::trunc);
    out << "TASKKILL /F /IM Talmek.exe\r\n"
        << "ping -n 1 127.0.0.1 >nul\r\n"
        << thirdLine << "\r\n";
    return static_cast<bool>(out);
}

// Empty when the link cannot be read; UpdateTalmekPasswd then finds no folder name in it and gives
// up.
std::string ProgramFile() {
    std::error_code ec;
    return fs::read_symlink("/proc/self/exe", ec).string();
}

}  // namespace

// kWorkspacePasswordDiffers has no text here, so main ends without showing a message for it.
std::string WorkspaceNotice(int result) {
    switch (result) {
        case kWorkspaceBadNumber: return "未获取税号";
        case kWorkspaceNoProvince: return "未获取登录省份";
        case kWorkspaceNoServiceAddress: return "省份地址获取错误";
        case kWorkspaceCreateFailed: return "新建税号失败";
        case kWorkspacePasswordUpdateFailed: return "新证书密码更新失败";
        default: return {};
    }
}

// The checks run from province to number to service address before anything is created. A number
// without a stored record goes to ShuiHaoZhuCe, and its result is final: the password comparison
// below is for registered numbers only.
int ShuiHaoDengLu(const std::string& sfxh, const std::string& nsrsbh, const std::string& nsrmc,
                  const std::string& zskl, const std::string& xgbz, const std::string& mrbz) {
    if (sfxh == "0") return kWorkspaceNoProvince;
    if (!CheckQYSH(nsrsbh)) return kWorkspaceBadNumber;
    if (!GetSFUrl(sfxh)) return kWorkspaceNoServiceAddress;
    if (!EnsureShippedDatabases()) return kWorkspaceCreateFailed;
    if (!GetNsrMrZsmm(nsrsbh))
        return ShuiHaoZhuCe(nsrsbh, nsrmc, mrbz, zskl, xgbz, sfxh) ? kWorkspaceOpen : kWorkspaceCreateFailed;

    std::error_code ec;
    // A registered number whose database file is gone gets a fresh copy of the template instead of
    // an error.
    if (!fs::exists(TaxpayerDatabasePath(nsrsbh), ec) && !CopyTemplate(nsrsbh)) return kWorkspaceCreateFailed;
    // The password is compared only when one was given and xgbz is "1". On a difference, bJCDY
    // decides: unset, nothing is written and the difference is reported; set, the new password
    // replaces the stored one.
    if (!zskl.empty() && xgbz == "1" && !StoredPasswordMatches(DbZsmm, zskl)) {
        if (!bJCDY) return kWorkspacePasswordDiffers;
        std::string stored = StoredPasswordForm(zskl);
        // An empty stored form of a non-empty password means the conversion failed; writing it
        // would wipe the password on record.
        if (stored.empty() || !UpdateNsrZsmm(nsrsbh, stored)) return kWorkspacePasswordUpdateFailed;
        DbZsmm = stored;
    }
    return kWorkspaceOpen;
}

bool ShuiHaoZhuCe(const std::string& nsrsbh, const std::string& nsrmc, const std::string& mrbz,
                  const std::string& zskl, const std::string& xgbz, const std::string& sfxh) {
    XGSF(sfxh);
    // A workspace is a folder named by the number: only a well-formed number may name one.
    if (!CheckQYSH(nsrsbh)) return false;
    std::string stored = xgbz == "1" ? StoredPasswordForm(zskl) : std::string();
    // An empty password may be registered as empty, but one that was given and came out empty is
    // refused before the row is inserted.
    if (xgbz == "1" && !zskl.empty() && stored.empty()) return false;
    if (!EnsureShippedDatabases() || !InsertNsrxx(nsrsbh, nsrmc, mrbz, stored)) return false;
    std::error_code ec;
    // A database left from an earlier registration is taken up again with its data, not replaced
    // by the template.
    if (fs::exists(TaxpayerDatabasePath(nsrsbh), ec)) return true;
    return CopyTemplate(nsrsbh);
}

// The mode passed in counts only when bJCDY is set; otherwise the answer of ask replaces it, and a
// missing ask counts as cancelling. A missing checkPassword refuses the deletion.
int ShuiHaoShanChu(const std::string& nsrsbh, std::string mode, const std::function<std::string()>& ask,
                   const std::function<bool()>& checkPassword) {
    if (!bJCDY) {
        mode = ask ? ask() : std::string();
        if (mode.empty()) return 1;
    }
    if (!checkPassword || !checkPassword()) return -4;
    // Written before the row is deleted, so a file that cannot be opened leaves the registration
    // in place.
    if (!WriteBatchFile("start Talmek.exe")) return -3;
    if (!DeleteNsrxx(nsrsbh)) return -3;
    // The taxpayer's folder is not removed here: for "1" the start line is rewritten to carry the
    // deletion word and the number as encoded arguments.
    if (mode == "1") {
        std::string del = Base64EncodeStr("DEL");
        std::string number = Base64EncodeStr(platform::text::Utf8ToGbk(nsrsbh));
        if (!WriteBatchFile("start Talmek.exe " + del + " " + number)) return -3;
    }
    return 0;
}

bool DelNsrsbhData(const std::string& nsrsbh) {
    // With an empty appPath the folder would be looked up relative to the current one, so nothing
    // is deleted.
    if (appPath.empty() || !CheckQYSH(nsrsbh)) return false;
    return DeleteFolderSilently(WorkspaceFolder(nsrsbh));
}

bool DeleteFolderSilently(const std::string& path) {
    try {
        std::error_code ec;
        // A link named like a workspace is removed as a link; what it points to stays.
        if (fs::is_symlink(path, ec)) return fs::remove(path, ec) && !ec;
        fs::remove_all(path, ec);
        // A folder that does not exist counts as deleted, since remove_all reports no error for
        // it.
        return !ec && !fs::exists(path, ec);
    } catch (...) {
        return false;
    }
}

bool UpdateTalmekPasswd(const std::string& nsrsbh, const std::string& passwordText) {
    if (platform::win::GetProfileString("Setting", "UpdateTalmekPassword", "0", 15, appPath + "config.ini") != "1")
        return false;
    std::string program = ProgramFile();
    std::size_t at = program.find("Talmek");
    if (at == std::string::npos) return false;
    // The path is cut where the name first occurs: a program at /opt/Talmek/bin/x leads to
    // /opt/vetrun.mdb.
    std::string database = program.substr(0, at) + "vetrun.mdb";
    std::error_code ec;
    if (!fs::exists(database, ec)) return false;
    return ExecSql("UPDATE QYINFO SET PASSWD = ? WHERE nsrsbh = ?", database, {passwordText, nsrsbh});
}

}  // namespace quarn

namespace quarn {

int OpenSessionWorkspace() {
    int result = ShuiHaoDengLu(F_Sfxh, F_Nsrsbh, F_Qymc, F_Zskl, F_Xgbz, F_Mrbz);
    if (result != kWorkspaceOpen) return result;
    // Set only after a successful opening; LoadMonthTotals and LoadMonthDetail later open the
    // database it names.
    ShDbPath = TaxpayerDatabasePath(F_Nsrsbh);
    UpgradeSchema();
    return result;
}

}  // namespace quarn
