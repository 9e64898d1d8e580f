// The operator login over temporary encrypted program databases: refusals, the administrator and an
// enterprise, the upgrade of an older digest, the initial password, and the silent launcher login.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/win/PrivateProfile.h"
#include "platform/win/Registry.h"
#include "platform/win/SecretStore.h"
#include "platform/text/TextCodec.h"
#include "tests/support/Oracle.h"
#include "tests/velto/mainwindow/accounts/ProgramDatabaseFixture.h"
#include "velto/core/LaunchFields.h"
#include "velto/core/SettingsFile.h"
#include "velto/core/SysParams.h"
#include "velto/mainwindow/accounts/EnterpriseFolder.h"
#include "velto/mainwindow/login/OperatorLogin.h"

using namespace velto;
using namespace accountstest;

namespace {

// Runs the login functions without a dialog against real database files in a temporary folder. A
// test builds a context from the module, the parameters and the launcher fields, calls
// PrepareLogin, and then either InteractiveLogin or LauncherLogin. The results are read back from
// params, from the database the module has open afterwards and from the program database opened
// separately. An enterprise login switches the module to the enterprise's own database, so the two
// log helpers tell which file an entry went to.
constexpr char kEnterprise[] = "440300123456789";
constexpr char kEnterprisePassword[] = "Sz123456";
constexpr char kInitial[] = "503172";

// Computes the digest with the md5sum tool, which makes the expected value independent of the
// program's own code. The tool prints 32 hex digits followed by a file name, hence the cut at 32.
std::string Md5Of(const std::string& text) {
    auto result = testsupport::RunCommand("md5sum", text);
    return result.out.substr(0, 32);
}

class OperatorLoginTest : public ProgramDatabaseTest {
protected:
    void SetUp() override {
        ProgramDatabaseTest::SetUp();
        AddOperator({kEnterprise, "深圳甲公司", "0755", "深圳", MakePasswordDigest(kEnterprise, kEnterprisePassword, 1000),
                     "YNYNYNNN", " "});
        // The module starts closed, so a test that finds a database open afterwards knows that the
        // login steps opened it. AddOperator is unaffected because it uses its own connection.
        module.CloseDatabase();
    }
    LoginContext Context() { return LoginContext{module, params, launch, folder}; }
    // Reads the program database by its path, even when the module has moved on to an enterprise's
    // database. Ordering by rowid gives the entries in the order they were written.
    std::vector<std::string> ProgramLog() { return Column(*Program(), "SELECT CZ FROM RZ_CZRZ ORDER BY rowid"); }
    // Reads the log of the database the module has open now, joined as "operator|action", so the
    // recorded operator is checked too.
    std::vector<std::string> OpenLog() { return Column(Db(), "SELECT YH || '|' || CZ FROM RZ_CZRZ ORDER BY rowid"); }

    SysParams params;
    LaunchFields launch;
};

}  // namespace

TEST_F(OperatorLoginTest, RefusalsLeaveEverythingAsItWas) {
    // Each case is close to a valid login: the wrong password has one digit more than the right
    // one, the unknown code differs from kEnterprise only in its last digit, and "SYS" differs
    // from the administrator's code only in case, with the right password.
    struct Case {
        const char* name;
        const char* code;
        const char* password;
        LoginStatus status;
    } cases[] = {
        {"empty code", "", kEnterprisePassword, LoginStatus::EmptyCode},
        {"wrong password", kEnterprise, "Sz1234567", LoginStatus::Refused},
        {"unknown code", "440300123456780", kEnterprisePassword, LoginStatus::Refused},
        {"administrator in capitals", "SYS", kSysPassword, LoginStatus::Refused},
        {"injection-shaped code", "' OR '1'='1", "x", LoginStatus::Refused},
    };
    // The module and the parameters are shared by all cases, so anything a refused attempt left
    // behind would also show in the cases after it.
    for (const auto& c : cases) {
        auto context = Context();
        // A false result means that preparation had nothing to report; a login is attempted only
        // after that.
        ASSERT_FALSE(PrepareLogin(context)) << c.name;
        LoginOutcome outcome = InteractiveLogin(context, c.code, c.password);
        EXPECT_EQ(outcome.status, c.status) << c.name;
        // The empty code is left out here: it has a status of its own, and only real refusals must
        // carry the message.
        if (c.status == LoginStatus::Refused) {
            ASSERT_TRUE(outcome.message) << c.name;
            EXPECT_EQ(outcome.message->text, "您使用的用户名或口令无效, 无法登录。\n请您与系统管理员联系。");
            EXPECT_EQ(outcome.message->caption, "登录无效");
        }
        // Empty rights show that no operator was taken over. The next two checks show that the
        // working folder and the open database are still those of the program.
        EXPECT_TRUE(params.OperatorRights.empty()) << c.name;
        EXPECT_EQ(params.AppFolder.str(), folder) << c.name;
        EXPECT_EQ(module.DAODatabase1()->Path(), ProgramPath()) << c.name;
    }
    EXPECT_TRUE(ProgramLog().empty());
}

TEST_F(OperatorLoginTest, AdministratorStaysInTheProgramDatabase) {
    auto context = Context();
    PrepareLogin(context);
    LoginOutcome outcome = InteractiveLogin(context, "sys", kSysPassword);
    ASSERT_EQ(outcome.status, LoginStatus::LoggedIn);
    EXPECT_TRUE(outcome.administrator);
    EXPECT_EQ(params.OperatorCode.str(), "sys");
    // The administrator belongs to no enterprise: the taxpayer number stays empty, and the label
    // text checked at the end of this test is empty as well.
    EXPECT_TRUE(params.NSRSBH.empty());
    EXPECT_EQ(params.OperatorRights.str(), "YYYYYYYY");
    EXPECT_EQ(params.AppFolder.str(), folder);
    EXPECT_EQ(module.DAODatabase1()->Path(), ProgramPath());
    EXPECT_EQ(ProgramLog(), std::vector<std::string>{"登录成功"});
    EXPECT_EQ(EnterpriseLabelText(params), "");
}

TEST_F(OperatorLoginTest, EnterpriseWorksInItsOwnFolder) {
    auto context = Context();
    PrepareLogin(context);
    LoginOutcome outcome = InteractiveLogin(context, kEnterprise, kEnterprisePassword);
    ASSERT_EQ(outcome.status, LoginStatus::LoggedIn);
    EXPECT_FALSE(outcome.administrator);
    EXPECT_EQ(params.OperatorCode.str(), kEnterprise);
    EXPECT_EQ(params.OperatorName.str(), "深圳甲公司");
    EXPECT_EQ(params.NSRSBH.str(), kEnterprise);
    EXPECT_EQ(params.BMDM.str(), "0755");
    EXPECT_EQ(params.OperatorRights.str(), "YNYNYNNN");
    // The typed password stays available in clear in the parameters after the login, unlike the
    // table, which holds only a digest.
    EXPECT_EQ(params.EnterprisePassword, kEnterprisePassword);
    EXPECT_EQ(params.AppFolder.str(), folder + kEnterprise + "/");
    EXPECT_EQ(module.DAODatabase1()->Path(), folder + kEnterprise + "/" + kEnterpriseDatabaseName);
    // The fixture created only the program database and the account row, so the enterprise folder,
    // its subfolders and its database all come from this login.
    for (const std::string& sub : EnterpriseSubFolders()) EXPECT_TRUE(Exists(std::string(kEnterprise) + "/" + sub)) << sub;
    EXPECT_EQ(OpenLog(), std::vector<std::string>{std::string(kEnterprise) + "|登录成功"});
    // The success entry belongs to the enterprise's own database; the administrator's log must not
    // receive it.
    EXPECT_TRUE(ProgramLog().empty());
    EXPECT_EQ(EnterpriseLabelText(params), std::string("企业名称：深圳甲公司 | 税号：") + kEnterprise);
}

// Logging in costs the same for an enterprise of a few invoices and one of hundreds of thousands: no
// shared dataset reads the invoice table's rows, and the store's dataset is open on its columns.
TEST_F(OperatorLoginTest, LoginReadsNoInvoiceRows) {
    constexpr int kInvoices = 3000;
    {
        const std::string enterpriseFolder = EnterpriseFolderPath(folder, kEnterprise);
        std::filesystem::create_directories(enterpriseFolder);
        // A separate module fills the file inside this inner block, so it is destroyed before the
        // login opens the same database.
        Tdbm filler;
        // The same password as the fixture's module, because the login opens this file through
        // that module.
        filler.SetDatabasePassword(kDatabasePassword);
        const std::string path = enterpriseFolder + "/" + kEnterpriseDatabaseName;
        filler.CreateDatabaseFile(path);
        filler.ConnectDatabase(path);
        platform::db::Database& db = *filler.DAODatabase1();
        // One transaction around all 3000 inserts avoids a commit for each row, which would make
        // the test slow.
        db.Execute("BEGIN");
        // The values are derived from i to keep the rows distinct: i = 0 gives "key0" and number
        // 10000000, i = 2999 gives "key2999" and 10002999.
        for (int i = 0; i < kInvoices; ++i)
            db.Execute("INSERT INTO RZ_FPDKL_MX (FPID, FPDM, FPHM, FPMW, RZJG, FPLX) VALUES (?, '4400191130', ?, ?, 0, 'Z')",
                       {"key" + std::to_string(i), std::to_string(10000000 + i), "cipher" + std::to_string(i)});
        db.Execute("COMMIT");
    }
    auto context = Context();
    PrepareLogin(context);
    ASSERT_EQ(InteractiveLogin(context, kEnterprise, kEnterprisePassword).status, LoginStatus::LoggedIn);
    // Guards the checks below: against a new, empty database every dataset would hold 0 rows
    // anyway and the test would prove nothing.
    ASSERT_EQ(platform::db::DbValueInteger(Db().QueryValue("SELECT count(*) FROM RZ_FPDKL_MX")), kInvoices)
        << "the login opened the enterprise's own database";
    struct Shared {
        const char* name;
        platform::db::DataSet& rows;
    } shared[] = {{"fpTab", module.fpTab}, {"fpQuery", module.fpQuery}, {"fpmxQuery", module.fpmxQuery},
                  {"YSTab", module.YSTab}, {"YSTable", module.YSTable}, {"wtTab", module.wtTab}};
    // The table holds 3000 rows while each of these datasets holds none, so the login did not load
    // them.
    for (const Shared& s : shared) EXPECT_EQ(s.rows.RecordCount(), 0) << s.name;
    // Zero rows must not mean closed: the dataset has to be active, know its columns and accept
    // changes.
    EXPECT_TRUE(module.fpTab.Active());
    EXPECT_GE(module.fpTab.FieldIndex("HZMW"), 0) << "fpTab shows the invoice table's columns";
    EXPECT_TRUE(module.fpTab.CanModify());
}

TEST_F(OperatorLoginTest, LegacyDigestIsReplacedAfterOneLogin) {
    // The password contains Chinese characters on purpose. They have different bytes in GBK and
    // UTF-8, so the older digest matches only if code and password are joined and converted to GBK
    // first.
    const std::string code = "110101199001011234", password = "Bj-老密码1";
    AddOperator({code, "北京乙公司", "", "", Md5Of(platform::text::Utf8ToGbk(code + password)), "YYYYYYYY", " "});
    auto context = Context();
    PrepareLogin(context);
    // A wrong password must leave the older digest in place; only a successful check may replace
    // it.
    ASSERT_EQ(InteractiveLogin(context, code, "wrong").status, LoginStatus::Refused);
    EXPECT_TRUE(IsLegacyDigest(FindOperator(*Program(), code)->DLMM));

    // This is the only moment the replacement can be made, since the clear password is known just
    // while it is being checked.
    ASSERT_EQ(InteractiveLogin(context, code, password).status, LoginStatus::LoggedIn);
    std::string stored = FindOperator(*Program(), code)->DLMM;
    EXPECT_TRUE(IsSchemeDigest(stored)) << stored;
    EXPECT_EQ(CheckPasswordDigest(stored, code, password), DigestMatch::Yes);

    auto again = Context();
    PrepareLogin(again);
    EXPECT_EQ(InteractiveLogin(again, code, password).status, LoginStatus::LoggedIn);
    // The second login finds the new form already stored and leaves it byte for byte the same, so
    // the row is not rewritten at every login.
    EXPECT_EQ(FindOperator(*Program(), code)->DLMM, stored);
}

TEST_F(OperatorLoginTest, InitialPasswordMustBeReplacedAtTheFirstInteractiveLogin) {
    // The default has to be stored before the login, because that is what marks the account's
    // password as the initial one.
    SetDefaultEnterprisePassword(kInitial);
    const std::string code = "91440300MA5ABCDE1X";
    AddOperator({code, "新公司", "", "", MakePasswordDigest(code, kInitial, 1000), "YYYYYYYY", " "});
    auto context = Context();
    PrepareLogin(context);
    LoginOutcome first = InteractiveLogin(context, code, kInitial);
    ASSERT_EQ(first.status, LoginStatus::MustChangePassword);
    // The password was right, yet no rights are granted: the operator is not logged in until the
    // password has been replaced.
    EXPECT_TRUE(params.OperatorRights.empty());

    // The cases also fix the order of the checks. Three blanks are reported as empty and not as
    // too short, so the blank check comes before the length check. "Gd123" has 5 characters, one
    // below the minimum, while the initial password has 6 and fails only for being the initial
    // one.
    struct Case {
        const char* name;
        const char* password;
        const char* repeated;
        const char* refusal;
    } cases[] = {
        {"blanks only", "   ", "   ", "密码不能为空"},
        {"repetition differs", "Gd123456", "Gd123457", "两次密码不同，请确认"},
        {"too short", "Gd123", "Gd123", "新密码应为6到127位。"},
        {"the initial password again", kInitial, kInitial, "新密码不能与初始密码相同。"},
    };
    // None of these refusals may change the stored digest; the accepted change that follows starts
    // from the same account.
    for (const auto& c : cases) {
        auto refusal = ChangeInitialPassword(context, code, c.password, c.repeated);
        ASSERT_TRUE(refusal) << c.name;
        EXPECT_EQ(refusal->text, c.refusal) << c.name;
    }
    // An empty result means the password was changed. It does not replace the login, which is made
    // separately below with the new password after the old one has been refused.
    EXPECT_FALSE(ChangeInitialPassword(context, code, "Gd123456", "Gd123456"));
    EXPECT_EQ(InteractiveLogin(context, code, kInitial).status, LoginStatus::Refused);
    EXPECT_EQ(InteractiveLogin(context, code, "Gd123456").status, LoginStatus::LoggedIn);
}

TEST_F(OperatorLoginTest, DefaultEnterprisePasswordIsStoredProtected) {
    SetDefaultEnterprisePassword(kInitial);
    std::string file = ProgramHome::Read(folder + "Tessimor.ini");
    // Searches the raw file text, so the password must not appear under any key.
    EXPECT_EQ(file.find(kInitial), std::string::npos);
    EXPECT_EQ(DefaultEnterprisePassword(), kInitial);
    // A value written in clear by an installation is taken once and protected at once.
    platform::win::WriteProfileString("RzSetup", "DefaultEnterprisePassword", "654321", folder + "Tessimor.ini");
    EXPECT_EQ(DefaultEnterprisePassword(), "654321");
    EXPECT_EQ(ProgramHome::Read(folder + "Tessimor.ini").find("654321"), std::string::npos);
    // The second read gets its value from the protected form that the first read wrote back, which
    // shows that the conversion loses nothing.
    EXPECT_EQ(DefaultEnterprisePassword(), "654321");
}

// Adds what a launcher start needs: the default password and launcher fields that are complete
// except for the taxpayer number, which each test sets. The log entry and the enterprise row put
// into the program database serve as markers: they must neither change there nor turn up in a new
// enterprise's database.
class LauncherLoginTest : public OperatorLoginTest {
protected:
    void SetUp() override {
        OperatorLoginTest::SetUp();
        SetDefaultEnterprisePassword(kInitial);
        auto program = Program();
        program->Execute("INSERT INTO RZ_CZRZ (SJ, YH, XM, CZ) VALUES ('2024-01-02 08:00:00', 'sys', '管理员', '增加企业')");
        program->Execute("INSERT INTO RZ_QYINFO (NSRSBH, NSRMC) VALUES (?, '深圳甲公司')", {std::string(kEnterprise)});
        launch.F_Qymc = "演示科技有限公司";
        launch.F_RzSubServer = "http://127.0.0.1:18080";
        launch.F_Czyid = "demo";
        launch.F_szPasswd = "Cert-8899";
    }
};

TEST_F(LauncherLoginTest, UnknownTaxpayerGetsFolderDatabaseAndItsOwnRow) {
    const std::string code = "91110108MA01DEMO8X";
    launch.F_Nsrsbh = code;
    auto context = Context();
    // Preparation comes first for the launcher too; only then does LauncherLogin run, without a
    // typed code or password.
    ASSERT_FALSE(PrepareLogin(context));
    LoginOutcome outcome = LauncherLogin(context);
    ASSERT_EQ(outcome.status, LoginStatus::LoggedIn);

    auto row = FindOperator(*Program(), code);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->YHXM, "演示科技有限公司");
    // The new account gets every right, and its password is the default one, stored as a digest
    // made with its own code.
    EXPECT_EQ(row->CZQX, "YYYYYYYY");
    EXPECT_EQ(CheckPasswordDigest(row->DLMM, code, kInitial), DigestMatch::Yes);
    EXPECT_EQ(params.OperatorRights.str(), "YYYYYYYY");
    // The operator is the one named by the launcher, "demo", while the account row and the folder
    // go by the taxpayer number. The log entry below therefore carries "demo" as well.
    EXPECT_EQ(params.OperatorCode.str(), "demo");
    EXPECT_EQ(params.OperatorName.str(), "演示科技有限公司");
    EXPECT_EQ(params.NSRSBH.str(), code);
    EXPECT_EQ(params.EnterprisePassword, kInitial);
    EXPECT_EQ(params.AppFolder.str(), folder + code + "/");

    // The administrator's log and enterprise row stay in the program database.
    EXPECT_EQ(ProgramLog(), std::vector<std::string>{"增加企业"});
    EXPECT_EQ(Column(*Program(), "SELECT NSRSBH FROM RZ_QYINFO"), std::vector<std::string>{kEnterprise});
    // The new database: its own enterprise row, no accounts, the login in its log.
    EXPECT_EQ(Column(Db(), "SELECT NSRSBH || '|' || NSRMC || '|' || ADDR FROM RZ_QYINFO"),
              std::vector<std::string>{code + "|演示科技有限公司|中国"});
    // The accounts table exists in the new database but is empty, because the account row was
    // written to the program database.
    EXPECT_TRUE(Column(Db(), "SELECT YHDM FROM RZ_CZY_XX").empty());
    EXPECT_EQ(OpenLog(), std::vector<std::string>{"demo|登录成功"});
    for (const std::string& sub : EnterpriseSubFolders()) EXPECT_TRUE(Exists(code + "/" + sub)) << sub;

    // What the launcher handed in went to the settings, protected where it is a password.
    EXPECT_EQ(params.RzServerUrl, "http://127.0.0.1:18080");
    EXPECT_EQ(params.CertificatePassword, "Cert-8899");
    std::string ini = ProgramHome::Read(folder + "Tessimor.ini");
    // The server address is stored readable; only the certificate password has to be absent from
    // the file in clear.
    EXPECT_NE(ini.find("CARZServer=http://127.0.0.1:18080"), std::string::npos);
    EXPECT_EQ(ini.find("Cert-8899"), std::string::npos);
    // The registry is kept in a file inside the test folder here, and the one server address from
    // the launcher is mirrored under both names.
    EXPECT_EQ(platform::win::RegistryReadString(kMirrorRegistryKey, "RZSubServer", folder + "registry.ini"),
              "http://127.0.0.1:18080");
    EXPECT_EQ(platform::win::RegistryReadString(kMirrorRegistryKey, "YSSubServer", folder + "registry.ini"),
              "http://127.0.0.1:18080");
}

TEST_F(LauncherLoginTest, KnownTaxpayerTakesRightsFromItsOwnRow) {
    // The first row of the table is the administrator's, with every right.
    launch.F_Nsrsbh = "440300123456789";
    // The folder exists but has no database in it, so the login has to create the file in a folder
    // it finds already there.
    std::filesystem::create_directories(folder + kEnterprise);
    auto context = Context();
    PrepareLogin(context);
    ASSERT_EQ(LauncherLogin(context).status, LoginStatus::LoggedIn);
    EXPECT_EQ(params.OperatorRights.str(), "YNYNYNNN");
    EXPECT_EQ(params.BMDM.str(), "0755");
    EXPECT_EQ(params.OperatorName.str(), "演示科技有限公司");  // the launcher's name wins
    // Still "sys" and the enterprise: a known taxpayer must not get a second account row.
    EXPECT_EQ(Column(*Program(), "SELECT COUNT(*) FROM RZ_CZY_XX"), std::vector<std::string>{"2"});
    EXPECT_EQ(ProgramLog(), std::vector<std::string>{"增加企业"});
    EXPECT_EQ(module.DAODatabase1()->Path(), folder + kEnterprise + "/" + kEnterpriseDatabaseName);
}

TEST_F(LauncherLoginTest, IncompleteLauncherDataFails) {
    // Each case leaves out one required field and keeps the rest valid, so the failure can come
    // only from the missing one.
    struct Case {
        const char* name;
        const char* nsrsbh;
        const char* qymc;
        const char* server;
    } cases[] = {
        {"no company name", "91110108MA01DEMO8X", "", "http://127.0.0.1:1"},
        {"no server", "91110108MA01DEMO8X", "演示", ""},
    };
    for (const auto& c : cases) {
        launch.F_Nsrsbh = c.nsrsbh;
        launch.F_Qymc = c.qymc;
        launch.F_RzSubServer = c.server;
        auto context = Context();
        PrepareLogin(context);
        LoginOutcome outcome = LauncherLogin(context);
        EXPECT_EQ(outcome.status, LoginStatus::Failed) << c.name;
        EXPECT_TRUE(outcome.message) << c.name;
        // Neither an account nor a folder may remain, so the data has to be checked before
        // anything is created for the taxpayer.
        EXPECT_FALSE(FindOperator(*Program(), c.nsrsbh)) << c.name;
        EXPECT_FALSE(Exists(c.nsrsbh)) << c.name;
    }
}

TEST_F(LauncherLoginTest, LauncherProxyGoesToConfigWithItsPasswordProtected) {
    launch.F_Nsrsbh = "91110108MA01DEMO8X";
    launch.F_fDLlogin = "Y";
    launch.F_DLserverIP = "127.0.0.1";
    launch.F_DLserverPort = "40000";
    launch.F_ProxyUserName = "proxyuser";
    launch.F_ProxyPassword = "Px-secret-1";
    auto context = Context();
    // No login follows: the preparation alone takes the proxy over, both into the parameters and
    // into config.ini. The port arrives as the text "40000" and becomes a number in params.
    PrepareLogin(context);
    EXPECT_EQ(params.PROXY.str(), "127.0.0.1");
    EXPECT_EQ(params.XPORT, 40000);
    const std::string config = folder + "config.ini";
    EXPECT_EQ(platform::win::GetProfileString("CODE", "ProxyServer", "", 255, config), "127.0.0.1");
    EXPECT_EQ(platform::win::GetProfileString("CODE", "ProxyPort", "", 255, config), "40000");
    EXPECT_EQ(platform::win::GetProfileString("CODE", "ProxyUserName", "", 255, config), "proxyuser");
    EXPECT_EQ(ProgramHome::Read(config).find("Px-secret-1"), std::string::npos);
    // Reading through the protected-setting function returns the original text that the raw file
    // must not show.
    EXPECT_EQ(ReadProtectedSetting(config, "CODE", "ProxyPassword", 127, false), "Px-secret-1");

    // Address and port are still filled in the launcher fields, but "N" switches them off. The
    // same params object is used again, so the earlier proxy has to be cleared and the port has to
    // go back to 80.
    launch.F_fDLlogin = "N";
    auto again = Context();
    PrepareLogin(again);
    EXPECT_TRUE(params.PROXY.empty());
    EXPECT_EQ(params.XPORT, 80);
}
