// What the main window needs to know of the operator, the enterprise and the settings. The fields
// stand for members of the settings record and launcher parameter named in brackets; the window keeps
// its own copy so that it can be built and tested before those are loaded.
#pragma once

#include <string>

namespace velto {

struct MainWindowParams {
    std::string programFolder;     // folder of the program, trailing slash: pictures, "welcome.txt"
    std::string appFolder;         // [AppFolder] data folder (the enterprise's folder after login)
    std::string operatorCode;      // [OperatorCode] "sys" is the administrator
    std::string operatorName;      // [OperatorName]
    std::string operatorRights;    // [OperatorRights] "Y"/"N" per right, position 0 administration
    std::string nsrsbh;            // [NSRSBH]
    std::string area;              // [Area] as the data module reads it
    bool fixedAssets = false;      // the settings loader found the "SC" region
    bool areaGDDT = false;         // [AreaGDDT] never probe for a scanner
    bool realTime = true;          // [IntimeMode]
    bool netSubmit = false;        // [NetSubmit]
    bool transportRealTime = true; // [YsIntime]
    bool autoBackup = true;        // [AUTOF1] back the database up at exit
    bool pdfReport = false;        // [PdfReport]
    bool certifyAfterScan = false; // [CertifyAfterScan] submit each scanned invoice at once
    bool launcherServer = false;   // [F_RzSubServer] given by the launcher
    bool scannerUnavailable = true;  // [ScannerUnavailable]
    std::string scannerModelName;  // [ScannerModelName]
    std::string appTitle = "扫描认证";  // application title (replaced from the settings file)
};

}  // namespace velto
