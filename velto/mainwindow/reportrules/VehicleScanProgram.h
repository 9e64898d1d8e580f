// The outside transport scanning program ("YSFP/Vandrik.exe" under the program folder): which
// invoice kind it is told through the registry, and how it is started (an argument list, never a
// shell line).
#pragma once

#include <string>
#include <vector>

namespace velto {

// The scanning windows of the three invoice kinds, by the kind number the registry value "YsfpType"
// carries: 0 freight-transport, 1 freight VAT, 2 motor vehicle.
inline constexpr const char* kVehicleScanWindowClasses[] = {"TYSAutoScanForm", "THyfpAutoScanFrm", "TJdcfpAutoScanFrm"};

// "YsfpType" of a window class: 0 "TYSAutoScanForm", 1 "THyfpAutoScanFrm", 2 any other name.
int VehicleScanKind(const std::string& windowClass);

struct VehicleScanStart {
    std::string program;              // programFolder + "YSFP/Vandrik.exe"
    std::vector<std::string> arguments;  // the enterprise folder, as one argument whatever it holds
};
VehicleScanStart VehicleScanCommand(const std::string& programFolder, const std::string& appFolder);

// Where the embedded window goes in a main window of the given size: x 0, y 48, width − 6, height − 105.
struct WindowPlace {
    int x, y, width, height;
};
WindowPlace VehicleScanWindowPlace(int mainWidth, int mainHeight);

}  // namespace velto
