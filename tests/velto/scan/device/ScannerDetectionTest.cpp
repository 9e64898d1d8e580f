// Scanner model detection over Velto's driver table: the table's order, prefixes shorter than the
// model names, the entries that keep the class, the two entries of the "CQ" region, the regions that
// assume a scanner, and the one log line when nothing is found (SANE's test backend as the scanner).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/scanner/ScannerModels.h"
#include "tests/platform/scanner/SaneTestBackend.h"
#include "tests/support/TempDir.h"
#include "velto/core/DailyLog.h"
#include "velto/core/SysParams.h"
#include "velto/scan/device/ScannerDetection.h"

using namespace velto;

namespace {

// One row of the table test: the model texts in device order, the region flags and the expected
// answer. A case that finds nothing still expects a name, "无扫描仪", and class 0.
struct DetectCase {
    const char* name;
    std::vector<std::string> models;
    ScannerArea area;
    bool found;
    const char* display;
    int scannerClass;  // 0: kept
};

class Detection : public ::testing::TestWithParam<DetectCase> {};

TEST_P(Detection, GivesTheTablesModelAndClass) {
    const DetectCase& c = GetParam();
    ScannerDetection d = DetectScannerModel(c.models, c.area);
    EXPECT_EQ(d.found, c.found);
    EXPECT_EQ(d.modelName, c.display);
    EXPECT_EQ(d.scannerClass, c.scannerClass);
}

// The two flags go in order: the first brings in the "CQ" entries, the second assumes a scanner
// when nothing matches. kGd leaves both at their defaults.
const ScannerArea kGd{};
const ScannerArea kCq{true, false};
const ScannerArea kAssumed{false, true};

// "C1000" is answered by the C100 entry, so the start of the model text is enough for a match.
// AV212 listed before FB2600C still gives FB2600C, so the earlier table entry wins, not the
// earlier device. The assumed scanner is a fallback: under kAssumed AV212 stays "AV 212" with
// class 1, and the unknown tester becomes "AV 830C" with class 3.
INSTANTIATE_TEST_SUITE_P(
    Table, Detection,
    ::testing::Values(
        DetectCase{"FirstEntry", {"FB2600C"}, kGd, true, "FB2600C", 3},
        DetectCase{"Entry15WinsOver16", {"AV710"}, kGd, true, "AV 710", 3},
        DetectCase{"ShortPrefixF800Z", {"F800Z"}, kGd, true, "F8000", 3},
        DetectCase{"ShortPrefixAVF75X", {"AVF75X"}, kGd, true, "AVF 750", 3},
        DetectCase{"Entry3SecondPrefix", {"F1300"}, kGd, true, "F1300", 3},
        DetectCase{"Entry3PrefixOfC1000", {"C1000"}, kGd, true, "C100", 3},
        DetectCase{"ClassOne", {"AV160 duplex"}, kGd, true, "AV 160", 1},
        DetectCase{"ClassTwo", {"AV180+"}, kGd, true, "AV180+", 2},
        DetectCase{"ExtendedEntryAV180", {"AV180"}, kGd, true, "AV 180", 2},
        DetectCase{"Av30KeepsTheClass", {"AV30"}, kGd, true, "AV30", 0},
        DetectCase{"D800KeepsTheClass", {"D800"}, kGd, true, "AV D800", 0},
        DetectCase{"TableOrderOverDeviceOrder", {"AV212", "FB2600C"}, kGd, true, "FB2600C", 3},
        DetectCase{"CqEntryOutsideCq", {"F5150"}, kGd, false, "无扫描仪", 0},
        DetectCase{"CqEntryInCq", {"F5150"}, kCq, true, "F5150", 3},
        DetectCase{"CqSecondEntry", {"D2220"}, kCq, true, "D2220", 3},
        DetectCase{"AssumedRegion", {"frontend-tester"}, kAssumed, true, "AV 830C", 3},
        DetectCase{"AssumedRegionKeepsARealMatch", {"AV212"}, kAssumed, true, "AV 212", 1},
        DetectCase{"NoDevice", {}, kGd, false, "无扫描仪", 0},
        DetectCase{"LowerCaseIsNotAModel", {"av710"}, kGd, false, "无扫描仪", 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct SaneDeviceCase {
    const char* name;
    std::vector<platform::scanner::ScannerDevice> devices;  // as SANE lists them: vendor and model apart
    bool found;
    const char* display;
    int scannerClass;
};

class SaneDevices : public ::testing::TestWithParam<SaneDeviceCase> {};

// Takes a device through both steps, ModelText and then DetectScannerModel. The table test refuses
// "av710" while "av180+" is found here, so the case is folded by ModelText, before the table is
// searched.
TEST_P(SaneDevices, AreTakenForTheirModel) {
    std::vector<std::string> texts;
    for (const auto& d : GetParam().devices) texts.push_back(platform::scanner::ModelText(d));
    const ScannerDetection d = DetectScannerModel(texts, kGd);
    EXPECT_EQ(d.found, GetParam().found);
    EXPECT_EQ(d.modelName, GetParam().display);
    if (d.found) {
        EXPECT_EQ(d.scannerClass, GetParam().scannerClass);
    }
}

// The model's first letter ends the device name, so two devices in one list can differ: "fi-7160"
// ends in 00f and "AV710" in 00A.
platform::scanner::ScannerDevice Sane(const char* vendor, const char* model) {
    return {std::string("avision:libusb:001:00") + model[0], vendor, model, "sheetfed scanner"};
}

// "SupportedBesideUnsupported" puts the unsupported device first, so a device without a match must
// not end the search.
INSTANTIATE_TEST_SUITE_P(
    Reports, SaneDevices,
    ::testing::Values(SaneDeviceCase{"AvisionModel", {Sane("Avision", "AV210C2")}, true, "AV 210C", 1},
                      SaneDeviceCase{"SpacedModel", {Sane("Avision", "AV 830C")}, true, "AV 830C", 3},
                      SaneDeviceCase{"MakerInTheModel", {Sane("Avision", "Avision AV121")}, true, "AV 121", 3},
                      SaneDeviceCase{"LowerCaseModel", {Sane("Avision", "av180+")}, true, "AV180+", 2},
                      SaneDeviceCase{"ModelWithSuffix", {Sane("Avision", "AV830C Plus")}, true, "AV 830C", 3},
                      SaneDeviceCase{"SupportedBesideUnsupported",
                                     {Sane("FUJITSU", "fi-7160"), Sane("Avision", "AV710")}, true, "AV 710", 3},
                      SaneDeviceCase{"UnsupportedMaker", {Sane("FUJITSU", "fi-7160")}, false, "无扫描仪", 0},
                      SaneDeviceCase{"TestBackend", {Sane("Noname", "frontend-tester")}, false, "无扫描仪", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Found and logged are separate answers: F5150 in kCq is found, as the table test shows, and is
// logged all the same. The parameterised suite is registered as Table/Detection, so this plain
// TEST doesn't clash with it.
TEST(Detection, OnlyAFailedWalkOfTheTableIsLogged) {
    EXPECT_TRUE(DetectScannerModel({}, kGd).logged);
    EXPECT_TRUE(DetectScannerModel({"F5150"}, kCq).logged);
    EXPECT_FALSE(DetectScannerModel({"C700"}, kGd).logged);
}

TEST(DetectScanner, TheTestBackendIsNoSupportedModelAndOneLineIsLogged) {
    testsupport::TempDir home;
    setenv("VELTO_HOME", home.Path().c_str(), 1);
    scannertest::SaneTestBackend backend(scannertest::SaneTestBackend::Conf("Solid white"));
    // DetectScanner takes no arguments: it reads the region from these shared settings and leaves
    // the model name and class in them. The area flags are zeroed so that values left by another
    // test can't choose the region.
    SysParams& sys = Sys();
    sys.AreaGDIP = 0;
    sys.AreaCZ = 0;
    sys.AreaAH = 0;
    sys.AreaCQ = 0;
    // A start value other than 0 makes "kept" visible: after the failed detection the class is
    // still 2, while the name has been replaced.
    sys.ScannerClass = 2;
    sys.ScannerModelName = "图像文件";
    EXPECT_EQ(DetectScanner(), 0);
    EXPECT_EQ(sys.ScannerModelName.str(), "无扫描仪");
    EXPECT_EQ(sys.ScannerClass, 2);
    const std::string log = FolderLogPath("c:\\rz", "网上认证调试日志", std::time(nullptr));
    // Binary mode hands over the GBK bytes as they were written, for the byte search below.
    std::ifstream in(log, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // One GBK line naming the model in use before the detection.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
    EXPECT_NE(text.find("\xCD\xBC\xCF\xF1\xCE\xC4\xBC\xFE"), std::string::npos) << "图像文件 in GBK";

    // With this flag the same test backend is answered with the assumed scanner. The log has
    // already been read, so this call can't change the line count.
    sys.AreaGDIP = 1;
    EXPECT_EQ(DetectScanner(), 1);
    EXPECT_EQ(sys.ScannerModelName.str(), "AV 830C");
    EXPECT_EQ(sys.ScannerClass, 3);
    sys.AreaGDIP = 0;

    // Pages taken from image files: the files are the scanner, whatever is attached.
    sys.FromFile = 1;
    // The step before left class 3, so 2 is set again to show that this path keeps it.
    sys.ScannerClass = 2;
    EXPECT_EQ(DetectScanner(), 1);
    EXPECT_EQ(sys.ScannerModelName.str(), "图像文件");
    EXPECT_EQ(sys.ScannerClass, 2);
    // FromFile and VELTO_HOME outlive this test, so both are cleared for later tests in the same
    // process.
    sys.FromFile = 0;
    unsetenv("VELTO_HOME");
}

}  // namespace
