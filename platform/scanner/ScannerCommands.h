// The scanner commands of a program's settings menu: is a scanner there, which one to use, and a test
// scan that shows the operator what the scanner delivers. Each program hands in its own owner window,
// texts and the place its choice of scanner is kept.
#pragma once

#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "platform/scanner/SaneSession.h"

class QWidget;

namespace platform::scanner {

struct ScannerCommandContext {
    QWidget* owner = nullptr;  // owner of the dialog and the message boxes
    // The device chosen earlier (empty: the first one found) and where a new choice is kept.
    std::function<std::string()> chosenDevice;
    std::function<void(const std::string&)> keepChoice;
    // Shown when the test scan cannot be made with the chosen scanner.
    QString acquireErrorText;
    // Opens the test page; the desktop's default viewer when empty.
    std::function<void(const std::string&)> openFile;
    // Asks the operator for a device; the source dialog when empty. Returns the device name, or empty
    // when the operator cancels.
    std::function<std::string(const std::vector<ScannerDevice>&, const std::string& current)> chooseDevice;
    std::chrono::milliseconds deviceListTimeout = kDeviceListTimeout;
};

// True when SANE answers with at least one device. Otherwise the box "您没有安装扫描仪或扫描仪没有开机!"
// (error icon, the program's own title) and false.
bool CheckScannerAvailable(const ScannerCommandContext& context);

// With a scanner available, lets the operator pick the device the program scans with and keeps it.
void SelectScannerSource(const ScannerCommandContext& context);

// With a scanner available, scans one grey page into a new file of the private scan folder (the
// previous test page is removed first), opens it and tells where it lies (TestPageText). A cancelled
// scan leaves no file and opens nothing; a scan that cannot be made shows acquireErrorText. Returns
// the page's path, or empty.
std::string TestScanToFile(const ScannerCommandContext& context);
// The message after a test scan: the page's path, and that the next test scan replaces it.
QString TestPageText(const std::string& path);

// True once a program has asked for a scanner in this run (the identity is registered once).
bool ScannerIdentityRegistered();

// The owner-only folder of this user's scanned pages ("<runtime folder>/<name>-scans"), created when
// missing; empty when it cannot be made.
std::string PrivateScanFolder(const std::string& name);

}  // namespace platform::scanner
