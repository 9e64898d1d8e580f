// The values every window and service step of Quarn reads (the launcher's fields, the paths of the
// program folder and of the databases, the taxpayer's stored values, the proxy settings) and the
// small functions the whole program calls: taxpayer-number check, SQL quoting, amount and date texts,
// splitting, Base64, the settings file and the province's service address.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quarn {

// Texts are UTF-8 inside the program; GBK only in files and on the wire.
inline bool bJCDY = false;       // started with the launcher parameter (a session start)
inline std::string appPath;      // program folder, ending with "/"
inline std::string DbPath;       // the shared database "Zede.mdb"
inline std::string ShDbPath;     // the taxpayer's database
inline std::string resPath;      // the skin pictures, appPath + "res/"
inline std::string F_Nsrsbh;     // launcher field 0: taxpayer number
inline std::string F_Qymc;       // launcher field 1: company name
inline std::string F_Sfxh;       // launcher field 2: province index
inline std::string F_Zskl;       // launcher field 3: certificate password
inline std::string F_SfUrl;      // service address of the province
inline std::string F_SFBYUrl;    // backup service address of the province
inline std::string DbZsmm;       // stored certificate password (stored form)
inline std::string DbMr;         // stored default-taxpayer flag
inline std::string DbSkssq;      // stored refund month "yyyymm"
inline std::string DbQrjzr;      // stored confirmation deadline
inline std::string DbKprqq;      // stored start of the invoice-date range
inline std::string DbKprqz;      // stored end of the invoice-date range
inline std::string F_Skssq;      // current selection month "yyyymm"
inline std::string F_Fwqsj;      // the day the main window was shown, "yyyy-mm-dd"
inline std::string F_Mrbz = "0"; // default flag handed to the workspace opening
inline std::string F_Xgbz = "1"; // password-update flag handed to the workspace opening
inline std::string DelNsrsbh;    // taxpayer number named by a deletion run
inline std::string F_ProxyYN;    // launcher field 8: "Y" = use the proxy
inline std::string F_ProxyServer;
inline std::string F_ProxyPort;
inline std::string F_ProxyUserName;
inline std::string F_ProxyPassword;
// The save result of the main window's "勾选保存": cleared before the save, set by a save that succeeded.
inline bool SelectionSaved = false;

// Quarn's program folder with a trailing "/": $QUARN_HOME, the executable's folder when writable,
// else ~/.local/share/Quarn.
std::string QuarnProgramFolder();

// Points appPath, DbPath and resPath at `folder` (with or without its trailing "/").
void SetProgramFolder(const std::string& folder);

// appPath + N + "/" + N + ".mdb" for taxpayer N.
std::string TaxpayerDatabasePath(const std::string& nsrsbh);

// The database password of the shared and the taxpayer databases (ZEDE_PWD and NSR_PWD hold the same
// setting). It is a random key made for this installation on first use and kept in
// appPath + "quarn-db.key" (mode 0600), used as the raw key of the files; no key is shipped with the
// program. Empty when the key file can neither be read nor made.
std::string DatabasePassword();

// True when the text is 15, 17, 18 or 20 characters of "0"-"9" and "A"-"Z".
bool CheckQYSH(std::string_view nsrsbh);

// The text with every single quote doubled, for a quoted SQL literal. Statements of this program bind
// their values instead; this stays for the texts the outside library hosts build.
std::string CheckStr(std::string_view text);

// "" becomes "0.00"; otherwise the number written "%.2f" (the digits argument has no effect).
void FormatAmountText(std::string& text, int digits = 2);

// "yyyy-mm-dd" (also "yyyy/mm/dd", time after a blank ignored) as "yyyy年mm月dd日". Throws
// std::invalid_argument for a text that is no date.
std::string GetRQ(std::string_view dateText);

// Appends the pieces of `text` between occurrences of `separator`; see platform::text::SplitByDelimiter.
void SplitStringByStr(std::string_view text, std::string_view separator, std::vector<std::string>& list);

// Base64 of the shared unit (RFC 4648; the decoder reads whole groups of four and ignores the rest).
int Base64Encode(const unsigned char* source, char* destination, int length);
std::string Base64EncodeStr(std::string_view text);
int Base64Decode(const char* source, unsigned char* destination, int length);
std::string Base64DecodeStr(std::string_view text);

// Writes the province index to key "sfxh" of section "Setting" of appPath + "config.ini".
bool XGSF(const std::string& sfxh);

// Sets F_SfUrl and F_SFBYUrl from the province table appPath + "config.xml"; true when both were found.
// The table is a file of ours: <provinces><province xh="11" url="https://..." backup="https://..."/>...
// (the library the original installation asked for this has no form here).
bool GetSFUrl(const std::string& sfxh);

// The five warning boxes of the main window and the warning query.
struct WarningBoxes {
    bool redLetter = true;    // 红冲, FPZT 04
    bool voided = true;       // 作废, 01
    bool overdue = true;      // 逾期, 09
    bool outOfControl = false;// 失控, 02
    bool abnormal = false;    // 异常, 03 06 08 07
    bool Any() const { return redLetter || voided || overdue || outOfControl || abnormal; }
};

}  // namespace quarn
