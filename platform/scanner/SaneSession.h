// The scanners attached to this computer, reached through SANE: the device list and the acquisition
// of one page into a grey or bi-level BMP or TIFF file. Every SANE call runs on one thread of this
// layer, so a backend that hangs (a network scanner that never answers) costs the caller its
// time-out, never the program: the window or worker that asked goes on with "no scanner".
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace platform::scanner {

// One device as its SANE backend names it ("test:0", "Noname", "frontend-tester virtual device").
struct ScannerDevice {
    std::string name;
    std::string vendor;
    std::string model;
    std::string type;
};

enum class PageFile { Bmp, Tiff };

struct PageRequest {
    PageFile file = PageFile::Tiff;
    int depth = 8;         // 8 grey, 1 bi-level
    int dotsPerInch = 200; // set when the device offers a resolution
};

enum class ScanStatus {
    Ok,
    Cancelled,     // the operator or the program cancelled; no file is left
    NoDocuments,   // the feeder is empty: the end of a run of sheets
    Jammed,        // a paper jam
    NoDevice,      // no such device, or none attached
    Failed,        // any other error of the device or of writing the file
    TimedOut,      // the backend did not answer in time
};

struct ScanOutcome {
    ScanStatus status = ScanStatus::Failed;
    std::string message;  // SANE's or the file writer's text, for logs
    int width = 0;
    int height = 0;
};

inline constexpr std::chrono::milliseconds kDeviceListTimeout{8000};
inline constexpr std::chrono::milliseconds kPageTimeout{120000};

// The device list; nullopt when the backends did not answer within the time-out.
std::optional<std::vector<ScannerDevice>> ListScanners(std::chrono::milliseconds timeout = kDeviceListTimeout);

// Scans one page from `device` (empty: the first device) into `path`. The page is written under a
// temporary name and renamed at the end, so a cancelled, failed or timed-out scan leaves no file
// under `path` (an old file of that name is removed first).
ScanOutcome AcquirePage(const std::string& device, const PageRequest& request, const std::string& path,
                        std::chrono::milliseconds timeout = kPageTimeout);

// Cancels the acquisition in progress, from any thread; the scan then ends as Cancelled.
void CancelAcquisition();

}  // namespace platform::scanner
