// Receipt and download of certification result files.
#include "velto/results/rules/ResultReceipt.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/text/TextCodec.h"
#include "platform/xml/XmlDocument.h"
#include "platform/zip/ZipFile.h"
#include "velto/core/InvoiceRoutines.h"
#include "velto/core/OperationLog.h"
#include "velto/core/SysParams.h"
#include "velto/core/Tdbm.h"
#include "velto/results/files/SendFileLog.h"
#include "velto/records/ScanSession.h"
#include "velto/service/PrivateFile.h"
#include "velto/service/TransferFile.h"

namespace velto::results {
namespace {

namespace fs = std::filesystem;
using platform::db::XmlRow;

constexpr char kSystemCaption[] = "系统提示";
constexpr char kNotOwnText[] = "不是本企业的认证结果文件。";
// A result file of a batch is far below this; anything larger is not one.
constexpr std::uint64_t kMaxResultBytes = 64u << 20;

// Both kinds of slash count as separators, whichever comes last; a path without one is already the
// name.
std::string FileNameOf(const std::string& path) {
    const std::size_t at = path.find_last_of("/\\");
    return at == std::string::npos ? path : path.substr(at + 1);
}

// The dot is searched in the file name alone, so a dot in a folder name is not taken for an
// extension. "a.b.DAT" gives "dat", and a name without a dot gives an empty text.
std::string LowerExtension(const std::string& path) {
    const std::string name = FileNameOf(path);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) return {};
    std::string extension = name.substr(dot + 1);
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

bool CopyCapped(const std::string& from, const std::string& to) {
    std::error_code error;
    const std::uintmax_t size = fs::file_size(from, error);
    // An unknown size is refused like one over the limit, before anything is written.
    if (error || size > kMaxResultBytes) return false;
    // Overwriting is required because the caller has already created the target as an empty file.
    return fs::copy_file(from, to, fs::copy_options::overwrite_existing, error) && !error;
}

bool MoveFile(const std::string& from, const std::string& to) {
    std::error_code error;
    fs::create_directories(fs::path(to).parent_path(), error);
    // A rename can fail between volumes; the copy and removal below then take its place. Once the
    // copy exists the move counts as done, even if the source could not be removed.
    fs::rename(from, to, error);
    if (!error) return true;
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
    if (error) return false;
    fs::remove(from, error);
    return true;
}

// "yyyymmdd" as the records keep dates ("yymmdd"); other texts as they are.
std::string RecordDate(const std::string& text) { return text.size() == 8 ? text.substr(2) : text; }

std::string Gbk(const std::string& utf8) { return platform::text::Utf8ToGbk(utf8); }

// The goods lines of the invoice `key` from every row of the file that carries that key, in order,
// as many as the detail record holds.
void ImportResultListLines(const std::vector<XmlRow>& rows, const std::string& key, velto::scan::InvoiceDetailRecord& detail) {
    std::size_t n = 0;
    for (const XmlRow& row : rows) {
        if (row.Field("sy") != key) continue;
        for (const auto& line : row.repeated) {
            if (n >= velto::scan::InvoiceDetailRecord::kLineCapacity) return;
            auto part = [&line](const char* name) -> std::string {
                auto found = line.find(name);
                return found == line.end() ? std::string() : found->second;
            };
            // An empty part is left unset, but the line number still advances, so name, unit and
            // quantity of one goods line keep the same index.
            if (!part("wpmc").empty()) detail.SetLineName(n, platform::text::Utf8ToUtf16(part("wpmc")));
            if (!part("wpdw").empty()) detail.SetLineUnit(n, platform::text::Utf8ToUtf16(part("wpdw")));
            if (!part("wpsl").empty()) detail.SetLineQuantity(n, Gbk(part("wpsl")));
            ++n;
        }
    }
}

}  // namespace

// Translates a result code of the file into the text and colour shown and the values stored. Codes
// 0, 1 and 3 are stored as result 0, and code 1 is told apart by its last value. Code 7 is the one
// marked as skipped, so ReceiveResults saves nothing for it.
ResultCodeMapping MapResultCode(long jg) {
    switch (jg) {
        case 0: return {"自动通过", ResultColour::Green, false, 0, 0};
        case 1: return {"校正通过", ResultColour::Green, false, 0, 1};
        case 2: return {"认证未通过", ResultColour::Red, false, 4, 0};
        case 3: return {"当月已认证", ResultColour::Grey, false, 0, 0};
        case 4: return {"认定前发票", ResultColour::Grey, false, 8, 0};
        case 5: return {"过期发票", ResultColour::Grey, false, 9, 0};
        case 7: return {"认证未通过", ResultColour::Red, true, 0, 0};
        default: break;
    }
    // Other codes are stored as they are, where the column can hold them; beyond its range they
    // count as a failed certification.
    const int stored = jg >= 0 && jg <= 255 ? static_cast<int>(jg) : 4;
    return {"认证未通过", ResultColour::Red, false, stored, 0};
}

// For display, codes above 5 and negative ones are shown like code 2. Code 7 therefore appears as
// a failed certification and without the skipped mark.
ResultCodeMapping ReceiptResultCell(long jg) { return MapResultCode(jg > 5 || jg < 0 ? 2 : jg); }

// Reads an optional sign and the digits after it, and stops at the first other character: "12a"
// gives 12, "-3" gives -3, and text without leading digits gives 0. At most nine digits are taken,
// so the value fits a 32-bit long.
long LeadingInteger(const std::string& text) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    long value = 0;
    std::size_t digits = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && digits < 9; ++i, ++digits)
        value = value * 10 + (text[i] - '0');
    return negative ? -value : value;
}

bool IsOwnResultFileName(const std::string& fileName, const std::string& nsrsbh) {
    // An empty taxpayer number is refused first because it would match any name. The length check
    // comes before compare, which throws when its start lies beyond the end of the name.
    return !nsrsbh.empty() && fileName.size() >= 7 + nsrsbh.size() && fileName.compare(7, nsrsbh.size(), nsrsbh) == 0;
}

std::string ResultFileName(const std::string& sentName) {
    if (sentName.size() < 7) return sentName;
    std::string name = sentName;
    // The seventh character is the last one before the taxpayer number, so "RZ00100..." becomes
    // "RZ00101..." and the number and stamp keep their places. A shorter name has no such
    // character and is returned unchanged.
    name[6] = '1';
    return name;
}

bool IsSentEntryExpired(int sent, int today) {
    // The dates are yyyymmdd numbers and the limit is the same day of the following month.
    // 20231215 gives month 13, carried to 20240115.
    int year = sent / 10000, month = sent / 100 % 100 + 1, day = sent % 100;
    if (month > 12) {
        month = 1;
        ++year;
    }
    const int length = month == 2 ? (IsLeapYear(year) ? 29 : 28) : MonthLength(month);
    // A day the next month lacks is moved to its last day: 20240131 gives 20240229. The entry
    // expires on the day after the limit, not on the limit itself.
    if (day > length) day = length;
    return today > year * 10000 + month * 100 + day;
}

// The names must cover the fields that ReceiveResults and ImportResultListLines ask for; "wpxx" is
// the element repeated for the goods lines. The mapping is built once, on the first call.
const platform::db::XmlRowMapping& ResultRowMapping() {
    static const platform::db::XmlRowMapping kMapping{
        {"data"},
        {"jg", "sy", "dm", "hm", "kr", "gf", "xf", "je", "se", "mw", "rq", "hzerr", "hzfw", "gfmc", "xfmc", "wphs"},
        "wpxx"};
    return kMapping;
}

// Checks that the file belongs to this enterprise and was not received before, then converts it
// into one working XML document and maps its rows. Returns 1 with `out` filled, or 0 after a
// message with `out` untouched. Nothing is stored in the database here; that is left to
// ReceiveResults.
int LoadResultFile(const std::string& path, int mode, ReceiptEnvironment& env, LoadedResultFile& out) {
    const std::string enterprise = env.sys.AppFolder.str();
    const std::string nsrsbh = env.sys.NSRSBH.str();
    const std::string fileName = FileNameOf(path);
    const std::string extension = LowerExtension(path);
    if (!IsOwnResultFileName(fileName, nsrsbh)) {
        env.message(kNotOwnText, "", MessageIcon::Warning);
        return 0;
    }
    // Only a transfer file carries the taxpayer number in a header; archives and documents do not.
    if (mode == 1 && extension == "dat") {
        // A file that cannot be opened passes this step and is reported later, when its conversion
        // fails.
        std::ifstream in(path, std::ios::binary);
        if (in) {
            char header[40] = {};
            in.read(header, sizeof header);
            // The number starts at offset 16 of the 40 bytes read. For a file shorter than that,
            // gcount() - 16 is negative and is raised to 0, which gives an empty field that cannot
            // match the non-empty number.
            const std::string field(header + 16, static_cast<std::size_t>(std::max<std::streamsize>(in.gcount() - 16, 0)));
            if (field.compare(0, nsrsbh.size(), nsrsbh) != 0) {
                env.message(kNotOwnText, "", MessageIcon::Warning);
                return 0;
            }
        }
    }
    // A file of this name in RECV is the mark of a completed receipt: ReceiveResults moves the
    // file there when no row failed.
    if (fs::exists(enterprise + "RECV/" + fileName)) {
        env.message("当前认证结果文件已接收到本地数据库中，不能重复接收。", "", MessageIcon::Warning);
        return 0;
    }

    std::string working = enterprise + "DATA/RZ00101.XML";
    std::error_code ignored;
    fs::create_directories(enterprise + "DATA", ignored);
    // The same working file serves successive receipts. The old one is removed so that its results
    // cannot be read as those of this file.
    fs::remove(working, ignored);
    // The working copy holds the results in clear: it is made owner-only before any writer fills it.
    if (!CreateOwnerOnlyFile(working)) {
        env.message("无法读取认证结果文件" + path + "。", "", MessageIcon::Warning);
        return 0;
    }
    // Stays false for an extension that is none of the three, so such a file ends in the same
    // message as an unreadable one.
    bool converted = false;
    if (extension == "dat") {
        std::string keyFile = enterprise + "key.dat";
        // Both spellings are tried because they are different files on a case-sensitive file
        // system.
        if (!fs::exists(keyFile)) keyFile = enterprise + "KEY.DAT";
        if (!fs::exists(keyFile)) {
            env.message("没有找到传输加解密密钥文件KEY.DAT。", "", MessageIcon::Error);
            return 0;
        }
        // A negative result is a failure; zero and above count as converted.
        converted = UnpackTransferFile(path, working, keyFile) >= 0;
    } else if (extension == "zip") {
        converted = platform::zip::UnzipOneFile(path, working, kMaxResultBytes) == platform::zip::ZipResult::Ok;
    } else if (extension == "xml") {
        converted = CopyCapped(path, working);
    }
    // A copy takes its source's mode; the working copy stays private whatever wrote it.
    fs::permissions(working, fs::perms::owner_read | fs::perms::owner_write, ignored);
    std::string error;
    platform::xml::XmlDoc doc;
    // The document stays empty when the conversion failed, so that case and an XML error share one
    // message below. The size limit is the same as for unzipping and copying.
    if (converted && fs::exists(working)) doc = platform::xml::ParseXmlFile(working, &error, kMaxResultBytes);
    if (!doc) {
        env.message("无法读取认证结果文件" + path + "。", "", MessageIcon::Warning);
        return 0;
    }
    out.path = path;
    out.rows = platform::db::MapXmlRows(platform::xml::RootElement(doc), ResultRowMapping());
    return 1;
}

// Saves the mapped rows one after another between BeginResultSave and EndResultSave, then reports
// the counts, writes the operation log and files the result away. A row ends up in one of three
// counts: stored, skipped or failed. A failed row does not stop the rows after it.
ReceiptCounts ReceiveResults(const LoadedResultFile& file, ReceiptEnvironment& env) {
    ReceiptCounts counts;
    counts.total = static_cast<int>(file.rows.size());
    // A file without rows ends here: no message, no log record, and the file stays where it is.
    if (counts.total == 0) return counts;
    if (env.progress) env.progress(0);
    env.module.BeginResultSave();
    velto::scan::ScanSession session;
    for (const XmlRow& row : file.rows) {
        const ResultCodeMapping code = MapResultCode(LeadingInteger(row.Field("jg")));
        if (code.skipped) {
            ++counts.skipped;
        } else {
            // One session is reused for the rows. Recognition, detail and record are reset first,
            // so a value missing from this row is not filled from the previous one.
            session.recognition.Clear();
            session.detail.Clear();
            velto::scan::ScanInvoiceRecord& R = session.record;
            R = velto::scan::ScanInvoiceRecord{};
            // The assignment above replaced the whole record, so its links to the recognition and
            // detail parts must be set again.
            R.recognition = &session.recognition;
            R.detail = &session.detail;
            using velto::scan::SetFieldText;
            SetFieldText(R.taxpayerNumber, Gbk(env.sys.NSRSBH.str()));
            SetFieldText(R.fpid, Gbk(row.Field("sy")));
            // A missing value is stored as nine zeros instead of an empty text.
            SetFieldText(R.bdjg, row.Field("hzerr").empty() ? std::string("000000000") : Gbk(row.Field("hzerr")));
            SetFieldText(R.qdBz, "N");
            R.rzjg = code.rzjg;
            R.tjcs = 1;
            R.rgjz = code.rgjz;
            R.wxyy = 0;
            session.recognition.SetCipher(Gbk(row.Field("mw")));
            session.recognition.SetCode(Gbk(row.Field("dm")));
            session.recognition.SetNumber(Gbk(row.Field("hm")));
            // An eight-character date loses its century: "20240315" is stored as "240315".
            session.recognition.SetDate(Gbk(RecordDate(row.Field("kr"))));
            session.recognition.SetBuyerId(Gbk(row.Field("gf")));
            session.recognition.SetSellerId(Gbk(row.Field("xf")));
            session.recognition.SetAmount(Gbk(row.Field("je")));
            session.recognition.SetTax(Gbk(row.Field("se")));
            // Names and goods lines are taken over only from rows marked "Y"; for other rows qdBz
            // keeps the "N" set above.
            if (row.Field("hzfw") == "Y") {
                if (!row.Field("gfmc").empty()) session.detail.SetBuyerName(platform::text::Utf8ToUtf16(row.Field("gfmc")));
                if (!row.Field("xfmc").empty()) session.detail.SetSellerName(platform::text::Utf8ToUtf16(row.Field("xfmc")));
                SetFieldText(R.qdBz, "Y");
                // The whole file is passed because goods lines of one invoice may be spread over
                // several rows with the same key. The condition tests the stored result, so codes
                // 0, 1 and 3 all bring their lines.
                if (code.rzjg == 0) ImportResultListLines(file.rows, row.Field("sy"), session.detail);
            }
            // The comparison is by text: "0.00" sets 1, while "0" or an empty tax sets 0. The
            // value is kept in the shared parameters and is set anew for each row before the save.
            env.sys.InvoiceKind = row.Field("se") == "0.00" ? 1 : 0;
            if (env.module.SaveCertificationResult(&R, Gbk(row.Field("rq")), "") == 1)
                ++counts.stored;
            else
                ++counts.failed;
        }
        if (env.progress) env.progress(counts.stored * 100 / counts.total);
    }
    env.module.EndResultSave();
    // -1 tells the progress display that the work is over, as distinct from the percentages
    // before.
    if (env.progress) env.progress(-1);
    env.message("认证结果已保存到本地数据库中。\n认证结果记录数合计" + std::to_string(counts.total) + "条，成功导入" +
                    std::to_string(counts.stored) + "条，跳过" + std::to_string(counts.skipped) + "条，失败" +
                    std::to_string(counts.failed) + "条。",
                "完成", MessageIcon::Information);
    WriteOperationLog(env.module, env.sys, "接收认证结果(" + file.path + ")");
    // The move marks the file as received for LoadResultFile. With a failed row it stays in place
    // and can be received again; skipped rows do not hold it back.
    if (counts.failed == 0) MoveFile(file.path, env.sys.AppFolder.str() + "RECV/" + FileNameOf(file.path));
    return counts;
}

// Works in three passes over the sent-file log: ask for the result of each entry that has not
// expired, drop the expired entries, then import what was downloaded. An early return in the first
// pass leaves the log as it was, because entries are removed only afterwards.
DownloadOutcome DownloadResultFiles(DownloadEnvironment& env) {
    std::error_code ignored;
    fs::create_directories(env.enterpriseFolder + "DATA/RECV", ignored);
    const std::string logPath = env.enterpriseFolder + "DATA/" + SendFileLog::kFileName;
    SendFileLog log;
    if (!log.Load(logPath)) {
        env.message("无接收文件", kSystemCaption, MessageIcon::Warning);
        return DownloadOutcome::NoLog;
    }
    std::vector<std::string> expired, downloaded, withoutResult;
    int tried = 0;
    for (const SentFileEntry& entry : log.Entries()) {
        // An entry without a time is unreadable, as is one holding anything but digits. An empty
        // time is accepted further down and has no expiry.
        bool readable = entry.time.has_value() && !entry.time->empty();
        for (char c : entry.time.value_or(""))
            if (!std::isdigit(static_cast<unsigned char>(c))) readable = false;
        if (entry.time && entry.time->empty()) readable = true;
        // The warning does not drop the entry; its result is still asked for below. Past this test
        // the time is known to be present, which the next condition relies on when it dereferences
        // it.
        if (!readable) {
            env.message("文件列表" + entry.name + "有误,请与服务单位联系", kSystemCaption, MessageIcon::Warning);
        } else if (!entry.time->empty() && entry.time->size() <= 8 &&
                   IsSentEntryExpired(std::stoi(*entry.time), env.today)) {
            expired.push_back(entry.name);
            continue;
        }
        // Expired entries are not counted, since they left the loop above.
        ++tried;
        const std::string resultName = ResultFileName(entry.name);
        // The framework's download is used when the mode is on and a function was supplied;
        // otherwise the batch client fetches the file.
        const int code = env.acceptanceFramework && env.frameworkDownload
                             ? env.frameworkDownload(env.enterpriseFolder + "DATA/RECV/" + resultName, env.nsrsbh, env.serverUrl)
                             : env.client.rzDownldData(env.enterpriseFolder, resultName);
        if (code == 0) {
            // The sent name is kept, not the result name, because the log finds its entries by the
            // sent name.
            downloaded.push_back(entry.name);
        } else if (code == 9 || code == -960016079) {
            // Either code means that this entry brought no result; it stays in the log and the
            // loop goes on.
            withoutResult.push_back(entry.name);
        } else if (code == kBatchTransferUnreachable && !(env.acceptanceFramework && env.frameworkDownload)) {
            // No answer is no verdict on the user: say so, keep the list and the window for a retry.
            env.message("无法连接服务器", kSystemCaption, MessageIcon::Error);
            return DownloadOutcome::Unreachable;
        } else if (code == 8) {
            env.message("结果文件格式有误，请与当地服务单位联系！", kSystemCaption, MessageIcon::Error);
            return DownloadOutcome::Refused;
        } else {
            env.message("非法用户！！！", kSystemCaption, MessageIcon::Error);
            return DownloadOutcome::Refused;
        }
    }
    // Removal waits until the loop over log.Entries() has ended, so the list is not changed while
    // it is being walked.
    for (const std::string& name : expired)
        if (log.Remove(name)) log.Save(logPath);
    // The counts are equal when no request brought a file. That includes 0 and 0, when every entry
    // had expired, and the error query then gets an empty list.
    if (static_cast<int>(withoutResult.size()) == tried) {
        env.message("无接收文件", kSystemCaption, MessageIcon::Warning);
        if (env.errorQuery) env.errorQuery(withoutResult);
        return DownloadOutcome::NoResults;
    }
    for (const std::string& name : downloaded) {
        try {
            // The path is derived from the sent name in the same way as for the framework
            // download, so both steps name the same file.
            env.loadAndReceive(env.enterpriseFolder + "DATA/RECV/" + ResultFileName(name));
        } catch (const std::exception& error) {
            if (log.Remove(name)) log.Save(logPath);
            env.message("将结果倒入本地数据库时发生异常，请重新下载！", "操作提示", MessageIcon::Error);
            env.message(error.what(), "", MessageIcon::None);
            return DownloadOutcome::ImportError;
        }
        // The log is saved after each import, so an interruption during a later file does not
        // bring this one back on the next download.
        if (log.Remove(name)) log.Save(logPath);
    }
    env.message("文件接收完毕", kSystemCaption, MessageIcon::Warning);
    return DownloadOutcome::Received;
}

}  // namespace velto::results
