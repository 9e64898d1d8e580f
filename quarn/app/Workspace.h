// Taxpayer workspaces: a row in nsrxxb and a folder named by the taxpayer number under the program
// folder holding the taxpayer database and its "LOG" folder. Opened (and created on first use) when
// the main window is created; the deletion functions serve a deletion run.
#pragma once

#include <functional>
#include <string>

namespace quarn {

// Results of ShuiHaoDengLu.
inline constexpr int kWorkspaceOpen = 0;
inline constexpr int kWorkspaceBadNumber = -1;
inline constexpr int kWorkspacePasswordDiffers = -2;
inline constexpr int kWorkspaceNoProvince = -3;
inline constexpr int kWorkspaceNoServiceAddress = -4;
inline constexpr int kWorkspaceCreateFailed = -5;
inline constexpr int kWorkspacePasswordUpdateFailed = -7;

// The main window's notice for a result, empty when it shows none.
std::string WorkspaceNotice(int result);

// Opens or creates the workspace of `nsrsbh`; see the result constants.
int ShuiHaoDengLu(const std::string& sfxh, const std::string& nsrsbh, const std::string& nsrmc,
                  const std::string& zskl, const std::string& xgbz, const std::string& mrbz);

// Creates the workspace: the province index to config.ini, the nsrxxb row, the folder and the
// database.
bool ShuiHaoZhuCe(const std::string& nsrsbh, const std::string& nsrmc, const std::string& mrbz,
                  const std::string& zskl, const std::string& xgbz, const std::string& sfxh);

// Deletes the workspace's registration and writes StartTalmek.bat for the sibling program's restart.
// `ask` answers the confirmation when the program was not started by the launcher ("1" all data, "0"
// the registration only, "" cancel); `checkPassword` is the certificate-password prompt. Results: 0
// done, -3 not done, -4 password check failed or cancelled, 1 cancelled.
int ShuiHaoShanChu(const std::string& nsrsbh, std::string mode, const std::function<std::string()>& ask,
                   const std::function<bool()>& checkPassword);

// Deletes appPath + nsrsbh with its contents. Refused (false) for a number CheckQYSH rejects, so no
// path from outside can reach beyond the program folder.
bool DelNsrsbhData(const std::string& nsrsbh);

// Deletes a folder and its contents without asking; false when it could not be removed.
bool DeleteFolderSilently(const std::string& path);

// Stores `passwordText` in the sibling program's database when that is switched on (key
// "UpdateTalmekPassword" of section "Setting" of config.ini is "1"); the database lies in the folder
// that holds the sibling program's folder. False when switched off or when the database is missing:
// never a database in the current folder.
bool UpdateTalmekPasswd(const std::string& nsrsbh, const std::string& passwordText);

}  // namespace quarn

namespace quarn {

// The main window's opening of the launcher's taxpayer: the workspace (ShuiHaoDengLu with the
// launcher's fields), then ShDbPath and the schema upgrade. Returns ShuiHaoDengLu's result.
int OpenSessionWorkspace();

}  // namespace quarn
