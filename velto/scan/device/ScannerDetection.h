// Which supported scanner model is attached, for the status bar and for the scanner class the Han Xin
// reader takes its thresholds by; and the scanner commands of Velto's settings menu. The vendors'
// driver table is matched against the model names SANE reports, in the table's order.
#pragma once

#include <string>
#include <vector>

#include "platform/scanner/ScannerModels.h"

namespace velto {

// The regions whose installations take a scanner as present without looking ("GDIP", and "CZ"/"AH"
// with "GS" in 5th and 6th place), and the one ("CQ") that also knows two models of its own.
struct ScannerArea {
    bool cq = false;
    bool assumePresent = false;
};

struct ScannerDetection {
    bool found = false;
    std::string modelName;  // "无扫描仪" when nothing was found
    int scannerClass = 0;   // platform::scanner::kKeepClass: keep the current class
    bool logged = false;    // the "no model" line was written
};

// Velto's 35 driver entries in probing order; the last two are probed only for the "CQ" region.
const std::vector<platform::scanner::ModelEntry>& VeltoScannerTable();

// The detection over the model texts of the attached devices.
ScannerDetection DetectScannerModel(const std::vector<std::string>& modelTexts, const ScannerArea& area);

// Lists the devices (with the scanner layer's time-out), detects the model and writes
// ScannerModelName and, on a match with a class, ScannerClass of the settings record; when no model
// of the table is found, writes "当前默认使用扫描仪型号：" and the current model name to the
// folder log of "c:\rz". 1 when a model was found or assumed, 0 when none. While FromFile is on the
// image files take the scanner's place: no probing, "图像文件" as the model, 1.
int DetectScanner();

// The scanner commands "选择扫描仪" and "设置扫描仪参数" with Velto's texts; the device chosen is kept
// as "ScannerDevice" in section "RzSetup" of Tessimor.ini.
bool CheckScannerAvailable();
void SelectScannerSource();
void TestScanToFile();

// The device the recognition engine scans with: the one chosen, or empty for the first one found.
std::string ChosenScannerDevice();

}  // namespace velto
