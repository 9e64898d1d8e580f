// The field checks wired to the program: a new-layout cipher failure lands in the call log of
// "C:\rz", and their boxes reach the installed handler.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text/TextCodec.h"
#include "tests/support/LocalTime.h"
#include "tests/velto/core/ProgramHome.h"
#include "velto/core/DailyLog.h"
#include "velto/core/FieldCheckSetup.h"
#include "velto/records/CheckHooks.h"
#include "velto/records/CipherText.h"
#include "velto/records/FieldChecks.h"

using namespace velto;

TEST(FieldCheckSetup, LogLinesAndBoxesReachTheProgram) {
    ProgramHome home;
    const std::time_t now = testsupport::LocalMoment(2026, 1, 15, 8, 30, 0);
    SetLogClock([now] { return now; });
    std::vector<std::string> boxes;
    InstallFieldCheckHooks([&](const std::string& text, const std::string& caption) { boxes.push_back(caption + "|" + text); });

    // New layout (bit 5 of byte 52 differs from byte 23's), check nibble wrong.
    std::string cipher(108, '0');
    cipher[104] = '2';
    cipher[107] = '1';
    EXPECT_EQ(velto::scan::CheckCipherText(cipher), 0);
    EXPECT_EQ(ProgramHome::Read(home.Folder() + "drives/c/rz/LOG/2026-01-15_调用日志.txt"),
              "2026-01-15 08:30:00 " + platform::text::Utf8ToGbk("新108密文校验不过！") + "\r\n");

    EXPECT_FALSE(velto::scan::CheckInvoiceDate("011301", 20260115));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "继续|发票开票日期识别或录入错误, 请根据发票票面进行校正。");

    velto::scan::SetFieldCheckHooks({});
    SetLogClock(nullptr);
}
