// The error-file query over the sent-file log.
#include "velto/results/rules/ErrorFileQuery.h"

#include <cctype>

#include "velto/results/files/SendFileLog.h"

namespace velto::results {
namespace {

constexpr char kSystemCaption[] = "系统提示";

}  // namespace

// The keys are joined as ",k1,k2," and FPID is wrapped in commas before instr looks for it, so the
// key "112" does not also bring up the row "12". No keys give ",", which contains no wrapped FPID,
// and the statement selects nothing.
SqlQuery BatchInvoicesQuery(const std::vector<std::string>& keys) {
    std::string list = ",";
    for (const std::string& key : keys) list += key + ",";
    return {"select * from RZ_FPDKL_MX where instr(?, ',' || FPID || ',') > 0 order by LRSJ,RZSJ", {list}};
}

std::optional<std::string> UploadTimeText(const std::string& fileName, const std::string& nsrsbh) {
    // Seven characters stand before the taxpayer number. With a 15-character number the stamp
    // starts at offset 22, and a name shorter than 36 characters has no room for it.
    const std::size_t at = 7 + nsrsbh.size();
    if (fileName.size() < at + 14) return std::nullopt;
    const std::string stamp = fileName.substr(at, 14);
    for (char c : stamp)
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    return "于" + stamp.substr(0, 4) + "年" + stamp.substr(4, 2) + "月" + stamp.substr(6, 2) + "日\n" +
           stamp.substr(8, 2) + "时" + stamp.substr(10, 2) + "分" + stamp.substr(12, 2) + "秒\n";
}

ErrorQueryOutcome QueryErrorFiles(ErrorQueryEnvironment& env, bool fromLog, std::vector<std::string> files) {
    SendFileLog log;
    std::string error;
    if (!log.Load(env.logPath, &error)) {
        // A log that is missing or unreadable lists nothing; the window says so like an empty one.
        if (!fromLog) return ErrorQueryOutcome::NoErrorFiles;
        env.message("无上传错误文件", kSystemCaption, MessageIcon::Warning);
        return ErrorQueryOutcome::Failed;
    }
    // This copy serves the key lookups below, while the removals at the end work on the log
    // itself.
    const std::vector<SentFileEntry> entries = log.Entries();
    if (fromLog) {
        files.clear();
        for (const SentFileEntry& entry : entries) files.push_back(entry.name);
    }
    std::vector<std::string> unprocessed;
    for (const std::string& name : files) {
        const int code = env.client.rzErrorFileQuery(name);
        // Code 9 passes over this file and goes on to the next; the returns below end the whole
        // query.
        if (code == 9) continue;
        if (code == 1) return ErrorQueryOutcome::Ended;
        if (code == kBatchTransferUnreachable) {
            // No answer is no verdict on the user; the log stays as it was.
            env.message("无法连接服务器", kSystemCaption, MessageIcon::Error);
            return ErrorQueryOutcome::Ended;
        }
        if (code != 0) {
            env.message("非法用户！！！", kSystemCaption, MessageIcon::Error);
            return ErrorQueryOutcome::Ended;
        }
        // A name without an entry in the log leaves the keys empty: the grid then shows no rows,
        // but the message still appears and the file still counts as unprocessed.
        std::vector<std::string> keys;
        for (const SentFileEntry& entry : entries)
            if (entry.name == name) {
                keys = entry.keys;
                break;
            }
        // The grid is filled before the message because the message text refers the operator to
        // the invoices listed.
        env.showBatch(BatchInvoicesQuery(keys));
        env.message(UploadTimeText(name, env.nsrsbh).value_or("") +
                        "上传的待认证数据文件系统未处理,具体发票信息如下。\n查看后请点击返回按钮。",
                    kSystemCaption, MessageIcon::Warning);
        unprocessed.push_back(name);
        if (!fromLog && env.showWindow) env.showWindow();
    }
    // Entries are removed after the last answer. An early return above therefore leaves the log
    // unchanged, even for batches already shown, and they come up again on the next query.
    for (const std::string& name : unprocessed)
        if (log.Remove(name)) log.Save(env.logPath);
    if (!unprocessed.empty()) return ErrorQueryOutcome::ErrorFiles;
    if (fromLog) env.message("无上传错误文件", kSystemCaption, MessageIcon::Warning);
    return ErrorQueryOutcome::NoErrorFiles;
}

}  // namespace velto::results
