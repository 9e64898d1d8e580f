// The settings record: initial values, fixed-size texts cut at GBK character boundaries, ports.
#include <gtest/gtest.h>

#include "platform/text/TextCodec.h"
#include "velto/core/SysParams.h"

using namespace velto;

using platform::text::Utf8ToGbk;

// Reads a freshly constructed record, so each pair holds a default that no settings row or setter
// has touched. The caption and version text are read through the class, the rest through the
// instance.
TEST(SysParams, InitialValues) {
    SysParams p;
    EXPECT_EQ(SysParams::AppCaption, "扫描认证");
    EXPECT_EQ(SysParams::VersionText, "版本号：V02.0.20190827.1600");
    EXPECT_EQ(p.FrameworkVersion, "4.3.87");
    // The name serves only the failure message. The values are copied out of the record while the
    // array is built, so the array is a snapshot, and a new setting needs its name, member and
    // expected default in one entry.
    struct IntCase { const char* name; int value; int initial; } ints[] = {
        {"PORT", p.PORT, 80}, {"XPORT", p.XPORT, 80}, {"ONLINE", p.ONLINE, 0}, {"HANGUP", p.HANGUP, 0},
        {"AutoCommit", p.AutoCommit, 1}, {"AUTOF1", p.AUTOF1, 1}, {"AntiCopy", p.AntiCopy, 0},
        {"VeriDiko", p.VeriDiko, 0}, {"FromFile", p.FromFile, 0}, {"NetSubmit", p.NetSubmit, 1},
        {"PdfReport", p.PdfReport, 0}, {"ServerLoggedIn", p.ServerLoggedIn, 0}, {"AreaGD", p.AreaGD, 0},
        {"AreaCQ", p.AreaCQ, 0}, {"AreaGDDT", p.AreaGDDT, 0}, {"AreaGDIP", p.AreaGDIP, 0}, {"AreaCZ", p.AreaCZ, 0},
        {"AreaCZGS", p.AreaCZGS, 0}, {"AreaAH", p.AreaAH, 0}, {"AreaAHGS", p.AreaAHGS, 1},
        {"YsIntime", p.YsIntime, 0}, {"DuplicateState", p.DuplicateState, 0}, {"InvoiceKind", p.InvoiceKind, 0},
        {"ProgramClosing", p.ProgramClosing, 0}, {"SecureServer", p.SecureServer, 0},
        {"FixedAssetMode", p.FixedAssetMode, 0}, {"PrintCompare", p.PrintCompare, 1},
        {"CipherShortForm", p.CipherShortForm, 1}, {"UsekeydatAsUp", p.UsekeydatAsUp, 0},
        {"AcceptVersion", p.AcceptVersion, 0}, {"Rzfs", p.Rzfs, 2}, {"CipherLength", p.CipherLength, 84},
        {"RzIntimeover", p.RzIntimeover, 0}, {"fdisposaltype", p.fdisposaltype, 0}, {"IntimeMode", p.IntimeMode, 0},
        {"CertifyAfterScan", p.CertifyAfterScan, 0}, {"RunAutoCommit", p.RunAutoCommit, 0},
        {"Autosave", p.Autosave, 0}, {"ZzsIsAcceptVersion", p.ZzsIsAcceptVersion, 0},
        {"YsIsAcceptVersion", p.YsIsAcceptVersion, 0}, {"IsHutongVersion", p.IsHutongVersion, 0},
        {"ScanIdle", p.ScanIdle, 1}, {"ScannerUnavailable", p.ScannerUnavailable, 0}, {"PaperWidth", p.PaperWidth, 210},
        {"PaperHight", p.PaperHight, 297}, {"PaperSplit", p.PaperSplit, 0}, {"LeftMargin", p.LeftMargin, 20},
        {"ToptMargin", p.ToptMargin, 8}, {"RghtMargin", p.RghtMargin, 10}, {"BotmMargin", p.BotmMargin, 5},
    };
    // A mismatch does not end the loop, so one run lists every default that differs.
    for (const IntCase& c : ints) EXPECT_EQ(c.value, c.initial) << c.name;
    EXPECT_EQ(p.MYTX.get(), "01");
    EXPECT_EQ(p.FpImage.str(), kDefaultFpImage);
    EXPECT_EQ(p.SERVER.str(), kDefaultCertificationHost);
    EXPECT_EQ(p.RzServerUrl, kDefaultCertificationUrl);
    // Taking the address of str() works because it returns a reference to a stored string. This
    // lets fixed-size texts and plain strings share one list without copies.
    for (const std::string* text : std::initializer_list<const std::string*>{&p.AppFolder.str(), &p.NSRSBH.str(), &p.OperatorRights.str(), &p.PROXY.str(),
                                    &p.ScannerModelName.str(), &p.YsServerUrl, &p.CertificatePassword,
                                    &p.ServerBaseUrl, &p.EnterprisePassword, &p.WelcomeText})
        EXPECT_TRUE(text->empty());
}

// The limits count GBK bytes while str() gives UTF-8, so the sizes have to be checked after
// conversion or worked out by hand.
TEST(SysParams, FixedTextsAreCutAtCharacterBoundaries) {
    SysParams p;
    std::string name41;
    for (int i = 0; i < 41; ++i) name41 += "贸";
    // 41 characters of 2 bytes make 82, so the last one is dropped and 40 characters fill the 80
    // bytes exactly.
    p.NSRMC = name41;  // 82 GBK bytes into 80
    EXPECT_EQ(Utf8ToGbk(p.NSRMC.str()).size(), 80u);
    // 1 + 39 * 2 = 79 bytes. The next character would need bytes 80 and 81, so it is left out
    // whole and the text ends one byte short. The expected text is cut at 39 * 3 because this
    // character takes 3 bytes in UTF-8.
    p.NSRMC = "a" + name41;  // an odd byte: 'a' and 39 characters, never half a character
    EXPECT_EQ(p.NSRMC.str(), "a" + name41.substr(0, 39 * 3));
    p.NSRSBH = std::string(40, '9');
    EXPECT_EQ(p.NSRSBH.str(), std::string(32, '9'));
    // Three characters of 2 bytes plus ten digits make 16 bytes, so the letters after them are
    // cut.
    p.SWJGDM = "税务局1234567890abcdef";
    EXPECT_EQ(p.SWJGDM.str(), "税务局1234567890");
    p.OperatorCode = "short";
    EXPECT_EQ(p.OperatorCode.str(), "short");
}

// Text that is no port gives an empty optional, not zero or a default, so the caller can tell a
// refusal from a number.
TEST(SysParams, PortsAreOneTo65535) {
    // 32767 and 32768 straddle the signed 16-bit limit, 65535 and 65536 the unsigned one. Blanks
    // around the digits are accepted, but a sign is refused even when the number after it is in
    // range, and "8o" ends in a letter.
    struct Case { const char* text; std::optional<PortNumber> port; } cases[] = {
        {"80", 80}, {"1", 1}, {"32767", 32767}, {"32768", 32768}, {"40000", 40000}, {"65535", 65535},
        {" 8080 ", 8080}, {"0", std::nullopt}, {"65536", std::nullopt}, {"-1", std::nullopt}, {"", std::nullopt},
        {"8o", std::nullopt}, {"100000", std::nullopt}, {"+80", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ParsePort(c.text), c.port) << c.text;
}
