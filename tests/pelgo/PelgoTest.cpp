// Pelgo's functions against a loopback HTTP peer, the acceptance-framework fake and files made here.
#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>

#include "pelgo/PelgoExports.h"
#include "pelgo/PelgoShared.h"
#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/text/TextCodec.h"
#include "platform/win/IniFile.h"
#include "quarn/app/QuarnDatabase.h"
#include "quarn/app/QuarnShared.h"
#include "tests/peers/SilentListener.h"
#include "tests/quarn/app/QuarnFixture.h"
#include "tests/support/Oracle.h"
#include "tests/support/TempDir.h"
#include "tests/velto/service/FakeAcceptFramework.h"

namespace fs = std::filesystem;
using testsupport::ReadFileBytes;

namespace {

// A JSON service on 127.0.0.1 that records what it got and answers a chosen body.
class JsonPeer {
public:
    // Serves in a thread of its own from construction on. Each POST overwrites the stored body and
    // headers, so the getters show the last request.
    explicit JsonPeer(std::string answer) : answer_(std::move(answer)) {
        // The pattern matches every path, and the handler runs on a server thread while the test
        // thread reads the same fields, hence the lock.
        server_.Post(R"(.*)", [this](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard<std::mutex> guard(lock_);
            body_ = request.body;
            headers_ = request.headers;
            response.set_content(answer_, "text/plain");
        });
        // The port is bound before the thread starts, so Url() already has the real number when
        // the constructor returns.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // Waits at most 5 seconds (500 rounds of 10 ms) for the listening loop, so that a test's
        // first request and the destructor's stop() meet a running server.
        for (int i = 0; i < 500 && !server_.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // stop() makes listen_after_bind() return, which lets join() finish. The join has to come
    // before the members go, since the thread uses them and destroying a joinable std::thread ends
    // the program.
    ~JsonPeer() {
        server_.stop();
        thread_.join();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/json"; }
    std::string Body() {
        std::lock_guard<std::mutex> guard(lock_);
        return body_;
    }
    // Names match in any letter case, as httplib::Headers compares them that way. An absent header
    // gives "", the same as one sent empty.
    std::string Header(const std::string& name) {
        std::lock_guard<std::mutex> guard(lock_);
        auto it = headers_.find(name);
        return it == headers_.end() ? "" : it->second;
    }

private:
    std::string answer_;
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex lock_;
    std::string body_;
    httplib::Headers headers_;
};

// Runs each case in its own current folder, where "JXLog" may or may not exist.
class PelgoFolder : public quarntest::QuarnFolder {
protected:
    void SetUp() override {
        QuarnFolder::SetUp();
        // Kept before the change, because TearDown needs it to go back.
        previous_ = fs::current_path();
        fs::current_path(dir_.Path());
    }
    // The current folder belongs to the whole process, so without this step later tests would
    // start in this case's folder.
    void TearDown() override { fs::current_path(previous_); }
    // Reads the log named by the local date, such as 2019-07-05_log.txt, from the given folder.
    // The bytes come back as stored, in GBK, so callers convert them before looking for Chinese
    // text.
    std::string TodayLog(const std::string& folder) {
        char date[16];
        std::time_t now = std::time(nullptr);
        std::strftime(date, sizeof date, "%Y-%m-%d", std::localtime(&now));
        return ReadFileBytes(folder + "/" + date + "_log.txt");
    }
    fs::path previous_;
};

TEST(PelgoDecode, BufferSizesAndQuirks) {
    char out[8];
    // Empty input counts as success and still writes the closing zero.
    EXPECT_EQ(Pelgo("", out, sizeof out), 1);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(Pelgo("YWJjZA", out, sizeof out), 1);  // the unfinished group is ignored
    EXPECT_STREQ(out, "abc");
    // Three characters make no full group of four, so nothing is decoded, yet the call succeeds.
    EXPECT_EQ(Pelgo("YWJ", out, sizeof out), 1);
    EXPECT_STREQ(out, "");
    // "abcdefg" needs 8 bytes with its zero: an exact fit is decoded, one byte short is refused.
    EXPECT_EQ(Pelgo("YWJjZGVmZw==", out, 8), 1);
    EXPECT_STREQ(out, "abcdefg");
    char small[8];
    // The fill makes stray writes visible: the call below is told of 7 bytes, so small[7] must
    // keep its 'x'.
    std::memset(small, 'x', sizeof small);
    char guard[4] = {'g', 'g', 'g', 'g'};
    EXPECT_EQ(Pelgo("YWJjZGVmZw==", small, 7), 0);
    // Even a refused call has to leave a zero within the 7 bytes it was given.
    EXPECT_LT(std::strlen(small), 7u);
    EXPECT_EQ(small[7], 'x');
    EXPECT_EQ(guard[0], 'g');
    EXPECT_EQ(Pelgo("YWJj", nullptr, 0), 0);
}

class PelgoPost : public PelgoFolder {};

TEST_F(PelgoPost, BodySentUnchangedWithItsHeadersAndReplyDecoded) {
    // Covers each decoding rule: "+" becomes a space, %41 becomes "A", %% becomes a single "%",
    // and %e4%b8%ad becomes three raw bytes that stay UTF-8 in the reply.
    JsonPeer peer("a+b%41%%c%e4%b8%ad");
    // The body is GBK while the headers name UTF-8, so comparing the received bytes with it shows
    // that postRequest converts nothing.
    std::string body = platform::text::Utf8ToGbk("{\"nsrmc\":\"外贸\"}");
    std::string reply;
    EXPECT_EQ(pelgo::postRequest(peer.Url(), body, reply), 1);
    EXPECT_EQ(reply, "a bA%c\xe4\xb8\xad");
    EXPECT_EQ(peer.Body(), body);
    EXPECT_EQ(peer.Header("Content-Type"), "application/json;charset=UTF-8");
    EXPECT_EQ(peer.Header("Accept-Charset"), "UTF-8");
    EXPECT_EQ(peer.Header("Accept-Encoding"), "UTF-8");
    EXPECT_EQ(peer.Header("Accept-Language"), "UTF-8");
    EXPECT_EQ(postfile(peer.Url().c_str(), body.c_str()), 1);
}

TEST_F(PelgoPost, LonePercentFailsAndIsLoggedWhenTheFolderExists) {
    // The peer does answer, but the final "%" has no hex digits after it, and a reply that can't
    // be decoded makes the whole call fail.
    JsonPeer peer("ok%");
    EXPECT_EQ(postfile(peer.Url().c_str(), "{}"), 0);  // no JXLog folder: the line is lost, the result stands
    EXPECT_FALSE(fs::exists("JXLog"));
    fs::create_directory("JXLog");
    EXPECT_EQ(postfile(peer.Url().c_str(), "{}"), 0);
    std::string log = platform::text::GbkToUtf8(TodayLog("JXLog"));
    EXPECT_NE(log.find(" postRequest  发送请求报文失败："), std::string::npos) << log;
}

TEST_F(PelgoPost, UnreachableAndSilentServersFail) {
    fs::create_directory("JXLog");
    // Relies on nothing listening on port 1, so the connection itself fails.
    EXPECT_EQ(postfile("http://127.0.0.1:1/json", "{}"), 0);
    testpeers::SilentListener silent;
    ASSERT_NE(silent.Port(), 0);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(postfile(("http://127.0.0.1:" + std::to_string(silent.Port()) + "/").c_str(), "{}"), 0);
    // Bounds the wait for a server that gives no answer: postfile must give up by itself in under
    // a minute.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
    std::string log = TodayLog("JXLog");
    // One line for each of the two failures. The folder had to be made first, since postfile
    // doesn't create it.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2);
}

class PelgoFramework : public PelgoFolder {
protected:
    void SetUp() override {
        PelgoFolder::SetUp();
        fake_ = std::make_shared<FakeAcceptFramework>();
        // The framework is set for the whole process. The fixture keeps its own pointer to script
        // the answers and read the recorded calls.
        velto::SetAcceptFramework(fake_);
    }
    // Takes the fake out before the base class cleans up, so later tests don't reach this case's
    // script.
    void TearDown() override {
        velto::SetAcceptFramework(nullptr);
        PelgoFolder::TearDown();
    }
    std::shared_ptr<FakeAcceptFramework> fake_;
};

TEST_F(PelgoFramework, StaleReplyRemovedAndResultLogged) {
    dir_.Write("tech.xml", "<tech/>");
    // The explicit length 8 keeps the zero byte and "tail" in the file. Only "req" may reach the
    // framework, because the data ends at the first zero.
    dir_.Write("data.txt", std::string("req\0tail", 8));
    dir_.Write("reply.xml", "stale");
    fake_->script.reply = "fresh";
    char err[64] = "untouched";
    EXPECT_EQ(NBpostfile("tech.xml", "data.txt", "reply.xml", err, sizeof err), 0);
    ASSERT_EQ(fake_->calls.size(), 1u);
    // The old reply must be gone before the framework is called, not merely overwritten
    // afterwards; otherwise a call that writes nothing would leave "stale" looking like an answer.
    EXPECT_FALSE(fake_->calls[0].outputExisted);
    EXPECT_EQ(fake_->calls[0].message, "<tech/>");
    EXPECT_EQ(fake_->calls[0].data, "req");
    EXPECT_EQ(ReadFileBytes("reply.xml"), "fresh");
    std::string log = platform::text::GbkToUtf8(TodayLog("."));
    EXPECT_NE(log.find(" NBpostfile  发送请求报文成功，返回值：0,返回信息："), std::string::npos) << log;
}

TEST_F(PelgoFramework, MissingDataFileSentEmptyAndErrorTextBounded) {
    dir_.Write("tech.xml", "<tech/>");
    fs::create_directory("in");
    fake_->script.sendCode = -7;
    // Twenty Chinese characters take 40 bytes in GBK, far more than the 8 the caller offers.
    fake_->script.errorText = "框架拒绝了这个请求并给出了一段很长的说明";
    // One byte larger than the size passed to the call, so err[8] shows any write past the end.
    char err[9];
    std::memset(err, 'x', sizeof err);
    EXPECT_EQ(NBpostfile("tech.xml", "in/missing.txt", "reply.xml", err, 8), -7);
    EXPECT_EQ(err[8], 'x');
    // At most 7 bytes of text fit, as the closing zero counts towards the 8.
    EXPECT_LT(std::strlen(err), 8u);
    ASSERT_EQ(fake_->calls.size(), 1u);
    // A missing data file doesn't stop the call: the framework still gets the message, with empty
    // data, and its code -7 is returned unchanged.
    EXPECT_EQ(fake_->calls[0].data, "");
    // Two logs are written: the missing file is noted in the folder of its own path, the result of
    // the call in the current folder.
    EXPECT_NE(platform::text::GbkToUtf8(TodayLog("in")).find("参数传入的文件不存在：in/missing.txt"), std::string::npos);
    EXPECT_NE(platform::text::GbkToUtf8(TodayLog(".")).find("发送请求报文失败，返回值：-7"), std::string::npos);
}

class PelgoFiles : public PelgoFolder {};

TEST_F(PelgoFiles, ReadFileCapAndZeroByte) {
    std::string text = "keep";
    // A file that can't be read gives 0 and leaves the caller's text alone, while a successful
    // read replaces it.
    EXPECT_EQ(pelgo::readFile("none.txt", text), 0);
    EXPECT_EQ(text, "keep");
    dir_.Write("ten.txt", "0123456789");
    EXPECT_EQ(pelgo::readFile("ten.txt", text), 1);
    EXPECT_EQ(text, "0123456789");
    dir_.Write("big.txt", std::string(500000, 'a'));
    EXPECT_EQ(pelgo::readFile("big.txt", text), 1);
    // Reading stops at 409600 bytes (400 * 1024). The other 90400 are dropped and the result is
    // still 1, so callers get no sign of the cut.
    EXPECT_EQ(text.size(), 409600u);
    dir_.Write("zero.txt", std::string("ab\0cd", 5));
    EXPECT_EQ(pelgo::readFile("zero.txt", text), 1);
    // As with the cap, the text ends early at the zero byte and the call still reports success.
    EXPECT_EQ(text, "ab");
}

TEST_F(PelgoFiles, TaxpayerNumberOfATechnicalMessage) {
    dir_.Write("ok.xml", "<tripTechnologyPackage><identity><nsrsbh>91110000600037341X</nsrsbh></identity></tripTechnologyPackage>");
    // The root element has another name here than in ok.xml; what matters to this case is that the
    // number's node exists but is empty.
    dir_.Write("empty.xml", "<p><identity><nsrsbh></nsrsbh></identity></p>");
    dir_.Write("missing.xml", "<p><other/></p>");
    std::string number = "before";
    EXPECT_EQ(pelgo::getNSRfromJSBW("ok.xml", number), 1);
    EXPECT_EQ(number, "91110000600037341X");
    number = "before";
    EXPECT_EQ(pelgo::getNSRfromJSBW("empty.xml", number), 0);
    EXPECT_EQ(pelgo::getNSRfromJSBW("missing.xml", number), 0);
    // No broken.xml is written in this test, so this is the case of a file that isn't there.
    EXPECT_EQ(pelgo::getNSRfromJSBW("broken.xml", number), 0);
    // Not reset between the three failures, so each of them must have left the caller's value
    // untouched.
    EXPECT_EQ(number, "before");
    EXPECT_NE(platform::text::GbkToUtf8(TodayLog(".")).find("getNSRfromJSBW  技术报文中纳税人识别号节点为空。"),
              std::string::npos);
}

TEST(PelgoProcess, FindProcessCountsLetterCase) {
    // The test program itself is the one process certain to be running, and /proc/self/exe links
    // to its file.
    std::string self = fs::read_symlink("/proc/self/exe").filename().string();
    EXPECT_TRUE(pelgo::FindProcess(self));
    std::string upper = self;
    // The cast is needed because std::toupper is undefined for negative char values.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // A name without lower-case letters would make the next check meaningless, so the test stops
    // here in that case.
    ASSERT_NE(upper, self);
    EXPECT_FALSE(pelgo::FindProcess(upper));
    EXPECT_FALSE(pelgo::FindProcess("no-such-program-here"));
}

class PelgoQuarnFunctions : public PelgoFolder {};

TEST_F(PelgoQuarnFunctions, ParametersWorkspacesAndSettings) {
    // Builds the call parameter outside the tested code: 13 fields joined by "</>", encoded as
    // GBK, then base64 between "$01" and "$".
    std::string script =
        "import base64,sys; f=['91110000600037341X','外贸','11','pw','','','','','Y','h','1','u','p'];"
        "sys.stdout.write('$01'+base64.b64encode('</>'.join(f).encode('gbk')).decode()+'$')";
    std::string param = testsupport::RunCommand("python3 -c " + testsupport::ShellQuote(script)).out;
    EXPECT_EQ(pelgo::GetCallParams(param), 1);
    EXPECT_EQ(quarn::F_Qymc, "外贸");
    // Reading the parameters must not write settings, so the file found below comes from
    // ShuiHaoZhuCe.
    EXPECT_FALSE(fs::exists(quarn::appPath + "config.ini"));

    // Returns false here and yet saves the settings: the last argument, "11", is found under sfxh,
    // while no file appears at quarn::DbPath.
    EXPECT_FALSE(pelgo::ShuiHaoZhuCe("91110000600037341X", "n", "0", "pw", "1", "11"));
    EXPECT_EQ(platform::win::IniFile::Load(quarn::appPath + "config.ini").Get("Setting", "sfxh").value_or(""), "11");
    EXPECT_FALSE(fs::exists(quarn::DbPath));

    EXPECT_EQ(pelgo::ShuiHaoDengLu("11", "91110000600037341X", "", "", "", ""), 0);
    std::string database = quarn::TaxpayerDatabasePath("91110000600037341X");
    ASSERT_TRUE(fs::exists(database));
    auto written = fs::last_write_time(database);
    EXPECT_EQ(pelgo::ShuiHaoDengLu("11", "91110000600037341X", "", "", "", ""), 0);
    // The second login finds the database in place and must not write to it, which the unchanged
    // file time shows.
    EXPECT_EQ(fs::last_write_time(database), written);
    // This number would lead out of the folder if used in a path, so it gets -5.
    EXPECT_EQ(pelgo::ShuiHaoDengLu("11", "../escape", "", "", "", ""), -5);
}

TEST_F(PelgoQuarnFunctions, DeclarationExportOfThisLibrary) {
    std::string path = quarn::appPath + "rows.mdb";
    auto db = platform::db::Database::Open(path, quarn::DatabasePassword(), platform::db::Database::OpenMode::Create);
    db->Execute("CREATE TABLE t (FPDM TEXT, FPHM TEXT, XFSBH TEXT, XF_MC TEXT, KPRQ TEXT, JE FLOAT, SE FLOAT, RZSJ TEXT, QRSJ TEXT)");
    // The two rows mirror each other: the first has only RZSJ, the second only QRSJ. Each date
    // must reach <rq>, cut to its day, so "2019-07-05 10:00:00" becomes 2019-07-05.
    db->Execute("INSERT INTO t VALUES ('1100', '0001', '', 'A&B <公司>', '2019-07-01', 100.5, 13, '2019-07-05 10:00:00', NULL)");
    db->Execute("INSERT INTO t VALUES ('1100', '0002', '9111', '(null) Ltd', '2019-07-02', 100, 13, NULL, '2019-08-01 09:00:00')");
    platform::db::DataSet rows("SELECT * FROM t ORDER BY FPHM");
    rows.SetDatabase(db);
    rows.Open();
    quarn::F_Nsrsbh = "91110000600037341X";
    quarn::F_Qymc = "";
    ASSERT_TRUE(pelgo::DCToXml("out.xml", rows));
    // An empty company name is replaced by one space in the shared variable itself, and that space
    // is what <gfmc> shows.
    EXPECT_EQ(quarn::F_Qymc, " ");
    std::string xml = platform::text::GbkToUtf8(ReadFileBytes("out.xml"));
    EXPECT_NE(xml.find("  <rows>2</rows>\r\n"), std::string::npos);
    EXPECT_NE(xml.find("     <gfmc> </gfmc>\r\n"), std::string::npos);
    EXPECT_NE(xml.find("     <xf></xf>\r\n"), std::string::npos);
    EXPECT_NE(xml.find("<xfmc>A&amp;B &lt;公司&gt;</xfmc>"), std::string::npos);
    EXPECT_NE(xml.find("<xfmc>(null) Ltd</xfmc>"), std::string::npos);  // a real value keeps its text
    EXPECT_NE(xml.find("<je>100.5</je>"), std::string::npos);
    EXPECT_NE(xml.find("<rq>2019-07-05</rq>"), std::string::npos);
    EXPECT_NE(xml.find("<rq>2019-08-01</rq>"), std::string::npos);
    // The searches above check single pieces; xmllint checks that the whole file is well-formed in
    // its declared encoding.
    auto check = testsupport::RunCommand("xmllint --noout out.xml 2>&1");
    EXPECT_EQ(check.exitCode, 0) << check.out;
    EXPECT_FALSE(pelgo::DCToXml("no/such/folder/out.xml", rows));
}

TEST_F(PelgoQuarnFunctions, DeclarationExportKeepsNamesGbkLacksAndRefusesControlCharacters) {
    std::string path = quarn::appPath + "names.mdb";
    auto db = platform::db::Database::Open(path, quarn::DatabasePassword(), platform::db::Database::OpenMode::Create);
    db->Execute("CREATE TABLE t (FPDM TEXT, FPHM TEXT, XFSBH TEXT, XF_MC TEXT, KPRQ TEXT, JE FLOAT, SE FLOAT, RZSJ TEXT, QRSJ TEXT)");
    // The first character has no GBK code, and the line break tests another loss: an XML parser
    // turns a plain CR LF into LF, so CR survives only as a character reference.
    db->Execute("INSERT INTO t VALUES ('1100', '0001', '', ?, '2019-07-01', 1, 1, NULL, NULL)", {std::string("\xE4\xB6\xAE甲\r\n乙")});
    platform::db::DataSet rows("SELECT * FROM t ORDER BY FPHM");
    rows.SetDatabase(db);
    rows.Open();
    quarn::F_Nsrsbh = "91110000600037341X";
    quarn::F_Qymc = "\xF0\xA0\x80\x80公司";
    ASSERT_TRUE(pelgo::DCToXml("names.xml", rows));
    const struct {
        const char* path;
        std::string value;
    } fields[] = {{"/body/data/row[1]/xfmc", "\xE4\xB6\xAE甲\r\n乙"}, {"/body/head/qymc", "\xF0\xA0\x80\x80公司"}};
    // Reads the values back through a parser, so the test fixes what a reader gets and not how it
    // is escaped. xmllint adds the final line feed.
    for (const auto& f : fields) {
        auto read = testsupport::RunCommand(std::string("xmllint --xpath 'string(") + f.path + ")' names.xml");
        EXPECT_EQ(read.exitCode, 0);
        EXPECT_EQ(read.out, f.value + "\n");
    }
    // XML 1.0 can't hold the character 0x1B, not even as a reference, so the export has to be
    // refused.
    db->Execute("INSERT INTO t VALUES ('1100', '0002', '', ?, '2019-07-01', 1, 1, NULL, NULL)", {std::string("甲\x1B乙")});
    // Reopened so that the dataset reads the row just inserted.
    rows.Close();
    rows.Open();
    EXPECT_FALSE(pelgo::DCToXml("refused.xml", rows));
    // A refusal leaves no file behind, not even a partial one.
    EXPECT_FALSE(fs::exists("refused.xml"));
}

TEST_F(PelgoQuarnFunctions, SpreadsheetCallsGiveFullResults) {
    std::vector<std::string> lines;
    EXPECT_EQ(pelgo::DRFromXls(quarn::appPath + "none.xls", lines), -2);  // no library in the program folder
    // From here on the library is found by its expected name in the program folder, so the next
    // call gets past -2.
    fs::copy_file(EXCEL_LIBRARY_PATH, quarn::appPath + pelgo::kPelgoSheetLibraryName);
    // 300 data rows come back as 300, not as one byte of it.
    std::string script =
        "import openpyxl\nwb = openpyxl.Workbook()\nws = wb.active\nws.append(['是否勾选', '发票代码', '发票号码'])\n"
        "for i in range(300): ws.append(['是', '11', str(i)])\nwb.save('rows.xlsx')\n";
    ASSERT_EQ(testsupport::RunCommand("/usr/bin/python3 -c " + testsupport::ShellQuote(script)).exitCode, 0);
    // The sheet has 301 rows, and the heading isn't counted. Cut to one byte, 300 would come back
    // as 44.
    EXPECT_EQ(pelgo::DRFromXls(quarn::appPath + "rows.xlsx", lines), 300);
    EXPECT_EQ(lines.size(), 300u);
}

}  // namespace
