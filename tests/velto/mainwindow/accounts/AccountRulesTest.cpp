// The operator table, the checks of a new enterprise, adding one and importing another installation's
// enterprises, over temporary encrypted program databases.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "tests/support/Oracle.h"
#include "tests/velto/mainwindow/accounts/ProgramDatabaseFixture.h"
#include "velto/core/SysParams.h"
#include "velto/mainwindow/accounts/AccountRules.h"
#include "velto/mainwindow/accounts/EnterpriseFolder.h"

using namespace velto;
using namespace accountstest;

namespace {

// Takes the digest from the system's md5sum, so that expected values don't come from the code
// under test. The tool prints 32 hex digits and then a file name, which is cut off.
std::string Md5Of(const std::string& text) {
    auto result = testsupport::RunCommand("md5sum", text);
    return result.out.substr(0, 32);
}

// The codes added beside the fixture's sys row hold characters with a meaning in SQL: %, _ and an
// apostrophe, plus one code ending in letters for the case rule. 440300000000123 differs from two
// others in a single place, so a pattern match instead of a literal one would show.
class OperatorTableTest : public ProgramDatabaseTest {
protected:
    void SetUp() override {
        ProgramDatabaseTest::SetUp();
        for (const char* code : {"440300000000123", "440300000000%23", "440300000000_23", "4403000000O'123", "91440300ZZZ"})
            AddOperator({code, std::string("企业") + code, "88898888", "中国", "", "YYYYYYYY", " "});
    }
    std::vector<std::string> Codes(const std::string& typed) {
        std::vector<std::string> codes;
        for (const auto& row : ListOperatorsEndingWith(Db(), typed)) codes.push_back(row.YHDM);
        return codes;
    }
};

}  // namespace

// Typed text is a literal ending, compared without case. As a LIKE pattern, _23 would also find
// 440300000000123 and 440300000000%23; here it finds one row. Empty text lists the whole table,
// sys first and the rest as inserted, not in byte order, where % comes before 1.
TEST_F(OperatorTableTest, FilterListsCodesEndingWithTheTypedTextLiterally) {
    using V = std::vector<std::string>;
    struct Case {
        const char* typed;
        V codes;
    } cases[] = {
        {"", {"sys", "440300000000123", "440300000000%23", "440300000000_23", "4403000000O'123", "91440300ZZZ"}},
        {"123", {"440300000000123", "4403000000O'123"}},
        {"%23", {"440300000000%23"}},
        {"_23", {"440300000000_23"}},
        {"'123", {"4403000000O'123"}},
        {"SYS", {"sys"}},
        {"zzz", {"91440300ZZZ"}},
        {"' OR '1'='1", {}},
        {"\\", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(Codes(c.typed), c.codes) << c.typed;
}

// The whole code is compared, not its beginning: the same text less its last digit finds no row.
// The row comes back with the code as stored, whatever case the search used.
TEST_F(OperatorTableTest, FindIgnoresCaseAndKeepsApostrophes) {
    auto row = FindOperator(Db(), "4403000000o'123");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->YHDM, "4403000000O'123");
    EXPECT_EQ(row->YHXM, "企业4403000000O'123");
    EXPECT_FALSE(FindOperator(Db(), "4403000000O'12"));
    EXPECT_EQ(FindOperator(Db(), "SYS")->YHDM, "sys");
}

// Both calls answer false for sys and leave its row alone. For other codes the match is literal:
// with % as a wildcard, the change to 440300000000%23 would also hit 440300000000123, and with _
// as one, the deletion would take the %23 row along.
TEST_F(OperatorTableTest, RightsAndDeletionNeverTouchTheAdministrator) {
    EXPECT_FALSE(SetOperatorRights(Db(), "sys", "NNNNNNNN"));
    EXPECT_FALSE(DeleteOperator(Db(), "sys"));
    EXPECT_EQ(FindOperator(Db(), "sys")->CZQX, "YYYYYYYY");
    EXPECT_TRUE(SetOperatorRights(Db(), "440300000000%23", "YNYNYNNN"));
    EXPECT_EQ(FindOperator(Db(), "440300000000%23")->CZQX, "YNYNYNNN");
    EXPECT_EQ(FindOperator(Db(), "440300000000123")->CZQX, "YYYYYYYY");
    EXPECT_TRUE(DeleteOperator(Db(), "440300000000_23"));
    EXPECT_FALSE(FindOperator(Db(), "440300000000_23"));
    EXPECT_TRUE(FindOperator(Db(), "440300000000%23"));
}

// Five boxes fill positions 0 to 4 of an eight-character text, and positions 5 to 7 are N: true,
// false, true, false, true gives YNYNYNNN. When read back, only a capital Y grants a right, and a
// position past the end counts as not granted.
TEST(RightsText, BoxesToTextAndPositions) {
    struct Case {
        bool boxes[5];
        const char* text;
    } cases[] = {
        {{true, true, true, true, true}, "YYYYYNNN"},
        {{false, false, false, false, false}, "NNNNNNNN"},
        {{true, false, true, false, true}, "YNYNYNNN"},
    };
    for (const auto& c : cases) EXPECT_EQ(BuildRightsText(c.boxes), c.text);
    EXPECT_TRUE(RightAt("YN", 0));
    EXPECT_FALSE(RightAt("YN", 1));
    EXPECT_FALSE(RightAt("YN", 2));  // past the end
    EXPECT_FALSE(RightAt("", 0));
    EXPECT_FALSE(RightAt("yY", 0));
}

// Three checks in a fixed order: a field left empty or blank, then the length of the code, then
// whether it exists. An empty code thus gets the first message although its length is wrong too,
// and ten characters get the length message although exists is true. Lengths 15 and 20 pass, 14
// and 21 don't.
TEST(NewEnterpriseChecks, RefusalsInTheDialogsOrder) {
    struct Case {
        const char* name;
        NewEnterpriseForm form;
        bool exists;
        const char* text;  // nullptr: accepted
    } cases[] = {
        {"all filled, 15 characters", {"440300123456789", "深圳甲公司", "88898888", "中国"}, false, nullptr},
        {"20 characters", {"44030012345678901234", "深圳甲公司", "88898888", "中国"}, false, nullptr},
        {"14 characters", {"44030012345678", "深圳甲公司", "88898888", "中国"}, false, "纳税人识别号位数不正确"},
        {"21 characters", {"440300123456789012345", "深圳甲公司", "88898888", "中国"}, false, "纳税人识别号位数不正确"},
        {"empty name", {"440300123456789", "", "88898888", "中国"}, false, "请填写完整的企业信息！"},
        {"blanks-only address", {"440300123456789", "深圳甲公司", "88898888", "   "}, false, "请填写完整的企业信息！"},
        {"empty code before length", {"", "深圳甲公司", "88898888", "中国"}, false, "请填写完整的企业信息！"},
        {"exists", {"440300123456789", "深圳甲公司", "88898888", "中国"}, true, "该企业已存在。"},
        {"length before exists", {"4403001234", "深圳甲公司", "88898888", "中国"}, true, "纳税人识别号位数不正确"},
    };
    for (const auto& c : cases) {
        auto refusal = CheckNewEnterprise(c.form, c.exists);
        if (!c.text) {
            EXPECT_FALSE(refusal) << c.name;
        } else {
            ASSERT_TRUE(refusal) << c.name;
            EXPECT_EQ(refusal->text, c.text) << c.name;
        }
    }
}

// Position 0 alone decides: N there refuses even with seven Y after it. Empty rights refuse as
// well.
TEST(AccountRights, ManagingNeedsRightZero) {
    SysParams params;
    params.OperatorRights = "YNNNNNNN";
    EXPECT_TRUE(MayManageAccounts(params));
    params.OperatorRights = "NYYYYYYY";
    EXPECT_FALSE(MayManageAccounts(params));
    params.OperatorRights = "";
    EXPECT_FALSE(MayManageAccounts(params));
}

// Starts with two operators, sys and one enterprise, and with a log row and an enterprise row in
// the program database. These two rows serve as markers: they must still be there after an
// addition and must not turn up in the new enterprise's database.
class AddEnterpriseTest : public ProgramDatabaseTest {
protected:
    void SetUp() override {
        ProgramDatabaseTest::SetUp();
        AddOperator({"110101199001011234", "北京乙公司", "", "", MakePasswordDigest("110101199001011234", "Bj123456", 1000), "YNNNNNNN", " "});
        Db().Execute("INSERT INTO RZ_CZRZ (SJ, YH, XM, CZ) VALUES ('2024-01-02 08:00:00', 'sys', '系统管理员', '登录成功')");
        Db().Execute("INSERT INTO RZ_QYINFO (NSRSBH, NSRMC) VALUES ('110101199001011234', '北京乙公司')");
        home.Write("RZ00101.xtr", "<xtr/>");
        home.Write("RZ_Data.xslt", "<xsl/>");
        // The first two places are the same folder, so these tests would not notice if they were
        // exchanged.
        places = {folder, folder, kDatabasePassword};
    }
    AccountPlaces places;
};

// Name and address carry apostrophes, so values pasted unescaped into SQL text would break the
// insert. The third form field lands in BMDM and TELNO, the fourth in BMMC and ADDR.
TEST_F(AddEnterpriseTest, NewEnterpriseGetsItsOwnDatabaseAndOneRowOnly) {
    NewEnterpriseForm form{"440300123456789", "O'Neil 深圳贸易", "0755-1234", "深圳 '南山'"};
    AddEnterprise(Db(), places, form, "503172");

    auto row = FindOperator(Db(), "440300123456789");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->YHXM, "O'Neil 深圳贸易");
    EXPECT_EQ(row->BMDM, "0755-1234");
    EXPECT_EQ(row->BMMC, "深圳 '南山'");
    EXPECT_EQ(row->CZQX, "YYYYYYYY");
    // Yes, not YesLegacy: the starting password is stored as a salted digest made with the code.
    EXPECT_EQ(CheckPasswordDigest(row->DLMM, "440300123456789", "503172"), DigestMatch::Yes);

    // The program database keeps the administrator's log and its enterprise row.
    EXPECT_EQ(Column(Db(), "SELECT CZ FROM RZ_CZRZ"), std::vector<std::string>{"登录成功"});
    EXPECT_EQ(Column(Db(), "SELECT NSRSBH FROM RZ_QYINFO"), std::vector<std::string>{"110101199001011234"});

    // The enterprise's database holds its own enterprise row and no account of anybody.
    auto own = platform::db::Database::Open(folder + "440300123456789/" + kEnterpriseDatabaseName, kDatabasePassword);
    EXPECT_EQ(Column(*own, "SELECT NSRSBH || '|' || NSRMC || '|' || ADDR || '|' || TELNO FROM RZ_QYINFO"),
              std::vector<std::string>{"440300123456789|O'Neil 深圳贸易|深圳 '南山'|0755-1234"});
    EXPECT_TRUE(Column(*own, "SELECT YHDM FROM RZ_CZY_XX").empty());
    EXPECT_TRUE(Column(*own, "SELECT CZ FROM RZ_CZRZ").empty());

    for (const std::string& sub : EnterpriseSubFolders()) EXPECT_TRUE(Exists("440300123456789/" + sub)) << sub;
    // Files found in the program folder are copied; one that is missing there is left out and the
    // addition still completes.
    EXPECT_EQ(ProgramHome::Read(folder + "440300123456789/RZ00101.xtr"), "<xtr/>");
    EXPECT_TRUE(Exists("440300123456789/RZ_Data.xslt"));
    EXPECT_FALSE(Exists("440300123456789/RzBKUP.xtr"));  // not in the program folder
}

// Of five source rows, sys and the code already present are skipped. The other three go in, each
// with its password in another form: an MD5 digest still checks as YesLegacy, a salted digest
// checks as Yes, and clear text is turned into a salted digest on the way and checks as Yes.
TEST_F(AddEnterpriseTest, ImportCopiesDigestsSkipsPresentRowsAndTheAdministrator) {
    // Another installation's program database.
    std::string other = folder + "other/";
    std::filesystem::create_directories(other);
    {
        velto::Tdbm source;
        source.SetDatabasePassword(kDatabasePassword);
        source.CreateDatabaseFile(other + kEnterpriseDatabaseName);
    }
    auto source = platform::db::Database::Open(other + kEnterpriseDatabaseName, kDatabasePassword);
    const std::string legacyCode = "440300111111111", schemeCode = "440300222222222", plainCode = "440300333333333";
    InsertOperator(*source, {"sys", "管理员", "", "", Md5Of("sysOtherAdmin"), "YYYYYYYY", " "});
    InsertOperator(*source, {legacyCode, "旧式公司", "1", "a", Md5Of(legacyCode + "Old12345"), "YNYNNNNN", " "});
    // Same code as the fixture's enterprise but another name and digest, so an overwrite would be
    // visible.
    InsertOperator(*source, {"110101199001011234", "北京乙公司(另)", "", "", Md5Of("x"), "YYYYYYYY", " "});
    InsertOperator(*source, {schemeCode, "新式'公司", "2", "b", MakePasswordDigest(schemeCode, "New12345", 1000), "NNYYYNNN", " "});
    InsertOperator(*source, {plainCode, "明文公司", "3", "c", "Plain123", "YYYNNNNN", " "});
    // Lets go of the source connection before the import opens the same file itself.
    source.reset();

    std::vector<std::pair<int, int>> steps;
    ImportOutcome outcome = ImportEnterprises(Db(), other + kEnterpriseDatabaseName, places,
                                              [&](int k, int n) { steps.push_back({k, n}); });
    EXPECT_EQ(outcome.sourceRows, 5);
    EXPECT_EQ(outcome.imported, 3);
    EXPECT_EQ(outcome.skipped, 2);
    // The callback runs for skipped rows too: five calls, the last with (5, 5).
    EXPECT_EQ(steps.size(), 5u);
    EXPECT_EQ(steps.back(), std::make_pair(5, 5));

    EXPECT_EQ(CheckPasswordDigest(FindOperator(Db(), legacyCode)->DLMM, legacyCode, "Old12345"), DigestMatch::YesLegacy);
    EXPECT_EQ(CheckPasswordDigest(FindOperator(Db(), schemeCode)->DLMM, schemeCode, "New12345"), DigestMatch::Yes);
    EXPECT_EQ(CheckPasswordDigest(FindOperator(Db(), plainCode)->DLMM, plainCode, "Plain123"), DigestMatch::Yes);
    EXPECT_EQ(FindOperator(Db(), schemeCode)->YHXM, "新式'公司");
    EXPECT_EQ(FindOperator(Db(), legacyCode)->CZQX, "YNYNNNNN");
    // Present rows and the administrator stay as they were.
    EXPECT_EQ(FindOperator(Db(), "110101199001011234")->YHXM, "北京乙公司");
    EXPECT_EQ(CheckPasswordDigest(FindOperator(Db(), "sys")->DLMM, "sys", kSysPassword), DigestMatch::Yes);
    // The fixture's two rows plus the three imported ones.
    EXPECT_EQ(Column(Db(), "SELECT COUNT(*) FROM RZ_CZY_XX"), std::vector<std::string>{"5"});
    for (const std::string& code : {legacyCode, schemeCode, plainCode})
        EXPECT_TRUE(Exists(code + "/" + kEnterpriseDatabaseName)) << code;
}

// The single row is neither sys nor already present, so it would qualify by itself; the number of
// source rows is what stops the import. sourceRows still reports 1.
TEST_F(AddEnterpriseTest, ImportOfASourceWithOneRowDoesNothing) {
    std::string other = folder + "single/";
    std::filesystem::create_directories(other);
    {
        velto::Tdbm source;
        source.SetDatabasePassword(kDatabasePassword);
        source.CreateDatabaseFile(other + kEnterpriseDatabaseName);
    }
    // The connection is a temporary that ends with this statement, before the import opens the
    // file.
    InsertOperator(*platform::db::Database::Open(other + kEnterpriseDatabaseName, kDatabasePassword),
                   {"440300999999999", "唯一", "", "", Md5Of("x"), "YYYYYYYY", " "});
    ImportOutcome outcome = ImportEnterprises(Db(), other + kEnterpriseDatabaseName, places);
    EXPECT_EQ(outcome.sourceRows, 1);
    EXPECT_EQ(outcome.imported, 0);
    EXPECT_FALSE(FindOperator(Db(), "440300999999999"));
}

// The wrong password surfaces as DbError, not as an empty outcome, and no row has been written by
// then: the table keeps the fixture's two.
TEST_F(AddEnterpriseTest, ImportOfAFileUnderAnotherPasswordFailsCleanly) {
    std::string other = folder + "foreign/";
    std::filesystem::create_directories(other);
    {
        velto::Tdbm source;
        source.SetDatabasePassword("another-password");
        source.CreateDatabaseFile(other + kEnterpriseDatabaseName);
    }
    EXPECT_THROW(ImportEnterprises(Db(), other + kEnterpriseDatabaseName, places), platform::db::DbError);
    EXPECT_EQ(Column(Db(), "SELECT COUNT(*) FROM RZ_CZY_XX"), std::vector<std::string>{"2"});
}

// The administrator's password on a program database: made when the row is missing, replaced when it
// is there, kept as a digest only; passwords the login cannot take are refused without a change.
TEST_F(AddEnterpriseTest, TheAdministratorsPasswordIsSetAndReplaced) {
    // Without the row the first case has to create it; the later ones meet an existing row. The
    // cases build on each other, so their order matters: after a refusal Adm-4711-x must still
    // work.
    Db().Execute("DELETE FROM RZ_CZY_XX WHERE YHDM = 'sys'");
    struct Case {
        const char* name;
        std::string password;
        bool accepted;
        const char* works;  // the password that logs "sys" in afterwards
    } cases[] = {
        {"first password", "Adm-4711-x", true, "Adm-4711-x"},
        {"empty", "", false, "Adm-4711-x"},
        {"longer than the login takes", std::string(128, 'a'), false, "Adm-4711-x"},
        {"replaced", "管理员-2", true, "管理员-2"},
        {"longest the login takes", std::string(127, 'b'), true, nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SetAdministratorPassword(Db(), c.password), c.accepted) << c.name;
        const auto rows = Column(Db(), "SELECT DLMM FROM RZ_CZY_XX WHERE YHDM = 'sys'");
        // Exactly one row: a new password replaces the old one and adds no second sys. The test
        // stops here otherwise, since rows[0] is read next.
        ASSERT_EQ(rows.size(), 1u) << c.name;
        // nullptr stands for the case's own password, which is built at run time. 127 characters
        // are accepted, 128 refused.
        const std::string works = c.works ? c.works : c.password;
        EXPECT_EQ(CheckPasswordDigest(rows[0], "sys", works), DigestMatch::Yes) << c.name;
        EXPECT_EQ(rows[0].find(works), std::string::npos) << c.name;
    }
    // The first case created this row, so the check shows that SetAdministratorPassword also
    // grants right 0.
    auto row = FindOperator(Db(), "sys");
    ASSERT_TRUE(row);
    SysParams params;
    params.OperatorRights = row->CZQX;
    EXPECT_TRUE(MayManageAccounts(params));
}

// A new enterprise starts from the installation's network and certification settings (the
// administrator's row of the program database), its certification mode among them.
TEST_F(AddEnterpriseTest, ANewEnterpriseStartsFromTheInstallationsSettings) {
    Db().Execute("INSERT INTO RZ_NET_PARA (SERVER, PORT, INTIME, RZAUTO, SJHOME) VALUES ('rzhost', 8080, 0, 1, 'http://sj')");
    AddEnterprise(Db(), places, {"440300123456789", "深圳甲公司", "0755", "深圳"}, "503172");
    auto own = platform::db::Database::Open(folder + "440300123456789/" + kEnterpriseDatabaseName, kDatabasePassword);
    // With ||, a single NULL column would make the whole result NULL, so one string vouches for
    // all five columns.
    EXPECT_EQ(Column(*own, "SELECT SERVER || '|' || PORT || '|' || INTIME || '|' || RZAUTO || '|' || SJHOME FROM RZ_NET_PARA"),
              std::vector<std::string>{"rzhost|8080|0|1|http://sj"});

    // Without such a row the new database has none either.
    Db().Execute("DELETE FROM RZ_NET_PARA");
    AddEnterprise(Db(), places, {"440300123456780", "深圳丙公司", "0755", "深圳"}, "503172");
    auto other = platform::db::Database::Open(folder + "440300123456780/" + kEnterpriseDatabaseName, kDatabasePassword);
    EXPECT_TRUE(Column(*other, "SELECT INTIME FROM RZ_NET_PARA").empty());
}
