// The launcher parameter against parameters built by Python's base64 over GBK bytes: accepted and
// refused forms, the lax decoder's tails, the hand-off into the record and the trace line.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/text/TextCodec.h"
#include "tests/support/Oracle.h"
#include "tests/velto/core/ProgramHome.h"
#include "velto/core/DailyLog.h"
#include "velto/core/LauncherParam.h"

using namespace velto;

using testsupport::RunCommand;
using testsupport::ShellQuote;

namespace {

// 13 launcher fields with Chinese text, passwords in 3, 7 and 12.
std::vector<std::string> SampleFields() {
    // All thirteen values differ, so a field that lands in the wrong member shows up in the
    // hand-off test.
    return {"91440300MA5F0XYZ1A", "深圳市某某贸易有限公司", "t1", "证书Pw-3", "http://rz.example:7001",
            "http://ys.example", "op01", "操作员Pw-7", "Y", "10.0.0.9", "40000", "proxyuser", "代理Pw-12"};
}

// Python builds the parameter: fields joined by "</>" (or as given), GBK, base64, framed with the code.
// `stripFill` removes the "=" fill; `joinedExtra` bytes follow the joined GBK text.
std::string PythonParam(const std::vector<std::string>& fields, const std::string& code = "01",
                        bool stripFill = false, const std::string& joinedExtra = "") {
    // The fields travel over stdin separated by the byte 0x1F, which none of them contains. The
    // real delimiter is thus added by Python alone, independently of the code under test.
    std::string input;
    for (std::size_t i = 0; i < fields.size(); ++i) input += (i ? "\x1f" : "") + fields[i];
    // With -c the arguments start at sys.argv[1]: the code, the strip flag and the extra bytes in
    // hex. The extra bytes are added after the GBK encoding, so they need not be valid text.
    std::string script =
        "import base64,sys\n"
        "f=sys.stdin.buffer.read().decode('utf-8').split('\\x1f')\n"
        "b=base64.b64encode('</>'.join(f).encode('gbk')+bytes.fromhex(sys.argv[3])).decode()\n"
        "if sys.argv[2]=='1': b=b.rstrip('=')\n"
        "sys.stdout.write('$'+sys.argv[1]+b+'$')\n";
    // Hex lets the extra bytes include NUL, which a command argument cannot carry. When there are
    // none, the argument is still passed, empty, because the script reads sys.argv[3] in any case.
    return RunCommand("python3 -c " + ShellQuote(script) + " " + ShellQuote(code) + " " + (stripFill ? "1" : "0") +
                          " " + ShellQuote(testsupport::ToHex(joinedExtra)),
                      input)
        .out;
}

// Gives "f0", "f1" and so on. Thirteen of them make 29 characters plus 12 delimiters of 3, 65
// bytes in all. That leaves two bytes in the last Base64 group, so there is one "=" for the
// stripFill case to remove.
std::vector<std::string> Fields(std::size_t n) {
    std::vector<std::string> f;
    for (std::size_t i = 0; i < n; ++i) f.push_back("f" + std::to_string(i));
    return f;
}

}  // namespace

TEST(SplitByDelimiter, AlwaysOneMorePieceThanDelimiters) {
    // Empty pieces are kept, at the ends as well as between delimiters. In the last case "</b"
    // only begins like a delimiter and stays in the text; the match comes later and leaves the
    // final ">" as a piece of its own.
    struct Case { const char* text; std::vector<std::string> pieces; } cases[] = {
        {"", {""}},
        {"a", {"a"}},
        {"a</>b", {"a", "b"}},
        {"a</>", {"a", ""}},
        {"</></>", {"", "", ""}},
        {"a</b</>>", {"a</b", ">"}},
    };
    for (const Case& c : cases) {
        // The vector starts with an entry to show that the split appends to what is there instead
        // of clearing it.
        std::vector<std::string> pieces{"kept"};
        SplitByDelimiter(c.text, "</>", pieces);
        std::vector<std::string> expected{"kept"};
        expected.insert(expected.end(), c.pieces.begin(), c.pieces.end());
        EXPECT_EQ(pieces, expected) << c.text;
    }
}

TEST(LauncherParam, AcceptsAndRefusesAsPythonBuildsThem) {
    // Twelve fields and an empty one join to the same bytes as twelve fields followed by a
    // delimiter, so both cases below must be accepted.
    std::vector<std::string> lastEmpty = Fields(12);
    lastEmpty.push_back("");
    std::vector<std::string> emptyAddress = SampleFields();
    emptyAddress[4] = "";
    std::string valid = PythonParam(SampleFields());
    struct Case { const char* name; std::string param; bool accepted; };
    // The count of pieces decides: a delimiter after 12 fields makes 13 and passes, after 13 it
    // makes 14 and is refused. In the NUL case the extra text would also make 14, but it is cut
    // off at the NUL and 13 remain. Its length is given explicitly because a plain literal would
    // end at that NUL.
    std::vector<Case> cases = {
        {"valid", valid, true},
        {"valid without the fill", PythonParam(Fields(13), "01", true), true},
        {"text ending in the delimiter gives an empty 13th field", PythonParam(lastEmpty), true},
        {"empty field 4", PythonParam(emptyAddress), true},
        {"code 02", PythonParam(SampleFields(), "02"), false},
        {"code 10", PythonParam(SampleFields(), "10"), false},
        {"12 fields", PythonParam(Fields(12)), false},
        {"14 fields", PythonParam(Fields(14)), false},
        {"12 fields ending in the delimiter", PythonParam(Fields(12), "01", false, "</>"), true},
        {"13 fields and a trailing delimiter", PythonParam(Fields(13), "01", false, "</>"), false},
        {"a NUL inside ends the text early", PythonParam(Fields(13), "01", false, std::string("\0</>x", 5)), true},
        {"bad Base64", "$01!!!!$", false},
        {"frame and code alone", "$01$", false},
        {"empty", "", false},
        {"no leading $", valid.substr(1), false},
        {"no trailing $", valid.substr(0, valid.size() - 1), false},
        {"text after the last $", valid + "x", false},
        {"text before the first $", "x" + valid, false},
        {"$ alone", "$", false},
        {"$$", "$$", false},
    };
    for (const Case& c : cases) {
        // A fresh home for each case, so that a log written for an accepted parameter cannot spoil
        // the check for files after a refused one.
        ProgramHome home;
        SysParams params;
        LaunchFields launch;
        // Marks one member of each output object, so that a partial write before a refusal would
        // be noticed.
        launch.F_Czyid = "before";
        params.CertificatePassword = "before";
        EXPECT_EQ(ParseLauncherParam(c.param, params, launch), c.accepted) << c.name;
        if (!c.accepted) {
            EXPECT_EQ(launch.F_Czyid, "before") << c.name << ": nothing changes on a refusal";
            EXPECT_EQ(params.CertificatePassword, "before") << c.name;
            EXPECT_TRUE(home.Files().empty()) << c.name << ": no log before a valid parameter";
        }
    }
}

TEST(LauncherParam, LaxTailsOfTheDecoder) {
    // The payload's last group decides how many bytes the tail gives; the 13-field test judges.
    std::string joined = "a</>b</>c</>d</>e</>f</>g</>h</>i</>j</>k</>l</>m";  // 49 bytes: a tail of one byte
    // 49 bytes are 16 full groups of three and one byte over, the final "m". That byte is encoded
    // as "bQ==", so cutting the fill touches the last field only. -w0 keeps the tool from adding
    // line breaks.
    std::string b64 = RunCommand("base64 -w0", joined).out;
    ASSERT_EQ(b64.substr(b64.size() - 2), "==");
    // An empty lastField means that the parameter must be refused. This is so for the line break,
    // although the same payload without it is accepted.
    struct Case { const char* name; std::string payload; std::optional<std::string> lastField; } cases[] = {
        {"standard fill", b64, "m"},
        {"no fill", b64.substr(0, b64.size() - 2), "m"},         // missing characters give NUL bytes, cut off
        {"one fill character", b64.substr(0, b64.size() - 1), "m"},
        {"line break inside", b64.substr(0, 8) + "\n" + b64.substr(8), std::nullopt},
    };
    for (const Case& c : cases) {
        auto fields = DecodeLauncherParam("$01" + c.payload + "$");
        EXPECT_EQ(fields.has_value(), c.lastField.has_value()) << c.name;
        // Both sides are tested before they are dereferenced, as the check above reports a
        // mismatch but does not stop the test.
        if (fields && c.lastField) {
            EXPECT_EQ(fields->back(), *c.lastField) << c.name;
        }
    }
}

TEST(LauncherParam, HandsTheFieldsOnAndTracesNoPassword) {
    ProgramHome home;
    std::time_t fixed = 1566864000;  // 2019-08-27 in UTC+8, any zone: the path is built from the same clock
    // The clock is shared by the whole program and refers to a local variable, so it is put back
    // before the test returns. Fixing it makes the path computed below the one the parser wrote
    // to.
    SetLogClock([&] { return fixed; });
    SysParams params;
    LaunchFields launch;
    ASSERT_TRUE(ParseLauncherParam(PythonParam(SampleFields()), params, launch));
    SetLogClock(nullptr);
    std::vector<std::string> f = SampleFields();
    EXPECT_EQ(launch.F_Nsrsbh, f[0]);
    EXPECT_EQ(launch.F_Qymc, f[1]);
    // The certificate password goes to the parameters, while the operator and proxy passwords go
    // to the launch record.
    EXPECT_EQ(params.CertificatePassword, f[3]);
    // Field 4 is handed on three times: to the launch record and to both server addresses of the
    // parameters.
    EXPECT_EQ(launch.F_RzSubServer, f[4]);
    EXPECT_EQ(params.RzServerUrl, f[4]);
    EXPECT_EQ(params.ServerBaseUrl, f[4]);
    EXPECT_EQ(launch.F_YSSubServer, f[5]);
    EXPECT_EQ(launch.F_Czyid, f[6]);
    EXPECT_EQ(launch.F_szPasswd, f[7]);
    EXPECT_EQ(launch.F_fDLlogin, f[8]);
    EXPECT_EQ(launch.F_DLserverIP, f[9]);
    EXPECT_EQ(launch.F_DLserverPort, f[10]);
    EXPECT_EQ(launch.F_ProxyUserName, f[11]);
    EXPECT_EQ(launch.F_ProxyPassword, f[12]);

    std::string path = FolderLogPath("c:\\rz", "调用壳数据", fixed);
    // rfind with position 0 can match only at the start, so this is a prefix test. The drive path
    // is expected below the test's own folder, not on a real drive.
    EXPECT_EQ(path.rfind(home.Folder() + "drives/c/rz/LOG/", 0), 0u) << path;
    // Fields 3, 7 and 12, the passwords, are absent, and field 2 appears only at the end, after
    // "test_1". The colon after F_DLserverPort is the full-width one, unlike the others, and has
    // to stay so for the bytes to match.
    std::string expectedText =
        "壳传入明文参数: F_Nsrsbh:" + f[0] + ",F_Qymc:" + f[1] + ",F_RzSubServer:" + f[4] + ",F_YSSubServer:" + f[5] +
        ",F_Czyid:" + f[6] + ",F_fDLlogin:" + f[8] + ",F_DLserverIP:" + f[9] + ",F_DLserverPort：" + f[10] +
        ",F_ProxyUserName:" + f[11] + ",test_1" + f[2];
    std::string line = ProgramHome::Read(path);
    // Stops the test on a missing or short file, where substr(19) could throw.
    ASSERT_GE(line.size(), 20u);
    // The first 19 bytes are not compared. The rest must match to the end of the file, in GBK and
    // with CRLF, so a second line or a leaked password would fail here.
    EXPECT_EQ(line.substr(19), platform::text::Utf8ToGbk(" " + expectedText) + "\r\n");
}

TEST(LauncherParam, EncodeAgreesWithPython) {
    EXPECT_EQ(EncodeLauncherParam(SampleFields()), PythonParam(SampleFields()));
    // The encoder frames whatever code it is given; refusing codes is left to the parser.
    EXPECT_EQ(EncodeLauncherParam(Fields(13), "07"), PythonParam(Fields(13), "07"));
}

TEST(LauncherParam, WipeArgumentClearsEveryByte) {
    char arg[] = "$01c2VjcmV0$";
    char next[] = "next";
    WipeArgument(arg);
    // sizeof counts the terminator too: 12 characters and the closing NUL, 13 bytes, all of which
    // must be zero.
    EXPECT_EQ(std::string(arg, sizeof arg), std::string(sizeof arg, '\0'));
    EXPECT_STREQ(next, "next");
    // A null argument must be accepted; the check is simply that the call returns.
    WipeArgument(nullptr);
}
