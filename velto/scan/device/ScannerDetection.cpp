/*
 * Matches the model texts of the attached scanners against a fixed driver table and stores the
 * resulting name and class in the shared settings record. DetectScanner gathers the texts and the
 * region flags, leaves the decision to DetectScannerModel, which touches no settings, and then
 * writes the log line and the record. The scan commands take a separate path: each builds a
 * context whose callbacks read and write the chosen device in the settings file. Detection does
 * not consult that choice.
 */
#include "velto/scan/device/ScannerDetection.h"

#include <QApplication>

#include "platform/scanner/ScannerCommands.h"
#include "platform/win/PrivateProfile.h"
#include "velto/core/DailyLog.h"
#include "velto/core/SettingsFile.h"
#include "velto/core/SysParams.h"

namespace velto {
namespace {

using platform::scanner::kKeepClass;
using platform::scanner::ModelEntry;

// Index where the region-only tail of the table begins: the 35 entries split into 0 to 32 for all
// regions and 33 to 34, F5150 and D2220, for "CQ". An entry added to or removed from the first
// part must change this number too, or the split moves onto the wrong models.
constexpr std::size_t kAllAreasEntries = 33;
constexpr char kNoScanner[] = "无扫描仪";
constexpr char kDeviceKey[] = "ScannerDevice";
constexpr std::size_t kDeviceRoom = 255;

// Reduces the region settings to the two flags detection needs. AreaGDIP is enough alone, but
// AreaCZ and AreaAH each count only together with their own GS flag: AreaCZ with AreaAHGS does not
// make a scanner assumed.
ScannerArea AreaOfSettings() {
    const SysParams& sys = Sys();
    ScannerArea area;
    area.cq = sys.AreaCQ != 0;
    area.assumePresent = sys.AreaGDIP != 0 || (sys.AreaCZ != 0 && sys.AreaCZGS != 0) || (sys.AreaAH != 0 && sys.AreaAHGS != 0);
    return area;
}

// Built anew for each command, so the owner is the window active at that moment. Both callbacks
// use the same section, key and file, and the device is read when the callback runs, so a choice
// just kept is seen by the next read.
platform::scanner::ScannerCommandContext Context() {
    platform::scanner::ScannerCommandContext context;
    context.owner = QApplication::activeWindow();
    context.chosenDevice = [] { return ChosenScannerDevice(); };
    context.keepChoice = [](const std::string& device) {
        platform::win::WriteProfileString("RzSetup", kDeviceKey, device, SettingsFilePath());
    };
    context.acquireErrorText = QStringLiteral("请先设置“设置维护-选择扫描仪“，选择使用的扫描仪。");
    return context;
}

}  // namespace

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid. The order of the entries matters: detection addresses them by index range.
const std::vector<ModelEntry>& VeltoScannerTable() {
    static const std::vector<ModelEntry> table = {
        {"\\twain_32\\Scanner\\FB2600C\\FB1200.dll", {{"FB2600C", "FB2600C", 3}}},
        {"\\twain_32\\Avision\\AV180+\\AV180+.dll", {{"AV180+", "AV180+", 2}}},
        {"\\twain_32\\WinMage\\C100\\C100.dll", {{"C100", "C100", 3}, {"F1300", "F1300", 3}}},
        {"\\twain_32\\WinMage\\F1300\\F1300.dll", {{"F1300", "F1300", 3}}},
        {"\\twain_32\\WinMage\\C100+\\C100+.dll", {{"C100+", "C100+", 3}}},
        {"\\twain_32\\WinMage\\C200\\C200.dll", {{"C200", "C200", 3}}},
        {"\\twain_32\\WinMage\\C300\\C300.dll", {{"C300", "C300", 3}}},
        {"\\twain_32\\WinMage\\C500\\C500.dll", {{"C500", "C500", 3}, {"F5300", "F5300", 3}}},
        {"\\twain_32\\WinMage\\C500+\\C500+.dll", {{"C500+", "C500+", 3}}},
        {"\\twain_32\\WinMage\\F5300\\F5300.dll", {{"F5300", "F5300", 3}}},
        {"\\twain_32\\WinMage\\C600\\C600.dll", {{"C600", "C600", 3}}},
        {"\\twain_32\\Avision\\BF-0505\\BF-0505.dll", {{"BF-0505", "BF 0505", 3}}},
        {"\\twain_32\\Avision\\AV30\\AV30.dll", {{"AV30", "AV30", kKeepClass}}},
        {"\\twain_32\\AV690U\\av690u.dll", {{"AV690U", "AV 690U", 3}}},
        {"\\twain_32\\Avision\\710\\av690up.dll", {{"AV710", "AV 710", 3}}},
        {"\\twain_32\\Avision\\AV710\\AV710.dll", {{"AV710", "AV 710 New", 3}}},
        {"\\twain_32\\Avision\\AVF750\\AVF750.dll", {{"AVF75", "AVF 750", 3}}},
        {"\\twain_32\\AVISION\\AvSimplex\\AvSimplex.dll", {{"AV160", "AV 160", 1}}},
        {"\\twain_32\\Scanner\\Seconds\\Seconds.DLL", {{"FB1880", "FB 1880C", 3}}},
        {"\\twain_32\\Scanner\\FB1800C\\FB1800C.dll", {{"FB1800C", "FB 1800C", 3}}},
        {"\\twain_32\\AVISION\\AV120\\AV120.DLL", {{"AV120", "AV 120", 1}}},
        {"\\twain_32\\AVISION\\AV121\\AV121.DLL", {{"AV121", "AV 121", 3}}},
        {"\\twain_32\\AVISION\\AV180\\AV180.DLL", {{"AV180", "AV 180", 2}}},
        {"\\twain_32\\AVISION\\AVSCAN\\AVASPI32.DLL", {{"AV830C", "AV 830C", 3}, {"AV830S", "AV 830S", 3}}},
        {"\\twain_32\\Avision\\AV830F\\AV830F.dll", {{"AV830F", "AV 830F", 3}}},
        {"\\twain_32\\Scanner\\FB1600\\LS002.dll", {{"FB1600", "FB 1600", 3}}},
        {"\\twain_32\\Avision\\AV210C2\\av210c2.dll", {{"AV210C", "AV 210C", 1}}},
        {"\\twain_32\\Avision\\AV210C PLUS\\av210c2.dll", {{"AV210C", "AV 210C", 1}}},
        {"\\twain_32\\Avision\\AV212\\AV212_OA.dll", {{"AV212", "AV 212", 1}}},
        {"\\twain_32\\Scanner\\Seconds\\Seconds.dll", {{"D800", "AV D800", kKeepClass}}},
        {"\\twain_32\\WinMage\\C700\\C700.dll", {{"C700", "C700", 3}}},
        {"\\twain_32\\WinMage\\F8000\\F8000.dll", {{"F800", "F8000", 3}}},
        {"\\twain_32\\WinMage\\C700II\\C700II.dll", {{"C700II", "C700II", 3}}},
        {"\\twain_32\\Avision\\F5150\\F5150.dll", {{"F5150", "F5150", 3}}},
        {"\\twain_32\\Avision\\D2220\\D2220.dll", {{"D2220", "D2220", 3}}},
    };
    return table;
}

// Decides in three steps: the common entries, then the "CQ" tail, then the region's assumption. A
// real match therefore wins over an assumed scanner.
ScannerDetection DetectScannerModel(const std::vector<std::string>& modelTexts, const ScannerArea& area) {
    const auto& table = VeltoScannerTable();
    ScannerDetection detection;
    auto match = platform::scanner::MatchModel(table, 0, kAllAreasEntries, modelTexts);
    if (!match) {
        // Set as soon as the common entries fail, whatever follows. A D2220 in the "CQ" region
        // ends with found and logged both true. Only the flag is set here; DetectScanner writes
        // the line.
        detection.logged = true;
        if (area.cq) match = platform::scanner::MatchModel(table, kAllAreasEntries, table.size(), modelTexts);
    }
    if (match) {
        detection.found = true;
        detection.modelName = std::string(match->model.displayName);
        detection.scannerClass = match->model.scannerClass;
    } else if (area.assumePresent) {
        // No device matched, but the region counts one as present, so a fixed model and class
        // stand in for it.
        detection.found = true;
        detection.modelName = "AV 830C";
        detection.scannerClass = 3;
    } else {
        detection.modelName = kNoScanner;
    }
    return detection;
}

// Changes the shared settings record, so callers see the result there as well as in the return
// value.
int DetectScanner() {
    SysParams& sys = Sys();
    // While the pages come from image files the files are the scanner: the scan commands stay
    // available and the status bar keeps showing "图像文件" as the settings named it.
    if (sys.FromFile != 0) {
        // Returns before any probing and leaves ScannerClass as it was.
        sys.ScannerModelName = "图像文件";
        return 1;
    }
    // Stays empty when the listing gives no answer; detection still runs, so a region that assumes
    // a scanner gets one even then.
    std::vector<std::string> texts;
    // A backend that does not answer in time counts as no scanner.
    if (auto devices = platform::scanner::ListScanners())
        for (const auto& device : *devices) texts.push_back(platform::scanner::ModelText(device));
    const ScannerDetection detection = DetectScannerModel(texts, AreaOfSettings());
    // Must come before the assignment below: the line reports the model name in use until now, not
    // the one just detected.
    if (detection.logged)
        WriteFolderLog("当前默认使用扫描仪型号：" + sys.ScannerModelName.str(), "c:\\rz", "网上认证调试日志");
    sys.ScannerModelName = detection.modelName;
    // The class changes only on a real or assumed find. With no scanner the detection's class is
    // just its default 0, and for AV30 or D800 the table asks to keep the current one; in both
    // cases the earlier class remains.
    if (detection.found && detection.scannerClass != kKeepClass) sys.ScannerClass = detection.scannerClass;
    return detection.found ? 1 : 0;
}

bool CheckScannerAvailable() { return platform::scanner::CheckScannerAvailable(Context()); }
void SelectScannerSource() { platform::scanner::SelectScannerSource(Context()); }
void TestScanToFile() { platform::scanner::TestScanToFile(Context()); }

// Read from the settings file on each call, with no cached copy. A missing key gives the empty
// default.
std::string ChosenScannerDevice() {
    return platform::win::GetProfileString("RzSetup", kDeviceKey, "", kDeviceRoom, SettingsFilePath());
}

}  // namespace velto
