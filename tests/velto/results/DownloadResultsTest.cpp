// The download of result files over the sent-file log against the loopback batch-transfer service:
// the code table, expiry across a year end, entries kept or removed, the error-file query handed the
// batches without a result.
#include "tests/velto/results/BatchFixture.h"
#include "velto/results/files/SendFileLog.h"
#include "velto/results/rules/ResultReceipt.h"

using namespace velto::results;

namespace {

// With a one-digit n the name ends in a full fourteen-digit time: Sent(1) ends in
// 20261214102031.zip. A larger n would lengthen that time.
std::string Sent(int n) { return "RZ00100" + std::string(batchtest::kTaxpayer) + "2026121410203" + std::to_string(n) + ".zip"; }

class DownloadResultsTest : public batchtest::BatchTest {
protected:
    // Writes the log afresh, so a loop may call it again without entries from the round before.
    // The invoice keys stay empty because the download is checked by file names and times alone. A
    // failed ASSERT here leaves this helper but not the calling test.
    void Log(const std::vector<std::pair<std::string, std::string>>& entries) {
        ASSERT_TRUE(SendFileLog::CreateEmpty(LogPath()));
        SendFileLog log;
        ASSERT_TRUE(log.Load(LogPath()));
        for (const auto& [name, time] : entries) log.Append(name, time, {});
        ASSERT_TRUE(log.Save(LogPath()));
    }
    std::string LogPath() const { return Folder() + "DATA/SendFileLog.xml"; }
    // Reads the log from disk again, so the checks see what the download saved and not an object
    // in memory. A log that cannot be loaded gives an empty list.
    std::vector<std::string> Names() {
        SendFileLog log;
        std::vector<std::string> names;
        if (log.Load(LogPath()))
            for (const auto& entry : log.Entries()) names.push_back(entry.name);
        return names;
    }
    // Runs one download with today given as the number yyyymmdd, so expiry does not depend on the
    // clock. The callbacks record messages, imported paths and error queries for the test to read
    // afterwards.
    DownloadOutcome Download(int today) {
        velto::HttpBatchTransferClient client(ClientSettings());
        DownloadEnvironment env{client, Folder(), batchtest::kTaxpayer, peer.Url(), false, nullptr,
                                [this](const std::string& t, const std::string& c, velto::MessageIcon i) { shown.push_back({t, c, i}); },
                                [this](const std::string& path) {
                                    // Recorded before the throw, so an import that fails still
                                    // counts in loaded.
                                    loaded.push_back(path);
                                    if (path.find("throw") != std::string::npos) throw std::runtime_error("broken");
                                },
                                [this](const std::vector<std::string>& names) { errorQueries.push_back(names); }, today};
        return DownloadResultFiles(env);
    }
    std::vector<std::string> loaded;
    // One inner list for each call of the error-query callback, so its size tells how often the
    // query ran.
    std::vector<std::vector<std::string>> errorQueries;
};

}  // namespace

TEST_F(DownloadResultsTest, DownloadedFilesAreReceivedAndLeaveTheLog) {
    Log({{Sent(1), "20261214"}, {Sent(2), "20261214"}, {Sent(3), "20261214"}});
    peer.AddResult(ResultFileName(Sent(1)), "one");
    // The second file has no result on the service, and its entry is therefore the one that must
    // stay.
    peer.AddResult(ResultFileName(Sent(3)), "three");
    EXPECT_EQ(Download(20261215), DownloadOutcome::Received);
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0], Folder() + "DATA/RECV/" + ResultFileName(Sent(1)));
    EXPECT_EQ(testsupport::ReadFileBytes(loaded[1]), "three");
    EXPECT_EQ(Names(), std::vector<std::string>{Sent(2)});
    // One received file is enough to keep the error query from running, although the second batch
    // is still without a result.
    EXPECT_TRUE(errorQueries.empty());
    EXPECT_EQ(shown.back().text, "文件接收完毕");
}

TEST_F(DownloadResultsTest, NoResultRunsTheErrorQueryAndKeepsTheEntries) {
    Log({{Sent(1), "20261214"}, {Sent(2), "20261214"}});
    EXPECT_EQ(Download(20261215), DownloadOutcome::NoResults);
    EXPECT_EQ(shown.back().text, "无接收文件");
    ASSERT_EQ(errorQueries.size(), 1u);
    // The names arrive as they stand in the log, in log order and with the sent prefix RZ00100.
    EXPECT_EQ(errorQueries[0], (std::vector<std::string>{Sent(1), Sent(2)}));
    EXPECT_EQ(Names().size(), 2u);
}

TEST_F(DownloadResultsTest, DecemberBatchesSurviveTheNewYear) {
    // On 20270101 the December 31 batch is one day old, though the two numbers differ by 8870, so
    // ages cannot be taken by subtracting them. The November 10 batch is past its month.
    Log({{Sent(1), "20261231"}, {Sent(2), "20261110"}, {Sent(3), ""}});
    peer.AddResult(ResultFileName(Sent(1)), "late");
    EXPECT_EQ(Download(20270101), DownloadOutcome::Received);
    EXPECT_EQ(loaded.size(), 1u);
    // The November batch expired and left; the entry without a date was tried and stays.
    EXPECT_EQ(Names(), std::vector<std::string>{Sent(3)});
}

TEST_F(DownloadResultsTest, CodeEightOrAnUnknownCodeChangesNothing) {
    struct Case {
        int code;
        const char* text;
    } cases[] = {{8, "结果文件格式有误，请与当地服务单位联系！"}, {3, "非法用户！！！"}};
    for (const Case& c : cases) {
        // The third entry is long expired, so a count of three afterwards shows that expiry is not
        // saved either when the download is refused.
        Log({{Sent(1), "20261214"}, {Sent(2), "20261214"}, {Sent(3), "20260101"}});
        peer.AddResult(ResultFileName(Sent(1)), "one");
        // A good code comes before the refusing one, so the refusal arrives in the middle of the
        // exchange. Nothing may have been imported by then, even though the first file has a
        // result.
        peer.QueueCode(0);
        peer.QueueCode(c.code);
        loaded.clear();
        EXPECT_EQ(Download(20261215), DownloadOutcome::Refused);
        EXPECT_EQ(shown.back().text, c.text);
        EXPECT_TRUE(loaded.empty());
        EXPECT_EQ(Names().size(), 3u);
    }
}

TEST_F(DownloadResultsTest, AnUnreachableServerIsReportedAsSuchAndTheWindowStays) {
    Log({{Sent(1), "20261214"}, {Sent(2), "20261214"}});
    peer.Stop();
    EXPECT_EQ(Download(20261215), DownloadOutcome::Unreachable);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().text, "无法连接服务器");
    EXPECT_EQ(shown.back().icon, velto::MessageIcon::Error);
    EXPECT_TRUE(loaded.empty());
    // A lost connection must not pass for an answer without results, which would start the error
    // query.
    EXPECT_TRUE(errorQueries.empty());
    EXPECT_EQ(Names().size(), 2u);
}

TEST_F(DownloadResultsTest, ABadTimeIsReportedAndTheEntryTried) {
    // The x keeps the time from being read as a date. The entry is named in the first message and
    // then treated as not expired.
    Log({{Sent(1), "2026x214"}});
    peer.AddResult(ResultFileName(Sent(1)), "one");
    EXPECT_EQ(Download(20261215), DownloadOutcome::Received);
    EXPECT_EQ(shown.front().text, "文件列表" + Sent(1) + "有误,请与服务单位联系");
    EXPECT_EQ(loaded.size(), 1u);
}

TEST_F(DownloadResultsTest, AnImportErrorRemovesThatEntryAndEnds) {
    // The result name keeps the word throw, which makes the import callback fail on this first
    // entry. The second entry has a result too, but is not reached and stays in the log for the
    // next download.
    Log({{"RZ00100throw1.zip", "20261214"}, {Sent(2), "20261214"}});
    peer.AddResult("RZ00101throw1.zip", "bad");
    peer.AddResult(ResultFileName(Sent(2)), "two");
    EXPECT_EQ(Download(20261215), DownloadOutcome::ImportError);
    EXPECT_EQ(loaded.size(), 1u);
    EXPECT_EQ(Names(), std::vector<std::string>{Sent(2)});
    // The general message comes first and the text of the exception last.
    EXPECT_EQ(shown[shown.size() - 2].text, "将结果倒入本地数据库时发生异常，请重新下载！");
    EXPECT_EQ(shown.back().text, "broken");
}

TEST_F(DownloadResultsTest, AMissingLogSaysThereIsNothingToReceive) {
    // No log was written here. The user sees the same text as when no result came, and the outcome
    // tells the two apart.
    EXPECT_EQ(Download(20261215), DownloadOutcome::NoLog);
    EXPECT_EQ(shown.back().text, "无接收文件");
}
