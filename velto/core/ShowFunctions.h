// The names under which each window's show function sits in the main window's command table. The
// main window's commands open windows by these names; the program's wiring (velto/app) registers
// each window's opener under its name, so no window library links another. The mode argument is the
// show function's integer mode (or page); functions without one ignore it.
#pragma once

namespace velto::show {

// Scanning (the scan window's modes 0-10).
inline constexpr char kScanForm[] = "ShowScanForm";
// Answers 1 when a supported scanner is attached, 0 when none (and sets the scanner model texts).
inline constexpr char kDetectScanner[] = "DetectScanner";
inline constexpr char kSelectScannerSource[] = "SelectScannerSource";
inline constexpr char kTestScanToFile[] = "TestScanToFile";

// Certification results, batch transfer, backup and result printing.
inline constexpr char kPilaxForm[] = "ShowPilaxForm";          // modes 0-4
inline constexpr char kBatchReceive[] = "ShowBatchReceive";    // modes 1, 2
inline constexpr char kBackup[] = "ShowBackup";
inline constexpr char kPrintList[] = "ShowPrintList";
inline constexpr char kSbexpoForm[] = "ShowSbexpoForm";
inline constexpr char kDyPageDialog[] = "RunDyPageDialog";

// Local certification query.
inline constexpr char kQueryForm[] = "ShowQueryForm";  // modes 0, 2, 3, 8

// Transport and motor-vehicle invoice entry.
inline constexpr char kYsScanForm[] = "ShowYsScanForm";      // modes 1-3
inline constexpr char kHyfpScanForm[] = "ShowHyfpScanForm";  // modes 1-4
inline constexpr char kJdcfpScanForm[] = "ShowJdcfpScanForm";  // modes 1-4

// Transport invoice query, batch and result printing.
inline constexpr char kYscxForm[] = "ShowYscxForm";  // modes 1-6
inline constexpr char kYsdyForm[] = "ShowYsdyForm";
inline constexpr char kYsUpForm[] = "ShowYsUpForm";  // mode = YsUpMode: 1 upload, 2 receipt

// Settings, accounts and server login.
inline constexpr char kSetupForm[] = "ShowSetupForm";  // pages 0-2
inline constexpr char kUserForm[] = "ShowUserForm";
inline constexpr char kChaPwdForm[] = "ShowChaPwdForm";
// Runs the certification-server login; ServerLoggedIn of the settings record tells the outcome.
inline constexpr char kServerLoginDialog[] = "ShowServerLoginDialog";

// Main-window reports and small windows.
inline constexpr char kOperationLogForm[] = "ShowOperationLogForm";
inline constexpr char kYctjcxForm[] = "ShowYctjcxForm";
inline constexpr char kPdfReportForm[] = "ShowPdfReportForm";
// The browser on the tax office's notice address (SJGGDZ of the settings record).
inline constexpr char kNoticePage[] = "ShowNoticePage";
// The browser on the help document (velto/core/HelpFile.h).
inline constexpr char kHelpPage[] = "ShowHelpPage";
inline constexpr char kXfnsrForm[] = "ShowXfnsrForm";
inline constexpr char kAboutBox[] = "ShowAboutBox";
// The outside transport scanning program; mode = invoice kind 0 transport, 1 freight VAT, 2 motor vehicle.
inline constexpr char kVehicleScanProgram[] = "RunVehicleScanProgram";

}  // namespace velto::show

namespace velto::show {

// Told after each network check of the command "网络检测" (mode 1 reachable, 0 not): the result print
// windows set their check box "打印前进行比对" from it.
inline constexpr char kNetworkCheckDone[] = "NetworkCheckDone";

}  // namespace velto::show

namespace velto::show {

// Ends the outside transport scanning program this program started (nothing when none runs).
inline constexpr char kEndVehicleScanProgram[] = "EndVehicleScanProgram";

}  // namespace velto::show
