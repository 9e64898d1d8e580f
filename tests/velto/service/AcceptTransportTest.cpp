// The acceptance-framework transport driven by the scriptable framework: success and every failure
// path of each operation, the service ids, the error-code messages, the log entries per category
// (grepped for secrets in the written files) and the unavailable default.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/text/TextCodec.h"
#include "tests/support/Oracle.h"
#include "tests/support/TempDir.h"
#include "tests/velto/service/FakeAcceptFramework.h"
#include "velto/service/AcceptFramework.h"
#include "velto/service/AcceptTransport.h"

using namespace velto;

using testsupport::RunCommand;
using testsupport::ShellQuote;

namespace {

// The &, < and > in this value make the composed XML escape it, so the tests can tell a properly
// written password element from one pasted in raw.
const std::string kCertificatePassword = "Cert&Pw<7>";
const std::string kLauncherPassword = "Oper-Pw-9";
const std::string kProxyPassword = "Proxy-Pw-5";
// ElementText returns the raw text between the tags without unescaping, so message checks compare
// against this escaped form and not against kCertificatePassword.
const std::string kCertificatePasswordInXml = "Cert&amp;Pw&lt;7&gt;";
// A login body in the ENCODE= form. LogsCarryNoSecret searches the log files for the part after
// the equals sign and expects ENCODE=*** in its place.
const std::string kEncodedLogin = "ENCODE=VQ0000002000000039a7f3c0ffee";

// Binary mode keeps GBK bytes and line ends as they are on disk. A file that can't be opened
// yields an empty string, not an error.
std::string ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// Text of the first element `name` of a composed message.
std::string ElementText(const std::string& message, const std::string& name) {
    // Only a tag without attributes matches, which is why the Key elements are checked with a
    // plain find instead.
    std::string open = "<" + name + ">";
    std::size_t start = message.find(open);
    // An empty element and a missing one must not look alike: a message with <serviceId/> gives
    // "", while one without the element gives the marker <absent>, so a comparison with "" fails
    // when the element was left out.
    if (start == std::string::npos) return message.find("<" + name + "/>") == std::string::npos ? "<absent>" : "";
    start += open.size();
    return message.substr(start, message.find("</" + name + ">", start) - start);
}

// One captured log call. For the daily log, message holds the title, two blanks and then the text.
struct LogEntry {
    std::string category, message;
};

// Installs the scripted framework and a set of recording hooks before each test. A test sets
// fake_->script and settings_, calls an operation, then checks three things: the composed message
// in fake_->calls, the returned code and text, and what reached the logs and the user. The
// recorders only grow during a test, so cases that share one test must clear them in between.
class AcceptTransportTest : public ::testing::Test {
protected:
    void SetUp() override {
        fake_ = std::make_shared<FakeAcceptFramework>();
        // The fixture keeps its own pointer to the installed fake, so a test can change the script
        // and read the recorded calls afterwards.
        SetAcceptFramework(fake_);
        settings_.nsrsbh = "91310000MA1K000001";
        settings_.acceptVersion = 0;
        settings_.message.launcherPassword = kLauncherPassword;
        settings_.message.certificatePassword = kCertificatePassword;
        settings_.message.proxySwitch = "Y";
        settings_.message.proxyHost = "proxy.local";
        settings_.message.proxyPort = "8080";
        settings_.message.proxyUser = "user";
        settings_.message.proxyPassword = kProxyPassword;

        AcceptTransportHooks hooks;
        // Returns a copy of the current settings on each call, so a test may change settings_
        // after SetUp and have the next operation see it.
        hooks.settings = [this] { return settings_; };
        hooks.logFolder = logFolder_;
        // Appends like the daily folder log: one GBK line a call, a file per category.
        hooks.folderLog = [this](const std::string& message, const std::string& folder, const std::string& category) {
            // Runs inside the operation under test, so a wrong folder is reported by whichever
            // test triggers the entry.
            EXPECT_EQ(folder, logFolder_);
            // Kept in UTF-8 for exact comparison, while the file written below holds GBK.
            folderLog_.push_back({category, message});
            // An ofstream creates no directories, so without this the write would fail silently
            // and the search for secrets would have no files to look through.
            std::filesystem::create_directories(folder + "/LOG");
            // The file is opened anew for each entry. Append mode keeps the earlier entries, which
            // the search for secrets must also cover.
            std::ofstream(folder + "/LOG/" + category + ".txt", std::ios::binary | std::ios::app)
                << platform::text::Utf8ToGbk(message) << "\r\n";
        };
        hooks.dailyLog = [this](const std::string& message, const std::string& title, const std::string& category) {
            dailyLog_.push_back({category, title + "  " + message});
        };
        // Error boxes and plain messages land in the same list, so an empty shown_ means that
        // neither kind was displayed.
        hooks.showError = [this](const std::string& text, const std::string& caption) {
            EXPECT_EQ(caption, "系统提示");
            shown_.push_back(text);
        };
        hooks.showMessage = [this](const std::string& text) { shown_.push_back(text); };
        SetAcceptTransportHooks(hooks);
    }

    // The hooks capture this fixture, and both they and the framework outlive a single test. They
    // must be replaced before the fixture is destroyed, or a later call would reach a dead object.
    void TearDown() override {
        SetAcceptFramework(nullptr);
        SetAcceptTransportHooks({});
    }

    std::vector<std::string> Categories() const {
        std::vector<std::string> c;
        for (const auto& e : folderLog_) c.push_back(e.category);
        return c;
    }

    // Needs at least one recorded call, since back() on an empty container is undefined. The
    // reference points into the record, so use it before the next operation adds a call.
    const std::string& LastMessage() const { return fake_->calls.back().message; }

    testsupport::TempDir dir_;
    // Initialized from dir_, so it must stay declared after it: members are initialized in order
    // of declaration.
    std::string logFolder_ = dir_.Path() + "/drives/c/rz";
    std::shared_ptr<FakeAcceptFramework> fake_;
    AcceptTransportSettings settings_;
    std::vector<LogEntry> folderLog_, dailyLog_;
    std::vector<std::string> shown_;
};

TEST(FrameworkErrorMessageTest, EveryCodeMapsToItsText) {
    const std::string noDevice = "请插入税控设备建立网络通道，插入设备后重试。";
    // The comparison is exact, including the three leading blanks on both lines and the line
    // break.
    const std::string wrongPassword =
        "   证书密码输入错误，请确认企业信息“证书密码”是否填写正确，\n   您共有8次重输机会，重输失败后将锁死设备，请谨慎输入！";
    // Besides the codes with their own text, the table holds near misses. -960011122 lies next to
    // the network code -960011121 and must still get the general text with its number, and
    // INT32_MIN checks that the sign and all digits survive at the edge of the range.
    struct Case {
        std::int32_t code;
        std::string text;
    } cases[] = {
        {-960031167, noDevice},
        {-960031185, noDevice},
        {-960032031, wrongPassword},
        {-960011105, wrongPassword},
        {-960032032, "Harnix证书密码输入错误超限，已被锁死，请税局大厅解锁。"},
        {-960011121, "网络不通。"},
        {-960011120, "网络不通。"},
        {-1, "网络连接失败，错误码：-1"},
        {-960011122, "网络连接失败，错误码：-960011122"},
        {42, "网络连接失败，错误码：42"},
        {INT32_MIN, "网络连接失败，错误码：-2147483648"},
    };
    for (const Case& c : cases) EXPECT_EQ(FrameworkErrorMessage(c.code), c.text) << c.code;
}

TEST(ServiceIdTest, PerAcceptVersion) {
    // Versions outside 0 to 2 give empty ids rather than a fallback. Version 2 is the only one
    // here where the freight id differs from the real-time id, and it has no batch id.
    struct Case {
        int version;
        const char *realTime, *freight, *batch;
    } cases[] = {
        {0, "wsrz_rt_860001", "wsrz_rt_860001", "wsrz_batch_860001"},
        {1, "kvz_rz_rt", "kvz_rz_rt", "kvz_rz_zzszp"},
        {2, "fprz_wsrz_zzszp", "fprz_wsrz_jdc", ""},
        {3, "", "", ""},
        {-1, "", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RealTimeServiceId(c.version), c.realTime) << c.version;
        EXPECT_EQ(FreightServiceId(c.version), c.freight) << c.version;
        EXPECT_EQ(BatchServiceId(c.version), c.batch) << c.version;
    }
}

TEST(TransferFileNameTest, NameUpToFirstDotTrimmedPlusDat) {
    // The expected names fit one rule: take the last path part up to and including its first dot,
    // trim it, append "dat". " RZ 001.a.b" becomes " RZ 001.", then "RZ 001.", then "RZ 001.dat".
    // Without a dot nothing is kept, which leaves just "dat". Dots in a directory name don't
    // count, and a backslash separates parts as well.
    struct Case {
        const char *target, *expected;
    } cases[] = {
        {"/data/RZ00101.xml", "RZ00101.dat"},
        {"RZ00101.xml", "RZ00101.dat"},
        {"/data/ RZ 001 .xml", "RZ 001 .dat"},  // only outer blanks go; the blank before "." is kept
        {"/data/ RZ 001.a.b", "RZ 001.dat"},
        {"/data/noext", "dat"},
        {"c:\\rz\\RZ00202.XML", "RZ00202.dat"},
        {"/data.d/file", "dat"},
    };
    for (const Case& c : cases) EXPECT_EQ(TransferFileName(c.target), c.expected) << c.target;
}

TEST(UnavailableFrameworkTest, CheckNetFailsAndRequestsReportTheCode) {
    // Passing null selects the built-in unavailable framework. The empty hooks also show that the
    // operations run without settings, log or message callbacks.
    SetAcceptFramework(nullptr);
    SetAcceptTransportHooks({});
    testsupport::TempDir dir;
    std::string code;
    // CheckNet hands the code back as decimal text, whereas PostDataToShouLi below returns it as a
    // number.
    EXPECT_FALSE(CheckNet(dir.Path() + "/check", "ping", "https://service", code));
    EXPECT_EQ(code, std::to_string(kFrameworkUnavailable));
    std::string reply;
    EXPECT_EQ(PostDataToShouLi("{}", dir.Path() + "/reply", reply, "https://service"), kFrameworkUnavailable);
    EXPECT_NE(reply.find("处理错误"), std::string::npos);
    // A refused request must not leave a reply file behind that a caller could take for an answer.
    EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/reply"));
}

TEST_F(AcceptTransportTest, PostDataToShouLiSuccessHandsOverTheWholeReply) {
    std::string replyPath = dir_.Path() + "/RzSub";
    // Puts a file in place so that the outputExisted check below means something: the fake records
    // whether the output path was present when the send began.
    std::ofstream(replyPath) << "stale reply of an earlier request";
    // 10000 bytes exceed the 8191-byte limit that the check below guards against. The replacement
    // swaps six characters for six, so the length stays the same.
    std::string replyBytes(10000, 'r');
    replyBytes.replace(0, 6, "<?xml ");
    fake_->script.reply = replyBytes;
    // Starts non-empty to show that the reply is replaced and not appended to.
    std::string reply = "left over";
    EXPECT_EQ(PostDataToShouLi("{\"requestId\":\"authInvoice\"}", replyPath, reply, "https://rz.example/cert"), 0);
    EXPECT_EQ(reply, replyBytes) << "no cut at 8191 bytes";
    ASSERT_EQ(fake_->calls.size(), 1u);
    EXPECT_FALSE(fake_->calls[0].outputExisted) << "the old reply file is removed before the send";
    EXPECT_EQ(fake_->calls[0].data, "{\"requestId\":\"authInvoice\"}");
    EXPECT_EQ(ElementText(LastMessage(), "applicationId"), "hyfp_001");
    EXPECT_EQ(ElementText(LastMessage(), "serviceId"), "wsrz_rt_860001");
    EXPECT_EQ(ElementText(LastMessage(), "serviceURI"), "https://rz.example/cert");
    EXPECT_EQ(ElementText(LastMessage(), "nsrsbh"), "91310000MA1K000001");
    EXPECT_EQ(ElementText(LastMessage(), "senderName"), "qmv");
    // The real-time post puts the launcher password into this element. The freight post uses the
    // certificate password in the same place.
    EXPECT_EQ(ElementText(LastMessage(), "digigalCertPassword"), kLauncherPassword);
    EXPECT_TRUE(shown_.empty());
    ASSERT_EQ(folderLog_.size(), 1u);
    EXPECT_EQ(folderLog_[0].category, "PostDataToShouLi-success");
    EXPECT_EQ(folderLog_[0].message, "{\"requestId\":\"authInvoice\"}");
}

TEST_F(AcceptTransportTest, PostDataToShouLiReadsAcceptVersionAtEachCall) {
    fake_->script.reply = "ok";
    std::string reply;
    // An unknown version such as 7 doesn't stop the request: it is sent with an empty service id
    // and still returns 0.
    for (auto [version, serviceId] : std::vector<std::pair<int, std::string>>{
             {0, "wsrz_rt_860001"}, {1, "kvz_rz_rt"}, {2, "fprz_wsrz_zzszp"}, {7, ""}}) {
        settings_.acceptVersion = version;
        ASSERT_EQ(PostDataToShouLi("b", dir_.Path() + "/r", reply, "u"), 0);
        EXPECT_EQ(ElementText(LastMessage(), "serviceId"), serviceId) << version;
    }
}

TEST_F(AcceptTransportTest, PostDataToShouLiFailures) {
    struct Case {
        std::int32_t code;
        std::string shown;
    } cases[] = {
        {-960011120, "网络不通。"},
        {-960031167, "请插入税控设备建立网络通道，插入设备后重试。"},
        {-1, "网络连接失败，错误码：-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        folderLog_.clear();
        shown_.clear();
        fake_->script.sendCode = c.code;
        // The framework reports its error text in GBK, while the expected reply, log entry and
        // message are UTF-8, so this case also covers the conversion.
        fake_->script.errorText = platform::text::Utf8ToGbk("通道错误");
        std::string reply;
        EXPECT_EQ(PostDataToShouLi("b", dir_.Path() + "/r", reply, "u"), c.code);
        // The failure text is the framework's error, the fixed word and the code, with no
        // separators: for -1 it is "通道错误处理错误-1". The caller's reply and the log both carry it,
        // while the user sees the text from FrameworkErrorMessage.
        std::string failure = "通道错误处理错误" + std::to_string(c.code);
        EXPECT_EQ(reply, failure);
        EXPECT_EQ(shown_, std::vector<std::string>{c.shown});
        ASSERT_EQ(folderLog_.size(), 1u);
        EXPECT_EQ(folderLog_[0].category, "PostDataToShouLi-failed");
        EXPECT_EQ(folderLog_[0].message, failure);
    }
}

TEST_F(AcceptTransportTest, ReplyCutByANulByteIsAFailure) {
    // The explicit length of 31 is needed because construction from a plain literal would stop at
    // the zero byte, after 25 characters.
    fake_->script.reply = std::string("<?xml version=\"1.0\"?><r>a\0b</r>", 31);
    std::string reply;
    // The send itself reports success here. The bad reply alone turns the result into
    // kFrameworkBadOutput, which is then logged and shown like any other failure.
    EXPECT_EQ(PostDataToShouLi("b", dir_.Path() + "/r", reply, "u"), kFrameworkBadOutput);
    EXPECT_EQ(reply.find("<?xml"), std::string::npos);
    EXPECT_EQ(Categories(), std::vector<std::string>{"PostDataToShouLi-failed"});
    EXPECT_EQ(shown_.size(), 1u);
}

TEST_F(AcceptTransportTest, MissingReplyFileAfterSuccessLeavesTheReplyEmpty) {
    std::string reply = "x";
    // The framework's success code decides the result. A missing file isn't treated as an error,
    // but the old content of reply must still be cleared.
    EXPECT_EQ(PostDataToShouLi("b", dir_.Path() + "/never-written", reply, "u"), 0);
    EXPECT_EQ(reply, "");
}

TEST_F(AcceptTransportTest, FreightPostDiffersWhereItShould) {
    settings_.acceptVersion = 2;
    fake_->script.reply = "<r/>";
    // The file name matters: for ysmx.xml the reply stays on disk and the reply string is left
    // empty, whereas other names have the file read into it.
    std::string detailPath = dir_.Path() + "/ysmx.xml";
    std::ofstream(detailPath) << "stale";
    std::string reply;
    EXPECT_EQ(ysfpPostDataToShouLi("body", detailPath, reply, "https://ys"), 0);
    EXPECT_EQ(reply, "") << "ysmx.xml is read by the caller itself";
    EXPECT_FALSE(fake_->calls.back().outputExisted) << "stale reply removed here too";
    EXPECT_EQ(ReadAll(detailPath), "<r/>");
    EXPECT_EQ(ElementText(LastMessage(), "serviceId"), "fprz_wsrz_jdc");
    EXPECT_EQ(ElementText(LastMessage(), "digigalCertPassword"), kCertificatePasswordInXml) << "never the launcher's";
    // The freight post writes two entries under one category, first the path of the result file
    // and then the request body.
    ASSERT_EQ(folderLog_.size(), 2u);
    EXPECT_EQ(Categories(), (std::vector<std::string>{"ysfpPostDataToShouLi-success", "ysfpPostDataToShouLi-success"}));
    EXPECT_EQ(folderLog_[0].message, "响应结果写入文件:" + detailPath);
    EXPECT_EQ(folderLog_[1].message, "body");

    std::string otherPath = dir_.Path() + "/YSMX.xml";  // the name test is case-sensitive
    EXPECT_EQ(ysfpPostDataToShouLi("body", otherPath, reply, "https://ys"), 0);
    EXPECT_EQ(reply, "<r/>");

    folderLog_.clear();
    fake_->script.sendCode = -960011121;
    fake_->script.errorText = "no channel";
    EXPECT_EQ(ysfpPostDataToShouLi("body", otherPath, reply, "https://ys"), -960011121);
    EXPECT_EQ(reply, "no channel-960011121") << "no 处理错误 in the freight failure text";
    EXPECT_EQ(shown_.back(), "网络不通。");
    EXPECT_EQ(Categories(), std::vector<std::string>{"ysfpPostDataToShouLi-failed"});
}

TEST_F(AcceptTransportTest, CheckNetOutcomes) {
    std::string replyPath = dir_.Path() + "/check";
    std::string code = "unchanged";
    fake_->script.reply = "pong";
    EXPECT_TRUE(CheckNet(replyPath, "ping", "https://rz", code));
    // On success the code is left as it was, so callers must rely on the return value and not on
    // the code's content.
    EXPECT_EQ(code, "unchanged");
    EXPECT_EQ(ElementText(LastMessage(), "applicationId"), "hyfp_001");
    // The network check logs under the categories of PostDataToShouLi, so its entries end up in
    // the same files.
    EXPECT_EQ(Categories(), std::vector<std::string>{"PostDataToShouLi-success"});

    folderLog_.clear();
    fake_->script.sendCode = -960032032;
    fake_->script.errorText = "locked";
    EXPECT_FALSE(CheckNet(replyPath, "ping", "https://rz", code));
    EXPECT_EQ(code, "-960032032");
    EXPECT_TRUE(shown_.empty()) << "the network check shows its own messages";
    ASSERT_EQ(folderLog_.size(), 1u);
    EXPECT_EQ(folderLog_[0].category, "PostDataToShouLi-failed");
    EXPECT_EQ(folderLog_[0].message, "locked处理错误-960032032");
}

TEST_F(AcceptTransportTest, CheckNetCatchesAFrameworkException) {
    // An exception takes another route than an error code: it goes to the daily log in three
    // entries and to a message for the user. The code and error text logged there are still 0 and
    // empty, because the framework never returned any.
    fake_->script.throwOnSend = true;
    std::string code;
    EXPECT_FALSE(CheckNet(dir_.Path() + "/check", "ping", "https://rz", code));
    EXPECT_EQ(shown_, std::vector<std::string>{"网络检测返回异常。"});
    ASSERT_EQ(dailyLog_.size(), 3u);
    for (const auto& e : dailyLog_) EXPECT_EQ(e.category, "JXLog");
    EXPECT_EQ(dailyLog_[0].message, "CheckNet  网络检测异常：device channel broke");
    EXPECT_EQ(dailyLog_[1].message, "CheckNet  网络检测异常：retval=0");
    EXPECT_EQ(dailyLog_[2].message, "CheckNet  网络检测异常：errorMessage=");
}

TEST_F(AcceptTransportTest, BatchDownload) {
    settings_.message.rzfs = 0;
    // The leading blank in the name is deliberate. The local file keeps it, but the name sent in
    // the message is trimmed to "RZ 00101.dat".
    std::string target = dir_.Path() + "/ RZ 00101.xml";
    std::ofstream(target) << "last month's result file";
    fake_->script.reply = "<results/>";
    std::string error = "untouched";
    EXPECT_EQ(rzDownldDataFromShouLi(target, "rzyf=201908", "https://rz", error), 0);
    EXPECT_EQ(error, "untouched");
    EXPECT_FALSE(fake_->calls.back().outputExisted);
    EXPECT_EQ(ReadAll(target), "<results/>");
    // A reference into the last recorded call, so its checks all come before the second download
    // further down.
    const std::string& m = LastMessage();
    EXPECT_EQ(ElementText(m, "applicationId"), "zzs_wsrz_pc");
    EXPECT_EQ(ElementText(m, "serviceId"), "wsrz_batch_860001");
    EXPECT_EQ(ElementText(m, "SSL"), "TA");
    EXPECT_EQ(ElementText(m, "password"), kCertificatePasswordInXml);
    EXPECT_NE(m.find("<Key Name=\"FRAMEWORK_CURRENT_VERSION\">4.3.87</Key>"), std::string::npos);
    EXPECT_NE(m.find("<Key Name=\"FRAMEWORK_FS_MODE\">get</Key>"), std::string::npos);
    EXPECT_NE(m.find("<Key Name=\"FRAMEWORK_FS_FILE_NAME\">RZ 00101.dat</Key>"), std::string::npos);
    ASSERT_EQ(folderLog_.size(), 1u);
    EXPECT_EQ(folderLog_[0].category, "rzDownldDataFromShouLi-success");
    // The log entry is the query followed directly by the target path, without a separator.
    EXPECT_EQ(folderLog_[0].message, "rzyf=201908" + target);

    folderLog_.clear();
    // Version 2 has no batch service id. The request still goes out with the element empty, and
    // the failure comes from the scripted code.
    settings_.acceptVersion = 2;
    fake_->script.sendCode = -5;
    fake_->script.errorText = "busy";
    EXPECT_EQ(rzDownldDataFromShouLi(target, "rzyf=201908", "https://rz", error), -5);
    EXPECT_EQ(ElementText(LastMessage(), "serviceId"), "");
    // The caller gets only the framework's own text. The log entry below adds the code and the
    // file that was not downloaded.
    EXPECT_EQ(error, "busy");
    EXPECT_TRUE(shown_.empty());
    ASSERT_EQ(folderLog_.size(), 1u);
    EXPECT_EQ(folderLog_[0].category, "rzDownldDataFromShouLi-failed");
    EXPECT_EQ(folderLog_[0].message, "busy处理错误-5文件 " + target + " 未下载成功。");
    EXPECT_FALSE(std::filesystem::exists(target)) << "a failed download leaves no stale file to read";
}

TEST_F(AcceptTransportTest, BatchUpload) {
    std::string dataPath = dir_.Path() + "/RZ00101.DAT";
    std::ofstream(dataPath) << "packed";
    fake_->script.answer = "accepted 12";
    EXPECT_EQ(rzUploadDataToShouLi(dataPath, "https://rz"), 0);
    EXPECT_EQ(fake_->calls.back().path, dataPath);
    EXPECT_NE(LastMessage().find("<Key Name=\"FRAMEWORK_FS_MODE\">put</Key>"), std::string::npos);
    // The upload sends the file's own name unchanged, with its upper-case extension. Only the
    // download derives a .dat name.
    EXPECT_NE(LastMessage().find("<Key Name=\"FRAMEWORK_FS_FILE_NAME\">RZ00101.DAT</Key>"), std::string::npos);
    ASSERT_EQ(folderLog_.size(), 1u);
    EXPECT_EQ(folderLog_[0].category, "rzUploadDataToShouLi-success");
    EXPECT_EQ(folderLog_[0].message, "accepted 12" + dataPath);

    folderLog_.clear();
    fake_->script.uploadCode = -960011121;
    fake_->script.errorText = "down";
    fake_->script.answer = "refused";
    EXPECT_EQ(rzUploadDataToShouLi(dataPath, "https://rz"), -960011121);
    EXPECT_TRUE(shown_.empty());
    // A failed upload logs twice, first the error with its code and then the answer, so that what
    // the service said isn't lost.
    EXPECT_EQ(Categories(), (std::vector<std::string>{"rzUploadDataToShouLi-failed", "rzUploadDataToShouLi-failed"}));
    EXPECT_EQ(folderLog_[0].message, "down处理错误-960011121");
    EXPECT_EQ(folderLog_[1].message, "refused");
}

// Adds the files of a freight batch exchange: a GBK content file, a stale reply file and a
// scripted reply whose context element holds Base64. An operation wraps the content file in an
// envelope, sends it, and replaces the reply file with the decoded context.
class FreightBatchTest : public AcceptTransportTest {
protected:
    std::string contentPath_ = dir_.Path() + "/hyfp.xml";
    std::string replyPath_ = dir_.Path() + "/hyfp-reply.xml";
    std::string content_ = platform::text::Utf8ToGbk("<fp><hwmc>运输服务</hwmc></fp>");
    std::string decodedReply_ = platform::text::Utf8ToGbk("<jg>成功</jg>");

    void SetUp() override {
        // Must come first, because it creates fake_, which the script assignment below needs.
        AcceptTransportTest::SetUp();
        std::ofstream(contentPath_, std::ios::binary) << content_;
        std::ofstream(replyPath_) << "stale";
        // The expected encoding comes from the system's base64 tool, so the check doesn't depend
        // on the code under test. -w0 keeps the result on one line.
        std::string encoded = RunCommand("base64 -w0", decodedReply_).out;
        fake_->script.reply = "<?xml version=\"1.0\" encoding=\"GBK\"?><root><context>" + encoded + "</context></root>";
    }

    // Reads the envelope with xmllint, which also proves that it is well-formed XML. The output
    // may end in a newline, which the caller strips before decoding.
    std::string ContextOfContentFile() {
        return RunCommand("xmllint --xpath 'string(/root/context)' " + ShellQuote(contentPath_)).out;
    }
};

TEST_F(FreightBatchTest, UploadSuccess) {
    std::string reply = "x";
    EXPECT_EQ(FreightBatchUpload(contentPath_, replyPath_, reply, "https://ys", "kvz_rz_hyfp"), 0);
    EXPECT_EQ(reply, "") << "the reply is cleared on success";
    ASSERT_EQ(fake_->calls.size(), 1u);
    EXPECT_FALSE(fake_->calls[0].outputExisted);
    EXPECT_EQ(ElementText(LastMessage(), "applicationId"), "zzs_wsrz_pc");
    EXPECT_EQ(ElementText(LastMessage(), "serviceId"), "kvz_rz_hyfp");
    EXPECT_EQ(LastMessage().find("attachment"), std::string::npos);
    // The content file now holds the envelope around the Base64 of the original content.
    std::string context = ContextOfContentFile();
    while (!context.empty() && context.back() == '\n') context.pop_back();
    EXPECT_EQ(RunCommand("base64 -d", context).out, content_);
    // The operation rewrites the content file in place, so the original content is gone after a
    // call and a repeated call needs the file written again.
    EXPECT_EQ(fake_->calls[0].data, ReadAll(contentPath_)) << "the envelope is what was sent";
    EXPECT_EQ(ReadAll(replyPath_), decodedReply_);
    EXPECT_EQ(Categories(), (std::vector<std::string>{"运输发票批量上传-context", "运输发票批量上传-success",
                                                      "运输发票批量上传-context decode"}));
    // The content was sent in GBK but is logged as UTF-8, and in its plain form rather than as
    // Base64.
    EXPECT_EQ(folderLog_[0].message, "<fp><hwmc>运输服务</hwmc></fp>");
    EXPECT_EQ(folderLog_[1].message, "运输发票批量上传返回结果文件：" + replyPath_);
    EXPECT_EQ(folderLog_[2].message, "<jg>成功</jg>");
}

TEST_F(FreightBatchTest, DownloadSuccessWritesNoDecodeEntry) {
    std::string reply = "x";
    EXPECT_EQ(FreightBatchDownload(contentPath_, replyPath_, reply, "https://ys", "kvz_rz_jdcfp"), 0);
    EXPECT_EQ(reply, "");
    EXPECT_EQ(ElementText(LastMessage(), "serviceId"), "kvz_rz_jdcfp");
    EXPECT_EQ(ReadAll(replyPath_), decodedReply_);
    // Compared with the upload, the list lacks the "context decode" entry, although the reply file
    // is decoded in the same way.
    EXPECT_EQ(Categories(), (std::vector<std::string>{"运输发票批量下载-context", "运输发票批量下载-success"}));
    EXPECT_EQ(folderLog_[1].message, "运输发票批量下载返回结果文件：" + replyPath_);
}

TEST_F(FreightBatchTest, Failures) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing. Each one
        // changes a single thing in an otherwise working script.
        void (*script)(FakeAcceptFramework::Script&);
        std::int32_t code;
        std::string failureStart;
    } cases[] = {
        {"framework refuses", [](FakeAcceptFramework::Script& s) { s.sendCode = -960011120; s.errorText = "offline"; },
         -960011120, "offline"},
        {"encoding fails", [](FakeAcceptFramework::Script& s) { s.encodeCode = -7; }, -7, "内容编码失败"},
        {"encoding without end", [](FakeAcceptFramework::Script& s) { s.encodeFillsBuffer = true; },
         kFrameworkBadOutput, "内容编码失败"},
        {"reply without context", [](FakeAcceptFramework::Script& s) { s.reply = "<root><other/></root>"; },
         kFrameworkBadOutput, "返回结果文件不完整"},
        {"reply not XML", [](FakeAcceptFramework::Script& s) { s.reply = "<root><context>QQ=="; },
         kFrameworkBadOutput, "返回结果文件不完整"},
        {"decoding fails", [](FakeAcceptFramework::Script& s) { s.decodeCode = -8; }, -8, "返回结果解码失败"},
        {"decoded count past the buffer", [](FakeAcceptFramework::Script& s) { s.decodeOverstatesCount = true; },
         kFrameworkBadOutput, "返回结果解码失败"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from a fresh script so that one case's fault can't carry over into the next. The
        // reply set below holds QUJD, the Base64 of "ABC", and would succeed unless the case
        // changes something.
        fake_->script = FakeAcceptFramework::Script{};
        fake_->script.reply = "<root><context>QUJD</context></root>";
        c.script(fake_->script);
        for (bool upload : {true, false}) {
            folderLog_.clear();
            // Restores the plain content, since an earlier pass may have replaced it with an
            // envelope.
            std::ofstream(contentPath_, std::ios::binary) << content_;
            std::string reply;
            int code = upload ? FreightBatchUpload(contentPath_, replyPath_, reply, "u", "kvz_rz_hyfp")
                              : FreightBatchDownload(contentPath_, replyPath_, reply, "u", "kvz_rz_hyfp");
            EXPECT_EQ(code, c.code);
            // For the encoding case with -7 this gives "内容编码失败错误代码：-7". Where the framework
            // reports success but its output can't be used, the code is kFrameworkBadOutput.
            std::string failure = c.failureStart + "错误代码：" + std::to_string(c.code);
            EXPECT_EQ(reply, failure);
            ASSERT_FALSE(folderLog_.empty());
            // Only the last entry is checked, because a context or success entry may come before
            // the failure.
            EXPECT_EQ(folderLog_.back().category, upload ? "运输发票批量上传-failed" : "运输发票批量下载-failed");
            EXPECT_EQ(folderLog_.back().message, failure);
            EXPECT_TRUE(shown_.empty());
        }
    }
}

TEST_F(AcceptTransportTest, LogsCarryNoSecret) {
    settings_.message.proxySwitch = "Y";
    fake_->script.reply = "<root><context>QUJD</context></root>";
    fake_->script.answer = "ok";
    std::string reply, code, error;
    std::string content = dir_.Write("content.xml", "<fp/>");
    const std::string body = kEncodedLogin;
    // Carries the launcher password in clear as a query value, the second form besides ENCODE=
    // that has to be masked before logging.
    const std::string queryBody = "nsrsbh=1&czydm=01&passwd=" + kLauncherPassword + "&action=login";
    // The first round succeeds and the second fails, so that both the success and the failed
    // categories are written before the search.
    for (int round = 0; round < 2; ++round) {
        PostDataToShouLi(body, dir_.Path() + "/login", reply, "u");
        PostDataToShouLi(queryBody, dir_.Path() + "/login", reply, "u");
        ysfpPostDataToShouLi(body, dir_.Path() + "/ys", reply, "u");
        CheckNet(dir_.Path() + "/check", body, "u", code);
        rzDownldDataFromShouLi(dir_.Path() + "/RZ1.xml", queryBody, "u", error);
        rzUploadDataToShouLi(content, "u");
        FreightBatchUpload(content, dir_.Path() + "/reply", reply, "u", "kvz_rz_hyfp");
        // The content file isn't restored here, so the download starts from the envelope the
        // upload left. That doesn't matter, as only the logs are examined.
        FreightBatchDownload(content, dir_.Path() + "/reply", reply, "u", "kvz_rz_hyfp");
        // Second round: every operation fails.
        fake_->script.sendCode = -1;
        fake_->script.uploadCode = -1;
        fake_->script.errorText = "failed";
    }
    std::vector<std::string> expected = {
        "PostDataToShouLi-success", "PostDataToShouLi-failed", "ysfpPostDataToShouLi-success",
        "ysfpPostDataToShouLi-failed", "rzDownldDataFromShouLi-success", "rzDownldDataFromShouLi-failed",
        "rzUploadDataToShouLi-success", "rzUploadDataToShouLi-failed", "运输发票批量上传-context",
        "运输发票批量上传-success", "运输发票批量上传-context decode", "运输发票批量上传-failed",
        "运输发票批量下载-context", "运输发票批量下载-success", "运输发票批量下载-failed"};
    // Without this check the search could pass simply because nothing had been logged.
    for (const std::string& category : expected)
        EXPECT_TRUE(std::filesystem::exists(logFolder_ + "/LOG/" + category + ".txt")) << category;
    for (const std::string& secret : {kCertificatePassword, kLauncherPassword, kProxyPassword,
                                      std::string("VQ0000002000000039a7f3c0ffee")}) {
        // -F takes the password literally, so its special characters aren't read as a pattern.
        // grep prints nothing and exits non-zero when no file matches.
        auto r = RunCommand("grep -rlF -- " + ShellQuote(secret) + " " + ShellQuote(logFolder_));
        EXPECT_EQ(r.out, "") << "secret found in " << r.out;
        EXPECT_NE(r.exitCode, 0);
    }
    // The masks must be present, which shows that the request bodies were logged with the secret
    // replaced and not just dropped.
    EXPECT_NE(RunCommand("grep -rlF -- 'ENCODE=***' " + ShellQuote(logFolder_)).out, "");
    EXPECT_NE(RunCommand("grep -rlF -- 'passwd=***' " + ShellQuote(logFolder_)).out, "");
    // The message itself is never written to a file beside the reply.
    auto r = RunCommand("grep -rlF -- " + ShellQuote("digigalCertPassword") + " " + ShellQuote(dir_.Path()));
    // This search covers the whole temporary directory, replies and content files included, and
    // not just the log folder.
    EXPECT_EQ(r.out, "");
}

}  // namespace
