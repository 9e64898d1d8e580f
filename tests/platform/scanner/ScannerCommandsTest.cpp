// The scanner commands over SANE's test backend, offscreen: the availability box, the source choice
// kept through the program's setting, the test scan opened once and leaving nothing when cancelled.
#include <gtest/gtest.h>

#include <QListWidget>
#include <filesystem>

#include "platform/scanner/ScannerCommands.h"
#include "platform/scanner/ScannerSourceDialog.h"
#include "platform/ui/MessageBox.h"
#include "tests/platform/scanner/SaneTestBackend.h"
#include "tests/platform/ui/QtTestApp.h"
#include "tests/support/TempDir.h"

using namespace platform::scanner;
using scannertest::SaneTestBackend;

namespace {

// Plays the part of the program around the scanner commands: the context's callbacks write into
// this object, and the tests read it back after each command. A test first sets up the backend's
// configuration and the recorder of message boxes, then runs commands through contexts made here.
// The saved source, the opened paths and the offered names outlive a single context, so a later
// command sees the choice an earlier one kept. One test goes to the source dialog directly
// instead.
struct Commands {
    std::string kept;
    std::vector<std::string> opened;
    std::vector<std::string> offered;
    std::string answer = "test:1";

    // Each call makes a fresh context, but its callbacks hold a pointer to this object, which must
    // therefore stay in place and outlive the context.
    ScannerCommandContext Context() {
        ScannerCommandContext c;
        c.chosenDevice = [this] { return kept; };
        c.keepChoice = [this](const std::string& name) { kept = name; };
        c.acquireErrorText = QStringLiteral("请先选择使用的扫描仪。");
        c.openFile = [this](const std::string& path) { opened.push_back(path); };
        // Stands in for the dialog: it notes every device offered and returns the prepared answer,
        // where an empty one means cancelled. The names add up over calls, so a test comparing the
        // whole list must do so before a second selection.
        c.chooseDevice = [this](const std::vector<ScannerDevice>& devices, const std::string&) {
            for (const auto& d : devices) offered.push_back(d.name);
            return answer;
        };
        return c;
    }
};

TEST(ScannerCommands, WithoutAScannerOnlyTheBoxIsShown) {
    SaneTestBackend none("");
    platform::ui::MessageBoxScript boxes;
    Commands commands;
    EXPECT_FALSE(CheckScannerAvailable(commands.Context()));
    SelectScannerSource(commands.Context());
    EXPECT_TRUE(TestScanToFile(commands.Context()).empty());
    // One box for each of the three commands above; a command that stayed silent or complained
    // twice would change the count.
    ASSERT_EQ(boxes.Boxes().size(), 3u);
    for (const auto& box : boxes.Boxes()) {
        EXPECT_EQ(box.text, QStringLiteral("您没有安装扫描仪或扫描仪没有开机!"));
        EXPECT_EQ(box.icon, platform::ui::Icon::Error);
    }
    EXPECT_TRUE(commands.offered.empty());
    EXPECT_TRUE(commands.opened.empty());
}

TEST(ScannerCommands, TheChosenSourceIsKept) {
    SaneTestBackend backend(SaneTestBackend::Conf("Solid white"));
    platform::ui::MessageBoxScript boxes;
    Commands commands;
    EXPECT_TRUE(CheckScannerAvailable(commands.Context()));
    EXPECT_TRUE(ScannerIdentityRegistered());
    SelectScannerSource(commands.Context());
    // Both devices appear because the configuration asks for two, and the answer picks the second,
    // so keeping the first by default would be noticed.
    EXPECT_EQ(commands.offered, (std::vector<std::string>{"test:0", "test:1"}));
    EXPECT_EQ(commands.kept, "test:1");
    commands.answer.clear();  // cancelled: the choice stays
    SelectScannerSource(commands.Context());
    EXPECT_EQ(commands.kept, "test:1");
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST(ScannerSourceDialog, SelectsTheCurrentChoice) {
    std::vector<ScannerDevice> devices = {{"test:0", "Noname", "A", "virtual"}, {"test:1", "Noname", "B", "virtual"}};
    ScannerSourceDialog dialog(devices, "test:1");
    EXPECT_EQ(dialog.List()->count(), 2);
    EXPECT_EQ(dialog.Choice(), "test:1");
    dialog.List()->setCurrentRow(0);
    EXPECT_EQ(dialog.Choice(), "test:0");
    // A saved scanner that is no longer attached falls back to the first row, so the dialog still
    // has a choice to return.
    ScannerSourceDialog unknown(devices, "gone:0");
    EXPECT_EQ(unknown.Choice(), "test:0");
}

TEST(ScannerCommands, ATestScanIsOpenedAndReplacesThePreviousOne) {
    SaneTestBackend backend(SaneTestBackend::Conf("Solid white"));
    platform::ui::MessageBoxScript boxes;
    Commands commands;
    const std::string first = TestScanToFile(commands.Context());
    // Stops here on a failed scan, since the file checks below mean nothing for an empty path.
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(std::filesystem::exists(first));
    const std::string second = TestScanToFile(commands.Context());
    ASSERT_FALSE(second.empty());
    EXPECT_NE(first, second);
    // The second scan removes the page of the first, so repeated test scans do not pile up files.
    EXPECT_FALSE(std::filesystem::exists(first));
    EXPECT_EQ(commands.opened, (std::vector<std::string>{first, second}));
    // Each scan is followed by a message naming the page's file.
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_TRUE(boxes.Boxes()[1].text.contains(QString::fromStdString(second))) << boxes.Boxes()[1].text.toStdString();
    EXPECT_EQ(boxes.Boxes()[1].icon, platform::ui::Icon::Information);
    // The page lies in an owner-only folder.
    auto perms = std::filesystem::status(std::filesystem::path(second).parent_path()).permissions();
    // The mask keeps only the group and other bits: a folder of mode 0700 gives none, while 0750
    // would leave the group's read and execute bits.
    EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all), std::filesystem::perms::none);
    // The last page stays until another scan replaces it, so the test deletes it itself.
    std::filesystem::remove(second);
}

TEST(ScannerCommands, ACancelledTestScanLeavesNoFileAndOpensNothing) {
    SaneTestBackend backend(SaneTestBackend::Conf("Solid white", "SANE_STATUS_CANCELLED"));
    platform::ui::MessageBoxScript boxes;
    Commands commands;
    // A scan folder of this test's own: other test programs running beside it write pages too.
    testsupport::TempDir runtime;
    ::setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
    // Asked for only after the variable is set, so that the folder counted is the one in this
    // test's own directory.
    const std::string folder = PrivateScanFolder("velto");
    // Counts every entry whatever its name, so a half-written or temporary file left behind would
    // show as well.
    auto countPages = [&] {
        return std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator());
    };
    const auto before = countPages();
    EXPECT_TRUE(TestScanToFile(commands.Context()).empty());
    EXPECT_EQ(countPages(), before);
    EXPECT_TRUE(commands.opened.empty());
    // Cancelling is the user's own act and brings up no box, unlike the failed scan in the next
    // test.
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST(ScannerCommands, AFailedTestScanShowsTheProgramsText) {
    SaneTestBackend backend(SaneTestBackend::Conf("Solid white", "SANE_STATUS_IO_ERROR"));
    platform::ui::MessageBoxScript boxes;
    Commands commands;
    EXPECT_TRUE(TestScanToFile(commands.Context()).empty());
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    // The box carries the text given in the context, not a wording of SANE's status.
    EXPECT_EQ(boxes.Boxes()[0].text, QStringLiteral("请先选择使用的扫描仪。"));
    EXPECT_TRUE(commands.opened.empty());
}

}  // namespace
