// Technical messages and the content envelope, read back with xmllint: element order per variant,
// the proxy block, the certificate password source, escaping, and the envelope in GBK.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text/TextCodec.h"
#include "tests/support/Oracle.h"
#include "tests/support/TempDir.h"
#include "velto/service/TechMessage.h"

using namespace velto;

using testsupport::RunCommand;
using testsupport::ShellQuote;

namespace {

class TechMessageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so without xmllint these tests
        // are reported as skipped, not as failed.
        if (!testsupport::HaveProgram("xmllint")) GTEST_SKIP() << "xmllint not installed";
    }

    // The file name is the same for each message, so a second Save overwrites the first. Finish
    // the checks on one message before saving the next, even if the earlier path is still held in
    // a variable.
    std::string Save(const std::string& message) { return dir_.Write("message.xml", message); }

    // Returns what xmllint prints for the expression, without the line breaks at the end. A value
    // that itself ended in a line break would lose it here. The expression is quoted for the
    // shell, so it may contain quotes and brackets.
    std::string XPath(const std::string& file, const std::string& expression) {
        auto r = RunCommand("xmllint --xpath " + ShellQuote(expression) + " " + ShellQuote(file));
        std::string out = r.out;
        while (!out.empty() && out.back() == '\n') out.pop_back();
        return out;
    }

    // Names of the child elements of the node the expression selects, in document order.
    std::vector<std::string> ChildNames(const std::string& file, const std::string& parent) {
        // If xmllint cannot read the file it prints no number, and stoi then throws, which fails
        // the test instead of returning an empty list.
        auto count = std::stoi(XPath(file, "count(" + parent + "/*)"));
        std::vector<std::string> names;
        // XPath counts positions from 1, hence the loop from 1 up to and including count.
        for (int i = 1; i <= count; ++i) names.push_back(XPath(file, "name(" + parent + "/*[" + std::to_string(i) + "])"));
        return names;
    }

    testsupport::TempDir dir_;
};

// The launcher and certificate passwords differ so that a test can tell which one a message took.
// The proxy user is Chinese to carry text outside ASCII through the writer and back.
TechMessageSettings Settings() {
    TechMessageSettings s;
    s.launcherPassword = "launcher-pw";
    s.certificatePassword = "cert-pw";
    // Just this exact value turns the proxy block on, so the real-time messages built from these
    // settings contain it unless a test changes the switch.
    s.proxySwitch = "Y";
    s.proxyHost = "10.0.0.8";
    s.proxyPort = "3128";
    s.proxyUser = "代理用户";
    s.proxyPassword = "proxy-pw";
    // For the batch messages 1 means an SSL element of "OA"; the real-time messages do not follow
    // it.
    s.rzfs = 1;
    return s;
}

// The children of identity in the order in which they must appear. The lists are compared whole,
// so an added, missing or moved element fails the test. The proxy block stands between logEnabled
// and applicationId.
const std::vector<std::string> kRealTimeWithProxy = {
    "SSL", "logEnabled", "proxy", "applicationId", "serviceId", "serviceURI", "nsrsbh",
    "digigalCertPassword", "showDigigalCertSelectDialog", "senderName", "command"};
const std::vector<std::string> kRealTimeWithoutProxy = {
    "SSL", "logEnabled", "applicationId", "serviceId", "serviceURI", "nsrsbh",
    "digigalCertPassword", "showDigigalCertSelectDialog", "senderName", "command"};
// A batch message has no logEnabled, proxy, certificate dialog or command element, and its
// password element has a different name.
const std::vector<std::string> kBatch = {"SSL", "applicationId", "serviceId", "serviceURI", "nsrsbh", "password",
                                         "senderName"};

TEST_F(TechMessageTest, EachVariantHasItsElementsInOrder) {
    TechMessageSettings s = Settings();
    struct Case {
        const char* name;
        std::string message;
        // The children of the identity element; rootChildren are those of the document's root. The
        // batch message is the one case with an attachment beside identity.
        std::vector<std::string> identity;
        std::vector<std::string> rootChildren;
    } cases[] = {
        {"real-time", WriteTechMessage(s, "hyfp_001", "kvz_rz_rt", "https://a/b", "913100", "qmv"), kRealTimeWithProxy,
         {"identity"}},
        {"freight real-time", WriteFreightTechMessage(s, "hyfp_001", "fprz_wsrz_jdc", "https://a/b", "913100", "qmv"),
         kRealTimeWithProxy, {"identity"}},
        {"batch", WriteBatchTechMessage(s, "zzs_wsrz_pc", "wsrz_batch_860001", "https://a/b", "913100", "qmv", "4.3.87",
                                        "get", "RZ00101.dat"),
         kBatch, {"identity", "attachment"}},
        {"freight batch", WriteFreightBatchTechMessage(s, "zzs_wsrz_pc", "kvz_rz_hyfp", "https://a/b", "913100", "qmv"),
         kBatch, {"identity"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The declaration has to be the first thing in the message, since XML allows nothing
        // before it, not even a space.
        EXPECT_EQ(c.message.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
        std::string file = Save(c.message);
        EXPECT_EQ(XPath(file, "name(/*)"), "tripTechnologyPackage");
        EXPECT_EQ(XPath(file, "string(/tripTechnologyPackage/@version)"), "1.0");
        EXPECT_EQ(ChildNames(file, "/tripTechnologyPackage"), c.rootChildren);
        EXPECT_EQ(ChildNames(file, "/tripTechnologyPackage/identity"), c.identity);
        EXPECT_EQ(XPath(file, "string(//serviceURI)"), "https://a/b");
        EXPECT_EQ(XPath(file, "string(//nsrsbh)"), "913100");
        EXPECT_EQ(XPath(file, "string(//senderName)"), "qmv");
    }
}

TEST_F(TechMessageTest, RealTimeFixedValuesAndProxyBlock) {
    // The short arguments are fillers: the values checked below come from the writer itself or
    // from the settings.
    std::string file = Save(WriteTechMessage(Settings(), "hyfp_001", "wsrz_rt_860001", "u", "n", "qmv"));
    EXPECT_EQ(XPath(file, "string(//SSL)"), "TA");
    EXPECT_EQ(XPath(file, "string(//logEnabled)"), "TRUE");
    EXPECT_EQ(XPath(file, "string(//showDigigalCertSelectDialog)"), "FALSE");
    EXPECT_EQ(XPath(file, "string(//command)"), "COMPATIBILITY_CUSTOM");
    EXPECT_EQ(ChildNames(file, "//proxy"),
              (std::vector<std::string>{"proxyType", "proxyHost", "proxyPort", "proxyAuthEnabled", "proxyAuthType",
                                        "proxyAuthUser", "proxyAuthPassword"}));
    // Joining the seven values with '|' compares them in a single xmllint run and shows at once if
    // two have changed places.
    EXPECT_EQ(XPath(file, "concat(//proxyType,'|',//proxyHost,'|',//proxyPort,'|',//proxyAuthEnabled,'|',"
                          "//proxyAuthType,'|',//proxyAuthUser,'|',//proxyAuthPassword)"),
              "HTTP|10.0.0.8|3128|TRUE|BASIC|代理用户|proxy-pw");
}

TEST_F(TechMessageTest, ProxyBlockOnlyForExactlyY) {
    // The switch is compared exactly: lowercase, a leading space or a longer word leaves the proxy
    // out, and so does an empty switch.
    for (const char* proxySwitch : {"Y", "y", "N", "", " Y", "YES"}) {
        SCOPED_TRACE(std::string("switch '") + proxySwitch + "'");
        TechMessageSettings s = Settings();
        s.proxySwitch = proxySwitch;
        bool expected = std::string(proxySwitch) == "Y";
        for (const std::string& message : {WriteTechMessage(s, "a", "b", "c", "d", "e"),
                                           WriteFreightTechMessage(s, "a", "b", "c", "d", "e")}) {
            std::string file = Save(message);
            EXPECT_EQ(XPath(file, "count(//proxy)"), expected ? "1" : "0");
            // The [1] picks the nearest element after logEnabled, so this checks that the block is
            // in its place, and that without it applicationId follows directly.
            EXPECT_EQ(XPath(file, "name(//logEnabled/following-sibling::*[1])"), expected ? "proxy" : "applicationId");
        }
    }
}

// WriteTechMessage prefers the launcher password and falls back to the certificate password when
// the launcher's is empty. The other three writers take the certificate password and ignore the
// launcher's: with "launcher-pw" and an empty certificate password they write an empty element.
TEST_F(TechMessageTest, CertificatePasswordSource) {
    struct Case {
        const char* launcher;
        const char* certificate;
        const char* realTime;  // WriteTechMessage
    } cases[] = {
        {"launcher-pw", "cert-pw", "launcher-pw"},
        {"", "cert-pw", "cert-pw"},
        {"launcher-pw", "", "launcher-pw"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.launcher) + "/" + c.certificate);
        TechMessageSettings s = Settings();
        s.launcherPassword = c.launcher;
        s.certificatePassword = c.certificate;
        std::string file = Save(WriteTechMessage(s, "a", "b", "c", "d", "e"));
        EXPECT_EQ(XPath(file, "count(//digigalCertPassword)"), "1") << "present even when empty";
        EXPECT_EQ(XPath(file, "string(//digigalCertPassword)"), c.realTime);
        file = Save(WriteFreightTechMessage(s, "a", "b", "c", "d", "e"));
        EXPECT_EQ(XPath(file, "string(//digigalCertPassword)"), c.certificate);
        file = Save(WriteBatchTechMessage(s, "a", "b", "c", "d", "e", "v", "get", "f"));
        EXPECT_EQ(XPath(file, "count(//password)"), "1");
        EXPECT_EQ(XPath(file, "string(//password)"), c.certificate);
        file = Save(WriteFreightBatchTechMessage(s, "a", "b", "c", "d", "e"));
        EXPECT_EQ(XPath(file, "string(//password)"), c.certificate);
    }
}

TEST_F(TechMessageTest, SpecialCharactersAreEscapedAndReadBackUnchanged) {
    TechMessageSettings s = Settings();
    // The text already contains "&amp;". Its ampersand must be escaped again, to "&amp;amp;", or
    // the reader would get back a plain '&' and the password would have changed.
    s.launcherPassword = "a&b<c>\"d'&amp;";
    s.proxyPassword = "p&<q";
    s.certificatePassword = "x<y&z";
    std::string message = WriteTechMessage(s, "app", "svc", "https://h/p?a=1&b=2", "n", "e");
    EXPECT_EQ(message.find("a&b<c"), std::string::npos) << "raw text must not appear";
    EXPECT_NE(message.find("a&amp;b&lt;c"), std::string::npos);
    std::string file = Save(message);
    EXPECT_EQ(XPath(file, "string(//digigalCertPassword)"), "a&b<c>\"d'&amp;");
    EXPECT_EQ(XPath(file, "string(//proxyAuthPassword)"), "p&<q");
    EXPECT_EQ(XPath(file, "string(//serviceURI)"), "https://h/p?a=1&b=2");
    // The file name goes into a Key element of the attachment, so the escaping is checked there as
    // well as in the identity block.
    file = Save(WriteBatchTechMessage(s, "a", "b", "c", "d", "e", "v", "put", "R&D <1>.dat"));
    EXPECT_EQ(XPath(file, "string(//password)"), "x<y&z");
    EXPECT_EQ(XPath(file, "string(//Key[@Name='FRAMEWORK_FS_FILE_NAME'])"), "R&D <1>.dat");
}

// In both batch messages rzfs picks the SSL text: 0 gives TA, 1 gives OA, 2 gives NONE. For the
// other values tried, 3 and -1, the element is still written but empty.
TEST_F(TechMessageTest, BatchSslFollowsRzfs) {
    for (auto [rzfs, ssl] : std::vector<std::pair<int, std::string>>{{0, "TA"}, {1, "OA"}, {2, "NONE"}, {3, ""}, {-1, ""}}) {
        SCOPED_TRACE(rzfs);
        TechMessageSettings s = Settings();
        s.rzfs = rzfs;
        for (const std::string& message : {WriteBatchTechMessage(s, "a", "b", "c", "d", "e", "v", "get", "f"),
                                           WriteFreightBatchTechMessage(s, "a", "b", "c", "d", "e")}) {
            std::string file = Save(message);
            EXPECT_EQ(XPath(file, "count(//SSL)"), "1");
            EXPECT_EQ(XPath(file, "string(//SSL)"), ssl);
        }
        // The real-time message keeps TA for each rzfs value tried.
        EXPECT_EQ(XPath(Save(WriteTechMessage(s, "a", "b", "c", "d", "e")), "string(//SSL)"), "TA");
    }
}

TEST_F(TechMessageTest, BatchAttachmentKeys) {
    std::string file = Save(WriteBatchTechMessage(Settings(), "zzs_wsrz_pc", "", "u", "n", "qmv", "4.3.87", "get",
                                                  "RZ00101.dat"));
    EXPECT_EQ(ChildNames(file, "/tripTechnologyPackage/attachment"), std::vector<std::string>{"Properties"});
    EXPECT_EQ(XPath(file, "count(//Properties/*)"), "3");
    // The names are read along with the values, so the order of the three keys is fixed too.
    EXPECT_EQ(XPath(file, "concat(//Key[1]/@Name,'=',//Key[1],'|',//Key[2]/@Name,'=',//Key[2],'|',"
                          "//Key[3]/@Name,'=',//Key[3])"),
              "FRAMEWORK_CURRENT_VERSION=4.3.87|FRAMEWORK_FS_MODE=get|FRAMEWORK_FS_FILE_NAME=RZ00101.dat");
    EXPECT_EQ(XPath(file, "count(//serviceId)"), "1") << "an empty service id is sent as an empty element";
    EXPECT_EQ(XPath(file, "string(//serviceId)"), "");
}

TEST_F(TechMessageTest, ContentEnvelopeReplacesTheFileInGbk) {
    // The old content is much longer than the new envelope. If the file were overwritten without
    // being cut, a long run of x would remain at its end, and the grep below would count it.
    std::string path = dir_.Write("content.xml", std::string(5000, 'x'));
    WriteFreightBatchContent("QUJD+/=", path);
    // The declaration is 36 bytes long, so 40 bytes are enough to hold it.
    auto head = RunCommand("head -c 40 " + ShellQuote(path)).out;
    EXPECT_EQ(head.rfind("<?xml version=\"1.0\" encoding=\"GBK\"?>", 0), 0u) << head;
    EXPECT_EQ(XPath(path, "concat(name(/*),'|',/root/@id)"), "root|hyfpwsrz");
    EXPECT_EQ(ChildNames(path, "/root"), (std::vector<std::string>{"digitalEnvelope", "context", "zip"}));
    // The text passes through as given, with its '+', '/' and '=' unchanged, while digitalEnvelope
    // and zip hold a fixed "0".
    EXPECT_EQ(XPath(path, "concat(/root/digitalEnvelope,'|',/root/context,'|',/root/zip)"), "0|QUJD+/=|0");
    // grep -c prints 0 when nothing matches but also exits with an error status, so the output is
    // compared and not the exit code.
    EXPECT_EQ(RunCommand("grep -c xxxx " + ShellQuote(path)).out, "0\n") << "nothing of the old content is left";

    // A Chinese text lands in GBK bytes and reads back unchanged.
    WriteFreightBatchContent("货物&<", path);
    // The raw bytes are searched because xmllint converts the text while reading; its result alone
    // would not show which encoding is on disk.
    auto bytes = RunCommand("cat " + ShellQuote(path)).out;
    EXPECT_NE(bytes.find(platform::text::Utf8ToGbk("货物")), std::string::npos);
    EXPECT_EQ(XPath(path, "string(/root/context)"), "货物&<");
}

}  // namespace
