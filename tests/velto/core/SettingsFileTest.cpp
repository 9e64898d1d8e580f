// Tessimor.ini to and from the settings record over fixture files made here: a missing file, every
// key, the forced values, the region rules, the registry mirror and its markers, the exchange with
// the launcher's values, protected passwords and the service key.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "platform/text/TextCodec.h"
#include "platform/win/PrivateProfile.h"
#include "platform/win/Registry.h"
#include "platform/win/SecretStore.h"
#include "tests/support/Oracle.h"
#include "tests/velto/core/ProgramHome.h"
#include "velto/core/Base64.h"
#include "velto/core/SettingsFile.h"
#include "velto/service/RequestEncoding.h"

using namespace velto;

using platform::text::Utf8ToGbk;
using platform::win::GetProfileString;
using platform::win::RegistryReadString;
using testsupport::RunCommand;
using testsupport::ShellQuote;

namespace {

// Exercises LoadSettings, SaveSettings and SavePasswordSetting on real files in a private
// ProgramHome. A test writes Tessimor.ini through WriteIni, runs a load or save, and then looks at
// the SysParams and LaunchFields records, at the file through Key, and at the registry store
// through Registry. LoadSettings works in both directions: values the launcher already put into
// the records are written to the file, and empty ones are read from it. Key returns "<missing>"
// for an absent key, so absent and empty stay distinct.
std::string Key(const ProgramHome& home, const std::string& key, const std::string& section = "RzSetup") {
    return GetProfileString(section, key, "<missing>", 4096, home.Folder() + "Tessimor.ini");
}

// An empty optional means the value was never mirrored, which the marker cases rely on to tell
// "not copied" from "copied as empty".
std::optional<std::string> Registry(const ProgramHome& home, const std::string& name) {
    return RegistryReadString("SOFTWARE\\VIDO_r_O", name, home.Folder() + "registry.ini");
}

// The literals here are UTF-8 but the settings file is GBK, so the text is converted before it is
// written. Otherwise the Chinese values would read back garbled.
void WriteIni(const ProgramHome& home, const std::string& utf8) { home.Write("Tessimor.ini", Utf8ToGbk(utf8)); }

}  // namespace

TEST(LoadSettings, MissingFileLeavesInitialValuesButTheForcedOnes) {
    ProgramHome home;
    SysParams p;
    LaunchFields launch;
    // An empty password is what makes the load read the stored one; a filled one would be written
    // to the file.
    p.CertificatePassword = "";  // the launcher gave none
    LoadSettings(p, launch);
    SysParams initial;
    // The real-time switches are forced to 1 on each load, whatever the record or file holds.
    EXPECT_EQ(p.IntimeMode, 1);
    EXPECT_EQ(p.YsIntime, 1);
    EXPECT_EQ(p.PrintCompare, 0);
    EXPECT_EQ(p.CertificatePassword, "");
    EXPECT_EQ(p.RzServerUrl, "");
    EXPECT_EQ(p.YsServerUrl, "");
    EXPECT_EQ(launch.F_DLserverIP, "");
    EXPECT_EQ(launch.F_fDLlogin, "");
    EXPECT_EQ(p.AntiCopy, initial.AntiCopy);
    EXPECT_EQ(p.AutoCommit, initial.AutoCommit);
    EXPECT_EQ(p.NetSubmit, initial.NetSubmit);
    EXPECT_EQ(p.Rzfs, initial.Rzfs);
    EXPECT_EQ(p.AcceptVersion, initial.AcceptVersion);
    // This flag is on by default and goes off only for an AH region without "GS" at characters 5
    // and 6, so a missing region leaves it at 1.
    EXPECT_EQ(p.AreaAHGS, 1);
    EXPECT_EQ(p.AreaGD + p.AreaCQ + p.AreaGDDT + p.AreaGDIP + p.AreaCZ + p.AreaCZGS + p.AreaAH, 0);
    EXPECT_EQ(p.FpImage.str(), kDefaultFpImage);
    EXPECT_EQ(p.ScannerModelName.str(), "");
    EXPECT_EQ(p.PaperWidth, 210);
    EXPECT_EQ(p.BotmMargin, 5);
    EXPECT_EQ(p.YsOperatorCode, "rasmolin");
    EXPECT_EQ(p.YsOperatorPassword, "");
    EXPECT_TRUE(home.Files().empty()) << "a load without launcher values writes nothing";
}

TEST(LoadSettings, ReadsEveryKey) {
    ProgramHome home;
    // Names in other cases than the program's: the profile calls ignore case.
    WriteIni(home,
             "[RZSETUP]\r\nanticopy=1\r\nVeriDiko=1\r\nRzIntime=0\r\nYsIntime=0\r\nAutoCommit=0\r\nAutosave=5\r\n"
             "NetSubmit=0\r\nRzIntimeover=6\r\nZzsIsAcceptVersion=1\r\nYsIsAcceptVersion=1\r\nIsHutongVersion=2\r\n"
             "UsekeydatAsUp=1\r\nCARZServer=https://rz.example:8443/wlrz\r\nF_DLserverIP=10.1.2.3\r\n"
             "F_DLserverPort=40000\r\nF_ProxyUserName=代理用户\r\nF_DL=Y\r\nRzfs=0\r\ndybd=0\r\nArea=CQ\r\n"
             "fdisposaltype=1\r\nFromFile=1\r\nFpImage=D:\\图像\\B0002.tif\r\nPdfReport=1\r\n"
             "[dysetup]\r\nPaperWidth=100\r\nPaperHight=200\r\nPaperSplit=3\r\nLeftMargin=4\r\nRghtMargin=5\r\n"
             "ToptMargin=6\r\nBotmMargin=7\r\n");
    SysParams p;
    LaunchFields launch;
    LoadSettings(p, launch);
    // Some expected values differ from the file. RzIntime and YsIntime are 0 there but forced to
    // 1, Autosave=5 is reduced to 1, and dybd=0 switches PrintCompare on. AcceptVersion has no key
    // in this file and takes its 2 from IsHutongVersion.
    struct Case { const char* name; int value; int expected; } ints[] = {
        {"AntiCopy", p.AntiCopy, 1}, {"VeriDiko", p.VeriDiko, 1}, {"IntimeMode forced", p.IntimeMode, 1},
        {"YsIntime forced", p.YsIntime, 1}, {"AutoCommit", p.AutoCommit, 0}, {"Autosave not 0", p.Autosave, 1},
        {"NetSubmit", p.NetSubmit, 0}, {"RzIntimeover", p.RzIntimeover, 6}, {"ZzsIsAcceptVersion", p.ZzsIsAcceptVersion, 1},
        {"YsIsAcceptVersion", p.YsIsAcceptVersion, 1}, {"IsHutongVersion", p.IsHutongVersion, 2},
        {"UsekeydatAsUp", p.UsekeydatAsUp, 1}, {"AcceptVersion from IsHutongVersion", p.AcceptVersion, 2},
        {"Rzfs", p.Rzfs, 0}, {"PrintCompare", p.PrintCompare, 1}, {"AreaCQ", p.AreaCQ, 1},
        {"fdisposaltype", p.fdisposaltype, 1}, {"FromFile", p.FromFile, 1}, {"PdfReport", p.PdfReport, 1},
        {"PaperWidth", p.PaperWidth, 100}, {"PaperHight", p.PaperHight, 200}, {"PaperSplit", p.PaperSplit, 3},
        {"LeftMargin", p.LeftMargin, 4}, {"RghtMargin", p.RghtMargin, 5}, {"ToptMargin", p.ToptMargin, 6},
        {"BotmMargin", p.BotmMargin, 7},
    };
    for (const Case& c : ints) EXPECT_EQ(c.value, c.expected) << c.name;
    EXPECT_EQ(p.RzServerUrl, "https://rz.example:8443/wlrz");
    // The file has a single server address, CARZServer, which fills both server fields.
    EXPECT_EQ(p.YsServerUrl, "https://rz.example:8443/wlrz");
    EXPECT_EQ(launch.F_DLserverIP, "10.1.2.3");
    EXPECT_EQ(launch.F_DLserverPort, "40000");
    EXPECT_EQ(launch.F_ProxyUserName, "代理用户");
    EXPECT_EQ(launch.F_fDLlogin, "Y");
    EXPECT_EQ(p.FpImage.str(), "D:\\图像\\B0002.tif");
    EXPECT_EQ(p.ScannerModelName.str(), "图像文件");
}

TEST(LoadSettings, AbsentKeysKeepCurrentValuesAndNonNumbersReadZero) {
    ProgramHome home;
    WriteIni(home, "[RzSetup]\r\nAcceptVersion=1\r\nNetSubmit=abc\r\nCARZServer=http://a\r\n");
    SysParams p;
    LaunchFields launch;
    // These values are set before the load and have no key in the file, so they must come through
    // unchanged.
    p.AntiCopy = 1;
    p.AutoCommit = 0;
    p.Rzfs = 1;
    p.PaperWidth = 333;
    p.IsHutongVersion = 2;
    LoadSettings(p, launch);
    EXPECT_EQ(p.AntiCopy, 1);
    EXPECT_EQ(p.AutoCommit, 0);
    EXPECT_EQ(p.Rzfs, 1);
    EXPECT_EQ(p.PaperWidth, 333);
    // AcceptVersion has its own key here, and that wins over the 2 held in IsHutongVersion.
    EXPECT_EQ(p.AcceptVersion, 1);
    // A key that is present but not a number counts as 0; it does not fall back to the current
    // value as an absent key does.
    EXPECT_EQ(p.NetSubmit, 0);
}

// Regions are matched by their leading characters. "IP" must directly follow "GD", so GDIPX sets
// the IP flag but GDDTIP does not. "CZ01GS" has "GS" at characters 5 and 6 and sets both CZ flags,
// while "CZGS" sets only the first. PrintCompare needs dybd to be exactly "0"; an empty value
// gives 0.
TEST(LoadSettings, AreaRules) {
    struct Case {
        const char* area;
        const char* dybd;
        int gd, gddt, gdip, cq, cz, czgs, ah, ahgs, printCompare;
    } cases[] = {
        {"GD", "0", 1, 0, 0, 0, 0, 0, 0, 1, 1},
        {"GDDT", "0", 1, 1, 0, 0, 0, 0, 0, 1, 0},  // no print comparison in GDDT even with dybd "0"
        {"GDIPX", "1", 1, 0, 1, 0, 0, 0, 0, 1, 0},
        {"GDDTIP", "", 1, 1, 0, 0, 0, 0, 0, 1, 0},
        {"CQ", "0", 0, 0, 0, 1, 0, 0, 0, 1, 1},
        {"CZ01GS", "0", 0, 0, 0, 0, 1, 1, 0, 1, 1},
        {"CZ01XX", "0", 0, 0, 0, 0, 1, 0, 0, 1, 1},
        {"CZGS", "0", 0, 0, 0, 0, 1, 0, 0, 1, 1},   // "GS" must stand at characters 5 and 6
        {"AH01GS", "0", 0, 0, 0, 0, 0, 0, 1, 1, 1},
        {"AH", "0", 0, 0, 0, 0, 0, 0, 1, 0, 1},
        {"gd", "0", 0, 0, 0, 0, 0, 0, 0, 1, 1},    // case-sensitive
        {"", "1", 0, 0, 0, 0, 0, 0, 0, 1, 0},
    };
    for (const Case& c : cases) {
        // Each case needs a new folder and new records, because region flags once set are not
        // cleared by a later load.
        ProgramHome home;
        WriteIni(home, std::string("[RzSetup]\r\nArea=") + c.area + "\r\ndybd=" + c.dybd + "\r\n");
        SysParams p;
        LaunchFields launch;
        LoadSettings(p, launch);
        EXPECT_EQ(p.AreaGD, c.gd) << c.area;
        EXPECT_EQ(p.AreaGDDT, c.gddt) << c.area;
        EXPECT_EQ(p.AreaGDIP, c.gdip) << c.area;
        EXPECT_EQ(p.AreaCQ, c.cq) << c.area;
        EXPECT_EQ(p.AreaCZ, c.cz) << c.area;
        EXPECT_EQ(p.AreaCZGS, c.czgs) << c.area;
        EXPECT_EQ(p.AreaAH, c.ah) << c.area;
        EXPECT_EQ(p.AreaAHGS, c.ahgs) << c.area;
        EXPECT_EQ(p.PrintCompare, c.printCompare) << c.area;
        EXPECT_EQ(p.ScannerUnavailable, c.gddt) << c.area << ": no scanner in GDDT";
    }
}

// All loads share one record. GDDT sets two flags that outlast the later regions, and CZ01GS sets
// both CZ flags. CZ01 then clears only the GS one, since that flag is worked out again on the
// load. An unknown region clears nothing.
TEST(LoadSettings, RegionFlagsStayForTheRunButTheGsFlagsAreSetAnew) {
    ProgramHome home;
    SysParams p;
    LaunchFields launch;
    WriteIni(home, "[RzSetup]\r\nArea=GDDT\r\n");
    LoadSettings(p, launch);
    WriteIni(home, "[RzSetup]\r\nArea=CZ01GS\r\n");
    LoadSettings(p, launch);
    WriteIni(home, "[RzSetup]\r\nArea=CZ01\r\n");
    LoadSettings(p, launch);
    EXPECT_EQ(p.AreaGD, 1);
    EXPECT_EQ(p.AreaGDDT, 1);
    EXPECT_EQ(p.AreaCZ, 1);
    EXPECT_EQ(p.AreaCZGS, 0);
    WriteIni(home, "[RzSetup]\r\nArea=XX\r\n");
    LoadSettings(p, launch);
    EXPECT_EQ(p.AreaCZ, 1);
}

// An address of more than 4 characters that lacks its marker is copied to the registry as it
// stood, and the marker is then put before it in the file. The marker stops a second copy. Region
// SC uses "my_" where the others use "zx_", so a value that starts with "zx_" still counts as
// unmarked there and ends up with both.
TEST(LoadSettings, MirrorMarkers) {
    struct Case {
        const char* name;
        std::string file;
        const char* key;
        std::string fileAfter;
        const char* registryValue;
        std::optional<std::string> registry;
    } cases[] = {
        {"4 characters", "JsIP=abcd", "JsIP", "abcd", "RZSubServer", std::nullopt},
        {"already marked", "JsIP=zx_http://10.0.0.1", "JsIP", "zx_http://10.0.0.1", "RZSubServer", std::nullopt},
        {"unmarked", "JsIP=http://10.0.0.1", "JsIP", "zx_http://10.0.0.1", "RZSubServer", "http://10.0.0.1"},
        {"5 characters", "JsIP=abcde", "JsIP", "zx_abcde", "RZSubServer", "abcde"},
        {"GD certification", "Area=GD\r\nGdIP=http://gd.rz", "GdIP", "zx_http://gd.rz", "RZSubServer", "http://gd.rz"},
        {"GD transport", "Area=GD\r\nGdYsfpIP=http://gd.ys", "GdYsfpIP", "zx_http://gd.ys", "YSSubServer", "http://gd.ys"},
        {"GD keys outside GD", "Area=CQ\r\nGdIP=http://gd.rz", "GdIP", "http://gd.rz", "RZSubServer", std::nullopt},
        {"SC certification", "Area=SC\r\nScIP=http://sc.rz", "ScIP", "my_http://sc.rz", "RZSubServer", "http://sc.rz"},
        {"SC transport", "Area=SC\r\nScYsfpIP=http://sc.ys", "ScYsfpIP", "my_http://sc.ys", "YSSubServer", "http://sc.ys"},
        {"SC with the other marker", "Area=SC\r\nScIP=zx_http://sc", "ScIP", "my_zx_http://sc", "RZSubServer", "zx_http://sc"},
        {"begins with SC only", "Area=SCX\r\nScIP=http://sc.rz", "ScIP", "http://sc.rz", "RZSubServer", std::nullopt},
    };
    for (const Case& c : cases) {
        ProgramHome home;
        WriteIni(home, "[RzSetup]\r\n" + c.file + "\r\n");
        int menuShown = 0;
        // The handler is held outside the records and refers to a counter local to this iteration.
        // It has to be reset after the load, or a later load could call it when the counter is
        // gone.
        SetFixedAssetMenuHandler([&] { ++menuShown; });
        SysParams p;
        LaunchFields launch;
        LoadSettings(p, launch);
        SetFixedAssetMenuHandler(nullptr);
        EXPECT_EQ(Key(home, c.key), c.fileAfter) << c.name;
        EXPECT_EQ(Registry(home, c.registryValue), c.registry) << c.name;
        // Only the exact region SC shows the menu. Including the "\r" in the prefix keeps
        // "Area=SCX" from counting as SC.
        EXPECT_EQ(menuShown, std::string(c.file).rfind("Area=SC\r", 0) == 0 ? 1 : 0) << c.name;
    }
}

TEST(LoadSettings, MirrorFailureLeavesTheValueUnmarked) {
    ProgramHome home;
    WriteIni(home, "[RzSetup]\r\nJsIP=http://10.0.0.1\r\n");
    // A directory with the store's name makes writing it fail without any change to permissions.
    std::filesystem::create_directory(home.Folder() + "registry.ini");  // the store cannot be written
    SysParams p;
    LaunchFields launch;
    LoadSettings(p, launch);
    // The marker may be written only after the registry copy succeeded. Marked too early, the
    // address would look mirrored and the next load would skip it.
    EXPECT_EQ(Key(home, "JsIP"), "http://10.0.0.1");
    std::filesystem::remove(home.Folder() + "registry.ini");
    LoadSettings(p, launch);
    EXPECT_EQ(Key(home, "JsIP"), "zx_http://10.0.0.1") << "the next load tries again";
}

// Covers the round trip: the first load stores what the launcher supplied, and the second, with
// empty records, reads it back.
TEST(LoadSettings, LauncherValuesAreWrittenBackWithProtectedPasswords) {
    ProgramHome home;
    SysParams p;
    LaunchFields launch;
    p.CertificatePassword = "证书Secret1";
    p.RzServerUrl = "http://rz.launcher";
    launch.F_fDLlogin = "Y";
    launch.F_DLserverIP = "10.9.9.9";
    launch.F_DLserverPort = "40000";
    launch.F_ProxyUserName = "pu";
    launch.F_ProxyPassword = "ProxySecret2";
    LoadSettings(p, launch);
    EXPECT_EQ(Key(home, "CARZServer"), "http://rz.launcher");
    EXPECT_EQ(Key(home, "F_DLserverIP"), "10.9.9.9");
    EXPECT_EQ(Key(home, "F_DLserverPort"), "40000");
    EXPECT_EQ(Key(home, "F_ProxyUserName"), "pu");
    EXPECT_EQ(Key(home, "F_DL"), "Y");
    // Key returns the raw file text, so this checks the stored form; the plain password is checked
    // only after the second load.
    EXPECT_TRUE(platform::win::SecretStore::LooksProtected(Key(home, "PWD")));
    EXPECT_TRUE(platform::win::SecretStore::LooksProtected(Key(home, "F_ProxyPassword")));

    // A later start without launcher values reads them back.
    SysParams later;
    LaunchFields laterLaunch;
    // Without this the record would count as carrying a launcher password, and the load would
    // write instead of read.
    later.CertificatePassword = "";
    LoadSettings(later, laterLaunch);
    EXPECT_EQ(later.CertificatePassword, "证书Secret1");
    EXPECT_EQ(later.RzServerUrl, "http://rz.launcher");
    EXPECT_EQ(later.YsServerUrl, "http://rz.launcher");
    EXPECT_EQ(laterLaunch.F_ProxyPassword, "ProxySecret2");
    EXPECT_EQ(laterLaunch.F_DLserverPort, "40000");
    EXPECT_EQ(laterLaunch.F_fDLlogin, "Y");

    // Without the proxy switch only F_DL = "N" is written.
    launch.F_fDLlogin = "N";
    launch.F_DLserverIP = "changed";
    LoadSettings(p, launch);
    // Switching the proxy off keeps the stored address, so "changed" never reaches the file and
    // the old settings are there when it is switched on again.
    EXPECT_EQ(Key(home, "F_DL"), "N");
    EXPECT_EQ(Key(home, "F_DLserverIP"), "10.9.9.9");
}

TEST(LoadSettings, LegacyClearPasswordsAreReadOnceAndRewrittenProtected) {
    ProgramHome home;
    // The two old forms differ: PWD is Base64 over GBK text, while F_ProxyPassword stands in the
    // file as plain text. The load has to accept both.
    std::string legacyPwd = Base64EncodeText(Utf8ToGbk("旧证书口令"));
    WriteIni(home, "[RzSetup]\r\nPWD=" + legacyPwd + "\r\nF_ProxyPassword=oldProxyPw\r\nCARZServer=http://x\r\n");
    SysParams p;
    LaunchFields launch;
    p.CertificatePassword = "";
    LoadSettings(p, launch);
    EXPECT_EQ(p.CertificatePassword, "旧证书口令");
    EXPECT_EQ(launch.F_ProxyPassword, "oldProxyPw");
    // Searching the raw bytes covers the whole file, so an old value left behind under another key
    // or on a second line would be found too.
    std::string bytes = ProgramHome::Read(home.Folder() + "Tessimor.ini");
    EXPECT_EQ(bytes.find(legacyPwd), std::string::npos);
    EXPECT_EQ(bytes.find("oldProxyPw"), std::string::npos);
    EXPECT_TRUE(platform::win::SecretStore::LooksProtected(Key(home, "PWD")));

    SysParams again;
    LaunchFields againLaunch;
    // The second load meets the protected forms written by the first and must give the same
    // passwords.
    again.CertificatePassword = "";
    LoadSettings(again, againLaunch);
    EXPECT_EQ(again.CertificatePassword, "旧证书口令");
    EXPECT_EQ(againLaunch.F_ProxyPassword, "oldProxyPw");

    // A protected value whose key file is gone is not taken for a legacy value.
    std::filesystem::remove(home.Folder() + "secret.key");
    SysParams lost;
    LaunchFields lostLaunch;
    lost.CertificatePassword = "";
    LoadSettings(lost, lostLaunch);
    // When a protected value can't be opened, the password is empty. Taking the protected text
    // itself as an old clear value would send it on as the password.
    EXPECT_EQ(lost.CertificatePassword, "");
    EXPECT_EQ(lostLaunch.F_ProxyPassword, "");
}

TEST(LoadSettings, ServiceKeyFromTheFile) {
    ProgramHome home;
    // The service key is kept outside the settings records and outlasts a test, so it is cleared
    // first to keep a key from an earlier test out of the result.
    ClearServiceKey();
    const std::string n = "c84f723115037f01b717673a92e9e12cc60a5a5c56eae980aa1ad42c6a0d2391";
    WriteIni(home, "[RzSetup]\r\nServiceKeyN=" + n + "\r\nServiceKeyE=010001\r\n");
    SysParams p;
    LaunchFields launch;
    LoadSettings(p, launch);
    std::optional<ServiceKey> key = CurrentServiceKey();
    ASSERT_TRUE(key);
    ServiceKey expected;
    ASSERT_TRUE(ServiceKeyFromHex(n, "010001", expected));
    // The keys are compared through what they produce: the same text and the same third argument
    // must give the same encoded request.
    EXPECT_EQ(EncodeRequestWith("abc", *key, "0123abcd"), EncodeRequestWith("abc", expected, "0123abcd"));
    // Without this the key loaded above would still be current, and the check on the bad key could
    // not tell it from a newly accepted one.
    ClearServiceKey();

    WriteIni(home, "[RzSetup]\r\nServiceKeyN=zz\r\nServiceKeyE=010001\r\n");
    LoadSettings(p, launch);
    EXPECT_FALSE(CurrentServiceKey()) << "a bad key is not taken";
}

TEST(SaveSettings, WritesTheRunTimeKeysThatPythonReads) {
    ProgramHome home;
    // The two existing keys are not among those SaveSettings writes. They must survive with their
    // values and stay ahead of the added ones.
    WriteIni(home, "[RzSetup]\r\nAppTitle=标题\r\nArea=GD\r\n");
    SysParams p;
    p.FpImage = "C:\\影像\\A.tif";
    p.IntimeMode = 0;
    p.YsIntime = 1;
    p.AutoCommit = 0;
    p.Autosave = 1;
    p.NetSubmit = 0;
    p.RzIntimeover = 3;
    p.fdisposaltype = 1;
    p.Rzfs = 0;
    p.PrintCompare = 1;
    p.PaperWidth = -12;
    p.BotmMargin = 9;
    SaveSettings(p);
    // The file is read by an independent parser, so a mistake shared by the program's own reader
    // and writer can't hide. Setting optionxform to str keeps the case of the key names, which
    // configparser would otherwise turn to lower case, and interpolation is off so that a percent
    // sign stays plain text.
    std::string script =
        "import configparser,sys\n"
        "c=configparser.ConfigParser(interpolation=None)\n"
        "c.optionxform=str\n"
        "c.read(sys.argv[1],encoding='gbk')\n"
        "for s in c.sections():\n"
        "  for k,v in c[s].items(): sys.stdout.buffer.write((s+'.'+k+'='+v+'\\n').encode('utf-8'))\n";
    auto r = RunCommand("python3 -c " + ShellQuote(script) + " " + ShellQuote(home.Folder() + "Tessimor.ini"));
    // The comparison fixes the order of keys and sections as well as the values. dybd is the
    // inverse of PrintCompare, so 1 is stored as 0. RzIntime=0 is saved as held, although a load
    // forces it back to 1.
    EXPECT_EQ(r.out,
              "RzSetup.AppTitle=标题\nRzSetup.Area=GD\nRzSetup.FpImage=C:\\影像\\A.tif\nRzSetup.RzIntime=0\n"
              "RzSetup.YsIntime=1\nRzSetup.AutoCommit=0\nRzSetup.Autosave=1\nRzSetup.NetSubmit=0\n"
              "RzSetup.RzIntimeover=3\nRzSetup.fdisposaltype=1\nRzSetup.Rzfs=0\nRzSetup.dybd=0\n"
              "DySetup.PaperWidth=-12\nDySetup.PaperHight=297\nDySetup.PaperSplit=0\nDySetup.LeftMargin=20\n"
              "DySetup.RghtMargin=10\nDySetup.ToptMargin=8\nDySetup.BotmMargin=9\n");
    p.PrintCompare = 0;
    SaveSettings(p);
    EXPECT_EQ(Key(home, "dybd"), "1");

    SysParams back;
    LaunchFields launch;
    LoadSettings(back, launch);
    EXPECT_EQ(back.PaperWidth, -12);
    EXPECT_EQ(back.RzIntimeover, 3);
    EXPECT_EQ(back.FpImage.str(), "C:\\影像\\A.tif");
    // The stored dybd of 1 turns back into 0, which shows that load and save invert the value in
    // the same way.
    EXPECT_EQ(back.PrintCompare, 0);
}

TEST(SaveSettings, WriteIniIntAndFileSize) {
    ProgramHome home;
    std::string path = home.Folder() + "x.ini";
    // The smallest int is written as a subtraction because 2147483648 does not fit an int before
    // the minus sign is applied.
    WriteIniInt("S", "neg", -2147483647 - 1, path);
    WriteIniInt("S", "pos", 42, path);
    EXPECT_EQ(ProgramHome::Read(path), "[S]\r\nneg=-2147483648\r\npos=42\r\n");
    // The 30 bytes are 5 for "[S]", 17 for the neg line and 8 for the pos line, each with its two
    // line-end bytes.
    EXPECT_EQ(FileSizeOf(path), 30);
    // A missing file counts as size 0, so the result alone does not tell it from an empty file.
    EXPECT_EQ(FileSizeOf(home.Folder() + "missing"), 0);
    // The list starts with an entry to show that the call empties it even when it reports no
    // entries.
    std::vector<std::string> names{"stale"};
    EXPECT_EQ(ListDialUpEntries(names, 8), 0);
    EXPECT_TRUE(names.empty());
}

TEST(SavePasswordSetting, WritesTheEnterpriseCopyProtected) {
    ProgramHome home;
    std::filesystem::create_directory(home.Folder() + "110101");
    SysParams p;
    // The file goes to AppFolder, here a subfolder of the program folder. The path ends in "/"
    // because the file name is joined directly to it.
    p.AppFolder = home.Folder() + "110101/";
    p.EnterprisePassword = "企业Secret3";
    SavePasswordSetting(p);
    std::string path = home.Folder() + "110101/Tessimor.ini";
    std::string stored = GetProfileString("RzSetup", "PassWord", "", 4096, path);
    EXPECT_TRUE(platform::win::SecretStore::LooksProtected(stored));
    // The protected text is opened with the store of the program folder, although the ini file
    // lies in the subfolder. The setting's name is passed along with it.
    EXPECT_EQ(platform::win::SecretStore::ForProgramFolder().Unprotect(stored, "PassWord").value_or("?"), "企业Secret3");
    EXPECT_FALSE(home.Exists("Tessimor.ini")) << "the program folder's file is not touched";
    // An empty password is stored as an empty value and not as a protected text. It replaces the
    // earlier one in place, so no trace of that stays in the file.
    p.EnterprisePassword = "";
    SavePasswordSetting(p);
    EXPECT_EQ(ProgramHome::Read(path), "[RzSetup]\r\nPassWord=\r\n");
}
