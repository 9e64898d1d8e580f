// The operation log over a real encrypted enterprise database: a row per action with the time and
// the operator, and a failure that leaves no row and says so in the status line.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/db/Database.h"
#include "platform/db/DbDateTime.h"
#include "tests/support/TempDir.h"
#include "velto/core/OperationLog.h"
#include "velto/core/SysParams.h"
#include "velto/core/Tdbm.h"

using namespace velto;
using namespace platform::db;

namespace {

// Each test gets its own database file in a temporary folder. SetUp sets the password before it
// creates and opens the file, then fills in the operator code and name that WriteOperationLog
// copies into each row. Status texts collect in statuses, while Rows reads the table with its own
// query, so what was stored is checked apart from the state of the dataset dtCzrz.
class OperationLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        module.SetDatabasePassword("pw-123456");
        module.SetReporter({[](const std::string&, const std::string&, MessageIcon) {},
                            [this](const std::string& t) { statuses.push_back(t); }});
        std::string folder = dir.Path() + "/91440300MA5ABCDE1X/";
        std::filesystem::create_directories(folder);
        module.CreateDatabaseFile(folder + kEnterpriseDatabaseName);
        ASSERT_TRUE(module.OpenDatabaseFile(folder));
        params.OperatorCode = "91440300MA5ABCDE1X";
        params.OperatorName = "深圳演示有限公司";
    }
    std::vector<std::vector<std::string>> Rows() {
        std::vector<std::vector<std::string>> rows;
        // Ordering by rowid gives the order of insertion, so rows[0] is the first action even when
        // two rows carry the same time.
        auto s = module.DAODatabase1()->Prepare("SELECT SJ, YH, XM, CZ FROM RZ_CZRZ ORDER BY rowid");
        while (s.Step()) rows.push_back({DbValueText(s.Column(0)), DbValueText(s.Column(1)),
                                         DbValueText(s.Column(2)), DbValueText(s.Column(3))});
        return rows;
    }

    testsupport::TempDir dir;
    Tdbm module;
    SysParams params;
    std::vector<std::string> statuses;
};

}  // namespace

TEST_F(OperationLogTest, AppendsWhenWhoAndWhat) {
    std::string before = DbDateTime::Now().ToText();
    WriteOperationLog(module, params, "登录成功");
    WriteOperationLog(module, params, "成功扫描录入发票 3 份。");
    std::string after = DbDateTime::Now().ToText();
    auto rows = Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][1], "91440300MA5ABCDE1X");
    EXPECT_EQ(rows[0][2], "深圳演示有限公司");
    EXPECT_EQ(rows[0][3], "登录成功");
    EXPECT_EQ(rows[1][3], "成功扫描录入发票 3 份。");
    // The times are compared as text and the bounds are inclusive, so writes that fall within the
    // same second as before or after still pass.
    EXPECT_GE(rows[0][0], before);
    EXPECT_LE(rows[1][0], after);
    EXPECT_TRUE(statuses.empty());
    // Rows appended while the dataset is open show in it.
    EXPECT_EQ(module.dtCzrz.RecordCount(), 2);
}

TEST_F(OperationLogTest, AFailureLeavesNoRowAndGoesToTheStatusLine) {
    WriteOperationLog(module, params, "登录成功");
    module.DAODatabase1()->Execute("DROP TABLE RZ_CZRZ");
    // Recreating the table discards the row just written, so an empty table later proves that the
    // refused write left nothing. The CHECK turns away this one text only, which lets the last
    // write succeed.
    module.DAODatabase1()->Execute("CREATE TABLE RZ_CZRZ (SJ TEXT, YH TEXT, XM TEXT, CZ TEXT NOT NULL CHECK (CZ <> '退出系统'))");
    // The dataset was opened on the dropped table. Closing it makes the next write open it on the
    // new one.
    module.dtCzrz.Close();
    WriteOperationLog(module, params, "退出系统");
    ASSERT_EQ(statuses.size(), 1u);
    // rfind with position 0 matches only at the start, so this is a prefix test.
    EXPECT_EQ(statuses[0].rfind("错误: ", 0), 0u) << statuses[0];
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(module.dtCzrz.GetState(), DataSet::State::Browse);
    // The log goes on working after the failure.
    WriteOperationLog(module, params, "删除成功");
    EXPECT_EQ(Rows().size(), 1u);
}
