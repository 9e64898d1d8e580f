// A private program folder ($VELTO_HOME) holding an encrypted program database opened in a data module,
// with message boxes and status texts captured, for the account and login tests.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/db/Database.h"
#include "tests/velto/core/ProgramHome.h"
#include "velto/core/Tdbm.h"
#include "velto/mainwindow/accounts/OperatorTable.h"
#include "velto/mainwindow/accounts/PasswordDigest.h"

namespace accountstest {

// Sets up a fresh program folder for each test, creates an encrypted database in it, opens that
// database in the data module and adds the administrator's row. Two routes lead to the data: Db()
// follows whatever the module has open, while Program() opens the program database by its path.
// Rows are added by the second route, so AddOperator also works once a test has closed the
// module's database.
inline constexpr char kDatabasePassword[] = "db-pass-7731";
inline constexpr char kSysPassword[] = "Admin-2019";

struct Box {
    std::string text, caption;
    velto::MessageIcon icon;
};

class ProgramDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The password has to be in place before the file is created and connected, because
        // Program() later opens the same file with the same password.
        module.SetDatabasePassword(kDatabasePassword);
        module.SetReporter({[this](const std::string& t, const std::string& c, velto::MessageIcon i) { boxes.push_back({t, c, i}); },
                            [this](const std::string& t) { statuses.push_back(t); }});
        folder = home.Folder();
        ProgramPath();
        module.CreateDatabaseFile(ProgramPath());
        module.ConnectDatabase(ProgramPath());
        AddOperator({"sys", "系统管理员", "", "", velto::MakePasswordDigest("sys", kSysPassword, 1000), "YYYYYYYY", " "});
    }

    // Plain concatenation: folder has to end with a separator, here and in Exists().
    std::string ProgramPath() const { return folder + velto::kEnterpriseDatabaseName; }
    platform::db::Database& Db() { return *module.DAODatabase1(); }
    // The program database, whatever the module has open now.
    std::shared_ptr<platform::db::Database> Program() {
        return platform::db::Database::Open(ProgramPath(), kDatabasePassword);
    }
    void AddOperator(const velto::OperatorRow& row) { velto::InsertOperator(*Program(), row); }
    // Reads the first column of each row as text, so a count comes back as a string such as "2".
    static std::vector<std::string> Column(platform::db::Database& db, const std::string& sql) {
        std::vector<std::string> values;
        auto statement = db.Prepare(sql);
        while (statement.Step()) values.push_back(platform::db::DbValueText(statement.Column(0)));
        return values;
    }
    bool Exists(const std::string& relative) const { return std::filesystem::exists(folder + relative); }

    // Declared before module and therefore destroyed after it: the folder object outlives the data
    // module that has a file open in it.
    ProgramHome home;
    std::string folder;
    velto::Tdbm module;
    std::vector<Box> boxes;
    std::vector<std::string> statuses;
};

}  // namespace accountstest
