// The one process-wide settings and login record of Velto: program and enterprise folders, taxpayer
// data, the operator, server addresses, proxy, certification mode, switches, print page and the
// values the scan run hands on. Filled by the launcher hand-off, the settings file, the enterprise
// rows, the login and the settings dialog; read by every part of the program.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "velto/core/GbkText.h"
#include "velto/core/SharedText.h"

namespace velto {

// Defaults the deployment may change; they are not secrets.
inline constexpr std::string_view kDefaultCertificationHost = "localhost";
inline constexpr std::string_view kDefaultCertificationUrl = "http://localhost:80";
// Transport operator code used while the settings name none.
inline constexpr std::string_view kDefaultTransportOperatorCode = "rasmolin";
// Image taken instead of the scanner while FromFile is 1.
inline constexpr std::string_view kDefaultFpImage = "C:\\VAVER\\FIMG\\A0001.tif";

// A TCP port: 1 to 65535. Ports are kept unsigned so a proxy on 40000 stays 40000.
using PortNumber = std::uint16_t;
// The port of a decimal text (blanks around it allowed); nullopt outside 1-65535 or when not a number.
std::optional<PortNumber> ParsePort(std::string_view text);

struct SysParams {
    // Fixed texts.
    static constexpr std::string_view OemText = "";
    static constexpr std::string_view AppCaption = "扫描认证";
    static constexpr std::string_view VersionText = "版本号：V02.0.20190827.1600";
    std::string FrameworkVersion = "4.3.87";

    // Folders and the open enterprise. AppFolder ends with the path separator.
    GbkText<256> AppFolder;
    GbkText<33> NSRSBH;
    GbkText<81> NSRMC;
    GbkText<17> SWJGDM;
    GbkText<81> SWJGMC;
    GbkText<257> ADDR;
    GbkText<81> TELNO;
    GbkText<129> BANK;
    GbkText<81> YHZH;

    // The logged-in operator.
    GbkText<33> OperatorCode;
    GbkText<101> OperatorName;
    GbkText<33> ServerPassword;
    GbkText<129> OperatorRights;  // "Y"/"N" by position: 0 admin, 1 all data, 2 scan, 3 submit, 4 output
    GbkText<33> BMDM;

    // Network.
    GbkText<129> SJHOME;
    GbkText<129> SJGGDZ;
    GbkText<256> SERVER{kDefaultCertificationHost};
    GbkText<130> PROXY;  // empty = no proxy
    PortNumber PORT = 80;
    PortNumber XPORT = 80;
    int ONLINE = 0;  // 0 LAN or dedicated line, 1 manual connection, 2 dial-up
    int HANGUP = 0;

    // Switches.
    int AutoCommit = 1;
    int AUTOF1 = 1;
    std::atomic<int> AntiCopy{0};
    std::atomic<int> VeriDiko{0};
    int FromFile = 0;
    int NetSubmit = 1;
    int PdfReport = 0;
    int ServerLoggedIn = 0;

    // Region flags from the key "Area": only ever set to 1 by a settings load, except the two "GS"
    // flags, which every load of their family sets anew.
    std::uint8_t AreaGD = 0;
    int AreaCQ = 0;
    std::uint8_t AreaGDDT = 0;
    std::uint8_t AreaGDIP = 0;
    std::uint8_t AreaCZ = 0;
    std::uint8_t AreaCZGS = 0;
    std::uint8_t AreaAH = 0;
    std::uint8_t AreaAHGS = 1;  // meaningful only with AreaAH
    // The key "Area" as the last settings load read it ("SC" shows the fixed-asset menu; one
    // edition hides the remote queries).
    GbkText<8> Area;

    int YsIntime = 0;
    // Operator code and password of the single transport certification requests, set in the settings
    // dialog: the code defaults to kDefaultTransportOperatorCode; there is no built-in password (it is
    // kept protected and never logged).
    std::string YsOperatorCode;
    std::string YsOperatorPassword;
    std::string RzServerUrl{kDefaultCertificationUrl};
    std::string YsServerUrl;
    std::atomic<int> DuplicateState{0};  // 0 new, 1 certified with another result, 2 certified as passed
    int InvoiceKind = 0;                 // 0 "Z", 1 "F", 2 "P"
    std::atomic<std::uint8_t> ProgramClosing{0};
    std::uint8_t SecureServer = 0;
    std::uint8_t FixedAssetMode = 0;
    std::uint8_t PrintCompare = 1;
    std::atomic<std::uint8_t> CipherShortForm{1};
    std::string EnterprisePassword;  // the operator password default belongs to the login's settings
    std::string WelcomeText;
    int UsekeydatAsUp = 0;
    int AcceptVersion = 0;  // 0 "wsrz_rt_860001", 1 "kvz_rz_rt", 2 "fprz_wsrz_zzszp"
    int Rzfs = 2;           // 0 "TA", 1 "OA", 2 "NONE"
    std::atomic<int> CipherLength{84};
    SharedText MYTX{"01"};
    std::string ServerBaseUrl;
    int RzIntimeover = 0;   // 0..6 for 1.0 .. 4.0 seconds
    int fdisposaltype = 0;  // after a recognition error: 0 scan again, 1 next invoice
    GbkText<128> DIALUP;

    // Run-time state.
    int IntimeMode = 0;  // 1 real time ("实时认证"), 0 batch ("批量认证")
    std::atomic<int> CertifyAfterScan{0};
    std::atomic<int> RunAutoCommit{0};
    std::atomic<std::uint8_t> Autosave{0};
    int ZzsIsAcceptVersion = 0;
    int YsIsAcceptVersion = 0;
    int IsHutongVersion = 0;
    std::string CertificatePassword;
    std::atomic<std::uint8_t> ScanIdle{1};
    std::atomic<std::uint8_t> ScannerUnavailable{0};  // always 1 while AreaGDDT
    GbkText<256> FpImage{kDefaultFpImage};
    GbkText<256> ScannerModelName;
    std::atomic<int> ScannerClass{3};  // threshold selector of the Han Xin reader (1, 2 or 3)

    // Print page.
    int PaperWidth = 210;
    int PaperHight = 297;
    int PaperSplit = 0;
    int LeftMargin = 20;
    int ToptMargin = 8;
    int RghtMargin = 10;
    int BotmMargin = 5;
};

// The record of this process.
SysParams& Sys();
// Puts the record of this process back to its initial values (tests, and nothing else).
void ResetSysParams();

}  // namespace velto
