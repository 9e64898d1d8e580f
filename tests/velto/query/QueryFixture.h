// A fresh encrypted enterprise database behind the data module, with invoice rows written by the test
// itself, for the query window's rules and window tests. Messages and status texts are captured.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "tests/velto/core/ProgramHome.h"
#include "velto/core/SysParams.h"
#include "velto/core/Tdbm.h"

namespace querytest {

using platform::db::DbValue;

struct Message {
    std::string text, caption;
    velto::MessageIcon icon;
};

// One invoice row: column -> value; unset columns take the defaults of Invoice().
using Row = std::map<std::string, DbValue>;

// Each test gets its own module and database file, while velto::dbm and velto::Sys() are global to
// the process. SetUp points them at this test's objects and TearDown puts the old pointer back, so
// two of these fixtures cannot be live at the same time.
class QueryDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        module.SetDatabasePassword("pw-query-1");
        // Both callbacks capture this fixture and append in order, so boxes.back() and
        // statuses.back() are the latest texts a test can check.
        module.SetReporter({[this](const std::string& t, const std::string& c, velto::MessageIcon i) { boxes.push_back({t, c, i}); },
                            [this](const std::string& t) { statuses.push_back(t); }});
        std::filesystem::create_directories(Folder());
        module.CreateDatabaseFile(Folder() + velto::kEnterpriseDatabaseName);
        ASSERT_TRUE(module.OpenDatabaseFile(Folder()));
        // The old pointer must be kept before it is replaced, because TearDown restores dbm from
        // it.
        savedModule = velto::dbm;
        velto::dbm = &module;
        velto::Sys().BMDM = "0101";
        velto::Sys().OperatorCode = "czy01";
        // The rights are one letter per position. A test that needs a restricted operator
        // overwrites this string after SetUp, as with "YNYYY".
        velto::Sys().OperatorRights = "YYYYYYYY";
        velto::Sys().IntimeMode = 1;
        velto::Sys().InvoiceKind = 0;
        velto::Sys().FixedAssetMode = 0;
    }
    void TearDown() override {
        velto::dbm = savedModule;
        velto::Sys().BMDM = "";
        velto::Sys().OperatorCode = "";
        velto::Sys().OperatorRights = "";
        velto::Sys().IntimeMode = 0;
    }

    // The trailing slash is needed: file names are appended to the result directly.
    std::string Folder() const { return home.Folder() + "QY/"; }
    platform::db::Database& Db() { return *module.DAODatabase1(); }

    // A passed special invoice of August 2019 entered by department 0101; `number` makes it unique.
    static Row Invoice(const std::string& number) {
        // The key is built from the number: "00000001" gives "fpid0000000100000000", which tests
        // spell out when they add goods lines. RZYF 1912 is the month code that the grid shows as
        // August 2019, in step with RZSJ.
        return {{"FPID", "fpid" + number + "00000000"}, {"FPDM", std::string("4400191130")}, {"FPHM", number},
                {"FPLX", std::string("Z")}, {"RZJG", std::int64_t{0}}, {"TJCS", std::int64_t{1}},
                {"RZSJ", std::string("2019-08-01 09:00:00")}, {"LRSJ", std::string("2019-07-30 08:00:00")},
                {"RZYF", std::int64_t{1912}}, {"FPSL", std::int64_t{13}}, {"RZBM", std::string("0101")},
                {"FPXF", std::string("91110108MA0000000K")}, {"FPGF", std::string("91440300MA5ABCDE1X")},
                {"FPRQ", std::string("2019-07-15 00:00:00")}, {"FPJE", 100.0}, {"FPSE", 13.0},
                {"FPMW", "cipher" + number}, {"QD_BZ", std::string("N")}};
    }
    void Insert(Row row) {
        // Columns, marks and values grow in one pass over the map, so the n-th mark matches the
        // n-th column. Values are bound, but column names go into the SQL as they are and must be
        // real columns of the table.
        std::string columns, marks;
        std::vector<DbValue> values;
        for (auto& [name, value] : row) {
            columns += (columns.empty() ? "" : ",") + name;
            marks += marks.empty() ? "?" : ",?";
            values.push_back(value);
        }
        Db().Execute("INSERT INTO RZ_FPDKL_MX (" + columns + ") VALUES (" + marks + ")", values);
    }
    void InsertGoodsLine(const std::string& fpid, int id, const std::string& name) {
        // The invoice code and number are the same for every line, whatever the fpid, so lines of
        // different invoices differ by FPID and a deletion has to go by that key.
        Db().Execute("INSERT INTO RZ_FPDKL_MX_QD (FPDM, FPHM, ID, WP_MC, WP_DW, SL, FPID) VALUES (?,?,?,?,?,?,?)",
                     {std::string("4400191130"), std::string("00000001"), std::int64_t{id}, name, std::string("个"), 1.0, fpid});
    }
    std::int64_t Count(const std::string& sql, const std::vector<DbValue>& params = {}) {
        return platform::db::DbValueInteger(Db().QueryValue(sql, params));
    }

    // The invoice numbers a statement selects, in its order.
    std::vector<std::string> Numbers(const std::string& sql, const std::vector<DbValue>& params) {
        // This reuses the module's own fpTab dataset, so whatever statement it held is replaced.
        platform::db::DataSet& rows = module.fpTab;
        rows.SetSql(sql);
        rows.SetParams(params);
        rows.Open();
        std::vector<std::string> numbers;
        for (rows.First(); !rows.Eof(); rows.Next()) numbers.push_back(rows.AsString("FPHM"));
        return numbers;
    }
    static std::vector<std::string> Sorted(std::vector<std::string> v) {
        std::sort(v.begin(), v.end());
        return v;
    }

    // Declared before the module, so the module is destroyed first, while the home folder object
    // still exists.
    ProgramHome home;
    velto::Tdbm module;
    velto::Tdbm* savedModule = nullptr;
    std::vector<Message> boxes;
    std::vector<std::string> statuses;
};

}  // namespace querytest
