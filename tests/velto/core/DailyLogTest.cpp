// The daily logs: file names, line bytes and CR LF, day and month changes, appends from two
// threads, and a log that cannot be written.
#include <gtest/gtest.h>

#include "tests/support/LocalTime.h"

#include <set>
#include <thread>

#include "platform/text/TextCodec.h"
#include "tests/velto/core/ProgramHome.h"
#include "velto/core/DailyLog.h"

using namespace velto;

using platform::text::Utf8ToGbk;

namespace {

// Writes through the daily, folder and submit logs and compares the resulting files byte for byte.
// The fixture replaces the log clock with one that reads its now member, so a test moves time by
// assigning to now, and file names and line stamps follow. Files land under a program home, where
// a path such as c:\rz appears as drives/c/rz. The thread test goes back to the real clock and
// checks the lines as a set, since their order is not fixed.
std::time_t At(int year, int month, int day, int hour, int minute, int second) {
    return testsupport::LocalMoment(year, month, day, hour, minute, second);
}

class LogClockFixture : public ::testing::Test {
protected:
    void SetUp() override { SetLogClock([this] { return now; }); }
    void TearDown() override { SetLogClock(nullptr); }
    ProgramHome home;
    std::time_t now = At(2019, 8, 27, 9, 5, 7);
};

}  // namespace

using DailyLog = LogClockFixture;

TEST_F(DailyLog, NamesAndLineBytes) {
    // The message is the first argument, but the line puts the second argument before it, with two
    // spaces between them; the third names the file.
    EXPECT_EQ(WriteDailyLog("请求内容", "发送", "JXLog"), 1);
    WriteFolderLog("扫描完成", home.Folder() + "110101/", "日志");
    WriteFolderLog("ok", "c:\\rz", "PostDataToShouLi-success");
    WriteSubmitLog("提交 1100", home.Folder() + "110101/");
    // File names keep their UTF-8 bytes while the text inside is GBK. The submit log alone adds a
    // month folder, 2019-08, between LOG and the file.
    struct Case { std::string file; std::string bytes; } cases[] = {
        {"LOG/2019-08-27_JXLog.txt", "2019-08-27 09:05:07 " + Utf8ToGbk("发送  请求内容") + "\r\n"},
        {"110101/LOG/2019-08-27_日志.txt", "2019-08-27 09:05:07 " + Utf8ToGbk("扫描完成") + "\r\n"},
        {"drives/c/rz/LOG/2019-08-27_PostDataToShouLi-success.txt", "2019-08-27 09:05:07 ok\r\n"},
        {"110101/LOG/2019-08/2019-08-27_submit.txt", "2019-08-27 09:05:07 " + Utf8ToGbk("提交 1100") + "\r\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(ProgramHome::Read(home.Folder() + c.file), c.bytes) << c.file;
    EXPECT_EQ(home.Files().size(), 4u);
}

TEST_F(DailyLog, EmptyMessagesAndMessagesWithLineBreaks) {
    WriteDailyLog("", "", "JXLog");
    WriteFolderLog("", "c:\\rz", "x");
    WriteFolderLog("a\r\nb", "c:\\rz", "x");
    // Three spaces remain: the one after the time and the two that separate the empty title from
    // the empty message.
    EXPECT_EQ(ProgramHome::Read(home.Folder() + "LOG/2019-08-27_JXLog.txt"), "2019-08-27 09:05:07   \r\n");
    EXPECT_EQ(ProgramHome::Read(home.Folder() + "drives/c/rz/LOG/2019-08-27_x.txt"),
              "2019-08-27 09:05:07 \r\n2019-08-27 09:05:07 a\r\nb\r\n");
}

TEST_F(DailyLog, LinesGoToTheDayAndMonthOfTheirTime) {
    WriteDailyLog("one", "t", "JXLog");
    now += 1;
    WriteDailyLog("two", "t", "JXLog");
    // One second separates this moment from the next, yet both day and month change, so the submit
    // lines must go to two month folders.
    now = At(2019, 8, 31, 23, 59, 59);
    WriteSubmitLog("last", "c:\\rz");
    now = At(2019, 9, 1, 0, 0, 0);
    WriteDailyLog("three", "t", "JXLog");
    WriteSubmitLog("first", "c:\\rz");
    EXPECT_EQ(ProgramHome::Read(home.Folder() + "LOG/2019-08-27_JXLog.txt"),
              "2019-08-27 09:05:07 t  one\r\n2019-08-27 09:05:08 t  two\r\n");
    EXPECT_EQ(ProgramHome::Read(home.Folder() + "LOG/2019-09-01_JXLog.txt"), "2019-09-01 00:00:00 t  three\r\n");
    EXPECT_EQ(ProgramHome::Read(home.Folder() + "drives/c/rz/LOG/2019-08/2019-08-31_submit.txt"),
              "2019-08-31 23:59:59 last\r\n");
    EXPECT_EQ(ProgramHome::Read(home.Folder() + "drives/c/rz/LOG/2019-09/2019-09-01_submit.txt"),
              "2019-09-01 00:00:00 first\r\n");
}

TEST_F(DailyLog, ExistingContentIsKept) {
    std::string earlier = "2019-08-27 08:00:00 " + Utf8ToGbk("早先的行") + "\r\n";
    home.Write("LOG/2019-08-27_JXLog.txt", earlier);
    WriteDailyLog("m", "t", "JXLog");
    EXPECT_EQ(ProgramHome::Read(home.Folder() + "LOG/2019-08-27_JXLog.txt"), earlier + "2019-08-27 09:05:07 t  m\r\n");
}

TEST_F(DailyLog, TwoThreadsLoseNothing) {
    SetLogClock(nullptr);
    constexpr int kLines = 1000;
    auto writer = [](char tag) {
        // The tag and counter make each text unique, a0 to a999 and b0 to b999, so a lost or
        // repeated line shows in the counts below.
        for (int i = 0; i < kLines; ++i) WriteFolderLog(std::string(1, tag) + std::to_string(i), "c:\\rz", "并发");
    };
    std::thread a(writer, 'a');
    std::thread b(writer, 'b');
    a.join();
    b.join();
    std::string all;
    // Under the real clock a run may cross midnight and spread its lines over two files, so the
    // files are joined before counting.
    for (const std::string& file : home.Files()) all += ProgramHome::Read(file);
    std::set<std::string> seen;
    std::size_t lines = 0;
    std::size_t start = 0;
    while (start < all.size()) {
        std::size_t end = all.find("\r\n", start);
        ASSERT_NE(end, std::string::npos);
        std::string line = all.substr(start, end - start);
        // The time fills positions 0 to 18 and a space position 19, so the text starts at 20 and a
        // line with text has at least 21 characters.
        ASSERT_EQ(line.size() >= 21 && line[19] == ' ', true) << line;
        seen.insert(line.substr(20));
        ++lines;
        start = end + 2;
    }
    EXPECT_EQ(lines, 2u * kLines);
    EXPECT_EQ(seen.size(), 2u * kLines);
}

TEST_F(DailyLog, AFailedLogLosesOnlyItsLine) {
    // A plain file named LOG keeps the log folder from being created. WriteDailyLog still returns
    // 1, so its result does not tell whether the line was written.
    home.Write("LOG", "a file where the folder should be");
    EXPECT_EQ(WriteDailyLog("m", "t", "JXLog"), 1);
    // /proc accepts no new folders, even from root, so these two writes fail whoever runs the
    // test.
    WriteFolderLog("m", "/proc/velto-no-such-folder", "x");
    WriteSubmitLog("m", "/proc/velto-no-such-folder");
    EXPECT_EQ(ProgramHome::Read(home.Folder() + "LOG"), "a file where the folder should be");
}
