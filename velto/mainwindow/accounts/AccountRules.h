// The rules of the enterprise accounts window and its add dialog, without widgets: the checks of a new
// enterprise, adding it (its folder and database, then its own operator row), and the import of the
// enterprises of another installation's program database.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "velto/service/MessageIcon.h"

namespace platform::db {
class Database;
}

namespace velto {

struct SysParams;

// Right 0 ("系统管理维护权限") of the logged-in operator: every account change needs it.
bool MayManageAccounts(const SysParams& params);

struct AccountMessage {
    std::string text;
    std::string caption;
    MessageIcon icon = MessageIcon::None;
};

// What the add dialog holds.
struct NewEnterpriseForm {
    std::string yhdm;  // taxpayer number
    std::string yhxm;  // name
    std::string bmdm;  // telephone
    std::string bmmc;  // address
};

// The first refusal of a new enterprise, in the dialog's order (a field of blanks only is empty);
// nullopt when it may be added. `exists` tells whether the code is in the operator table already.
std::optional<AccountMessage> CheckNewEnterprise(const NewEnterpriseForm& form, bool exists);

// Where enterprises are made and with which passwords.
struct AccountPlaces {
    std::string dataFolder;        // the folder the enterprise folders go under (AppFolder)
    std::string templateFolder;    // the folder the four template files come from (the program folder)
    std::string databasePassword;  // the database password of the installation
};

// Makes the enterprise's folder and database, then adds its operator row with the digest of the
// default enterprise password and the rights of a new enterprise. The program database's other
// tables are not touched. Throws DbError (nothing is added when the folder's database fails).
void AddEnterprise(platform::db::Database& program, const AccountPlaces& places, const NewEnterpriseForm& form,
                   const std::string& defaultPassword);

struct ImportOutcome {
    int sourceRows = 0;  // rows of the source's operator table
    int imported = 0;
    int skipped = 0;     // "sys", rows without a code and codes already present
};

// Imports the enterprises of another program database (opened with the installation's database
// password). Nothing happens when the source holds one row or none. A digest is copied as it is (it
// already covers the code); a value that is no digest is taken as the password and digested. Rows
// already present (ignoring case) and the administrator's row are skipped. `progress` hears (k, n)
// before row k is handled. Throws DbError; rows imported before an error stay.
ImportOutcome ImportEnterprises(platform::db::Database& program, const std::string& sourcePath,
                                const AccountPlaces& places, const std::function<void(int, int)>& progress = {});

// The name and rights of the administrator's row.
inline constexpr char kAdministratorName[] = "系统管理员";
inline constexpr char kAdministratorRights[] = "YNNNNNNN";

// Gives the administrator "sys" the password: a new installation's program database holds no row for
// it, so the row is made (with the right to manage accounts); an existing row only gets the new digest.
// The password is kept as its digest alone. Empty passwords and passwords longer than the login takes
// are refused (false, nothing written). Throws DbError.
bool SetAdministratorPassword(platform::db::Database& program, const std::string& password);

}  // namespace velto
