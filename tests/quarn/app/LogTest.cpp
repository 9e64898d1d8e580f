// Quarn's daily log: the exact line bytes, the file name, and no line lost with two writers.
#include "quarn/app/QuarnLog.h"

#include <gtest/gtest.h>

#include <ctime>
#include <thread>

#include "platform/text/TextCodec.h"
#include "quarn/app/QuarnShared.h"
#include "tests/quarn/app/QuarnFixture.h"

namespace {

class QuarnLog : public quarntest::QuarnFolder {
protected:
    // The clock is shared by the whole log, so the real one must come back; otherwise the next
    // test would write into the 2019 file while looking for today's.
    void TearDown() override { quarn::SetQuarnLogClock(nullptr); }
};

// The C library counts years from 1900 and months from 0, so 2019-07-05 becomes 119, 6, 5. With
// tm_isdst at -1, mktime works out summer time itself.
std::time_t LocalTime(int y, int mo, int d, int h, int mi, int s) {
    std::tm t{};
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    t.tm_sec = s;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

TEST_F(QuarnLog, LineBytesAndFileName) {
    quarn::F_Nsrsbh = "91110000600037341X";
    quarn::SetQuarnLogClock([] { return LocalTime(2019, 7, 5, 9, 8, 7); });
    EXPECT_TRUE(quarn::WriteLog("下载完成", "XZFP", "JXLog"));
    // The differing third argument shows up neither in the line nor in the file name: both lines
    // land in the same file.
    EXPECT_TRUE(quarn::WriteLog("second", "TAG", "OtherName"));
    std::string path = quarn::appPath + "91110000600037341X/LOG/2019-07-05_log.txt";
    EXPECT_EQ(quarn::LogFilePath(LocalTime(2019, 7, 5, 9, 8, 7)), path);
    // Two spaces follow the tag and each line ends in CRLF. Only the first line needs converting,
    // since ASCII has the same bytes in GBK.
    std::string expected = platform::text::Utf8ToGbk("2019-07-05 09:08:07 XZFP  下载完成\r\n") +
                           "2019-07-05 09:08:07 TAG  second\r\n";
    EXPECT_EQ(testsupport::ReadFileBytes(path), expected);
}

TEST_F(QuarnLog, TwoThreadsLoseNoLine) {
    quarn::F_Nsrsbh = "91110000600037341X";
    constexpr int kLines = 500;
    auto writer = [](const char* tag) {
        for (int i = 0; i < kLines; ++i) quarn::WriteLog("line " + std::to_string(i), tag);
    };
    std::thread a(writer, "A"), b(writer, "B");
    a.join();
    b.join();
    std::string bytes = testsupport::ReadFileBytes(quarn::LogFilePath(std::time(nullptr)));
    int lines = 0, a1 = 0;
    for (std::size_t at = 0; (at = bytes.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
    // The total alone would miss a line broken up by the other thread, so A's lines are also
    // counted by their tag and the start of their text.
    for (std::size_t at = 0; (at = bytes.find(" A  line ", at)) != std::string::npos; ++at) ++a1;
    EXPECT_EQ(lines, 2 * kLines);
    EXPECT_EQ(a1, kLines);
}

TEST_F(QuarnLog, UnwritableFolderLosesOnlyTheLine) {
    // No folder can be made under /proc, so the write fails. WriteLog still returns true, which
    // means its result does not prove that a line was stored.
    quarn::SetProgramFolder("/proc/no-such-folder");
    quarn::F_Nsrsbh = "91110000600037341X";
    EXPECT_TRUE(quarn::WriteLog("lost", "TAG"));
}

}  // namespace
