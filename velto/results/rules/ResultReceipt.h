// The receipt of certification result files (RZ00101): a result file (.dat transfer file, .zip
// archive or .xml document) turned into the working file "DATA/RZ00101.XML", read whole into rows,
// and each row's result stored through the data module; and the download of the result files of the
// batches in the sent-file log.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/DbDateTime.h"
#include "platform/db/XmlRows.h"
#include "velto/results/rules/PilaxRules.h"
#include "velto/service/BatchTransfer.h"
#include "velto/service/MessageIcon.h"

namespace velto {
class Tdbm;
struct SysParams;
}  // namespace velto

namespace velto::results {

// How a result code is shown and stored.
struct ResultCodeMapping {
    std::string text;
    ResultColour colour;
    bool skipped;  // jg 7: the row is not stored
    int rzjg;
    int rgjz;
};
ResultCodeMapping MapResultCode(long jg);
// The grid's cell of a jg text: values above 5 or below 0 show as 2.
ResultCodeMapping ReceiptResultCell(long jg);
// The leading decimal integer of a text ("12ab" -> 12); 0 when it does not begin with one.
long LeadingInteger(const std::string& text);

// Whether the taxpayer number stands right after the first seven characters of the file name.
bool IsOwnResultFileName(const std::string& fileName, const std::string& nsrsbh);
// The result file answering a sent batch: its name with the seventh character turned into "1".
std::string ResultFileName(const std::string& sentName);
// Whether a sent-file log entry of `sent` (yyyymmdd) has expired on `today`: once the date has passed
// the same day of the following month (a shorter month's last day), across a year end too.
bool IsSentEntryExpired(int sent, int today);

// The field names of a result row and the mapping that reads them.
const platform::db::XmlRowMapping& ResultRowMapping();

struct ReceiptEnvironment {
    Tdbm& module;
    SysParams& sys;
    std::function<void(const std::string& text, const std::string& caption, MessageIcon icon)> message;
    std::function<void(int position)> progress;  // 0..100 while rows are stored; -1 when done
};

// A loaded result file: its path and its rows, read whole.
struct LoadedResultFile {
    std::string path;
    std::vector<platform::db::XmlRow> rows;
};

// Mode 1 (download) or 2 (a file chosen by the operator). 1 when the file became the working file
// and its rows were read; 0 after a message. The working file is removed first and read only when
// this file produced it, so an earlier file is never imported in its place.
int LoadResultFile(const std::string& path, int mode, ReceiptEnvironment& env, LoadedResultFile& out);

struct ReceiptCounts {
    int total = 0, stored = 0, skipped = 0, failed = 0;
};
// Stores every row; shows the summary, writes the operation log and, when no row failed, moves the
// result file into the enterprise folder's "RECV". A file with failed rows stays where it was.
ReceiptCounts ReceiveResults(const LoadedResultFile& file, ReceiptEnvironment& env);

enum class DownloadOutcome {
    NoLog,        // "无接收文件": the log could not be read; the window stays
    Refused,      // code 8 or an unknown code: message shown, nothing received, the window closes
    Unreachable,  // "无法连接服务器": no answer from the server; nothing received, the window stays
    NoResults,    // nothing downloaded: the error-file query ran; the window closes
    Received,     // every downloaded file went through load and receipt; the window closes
    ImportError,  // an error while loading or receiving: that entry removed, the command ended
};

struct DownloadEnvironment {
    BatchTransferClient& client;
    std::string enterpriseFolder;  // ends with "/"
    std::string nsrsbh;
    std::string serverUrl;
    bool acceptanceFramework = false;
    // The acceptance framework's download (target path, taxpayer, address): 0 or its code.
    std::function<int(const std::string& target, const std::string& nsrsbh, const std::string& address)> frameworkDownload;
    std::function<void(const std::string& text, const std::string& caption, MessageIcon icon)> message;
    // Loads and receives one downloaded file; throws on an error of either step.
    std::function<void(const std::string& path)> loadAndReceive;
    // The error-file query of the batches without a result.
    std::function<void(const std::vector<std::string>& names)> errorQuery;
    int today = 0;  // yyyymmdd
};

DownloadOutcome DownloadResultFiles(DownloadEnvironment& env);

}  // namespace velto::results
