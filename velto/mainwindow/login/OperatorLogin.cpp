// The login steps over the program database, the enterprise folders and the settings record.
#include "velto/mainwindow/login/OperatorLogin.h"

#include <filesystem>

#include "platform/db/Database.h"
#include "platform/text/TextCodec.h"
#include "platform/win/PrivateProfile.h"
#include "platform/win/Registry.h"
#include "platform/win/WinPath.h"
#include "velto/core/LaunchFields.h"
#include "velto/core/LauncherEntry.h"
#include "velto/core/OperationLog.h"
#include "velto/core/SettingsFile.h"
#include "velto/core/SysParams.h"
#include "velto/core/Tdbm.h"
#include "velto/mainwindow/accounts/EnterpriseFolder.h"
#include "velto/mainwindow/accounts/PasswordDigest.h"

namespace velto {
namespace {

using platform::db::Database;
using platform::db::DbError;

// Carries a login from the start fields or the typed code to an open enterprise database.
// PrepareLogin comes first and fills the parameters; then InteractiveLogin or LauncherLogin finds
// the operator row in the program database, and both finish in Complete. For an enterprise,
// Complete switches the one shared data module to the enterprise's own database, so later steps
// reach the operator table through ProgramDatabase, which switches back. A login with the initial
// password stops halfway until ChangeInitialPassword has stored another one.
constexpr std::size_t kPasswordRoom = 127;

// Used for an unknown code and for a wrong password alike, so the answer doesn't tell which of
// them failed.
const char kRefusedText[] = "您使用的用户名或口令无效, 无法登录。\n请您与系统管理员联系。";
const char kLoggedInAction[] = "登录成功";
// The address and telephone a launcher-made enterprise starts with.
const char kLauncherAddress[] = "中国";
const char kLauncherTelephone[] = "0000000";

// Folder and file name are joined without a separator, so programFolder has to end with one.
std::string SettingsPath(const LoginContext& c) { return c.programFolder + std::string(kSettingsFileName); }

void OpenProgramDatabase(LoginContext& c) {
    c.module.CloseDatabase();
    const std::string path = c.programFolder + kEnterpriseDatabaseName;
    // A missing file is created and an existing one goes through dbMWUpdate; both happen while the
    // module is disconnected, and the connection follows.
    if (!std::filesystem::exists(path)) c.module.CreateDatabaseFile(path);
    else c.module.dbMWUpdate(path);
    c.module.ConnectDatabase(path);
}

// The program database, opened again when another database is connected.
Database& ProgramDatabase(LoginContext& c) {
    Database* db = c.module.DAODatabase1();
    // After an enterprise login the module is connected to that enterprise's file. Without the
    // path comparison the next login would search for operators there.
    if (db == nullptr || db->Path() != c.programFolder + kEnterpriseDatabaseName) {
        OpenProgramDatabase(c);
        db = c.module.DAODatabase1();
    }
    return *db;
}

AccountMessage DatabaseMessage(const std::exception& error) { return {error.what(), "", MessageIcon::Warning}; }

// For " ab " begin is 1 and the last kept position is 2, which gives length 2. Text made of blanks
// alone gives an empty result.
std::string Trimmed(const std::string& text) {
    std::size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos) return {};
    return text.substr(begin, text.find_last_not_of(" \t\r\n") - begin + 1);
}

// The steps after a login was accepted: the settings record, then the enterprise's folder and database.
LoginOutcome Complete(LoginContext& c, const std::string& code, const OperatorRow& row, bool launcher) {
    SysParams& p = c.params;
    // A name given by the launcher wins over the one in the row, even when the operator logged in
    // by hand.
    p.OperatorName = !c.launch.F_Qymc.empty() ? c.launch.F_Qymc : row.YHXM;
    p.BMDM = row.BMDM;
    p.OperatorRights = row.CZQX;
    const bool administrator = IsAdministratorCode(code);
    // The administrator belongs to no enterprise, so the number is cleared; otherwise the one from
    // a previous login would remain.
    p.NSRSBH = administrator ? std::string() : code;
    // Runs on the program database here and again below on the enterprise's database, because the
    // module is connected to a different file by then.
    c.module.CreateFreightInvoiceTable();

    LoginOutcome outcome;
    outcome.administrator = administrator;
    if (!administrator) {
        // A switch of operator must not keep the previous enterprise's name.
        if (!launcher) p.NSRMC = row.YHXM;
        // A launcher login takes the name from the start fields and fixed contact data, while a
        // login by hand copies all of it from the operator row.
        EnterpriseInfo info{code, launcher ? c.launch.F_Qymc : row.YHXM, launcher ? kLauncherAddress : row.BMMC,
                            launcher ? kLauncherTelephone : row.BMDM};
        PrepareEnterpriseFolder(c.programFolder, launcher ? c.programFolder : std::string(), info,
                                c.module.DatabasePassword(), true);
        const std::string folder = EnterpriseFolderPath(c.programFolder, code);
        p.AppFolder = folder;
        c.module.CloseDatabase();
        // The program database is already closed and AppFolder already changed when this fails.
        // The outcome is Failed with its message left unset, and the next login reconnects through
        // ProgramDatabase.
        if (!c.module.OpenDatabaseFile(folder)) {
            outcome.status = LoginStatus::Failed;
            return outcome;
        }
        c.module.CreateFreightInvoiceTable();
    }
    // Comes after the switch, so for an enterprise the module is connected to the enterprise's own
    // database when the login is logged.
    WriteOperationLog(c.module, p, kLoggedInAction);
    outcome.status = LoginStatus::LoggedIn;
    return outcome;
}

LoginOutcome FailedWith(AccountMessage message) {
    LoginOutcome outcome;
    outcome.status = LoginStatus::Failed;
    outcome.message = std::move(message);
    return outcome;
}

}  // namespace

// Reads the settings file on each call, so a change made by SetDefaultEnterprisePassword takes
// effect at once. Callers treat an empty result as no initial password being set.
std::string DefaultEnterprisePassword() {
    return ReadProtectedSetting(platform::win::ProgramFolder() + std::string(kSettingsFileName), kSetupSection,
                                kDefaultEnterprisePasswordKey, kPasswordRoom, false);
}

void SetDefaultEnterprisePassword(const std::string& password) {
    WriteProtectedSetting(platform::win::ProgramFolder() + std::string(kSettingsFileName), kSetupSection,
                          kDefaultEnterprisePasswordKey, password);
}

// The taxpayer number alone marks a launcher start; LauncherLogin additionally demands the name
// and the server address.
bool IsLauncherLogin(const LaunchFields& launch) { return !launch.F_Nsrsbh.empty(); }

// A database failure is kept and returned at the end instead of at once, so the launch fields are
// still taken over. The later login calls try the database again.
std::optional<AccountMessage> PrepareLogin(LoginContext& c) {
    SysParams& p = c.params;
    const LaunchFields& l = c.launch;
    p.AppFolder = c.programFolder;
    std::optional<AccountMessage> error;
    try {
        OpenProgramDatabase(c);
    } catch (const std::exception& e) {
        error = DatabaseMessage(e);
    }

    if (!l.F_Nsrsbh.empty() && !l.F_RzSubServer.empty() && !l.F_Qymc.empty()) {
        p.NSRMC = l.F_Qymc;
        const std::string store = c.programFolder + "registry.ini";
        platform::win::RegistryWriteString(kMirrorRegistryKey, "RZSubServer", l.F_RzSubServer, store);
        // Without an address of its own, the second entry repeats the first one.
        platform::win::RegistryWriteString(kMirrorRegistryKey, "YSSubServer",
                                           l.F_YSSubServer.empty() ? l.F_RzSubServer : l.F_YSSubServer, store);
    }
    if (!l.F_Nsrsbh.empty()) {
        p.OperatorCode = l.F_Czyid;
        p.ServerPassword = l.F_szPasswd;
        if (l.F_fDLlogin == "Y") {
            p.PROXY = l.F_DLserverIP;
            // A port text that ParsePort doesn't accept falls back to 80. XPORT is set before
            // WriteProxyConfig because that call passes it on.
            p.XPORT = ParsePort(l.F_DLserverPort).value_or(80);
            WriteProxyConfig(l.F_DLserverIP, p.XPORT, l.F_ProxyUserName, l.F_ProxyPassword);
        } else {
            // Clears a proxy that the parameters may still hold from before this start.
            p.PROXY = "";
            p.XPORT = 80;
        }
    }
    if (!l.F_szPasswd.empty()) {
        WriteProtectedSetting(SettingsPath(c), kSetupSection, "PWD", l.F_szPasswd);
        p.CertificatePassword = l.F_szPasswd;
    }
    if (!l.F_RzSubServer.empty()) {
        p.RzServerUrl = l.F_RzSubServer;
        p.YsServerUrl = l.F_RzSubServer;
        platform::win::WriteProfileString(kSetupSection, "CARZServer", l.F_RzSubServer, SettingsPath(c));
    }
    return error;
}

// A failure gives an empty list and no message; InteractiveLogin opens the same database and
// reports the error there.
std::vector<OperatorRow> FillCompanyList(LoginContext& c, const std::string& typed) {
    try {
        return ListOperatorsEndingWith(ProgramDatabase(c), typed);
    } catch (const std::exception&) {
        return {};
    }
}

LoginOutcome InteractiveLogin(LoginContext& c, const std::string& code, const std::string& password) {
    LoginOutcome outcome;
    if (code.empty()) {
        outcome.status = LoginStatus::EmptyCode;
        return outcome;
    }
    try {
        Database& db = ProgramDatabase(c);
        std::optional<OperatorRow> row = FindOperator(db, code);
        // A code without a row counts as no match, so both cases share the refusal below and row
        // is known to be set after it.
        DigestMatch match = row ? CheckPasswordDigest(row->DLMM, code, password) : DigestMatch::No;
        if (match == DigestMatch::No) {
            outcome.status = LoginStatus::Refused;
            outcome.message = AccountMessage{kRefusedText, "登录无效", MessageIcon::Error};
            return outcome;
        }
        if (match == DigestMatch::YesLegacy) UpdateOperatorDigest(db, row->YHDM, MakePasswordDigest(code, password));
        if (!IsAdministratorCode(code)) {
            std::string initial = DefaultEnterprisePassword();
            // Stops before the operator parameters are touched and while the program database is
            // still connected. The administrator is exempt, and with no initial password set the
            // rule doesn't apply.
            if (!initial.empty() && password == initial) {
                outcome.status = LoginStatus::MustChangePassword;
                outcome.message = AccountMessage{"您使用的是初始密码，请先设置企业自己的登录密码。", "系统提示",
                                                 MessageIcon::Information};
                return outcome;
            }
        }
        // When the launcher supplied a taxpayer number, OperatorCode keeps the operator id that
        // PrepareLogin stored.
        if (c.launch.F_Nsrsbh.empty()) c.params.OperatorCode = code;
        c.params.EnterprisePassword = password;
        return Complete(c, code, *row, false);
    } catch (const std::exception& e) {
        return FailedWith(DatabaseMessage(e));
    }
}

// Returns nothing on success and logs nobody in. The checks that need no database come first, so a
// refused password leaves the row as it was.
std::optional<AccountMessage> ChangeInitialPassword(LoginContext& c, const std::string& code,
                                                    const std::string& newPassword, const std::string& repeated) {
    // Trimming serves this test alone; blanks around the password are kept and become part of it.
    if (Trimmed(newPassword).empty()) return AccountMessage{"密码不能为空", "", MessageIcon::Error};
    if (newPassword != repeated) return AccountMessage{"两次密码不同，请确认", "", MessageIcon::Error};
    // Length is counted in GBK bytes, not characters: three Chinese characters count as 6.
    std::size_t length = platform::text::GbkByteLength(newPassword);
    if (length < kMinOwnPasswordLength || length > kMaxPasswordLength)
        return AccountMessage{"新密码应为6到127位。", "系统提示", MessageIcon::Error};
    // The initial password stored again would send the next login straight back to
    // MustChangePassword.
    if (newPassword == DefaultEnterprisePassword())
        return AccountMessage{"新密码不能与初始密码相同。", "系统提示", MessageIcon::Error};
    try {
        Database& db = ProgramDatabase(c);
        std::optional<OperatorRow> row = FindOperator(db, code);
        if (!row) return AccountMessage{kRefusedText, "登录无效", MessageIcon::Error};
        UpdateOperatorDigest(db, row->YHDM, MakePasswordDigest(code, newPassword));
    } catch (const std::exception& e) {
        return DatabaseMessage(e);
    }
    return std::nullopt;
}

LoginOutcome LauncherLogin(LoginContext& c) {
    const LaunchFields& l = c.launch;
    if (l.F_Nsrsbh.empty() || l.F_Qymc.empty() || l.F_RzSubServer.empty())
        return FailedWith({"启动参数中缺少企业税号、企业名称或认证服务器地址，无法登录。", "系统提示", MessageIcon::Error});
    const std::string& code = l.F_Nsrsbh;
    // The number names the enterprise's folder: one that could lead elsewhere is refused before
    // anything is written.
    if (!IsLauncherTaxpayerNumber(code))
        return FailedWith({kNoLauncherMessage, "系统提示", MessageIcon::Error});
    // The parameters get the initial password even when the row already exists with another
    // digest.
    const std::string password = DefaultEnterprisePassword();
    c.params.EnterprisePassword = password;
    try {
        Database& db = ProgramDatabase(c);
        std::optional<OperatorRow> row = FindOperator(db, code);
        if (!row) {
            OperatorRow added;
            added.YHDM = code;
            added.YHXM = l.F_Qymc;
            // An empty DLMM matches neither digest form, so such a row can't be used for a login
            // by hand until a digest is stored.
            added.DLMM = password.empty() ? std::string() : MakePasswordDigest(code, password);
            added.CZQX = std::string(kNewEnterpriseRights);
            InsertOperator(db, added);
            // Read back so that Complete works with the row as stored, and so that an insertion
            // that left no row is reported.
            row = FindOperator(db, code);
            if (!row) return FailedWith({"无法增加企业：" + code, "", MessageIcon::Error});
        }
        return Complete(c, code, *row, true);
    } catch (const std::exception& e) {
        return FailedWith(DatabaseMessage(e));
    }
}

// Empty for the administrator, whose login clears NSRSBH and would leave the label half blank.
std::string EnterpriseLabelText(const SysParams& params) {
    if (IsAdministratorCode(params.OperatorCode.str())) return {};
    return "企业名称：" + params.NSRMC.str() + " | 税号：" + params.NSRSBH.str();
}

}  // namespace velto
