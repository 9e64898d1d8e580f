// The batch transfer of the submission window.
#include "velto/results/rules/BatchSubmission.h"

#include <cstdio>
#include <filesystem>
#include <memory>

#include "platform/db/Database.h"
#include "platform/db/Transaction.h"
#include "platform/text/XmlText.h"
#include "platform/zip/ZipFile.h"
#include "velto/core/OperationLog.h"
#include "velto/core/SysParams.h"
#include "velto/core/Tdbm.h"
#include "velto/results/files/Rz00100File.h"
#include "velto/results/files/SendFileLog.h"
#include "velto/service/Certificate.h"
#include "velto/service/TransferFile.h"

namespace velto::results {
namespace {

namespace fs = std::filesystem;
using platform::db::DataSet;
using platform::db::DbDateTime;
using platform::db::DbError;
using platform::db::DbValue;

// Turns a set of invoice rows into one batch file and hands it over by upload or through a folder
// or disk. WriteBatchFile drives the work: it settles the paths, lets WriteRows build the XML,
// packs or zips it, uploads it in network mode, records the hand-over and calls MarkSubmitted
// last. BatchSubmitResult carries the state between the steps; the keys that WriteRows collects
// serve both the log entry and the marking. A failed hand-over returns early, so its rows are not
// marked as submitted.
constexpr char kSystemCaption[] = "系统提示";

// An empty folder gives the bare name, and an existing trailing separator is not doubled. "C:\out"
// is continued with a backslash, "/data/out" and "A:" with a slash.
std::string Join(const std::string& folder, const std::string& name) {
    if (folder.empty() || folder.back() == '/' || folder.back() == '\\') return folder + name;
    // A folder typed with backslashes keeps them, as the removable-disk path is read that way.
    return folder + (folder.find('\\') != std::string::npos && folder.find('/') == std::string::npos ? "\\" : "/") + name;
}

// Takes the path by value, so the caller's own path keeps its extension.
std::string WithExtension(std::string path, const char* extension) {
    ReplaceExtension(path, extension);
    return path;
}

// Looks for both separators because Join can produce either one.
std::string FileName(const std::string& path) {
    const std::size_t at = path.find_last_of("/\\");
    return at == std::string::npos ? path : path.substr(at + 1);
}

// With an error code passed, the call does not throw when the file cannot be deleted. Clean-up
// therefore cannot replace the failure being reported.
void RemoveFile(const std::string& path) {
    std::error_code ignored;
    fs::remove(path, ignored);
}

// Moves a file, copying across file systems.
bool MoveFile(const std::string& from, const std::string& to) {
    std::error_code error;
    fs::create_directories(fs::path(to).parent_path(), error);
    // This overwrites any error from creating the folder; if the folder is really missing, the
    // move itself fails and shows it.
    fs::rename(from, to, error);
    if (!error) return true;
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
    if (error) return false;
    // The copy is complete at this point, so the move counts as done even if the old file cannot
    // be deleted and stays behind.
    fs::remove(from, error);
    return true;
}

// Eight digits, as the log's Time attribute wants them: 5 March 2024 gives "20240305".
std::string Today8(const DbDateTime& now) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d%02d%02d", now.year, now.month, now.day);
    return text;
}

// A unique_ptr does not call its deleter on a null pointer, so a failed fopen does not lead to
// fclose.
struct StreamCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// The goods lines of one anti-counterfeit invoice, in line order. A database error is shown and the
// invoice is written without lines.
std::vector<BatchGoodsLine> GoodsLines(platform::db::Statement& lines, const BatchInvoice& invoice,
                                       BatchSubmitEnvironment& env) {
    std::vector<BatchGoodsLine> result;
    try {
        // The statement is prepared once in WriteRows and used again for each marked invoice, so
        // the previous run must be reset before new values are bound.
        lines.Reset();
        lines.Bind(1, invoice.fpid).Bind(2, std::string(invoice.fpdm)).Bind(3, std::string(invoice.fphm));
        while (lines.Step()) {
            BatchGoodsLine line;
            line.name = platform::db::DbValueText(lines.Column(0));
            DbValue unit = lines.Column(1);
            if (!platform::db::DbIsNull(unit)) line.unit = platform::db::DbValueText(unit);
            DbValue quantity = lines.Column(2);
            if (!platform::db::DbIsNull(quantity)) line.quantity = platform::db::DbValueText(quantity);
            result.push_back(std::move(line));
        }
    } catch (const DbError& error) {
        env.message(error.what(), "", MessageIcon::Error);
        // Lines read before the error are dropped too, so an invoice does not go out with part of
        // its goods list.
        result.clear();
    }
    return result;
}

// Removes spaces and control characters at both ends. The cast to unsigned char matters: the bytes
// of a Chinese character in UTF-8 are above 127 and would compare as negative where char is
// signed.
std::string Trimmed(std::string text) {
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.pop_back();
    std::size_t start = 0;
    while (start < text.size() && static_cast<unsigned char>(text[start]) <= ' ') ++start;
    return text.substr(start);
}

// Copies the current row of the data set. The goods lines stay empty here and are added by
// WriteRows for invoices that carry the mark; a NULL date leaves year, month and day at 0.
BatchInvoice InvoiceOf(const DataSet& rows) {
    BatchInvoice v;
    v.fpdm = rows.AsString("FPDM");
    v.fphm = rows.AsString("FPHM");
    v.fpgf = rows.AsString("FPGF");
    v.fpxf = rows.AsString("FPXF");
    if (auto date = rows.AsDateTime("FPRQ")) {
        v.year = date->year;
        v.month = date->month;
        v.day = date->day;
    }
    // The stored number's own decimal text: the file cuts it to two decimals, so it must not have
    // been rounded on the way.
    v.fpje = platform::db::DbValueText(rows.Value("FPJE"));
    v.fpse = platform::db::DbValueText(rows.Value("FPSE"));
    v.fpmw = rows.AsString("FPMW");
    v.hzmw = rows.AsString("HZMW");
    v.qdBz = rows.AsString("QD_BZ");
    v.fpid = rows.AsString("FPID");
    v.mytx = rows.AsString("MYTX");
    v.jqbh = rows.AsString("JQBH");
    if (!rows.IsNull("XF_QYMC")) v.xfmc = rows.AsString("XF_QYMC");
    if (!rows.IsNull("GF_QYMC")) v.gfmc = rows.AsString("GF_QYMC");
    return v;
}

// Writes every row into the batch XML; false after a write failure (the partial file is removed). A
// value the file cannot carry throws platform::text::XmlCharacterError naming the invoice, after the
// partial file is removed.
bool WriteRows(const std::string& path, DataSet& rows, BatchSubmitEnvironment& env, BatchSubmitResult& result) {
    // Binary mode keeps the CR LF line ends as written; text mode on Windows would add a second
    // CR.
    std::unique_ptr<std::FILE, StreamCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) return false;
    // A row without an issue date is left out (and named afterwards): the head counts the rows that
    // are written.
    long dated = 0;
    // A first pass is needed because the head, with its row count, is written before the rows. It
    // must use the same test as the loop below, or the count would differ from the rows in the
    // file.
    for (rows.First(); !rows.Eof(); rows.Next())
        if (rows.AsDateTime("FPRQ")) ++dated;
    Rz00100Writer writer(file.get());
    int id = 0;
    try {
        writer.Head({env.sys.NSRSBH.str(), env.sys.NSRMC.str(), env.now.year, env.now.month, env.now.day, dated});
        platform::db::Statement lines = env.module.DAODatabase1()->Prepare(
            "SELECT WP_MC, WP_DW, SL FROM RZ_FPDKL_MX_QD WHERE FPID = ? AND FPDM = ? AND FPHM = ? ORDER BY ID");
        for (rows.First(); !rows.Eof(); rows.Next()) {
            BatchInvoice invoice = InvoiceOf(rows);
            if (!rows.AsDateTime("FPRQ")) {
                // Skipped before the id is raised, so the ids in the file run without gaps. With
                // three rows of which the second has no date, the file holds ids 1 and 2, and the
                // head says 2.
                result.leftOut.push_back({Trimmed(invoice.fpdm), Trimmed(invoice.fphm)});
                continue;
            }
            if (IsGoodsListMark(invoice.qdBz)) {
                // The trimmed copy serves only as search values for the goods lines. The invoice
                // itself goes to the writer with its stored text.
                BatchInvoice trimmed = invoice;
                trimmed.fpid = Trimmed(invoice.fpid);
                trimmed.fpdm = Trimmed(invoice.fpdm);
                trimmed.fphm = Trimmed(invoice.fphm);
                invoice.lines = GoodsLines(lines, trimmed, env);
            }
            writer.Row(++id, invoice);
            // The key is kept as stored, without trimming, because MarkSubmitted later compares it
            // with the FPID column.
            result.keys.push_back(invoice.fpid);
        }
    } catch (const platform::text::XmlCharacterError&) {
        rows.First();
        // The lists are emptied so that the result does not name invoices from a file that no
        // longer exists.
        result.keys.clear();
        result.leftOut.clear();
        // The stream is closed before the file is deleted, since Windows does not normally delete
        // a file opened this way.
        file.reset();
        RemoveFile(path);
        throw;
    }
    rows.First();
    writer.Tail();
    const bool flushed = writer.Flush();
    // fclose writes out what the stream still buffers and can fail on a full disk, so its result
    // counts as much as that of Flush. The release call hands the stream over and keeps the
    // unique_ptr from closing it a second time.
    const bool closed = std::fclose(file.release()) == 0;
    result.rows = id;
    if (flushed && closed) return true;
    RemoveFile(path);
    return false;
}

}  // namespace

// For the number "123" at 09:07:01 on 5 March 2024 the name is "RZ0010012320240305090701". The
// stamp goes down to the second, so two batches made within the same second would share a name.
std::string BatchBaseName(const std::string& nsrsbh, const DbDateTime& stamp) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", stamp.year, stamp.month, stamp.day, stamp.hour,
                  stamp.minute, stamp.second);
    return "RZ00100" + nsrsbh + text;
}

// Goes by the drive letter alone: "A:" and "b:\out" count as removable, "C:\out" does not, and a
// text shorter than two characters is turned down before its second one is read.
bool IsRemovableDrive(const std::string& folder) {
    return folder.size() >= 2 && folder[1] == ':' &&
           (folder[0] == 'a' || folder[0] == 'A' || folder[0] == 'b' || folder[0] == 'B');
}

// Code 0 gives an empty text and leaves the caller's icon unchanged. For the other codes the icon
// is set only when a pointer is given.
std::string UploadCodeMessage(int code, MessageIcon* icon) {
    MessageIcon shown = MessageIcon::Warning;
    std::string text;
    switch (code) {
        case 0: return {};
        case 1: text = "首次登录，请及时修改密码"; break;
        case 2: text = "用户不存在！！！"; break;
        case 3: text = "密码有误！！！"; break;
        case 4: text = "数据文件接收异常！！！"; break;
        case 5: text = "数据库连接错误！！！"; break;
        case 6: text = "客户端参数传递错误"; break;
        case -1:
            text = "无法连接服务器";
            shown = MessageIcon::Error;
            break;
        default:
            // Any other answer is no receipt: it is shown with its code and nothing counts as sent.
            text = "文件上传失败，服务器返回代码：" + std::to_string(code);
            shown = MessageIcon::Error;
            break;
    }
    if (icon) *icon = shown;
    return text;
}

void MarkSubmitted(Tdbm& module, const std::vector<std::string>& keys, bool areaGD, const DbDateTime& now) {
    platform::db::Database& db = *module.DAODatabase1();
    // One transaction covers all keys, and Commit comes after the last update, so an exception on
    // the way leaves the function before anything is committed.
    platform::db::Transaction transaction(db);
    // IFNULL is needed for a first submission: NULL + 1 stays NULL in SQL, whereas this gives 1.
    // The area variant has the time as its first parameter and the key as its second, which the
    // binding below must match.
    platform::db::Statement update = db.Prepare(
        areaGD ? "UPDATE RZ_FPDKL_MX SET TJCS = IFNULL(TJCS, 0) + 1, RZJG = 4, RZSJ = ? WHERE FPID = ?"
               : "UPDATE RZ_FPDKL_MX SET TJCS = IFNULL(TJCS, 0) + 1 WHERE FPID = ?");
    for (const std::string& key : keys) {
        update.Reset();
        if (areaGD) {
            update.Bind(1, now.ToText()).Bind(2, key);
        } else {
            update.Bind(1, key);
        }
        update.Run();
    }
    transaction.Commit();
}

// Early returns leave the outcome at its initial value; only a refused upload and a completed
// hand-over set it. The order matters: the paths and the key file are settled before a batch file
// is written, and the rows are marked after it has been delivered.
BatchSubmitResult WriteBatchFile(const BatchSubmitRequest& request, BatchSubmitEnvironment& env, DataSet& rows) {
    BatchSubmitResult result;
    const SysParams& sys = env.sys;
    const std::string enterprise = sys.AppFolder.str();
    const std::string base = BatchBaseName(sys.NSRSBH.str(), env.now);
    const bool network = request.mode == PilaxTransfer::Network;
    if (request.folder.empty()) return result;

    std::string batchXml, target;
    if (IsRemovableDrive(request.folder)) {
        if (network) {
            env.message("网络传输方式请不要使用软盘作为临时文件写入目录。", kSystemCaption, MessageIcon::Warning);
            // Nothing has been written yet; the caller gets a folder to offer in place of the
            // disk.
            result.replacementFolder = enterprise + "DATA";
            return result;
        }
        // For a disk, the XML is built in the enterprise's DATA folder and only the finished
        // archive goes to the drive. For other folders, the XML and the zip share the chosen
        // folder and the base name.
        batchXml = enterprise + "DATA/" + base + ".xml";
        target = Join(request.folder, base + ".zip");
    } else {
        batchXml = Join(request.folder, base + ".xml");
        target = WithExtension(batchXml, ".zip");
    }

    const std::string keyFile = enterprise + "KEY.DAT";
    const bool packed = sys.UsekeydatAsUp != 0 && (network || request.encryptedDisk);
    if (packed) {
        // For packing, the target is the folder itself, not a file name; the packer puts the full
        // path of its file into the variable it is given.
        target = request.folder;
        if (!fs::exists(keyFile)) {
            env.message("没有找到传输加解密密钥文件KEY.DAT。", "", MessageIcon::Error);
            return result;
        }
    }

    const std::string logPath = enterprise + "DATA/" + SendFileLog::kFileName;
    // The result is not checked here, because the log is loaded again after the upload and a
    // failure is reported there.
    if (network && !fs::exists(logPath)) SendFileLog::CreateEmpty(logPath);

    bool written = false;
    try {
        written = WriteRows(batchXml, rows, env, result);
    } catch (const platform::text::XmlCharacterError& error) {
        env.message(std::string("无法生成传出数据文件：") + error.what(), "", MessageIcon::Warning);
        return result;
    }
    if (!written) {
        env.message("无法生成传出数据文件" + batchXml + "。", "", MessageIcon::Warning);
        return result;
    }
    // Shown before the test for zero rows, so the user learns which invoices lack a date even when
    // none remain to be sent.
    if (!result.leftOut.empty()) env.message(LeftOutInvoicesText(result.leftOut, "开票日期"), kSystemCaption, MessageIcon::Warning);
    if (result.rows == 0) {
        // Every row was left out: there is nothing to hand over.
        RemoveFile(batchXml);
        return result;
    }

    // Packs the batch XML into the target folder; the XML and the packer's intermediate zip go.
    auto pack = [&]() -> bool {
        if (!KeyFileMatchesTaxpayer(enterprise, sys.NSRSBH.str())) {
            env.message("目前使用的Key.dat加密私钥文件不是本企业的开户密钥文件。", "", MessageIcon::Warning);
            return false;
        }
        // The packer gets a copy because it changes the path; the untouched target is still needed
        // for the error message below.
        std::string packedPath = target;
        TransferError error = TransferError::None;
        if (PackTransferFile(sys.NSRSBH.str(), batchXml, packedPath, keyFile, &error) == 0) {
            env.message("无法生成传出数据文件" + TransferTargetPath(target, batchXml, ".DAT") + "。\n" +
                            TransferErrorText(error),
                        "", MessageIcon::Warning);
            return false;
        }
        RemoveFile(batchXml);
        // The intermediate zip lies beside the XML under the same base name, so its path is
        // derived from the XML's.
        RemoveFile(WithExtension(batchXml, ".zip"));
        result.finalPath = packedPath;
        result.sentFileName = FileName(packedPath);
        return true;
    };

    if (network) {
        if (packed) {
            if (!pack()) return result;
        } else {
            if (platform::zip::ZipOneFile(batchXml, target) != platform::zip::ZipResult::Ok) {
                env.message("无法生成传出数据文件" + target + "。", "", MessageIcon::Warning);
                return result;
            }
            RemoveFile(batchXml);
            result.finalPath = target;
            result.sentFileName = FileName(target);
        }
        if (env.uploadPanel) env.uploadPanel(true);
        // Starts as unreachable, so the upload counts as failed unless a transport returns a code.
        int code = kBatchTransferUnreachable;
        try {
            // The switch chooses the transport for zipped and packed files alike: without the
            // framework a zip goes to the batch-transfer service.
            code = sys.ZzsIsAcceptVersion != 0 && env.frameworkUpload
                       ? env.frameworkUpload(result.finalPath, sys.RzServerUrl)
                       : env.client.rzUploadData(result.finalPath, result.sentFileName);
        } catch (const std::exception&) {
            // An exception is turned into a code instead of leaving the function, so the panel is
            // still closed below and the user sees the usual message.
            code = kBatchTransferUnreachable;
        }
        if (env.uploadPanel) env.uploadPanel(false);
        // Any code but 0 ends the hand-over, including 1, the notice to change the password. The
        // file stays where it was written, and the batch is neither logged nor marked.
        if (code != 0) {
            MessageIcon icon = MessageIcon::Warning;
            const std::string text = UploadCodeMessage(code, &icon);
            env.message(text, kSystemCaption, icon);
            result.outcome = BatchSubmitOutcome::UploadFailed;
            return result;
        }
        env.message("文件上传成功", kSystemCaption, MessageIcon::Warning);
        const std::string archived = enterprise + "SEND/" + result.sentFileName;
        // A file that cannot be moved stays where it was written; the upload stands.
        MoveFile(result.finalPath, archived);
    } else if (request.encryptedDisk && sys.UsekeydatAsUp != 0) {
        // Here the packed flag is already set by the same two conditions, so the key file has been
        // found and the target is the chosen folder.
        if (!pack()) return result;
    } else {
        // The zip is made in the DATA folder first and then copied to the target, so a copy that
        // fails leaves a complete zip there.
        const std::string localZip = enterprise + "DATA/" + base + ".zip";
        if (platform::zip::ZipOneFile(batchXml, localZip) != platform::zip::ZipResult::Ok) {
            env.message("无法生成传出数据文件" + localZip + "。", "", MessageIcon::Warning);
            return result;
        }
        RemoveFile(batchXml);
        if (!CopyToRemovableDisk(localZip, target, env.media)) {
            env.message("传出待认证数据文件出现错误，请检查后重试。", "错误提示", MessageIcon::Error);
            return result;
        }
        result.finalPath = target;
        result.sentFileName = FileName(target);
    }

    WriteOperationLog(env.module, sys, "待认证数据输出(" + result.finalPath + ")");

    if (network) {
        SendFileLog log;
        // A log that cannot be loaded is replaced by an empty one, which gives up its earlier
        // entries so that this upload can be recorded.
        if (!log.Load(logPath) && SendFileLog::CreateEmpty(logPath)) log.Load(logPath);
        // Save runs only if the entry was added. If no log could be loaded, Append returns false
        // and the same message appears; the upload itself stands.
        if (!log.Append(result.sentFileName, Today8(env.now), result.keys) || !log.Save(logPath))
            env.message("无法记录已上传的文件" + result.sentFileName + "。", kSystemCaption, MessageIcon::Warning);
    }

    env.message("抵扣联信息企业采集待认证数据已传出到文件\n\n" + result.finalPath + "\n\n共传出专用发票待认证数据 " +
                    std::to_string(result.rows) + " 条。",
                "传出完成", MessageIcon::Information);

    try {
        // Marking comes last, when the file has already been handed over. A database error is
        // therefore shown but does not change the outcome: the batch is out, though its rows keep
        // their old submission count.
        MarkSubmitted(env.module, result.keys, sys.AreaGD != 0, env.now);
    } catch (const std::exception& error) {
        env.message(std::string("DbError") + error.what(), "", MessageIcon::None);
    }
    result.outcome = BatchSubmitOutcome::Done;
    return result;
}

}  // namespace velto::results
