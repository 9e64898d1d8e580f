// Quarn's command line against parameters built by Python (base64 over GBK) as an independent maker.
#include "quarn/app/CallParams.h"

#include <gtest/gtest.h>

#include "platform/win/IniFile.h"
#include "platform/win/SecretStore.h"
#include "quarn/app/QuarnShared.h"
#include "tests/quarn/app/QuarnFixture.h"
#include "tests/support/Oracle.h"

using namespace testsupport;

namespace {

// "$" + code + Base64(GBK of the fields joined by "</>") + "$", made by Python.
std::string PythonParam(const std::vector<std::string>& fields, const std::string& code = "01",
                        bool open = true, bool close = true) {
    // The separator goes before each field but the first, so thirteen fields give twelve "</>" and
    // an empty field still keeps its place.
    std::string joined;
    for (std::size_t i = 0; i < fields.size(); ++i) joined += (i ? "</>" : "") + fields[i];
    std::string script =
        "import base64,sys; t=sys.stdin.buffer.read().decode('utf-8').encode('gbk');"
        "sys.stdout.write(base64.b64encode(t).decode())";
    // The fields reach Python through standard input, so the quote in cert'pw never meets the
    // shell; only the fixed script needs quoting.
    CommandResult r = RunCommand("python3 -c " + ShellQuote(script), joined);
    EXPECT_EQ(r.exitCode, 0);
    return std::string(open ? "$" : "") + code + r.out + (close ? "$" : "");
}

// Thirteen fields whose order matters: 0 is the taxpayer number, 1 the company name, 2 the
// province index, 3 the certificate password, 8 the proxy switch, and 9 to 12 the proxy's server,
// port, user and password. The tests below change fields by these positions.
std::vector<std::string> Fields(const std::string& proxySwitch = "Y") {
    return {"91110000600037341X", "测试外贸有限公司", "11", "cert'pw", "f4", "f5", "f6", "f7",
            proxySwitch, "proxy.local", "3128", "代理用户", "proxy-secret"};
}

class CallParams : public quarntest::QuarnFolder {};

TEST_F(CallParams, ParameterTable) {
    struct Case {
        const char* name;
        std::string param;
        bool accepted;
    };
    // The count must be exactly thirteen: one field fewer or one more is refused even though the
    // rest is well formed.
    std::vector<std::string> twelve = Fields();
    twelve.pop_back();
    std::vector<std::string> fourteen = Fields();
    fourteen.push_back("x");
    std::vector<std::string> noNumber = Fields();
    noNumber[0] = "";
    std::vector<std::string> noProvince = Fields();
    noProvince[2] = "";
    std::vector<std::string> emptyOthers = Fields();
    // Positions 0 and 2 stay filled because they are the required ones. Positions 4 to 7 keep
    // their placeholder text, so this case proves nothing about them being empty.
    for (int i : {1, 3, 8, 9, 10, 11, 12}) emptyOthers[i] = "";
    const Case cases[] = {
        {"launcher code 01", PythonParam(Fields()), true},
        {"any other code", PythonParam(Fields(), "7Z"), true},
        {"twelve fields", PythonParam(twelve), false},
        {"fourteen fields", PythonParam(fourteen), false},
        {"no opening $", PythonParam(Fields(), "01", false, true), false},
        {"no closing $", PythonParam(Fields(), "01", true, false), false},
        {"empty taxpayer number", PythonParam(noNumber), false},
        {"empty province index", PythonParam(noProvince), false},
        {"other fields empty", PythonParam(emptyOthers), true},
        {"not Base64 at all", "$01!!!!$", false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(quarn::GetCallParams(c.param), c.accepted);
    }
}

TEST_F(CallParams, FieldsReachTheirGlobalsEvenWhenRejectedLater) {
    ASSERT_TRUE(quarn::GetCallParams(PythonParam(Fields())));
    EXPECT_EQ(quarn::F_Nsrsbh, "91110000600037341X");
    EXPECT_EQ(quarn::F_Qymc, "测试外贸有限公司");
    EXPECT_EQ(quarn::F_Sfxh, "11");
    EXPECT_EQ(quarn::F_Zskl, "cert'pw");
    EXPECT_EQ(quarn::F_ProxyUserName, "代理用户");
    // The second parameter fails on its empty province index, yet its company name has already
    // replaced the first one. After a false result the globals may hold a mix of old and new
    // values, so a caller must not rely on them.
    std::vector<std::string> noProvince = Fields();
    noProvince[2] = "";
    noProvince[1] = "另一家";
    EXPECT_FALSE(quarn::GetCallParams(PythonParam(noProvince)));
    EXPECT_EQ(quarn::F_Qymc, "另一家");
}

TEST_F(CallParams, ProxyKeysWrittenWithThePasswordProtected) {
    ASSERT_TRUE(quarn::GetCallParams(PythonParam(Fields("Y"))));
    platform::win::IniFile ini = platform::win::IniFile::Load(quarn::appPath + "config.ini");
    EXPECT_EQ(ini.Get("CODE", "ProxyServer").value_or("?"), "proxy.local");
    EXPECT_EQ(ini.Get("CODE", "ProxyPort").value_or("?"), "3128");
    EXPECT_EQ(ini.Get("CODE", "ProxyUserName").value_or("?"), "代理用户");
    // The switch itself is not stored under this section; it only decides what the other four keys
    // receive.
    EXPECT_FALSE(ini.Get("CODE", "ProxyYN").has_value());
    std::string stored = ini.Get("CODE", "ProxyPassword").value_or("");
    EXPECT_NE(stored, "proxy-secret");
    EXPECT_TRUE(platform::win::SecretStore::LooksProtected(stored));
    EXPECT_EQ(quarn::ReadProxyPassword(), "proxy-secret");
    // The raw bytes are searched, so a clear copy of the password under another key or in another
    // section would fail here too.
    EXPECT_EQ(ReadFileBytes(quarn::appPath + "config.ini").find("proxy-secret"), std::string::npos);

    // The same proxy values come in again, but with the switch at "N" they must not be kept. The
    // file still holds the keys from the first call, so this also shows that old values are
    // overwritten.
    ASSERT_TRUE(quarn::GetCallParams(PythonParam(Fields("N"))));
    ini = platform::win::IniFile::Load(quarn::appPath + "config.ini");
    // The keys are emptied, not removed: a missing key would give "?" and fail.
    for (const char* key : {"ProxyServer", "ProxyPort", "ProxyUserName", "ProxyPassword"})
        EXPECT_EQ(ini.Get("CODE", key).value_or("?"), "") << key;
}

TEST_F(CallParams, ClearProxyPasswordOfAnEarlierInstallationIsRead) {
    // A stored value that is not in protected form comes back as it stands, so such a settings
    // file keeps working.
    dir_.Write("config.ini", "[CODE]\r\nProxyPassword=old-clear\r\n");
    EXPECT_EQ(quarn::ReadProxyPassword(), "old-clear");
}

TEST_F(CallParams, CommandLineKinds) {
    using quarn::StartKind;
    // The shell's base64 ends its output with a newline, which is trimmed below so that the
    // arguments hold nothing but Base64.
    std::string del = RunCommand("printf DEL | base64").out;
    std::string number = RunCommand("printf 91110000600037341X | base64").out;
    del.erase(del.find_last_not_of("\n") + 1);
    number.erase(number.find_last_not_of("\n") + 1);

    EXPECT_EQ(quarn::ReadCommandLine({}), StartKind::Refused);
    EXPECT_EQ(quarn::ReadCommandLine({"a", "b", "c"}), StartKind::Refused);
    // One argument is taken as a parameter, and a malformed one has a result of its own, apart
    // from the refusal for a wrong number of arguments.
    EXPECT_EQ(quarn::ReadCommandLine({"$01xx$"}), StartKind::BadParameter);
    EXPECT_TRUE(quarn::bJCDY);
    EXPECT_EQ(quarn::ReadCommandLine({PythonParam(Fields())}), StartKind::Session);

    EXPECT_EQ(quarn::ReadCommandLine({del, number}), StartKind::DeletionRun);
    EXPECT_FALSE(quarn::bJCDY);
    EXPECT_EQ(quarn::DelNsrsbh, "91110000600037341X");
    // Two arguments make a deletion run even when the first does not decode to DEL. The number is
    // then left empty, so the one from the call before cannot be deleted by mistake.
    EXPECT_EQ(quarn::ReadCommandLine({number, number}), StartKind::DeletionRun);
    EXPECT_EQ(quarn::DelNsrsbh, "");
}

}  // namespace
