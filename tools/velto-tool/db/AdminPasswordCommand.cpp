// admin-password: gives the administrator "sys" of an installation its password, read from standard
// input so that it never appears on a command line. A fresh program folder gets its database password
// and program database here, as the program's first start would make them.
#include <filesystem>
#include <iostream>

#include "platform/db/Database.h"
#include "platform/win/WinPath.h"
#include "tools/velto-tool/ToolCommand.h"
#include "velto/core/SettingsFile.h"
#include "velto/core/Tdbm.h"
#include "velto/mainwindow/accounts/AccountRules.h"

namespace velto_tool {
namespace {

int AdminPasswordCommand(const Args& args) {
    if (!args.empty()) return Usage("admin-password");
    std::string password = ReadStdin();
    while (!password.empty() && (password.back() == '\n' || password.back() == '\r')) password.pop_back();
    if (password.empty()) return Fail("no password on standard input");
    if (password.size() > 127) return Fail("the password is longer than 127 characters");

    const std::string folder = platform::win::ProgramFolder();
    const std::string databasePassword = velto::LoadDatabasePassword(true);
    if (databasePassword.empty()) return Fail("cannot keep the database password in " + velto::SettingsFilePath());
    velto::Tdbm module;
    module.SetDatabasePassword(databasePassword);
    const std::string path = folder + velto::kEnterpriseDatabaseName;
    std::vector<std::string> reported;
    module.SetReporter({[&reported](const std::string& text, const std::string&, velto::MessageIcon) { reported.push_back(text); },
                        [](const std::string&) {}});
    if (std::filesystem::exists(path)) module.dbMWUpdate(path);
    else module.CreateDatabaseFile(path);
    for (const std::string& text : reported) std::cerr << "velto-tool: " << text << '\n';
    if (!reported.empty()) return 1;
    auto db = platform::db::Database::Open(path, databasePassword, platform::db::Database::OpenMode::Existing);
    if (!velto::SetAdministratorPassword(*db, password)) return Fail("the password was not accepted");
    std::cout << path << '\n';
    return 0;
}

}  // namespace

VELTO_TOOL_COMMAND("admin-password", "  (the password of \"sys\" from standard input; the program folder is VELTO_HOME)",
                   AdminPasswordCommand);

}  // namespace velto_tool
