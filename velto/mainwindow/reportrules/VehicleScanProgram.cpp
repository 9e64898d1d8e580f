// The outside transport scanning program's start.
#include "velto/mainwindow/reportrules/VehicleScanProgram.h"

namespace velto {

// Maps a scanning window's class name to its kind number, builds the start command and works out
// the embedded window's place, all without shared state.
int VehicleScanKind(const std::string& windowClass) {
    if (windowClass == "TYSAutoScanForm") return 0;
    if (windowClass == "THyfpAutoScanFrm") return 1;
    return 2;
}

VehicleScanStart VehicleScanCommand(const std::string& programFolder, const std::string& appFolder) {
    return {programFolder + "YSFP/Vandrik.exe", {appFolder}};
}

// A main window of 1024 by 768 gives width 1018 and height 663.
WindowPlace VehicleScanWindowPlace(int mainWidth, int mainHeight) { return {0, 48, mainWidth - 6, mainHeight - 105}; }

}  // namespace velto
