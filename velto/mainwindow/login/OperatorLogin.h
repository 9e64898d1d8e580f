// The operator login without its dialog: the program database is opened, the operator code and
// password are checked against the operator table, the settings record takes the operator, the
// enterprise and the rights of the operator's own row, and an enterprise gets its folder and database
// opened. The same steps serve the dialog and the silent login with the launcher's data.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "velto/mainwindow/accounts/AccountRules.h"
#include "velto/mainwindow/accounts/OperatorTable.h"

namespace velto {

class Tdbm;
struct SysParams;
struct LaunchFields;

// The setting of the installation with which new enterprise rows are made (and the launcher's
// enterprises log in to the batch-transfer service): "DefaultEnterprisePassword" of "RzSetup" in
// Tessimor.ini of the program folder, stored protected. Empty when the installation gave none.
inline constexpr std::string_view kDefaultEnterprisePasswordKey = "DefaultEnterprisePassword";
std::string DefaultEnterprisePassword();
void SetDefaultEnterprisePassword(const std::string& password);

// The longest operator code and password the dialog takes.
inline constexpr std::size_t kMaxOperatorCodeLength = 20;
inline constexpr std::size_t kMaxPasswordLength = 127;
// The shortest new password an enterprise may choose in place of the initial one.
inline constexpr std::size_t kMinOwnPasswordLength = 6;

struct LoginContext {
    Tdbm& module;
    SysParams& params;
    const LaunchFields& launch;
    std::string programFolder;  // with a trailing "/"
};

enum class LoginStatus {
    EmptyCode,           // nothing checked; the code field takes the focus
    Refused,             // unknown code or wrong password (message given)
    MustChangePassword,  // right password, but it is still the initial one: a new one must be set first
    LoggedIn,
    Failed,              // the enterprise database could not be opened, or the launcher data is incomplete
};

struct LoginOutcome {
    LoginStatus status = LoginStatus::Failed;
    std::optional<AccountMessage> message;  // to show, when set
    bool administrator = false;
};

// Whether the launcher handed in a taxpayer number (the login then runs without its dialog).
bool IsLauncherLogin(const LaunchFields& launch);

// What the dialog does when it is made: the data folder goes back to the program folder, the program
// database is opened (made from the schema when missing), and the launcher's server addresses,
// passwords and proxy go into the settings record, the settings file, config.ini and the registry.
// A database error comes back as the message to show; the login still goes on.
std::optional<AccountMessage> PrepareLogin(LoginContext& context);

// The enterprises whose code ends with `typed`, for the dialog's list.
std::vector<OperatorRow> FillCompanyList(LoginContext& context, const std::string& typed);

// The dialog's login with a typed code and password. A matching digest of the older form is replaced
// by the current form. The initial enterprise password is accepted only for choosing a new one.
LoginOutcome InteractiveLogin(LoginContext& context, const std::string& code, const std::string& password);

// Replaces the initial password of an enterprise by one of its own, after InteractiveLogin answered
// MustChangePassword for the same code and password. The message tells why a new password is refused.
std::optional<AccountMessage> ChangeInitialPassword(LoginContext& context, const std::string& code,
                                                    const std::string& newPassword, const std::string& repeated);

// The silent login with the launcher's taxpayer number: an enterprise not yet known gets its folder,
// database and operator row; the operator's name, department and rights come from that enterprise's
// own row.
LoginOutcome LauncherLogin(LoginContext& context);

// The enterprise label of the main window ("企业名称：... | 税号：..."), empty for the administrator.
std::string EnterpriseLabelText(const SysParams& params);

}  // namespace velto
