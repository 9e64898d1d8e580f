// The error-file query against the loopback batch-transfer service: which batches are listed (by the
// keys the log keeps), the upload-time message, which entries leave the log, and the codes that end
// the query untouched.
#include "tests/velto/results/BatchFixture.h"
#include "velto/results/files/SendFileLog.h"
#include "velto/results/rules/ErrorFileQuery.h"

using namespace velto::results;

namespace {

// The fourteen digits after the taxpayer number are the upload time that the message shows:
// 20190805093012 is 5 August 2019, 09:30:12. The second name ends in .DAT, so both kinds of batch
// file are covered.
const std::string kFirst = std::string("RZ00100") + batchtest::kTaxpayer + "20190805093012.zip";
const std::string kSecond = std::string("RZ00100") + batchtest::kTaxpayer + "20190806101500.DAT";

class ErrorFileQueryTest : public batchtest::BatchTest {
protected:
    // Stores three invoices and logs them as two batches: one key in the first, two in the second.
    // The keys differ in their last character alone, so a loose match would list the wrong
    // invoices.
    void SetUp() override {
        BatchTest::SetUp();
        Add({"0123456789abcdef", "1"});
        Add({"0123456789abcde0", "2"});
        Add({"0123456789abcde1", "3"});
        ASSERT_TRUE(SendFileLog::CreateEmpty(LogPath()));
        SendFileLog log;
        ASSERT_TRUE(log.Load(LogPath()));
        log.Append(kFirst, "20190805", {"0123456789abcdef"});
        log.Append(kSecond, "20190806", {"0123456789abcde0", "0123456789abcde1"});
        ASSERT_TRUE(log.Save(LogPath()));
    }
    std::string LogPath() const { return Folder() + "DATA/SendFileLog.xml"; }
    // Loads the saved file again, so a removal counts only once it has been written to disk.
    std::vector<std::string> Names() {
        SendFileLog log;
        std::vector<std::string> names;
        if (log.Load(LogPath()))
            for (const auto& entry : log.Entries()) names.push_back(entry.name);
        return names;
    }
    // Runs one query. With fromLog set, the batches come from the log and files may stay empty;
    // otherwise files names them. The log path is passed in both cases, since entries are removed
    // in both.
    ErrorQueryOutcome Query(bool fromLog, std::vector<std::string> files = {}) {
        velto::HttpBatchTransferClient client(ClientSettings());
        ErrorQueryEnvironment env{client, LogPath(), batchtest::kTaxpayer,
                                  [this](const std::string& t, const std::string& c, velto::MessageIcon i) { shown.push_back({t, c, i}); },
                                  [this](const SqlQuery& query) {
                                      // The statement really runs on the fixture database, so its
                                      // SQL and its bound keys are tested together.
                                      module.fpQuery.SetSql(query.sql);
                                      module.fpQuery.SetParams(query.params);
                                      module.fpQuery.Open();
                                      // Cleared at each call, so after several batches listed
                                      // holds the invoices of the last one.
                                      listed.clear();
                                      for (module.fpQuery.First(); !module.fpQuery.Eof(); module.fpQuery.Next())
                                          listed.push_back(module.fpQuery.AsString("FPID"));
                                  },
                                  [this] { ++windowsShown; }};
        return QueryErrorFiles(env, fromLog, files);
    }
    std::vector<std::string> listed;
    // Counts calls of the window callback, which the query from the log is expected not to use.
    int windowsShown = 0;
};

}  // namespace

TEST_F(ErrorFileQueryTest, AnUnprocessedBatchIsListedByItsKeysAndLeavesTheLog) {
    // The first batch stays unmarked, so neither its invoice nor its entry may be touched.
    peer.MarkUnprocessed(kSecond);
    EXPECT_EQ(Query(true), ErrorQueryOutcome::ErrorFiles);
    EXPECT_EQ(listed, (std::vector<std::string>{"0123456789abcde0", "0123456789abcde1"}));
    ASSERT_EQ(shown.size(), 1u);
    // The time is taken from the file name: 20190806101500 becomes 10:15:00 on 6 August.
    EXPECT_EQ(shown[0].text, "于2019年08月06日\n10时15分00秒\n上传的待认证数据文件系统未处理,具体发票信息如下。\n查看后请点击返回按钮。");
    EXPECT_EQ(shown[0].caption, "系统提示");
    EXPECT_EQ(Names(), std::vector<std::string>{kFirst});
    EXPECT_EQ(windowsShown, 0);
}

TEST_F(ErrorFileQueryTest, NoUnprocessedFile) {
    // Asked from the log, the query must answer the user even when nothing is wrong, and both
    // entries stay.
    EXPECT_EQ(Query(true), ErrorQueryOutcome::NoErrorFiles);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "无上传错误文件");
    EXPECT_EQ(Names().size(), 2u);
    shown.clear();
    // The query of given files ends silently and never shows the window.
    EXPECT_EQ(Query(false, {kFirst, kSecond}), ErrorQueryOutcome::NoErrorFiles);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(windowsShown, 0);
}

TEST_F(ErrorFileQueryTest, GivenFilesShowTheWindowForEachUnprocessedBatch) {
    peer.MarkUnprocessed(kFirst);
    peer.MarkUnprocessed(kSecond);
    EXPECT_EQ(Query(false, {kFirst, kSecond}), ErrorQueryOutcome::ErrorFiles);
    // One window for each marked batch, where the query from the log showed none.
    EXPECT_EQ(windowsShown, 2);
    // A search from the end limited to position 0 tests for a prefix: the first message belongs to
    // the first batch.
    EXPECT_EQ(shown[0].text.rfind("于2019年08月05日\n09时30分12秒\n", 0), 0u);
    EXPECT_TRUE(Names().empty());
}

TEST_F(ErrorFileQueryTest, CodesThatEndTheQueryChangeNothing) {
    struct Case {
        int code;
        std::size_t messages;
    } cases[] = {{1, 0}, {2, 1}};
    for (const Case& c : cases) {
        shown.clear();
        // The ending code is queued second, so the query has had one other answer before it stops.
        peer.QueueCode(9);
        peer.QueueCode(c.code);
        EXPECT_EQ(Query(true), ErrorQueryOutcome::Ended) << c.code;
        EXPECT_EQ(shown.size(), c.messages) << c.code;
        if (c.messages) {
            EXPECT_EQ(shown[0].text, "非法用户！！！");
        }
        EXPECT_EQ(Names().size(), 2u) << c.code;
    }
}

TEST_F(ErrorFileQueryTest, AnUnreachableServerIsReportedAsSuchAndChangesNothing) {
    peer.Stop();
    // A lost connection gives the same outcome as an ending code; the message and its error icon
    // tell them apart.
    EXPECT_EQ(Query(true), ErrorQueryOutcome::Ended);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "无法连接服务器");
    EXPECT_EQ(shown[0].icon, velto::MessageIcon::Error);
    EXPECT_EQ(Names().size(), 2u);
}

TEST(ErrorFileQueryRules, UploadTimeAndBoundKeys) {
    // After RZ00100 and the fifteen-digit taxpayer number come fifteen digits, 201908050930121.
    // The first fourteen make the time and the last is ignored.
    EXPECT_EQ(UploadTimeText("RZ00100123456789012345201908050930121.zip", "123456789012345").value(),
              "于2019年08月05日\n09时30分12秒\n");
    // The name ends before a time could begin, so there is no value rather than a made-up date.
    EXPECT_FALSE(UploadTimeText("RZ00100123.zip", "123456789012345"));
    SqlQuery query = BatchInvoicesQuery({"a1", "b2"});
    ASSERT_EQ(query.params.size(), 1u);
    // The keys travel as one parameter, however many there are. With commas at both ends each key
    // is delimited, so ,a1, is not found inside ,a12,.
    EXPECT_EQ(std::get<std::string>(query.params[0]), ",a1,b2,");
}
