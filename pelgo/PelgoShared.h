// The shared functions Pelgo offers beside its plain exports: its own log, HTTP post and file reader,
// the variants of Quarn's shared functions that differ in this library, and three of its own. Hosts
// reach them, the functions it shares unchanged with Quarn (Base64, GetRQ, SplitStringByStr,
// CheckStr, XGSF, GetSFUrl, DelNsrsbhData) and the shared values through PelgoHostApi.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::db {
class Database;
class DataSet;
}  // namespace platform::db

namespace pelgo {

// The one text of the library's own: a tax period kept for the host.
inline std::string szSKSSQ;

// Appends "yyyy-mm-dd hh:mm:ss TAG  TEXT" to folder + "/yyyy-mm-dd_log.txt" (GBK, CR LF). A folder
// that does not exist loses the line. Always 1.
int WriteDllLog(const std::string& text, const std::string& tag, const std::string& folder);

// Posts `body` unchanged to `url` as "application/json;charset=UTF-8" (10 s to connect, 15 s without
// an answer byte) and URL-decodes the reply into `reply`: 1, or 0 with a log line in "JXLog".
int postRequest(const std::string& url, const std::string& body, std::string& reply);

// A reply as the service sends it, URL-decoded: "+" a blank, "%XX" that byte, "%%" a "%"; false for
// any other "%".
bool UrlDecodeReply(const std::string& in, std::string& out);

// Reads a whole file: `length` its size, `text` its bytes up to the first zero. A missing file is
// logged in its folder and leaves both unchanged.
void getJishuBaoWen(const std::string& path, std::int32_t& length, std::string& text);

// Quarn's parameter parser without the settings-file writes: 1 when there are 13 fields and both the
// taxpayer number and the province index are given.
int GetCallParams(const std::string& param);

// Stores only the province index; always false.
bool ShuiHaoZhuCe(const std::string& nsrsbh, const std::string& nsrmc, const std::string& mrbz,
                  const std::string& zskl, const std::string& xgbz, const std::string& sfxh);

// Makes sure the taxpayer database exists (folder and a copy of the template): 0, or -5 when the
// folder exists and the copy fails. A taxpayer number that is no well-formed number names no folder:
// -5 as well.
int ShuiHaoDengLu(const std::string& sfxh, const std::string& nsrsbh, const std::string& nsrmc,
                  const std::string& zskl, const std::string& xgbz, const std::string& mrbz);

// Asks (through the notice handler) whether the unsaved selection is to be saved: true for OK;
// otherwise the unsaved changes of `con` are declined and the result is false.
bool ShouGongGouXuan(platform::db::Database& con);

// Writes the certified-invoice export "RZ00102" of this library from the rows of `rows` (columns FPDM,
// FPHM, XFSBH, XF_MC, KPRQ, JE, SE, RZSJ, QRSJ), from its current row to the end; true when written.
bool DCToXml(const std::string& fileName, platform::db::DataSet& rows);

// The spreadsheet calls of this library: libExcelInterface.so from the program folder, else from the
// folder of libPelgo.so itself, where the build puts it (a library with the exports of the spreadsheet
// library); results as full integers (-2 when missing or failing; the host functions give the low byte).
inline constexpr char kPelgoSheetLibraryName[] = "libExcelInterface.so";
int DCToXls(const std::string& fileName, platform::db::DataSet& rows);
int MXDCToXls(const std::string& fileName, platform::db::DataSet& rows);
int DRFromXls(const std::string& fileName, std::vector<std::string>& lines);

// True when a running process's executable file name is exactly `name` (letter case counts).
bool FindProcess(const std::string& name);

// At most the first 409600 bytes of the file, up to its first zero byte: 1, or 0 with `text` unchanged.
int readFile(const std::string& path, std::string& text);

// The text of identity/nsrsbh under the document element of the technical message at `path`: 1, or 0
// with a log line when it is empty or missing.
int getNSRfromJSBW(const std::string& path, std::string& nsrsbh);

// The notice handler's call, with the default when none is set (for the functions above).
std::int32_t Notice(const std::string& textUtf8, const std::string& captionUtf8, std::int32_t kind);

}  // namespace pelgo
