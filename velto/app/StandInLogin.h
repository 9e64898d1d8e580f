// The operator login until the login dialog joins the program: the enterprise the launcher names,
// with the rights the login gives an enterprise it creates from the launcher's data. The one place
// that decides who works; the login dialog replaces it.
#pragma once

#include <string>

namespace velto {

class Tdbm;

// Fills the operator and enterprise members of the settings record from the launcher's texts, makes
// the enterprise folder (named by the taxpayer number) with its working folders and database, opens
// that database in `module` and logs "登录成功". False (after a message) when the launcher named no
// usable taxpayer number or the database cannot be opened.
bool StandInLogin(Tdbm& module);

// A taxpayer number that can name a folder: 15 to 20 letters and digits.
bool UsableTaxpayerFolderName(const std::string& nsrsbh);

}  // namespace velto
