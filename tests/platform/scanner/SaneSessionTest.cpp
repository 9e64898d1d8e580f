// The scanner layer against SANE's test backend: the device list, pages acquired as 1-bit and grey
// BMP and TIFF files read back by ImageMagick, the statuses a device can end a scan with, a
// cancelled scan and a backend too slow for its time-out.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

#include "platform/scanner/SaneSession.h"
#include "tests/platform/scanner/SaneTestBackend.h"
#include "tests/support/Oracle.h"
#include "tests/support/TempDir.h"

using namespace platform::scanner;
using scannertest::SaneTestBackend;

namespace {

// identify's view of a file: format, width, height, bits a sample and mean (0 black .. 1 white).
std::string Identify(const std::string& path) {
    // The result is compared as exact text, so the order of fields here and in the string built by
    // AcquiredPage must stay in step. Stderr is dropped to keep warnings out of it; a file
    // identify can't read gives no such line, and the comparison fails.
    return testsupport::RunCommand("identify -format '%m %w %h %z %[fx:mean]' " + testsupport::ShellQuote(path) +
                                   " 2>/dev/null")
        .out;
}

TEST(SaneSession, ListsTheTestBackendsDevices) {
    SaneTestBackend backend(SaneTestBackend::Conf("Solid black"));
    auto devices = ListScanners();
    ASSERT_TRUE(devices.has_value());
    // Fatal, unlike the checks below it, since they index the first two entries.
    ASSERT_EQ(devices->size(), 2u);
    EXPECT_EQ((*devices)[0].name, "test:0");
    EXPECT_EQ((*devices)[1].name, "test:1");
    EXPECT_EQ((*devices)[0].vendor, "Noname");
    EXPECT_EQ((*devices)[0].model, "frontend-tester");
    EXPECT_EQ((*devices)[0].type, "virtual device");
}

TEST(SaneSession, NoBackendListsNothing) {
    SaneTestBackend none("");
    auto devices = ListScanners();
    // Finding no scanner is a successful answer: the optional holds an empty list, which a caller
    // can tell from an optional with no value.
    ASSERT_TRUE(devices.has_value());
    EXPECT_TRUE(devices->empty());
}

// name becomes the last part of the test's name, so it must be unique and made of letters and
// digits. depth is the bits a sample, 1 or 8. mean is text, matched as identify prints it: "1",
// not "1.0".
struct PageCase {
    const char* name;
    PageFile file;
    int depth;
    const char* picture;
    const char* format;  // as identify names it
    const char* mean;
};

class AcquiredPage : public ::testing::TestWithParam<PageCase> {};

TEST_P(AcquiredPage, IsReadBackByImageMagick) {
    const PageCase& c = GetParam();
    // A machine without ImageMagick fails here with a clear message instead of at a puzzling
    // comparison further down.
    ASSERT_TRUE(testsupport::HaveProgram("identify")) << "ImageMagick is not installed";
    SaneTestBackend backend(SaneTestBackend::Conf(c.picture));
    testsupport::TempDir out;
    const std::string path = out.Path() + (c.file == PageFile::Bmp ? "/page.bmp" : "/page.tif");
    ScanOutcome outcome = AcquirePage("test:0", {c.file, c.depth, 200}, path);
    ASSERT_EQ(outcome.status, ScanStatus::Ok) << outcome.message;
    // 80 x 100 mm at 200 dots an inch.
    EXPECT_NEAR(outcome.width, 630, 2);
    // 100 / 25.4 * 200 is 787.4, and 80 mm gives 629.9 in the same way; the 2 dots of slack allow
    // for rounding to whole dots and lines.
    EXPECT_NEAR(outcome.height, 787, 2);
    // The size comes from the outcome, not from the sum above, so the file must agree exactly with
    // what AcquirePage reported. A black 1-bit BMP of 630 by 787 gives "BMP3 630 787 1 0".
    const std::string expected = std::string(c.format) + " " + std::to_string(outcome.width) + " " +
                                 std::to_string(outcome.height) + " " + (c.depth == 1 ? "1" : "8") + " " + c.mean;
    EXPECT_EQ(Identify(path), expected);
    // Nothing but the page is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out.Path()), std::filesystem::directory_iterator()), 1);
}

// The 1-bit files are tried in both black and white because their polarity is easily swapped: an
// inverted black page would read back with mean 1 instead of 0.
INSTANTIATE_TEST_SUITE_P(
    Files, AcquiredPage,
    ::testing::Values(PageCase{"BitBmpBlack", PageFile::Bmp, 1, "Solid black", "BMP3", "0"},
                      PageCase{"BitBmpWhite", PageFile::Bmp, 1, "Solid white", "BMP3", "1"},
                      PageCase{"GreyBmpBlack", PageFile::Bmp, 8, "Solid black", "BMP3", "0"},
                      PageCase{"BitTiffBlack", PageFile::Tiff, 1, "Solid black", "TIFF", "0"},
                      PageCase{"BitTiffWhite", PageFile::Tiff, 1, "Solid white", "TIFF", "1"},
                      PageCase{"GreyTiffWhite", PageFile::Tiff, 8, "Solid white", "TIFF", "1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SaneSession, TheFirstDeviceServesWhenNoneIsNamed) {
    SaneTestBackend backend(SaneTestBackend::Conf("Solid white"));
    testsupport::TempDir out;
    EXPECT_EQ(AcquirePage("", {PageFile::Tiff, 8, 200}, out.Path() + "/page.tif").status, ScanStatus::Ok);
}

struct StatusCase {
    const char* name;
    const char* readStatus;
    ScanStatus expected;
};

class EndedScan : public ::testing::TestWithParam<StatusCase> {};

TEST_P(EndedScan, LeavesNoFileAndNoOldOne) {
    const StatusCase& c = GetParam();
    SaneTestBackend backend(SaneTestBackend::Conf("Solid black", c.readStatus));
    testsupport::TempDir out;
    // The target already exists, so an empty folder at the end proves two things: no partial page
    // was written, and the old page can't be mistaken for the result of this scan.
    const std::string path = out.Write("page.bmp", "an old page");
    ScanOutcome outcome = AcquirePage("test:0", {PageFile::Bmp, 1, 200}, path);
    EXPECT_EQ(outcome.status, c.expected) << outcome.message;
    EXPECT_TRUE(std::filesystem::is_empty(out.Path()));
}

// The first three have a status of their own, which a caller can act on; an I/O error is reported
// as the general Failed.
INSTANTIATE_TEST_SUITE_P(Statuses, EndedScan,
                         ::testing::Values(StatusCase{"Cancelled", "SANE_STATUS_CANCELLED", ScanStatus::Cancelled},
                                           StatusCase{"NoDocuments", "SANE_STATUS_NO_DOCS", ScanStatus::NoDocuments},
                                           StatusCase{"Jammed", "SANE_STATUS_JAMMED", ScanStatus::Jammed},
                                           StatusCase{"IoError", "SANE_STATUS_IO_ERROR", ScanStatus::Failed}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SaneSession, AnUnknownDeviceIsNoDevice) {
    SaneTestBackend backend(SaneTestBackend::Conf("Solid black"));
    testsupport::TempDir out;
    // The configured backend offers only test:0 and test:1.
    EXPECT_EQ(AcquirePage("test:9", {PageFile::Bmp, 1, 200}, out.Path() + "/p.bmp").status, ScanStatus::NoDevice);
    EXPECT_TRUE(std::filesystem::is_empty(out.Path()));
}

// A large page delivered one byte a read: a scan of several seconds.
std::string SlowConf() {
    // 200 mm at 200 dots an inch is about 1575 dots, so an 8-bit grey page is some 2.5 million
    // bytes, each needing its own read.
    return SaneTestBackend::Conf("Solid black", "Default", "read-limit true\nread-limit-size 1\nbr_x 200.0\nbr_y 200.0\n");
}

TEST(SaneSession, ACancelledScanEndsAtOnceAndLeavesNoFile) {
    SaneTestBackend backend(SlowConf());
    testsupport::TempDir out;
    const std::string path = out.Path() + "/page.tif";
    auto started = std::chrono::steady_clock::now();
    // The async policy is needed: under the default one the scan could be deferred until get(),
    // after the cancel had already been sent.
    auto scan = std::async(std::launch::async, [&] { return AcquirePage("test:0", {PageFile::Tiff, 8, 200}, path); });
    // Gives the scan time to get under way, so that the cancel meets a running one.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    CancelAcquisition();
    // Waits for AcquirePage to return, so the folder is checked only once the scan's thread has
    // finished with path.
    ScanOutcome outcome = scan.get();
    EXPECT_EQ(outcome.status, ScanStatus::Cancelled);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    EXPECT_TRUE(std::filesystem::is_empty(out.Path()));
}

TEST(SaneSession, ABackendSlowerThanItsTimeOutGivesUpAndWritesNothingLater) {
    SaneTestBackend backend(SlowConf());
    testsupport::TempDir out;
    const std::string path = out.Path() + "/page.tif";
    // 200 ms is far less than the seconds this page takes, so the time-out strikes in mid-scan.
    ScanOutcome outcome = AcquirePage("test:0", {PageFile::Tiff, 8, 200}, path, std::chrono::milliseconds(200));
    EXPECT_EQ(outcome.status, ScanStatus::TimedOut);
    // The layer is usable again at once: the abandoned scan was cancelled.
    auto devices = ListScanners(std::chrono::seconds(20));
    ASSERT_TRUE(devices.has_value());
    EXPECT_EQ(devices->size(), 2u);
    // Checked last, after the listing, so that a page written late by the abandoned scan in the
    // meantime would show up.
    EXPECT_TRUE(std::filesystem::is_empty(out.Path()));
}

}  // namespace
