/*
 * Downloads invoices from the deduction service into the local database, then changes the status
 * of stored invoices that the download did not bring. RunDownloadCommand logs in and calls
 * downLoadData, which gets the periods through RefreshPeriods when they are not yet known, fetches
 * two lists with DownLoadFP and finishes with the status updates. SyncTime ties the steps
 * together: it is set before the first query, passed to the writes and then compared with each
 * row's GXSJ. The updates therefore depend on both lists having arrived whole, which the complete
 * flag tracks.
 */
#include "quarn/service/Download.h"

#include <ctime>

#include "platform/db/Database.h"
#include "platform/db/Transaction.h"
#include "quarn/app/QuarnDatabase.h"
#include "quarn/app/QuarnLog.h"
#include "quarn/app/QuarnShared.h"
#include "quarn/service/FpRecords.h"
#include "quarn/service/FpdkWrappers.h"
#include "quarn/service/ServiceHooks.h"
#include "quarn/service/Session.h"

namespace quarn {

namespace {

// While this is not empty, ServiceNow returns it instead of the system time; setting it to an
// empty text brings the real clock back.
std::string fixedNow;

void Log(const std::string& tag, const std::string& text) { WriteLog(text, tag, "JXLog"); }

constexpr char kDownloadFailedText[] = "下载数据失败，请稍后重试。";

}  // namespace

// Fails only when the period query fails or its reply cannot be split. Trouble with the later
// queries for the start date is logged, and the call still returns true with an empty rangeStart.
bool RefreshPeriods(std::string& rangeStart) {
    std::string message;
    if (FpdkHqssq(message) != 1) {
        Notice("获取所属期失败");
        Log("downLoadData-error", "init-获取所属期失败：");
        return false;
    }
    Log("downLoadData-success", "init-获取所属期为：" + message);
    std::string period, deadline, month;
    std::string problem = SplitPeriodReply(message, period, deadline, month);
    if (!problem.empty()) {
        Notice(problem);
        return false;
    }
    std::string error;
    std::string qrgy;
    if (FpdkQrgycx(qrgy) != 1) {
        error = "获取开票日期起、至失败";
        Log("btnDkClick-qrgycx:", error + "qrgycx返回：" + qrgy);
    }
    std::string range;
    FpdkGetKey(6, range);
    if (range.empty()) {
        error = "获取开票日期起、至失败";
        Log("btnDkClick-GetKey-Error:", error + "GetKey6返回：" + range);
    } else {
        Log("btnDkClick-GetKey-Success:", error + "GetKey6返回：" + range);
    }
    std::string start;
    // The start date is the text before the first dash: 20240101-20240630 gives 20240101.
    std::size_t dash = range.find('-');
    if (dash == std::string::npos) {
        Log("btnDkClick-qrgycx:", "获取开票日期起、止的数据有误");
    } else {
        start = range.substr(0, dash);
    }
    UpdateNsrSsq(period.substr(0, 6), DashedDate(deadline), start.empty() ? std::string() : DashedDate(start),
                 ServiceToday(), month, F_Nsrsbh);
    GetNsrxxInfo(F_Nsrsbh);
    // F_Skssq is cut from DbSkssq as it stands after the update and GetNsrxxInfo, not from the
    // reply, so these calls must keep their order.
    F_Skssq = DbSkssq.substr(0, 6);
    if (!DbSkssq.empty()) {
        std::string label = SelectionMonthLabel(F_Skssq);
        if (Hooks().showPeriod) Hooks().showPeriod(DbKprqq, DbKprqz, label);
        Log("init ", "更新的界面串： " + label);
    }
    rangeStart = start.empty() ? std::string() : DashedDate(start);
    return true;
}

namespace {

// Runs `statement` (an UPDATE) and returns the rows it changed; a database error is shown and
// counts none.
int MarkRows(const std::string& statement, const std::vector<platform::db::DbValue>& params, const char* what,
             const char* countText) {
    Log("jieXiData", std::string(what) + statement);
    try {
        // Each call has its own connection and transaction. The two updates in downLoadData
        // therefore commit separately, and a failure in the second does not undo the first.
        auto db = platform::db::Database::Open(ShDbPath, DatabasePassword());
        platform::db::Transaction transaction(*db);
        db->Execute(statement, params);
        int changed = db->Changes();
        transaction.Commit();
        Log("jieXiData", std::string(countText) + std::to_string(changed));
        return changed;
    } catch (const std::exception& e) {
        Notice(e.what());
        return 0;
    }
}

}  // namespace

std::string ServiceNow() {
    if (!fixedNow.empty()) return fixedNow;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

void SetServiceClock(const std::string& now) { fixedNow = now; }

// Returns -1 when the query fails, 0 when there is nothing to write, and otherwise the count taken
// from the reply. The complete flag is only ever cleared here, never set, so one incomplete write
// still shows after the other download.
int DownLoadFP(const std::string& start, const std::string& end, int mode, bool& complete) {
    Log("DownLoadFP-3:", "StartInvDate" + start);
    Log("DownLoadFP-3:", "szKPRQ_Z_tmp" + end);
    Log("Timing", "下载计时：" + ServiceNow());
    std::string data;
    int result = FpdkQuarncx("", "", start, end, "", mode, -1, data);
    Log("Timing", "下载计时2：" + ServiceNow());
    if (result != 1) {
        Log("DownLoadFP-Fpcx-szdata:", kDownloadFailedText);
        return -1;
    }
    if (data.empty()) return 0;
    int count = 0;
    Log("DownLoadFP-CountInString:", "CountInString-before");
    CountInString(data, ';', count);
    Log("DownLoadFP-CountInString:", "count=" + std::to_string(count));
    if (count == 0) return 0;
    Log("Timing", "下载解析计时：" + ServiceNow());
    WriteOutcome outcome = WriteFPDB(data, count, mode, SyncTime);
    if (!outcome.complete) complete = false;
    Log("Timing", "下载解析计时2：" + ServiceNow());
    return count;
}

int downLoadData(int overdue) {
    std::string rangeStart = DbKprqq;
    std::string rangeEnd = DbKprqz;
    bool progressOpen = false;
    LastDownloadTotal = 0;
    try {
        // Stored periods are reused as they are. If one of the three is missing, all are fetched
        // again and the range ends today instead of at DbKprqz.
        if (DbKprqq.empty() || DbKprqz.empty() || F_Skssq.empty()) {
            if (!RefreshPeriods(rangeStart)) return 0;
            rangeEnd = ServiceToday();
        }
        // Every later query names the selection month: only a real month goes on.
        if (!IsRefundMonth(F_Skssq)) {
            Notice("获取退税月份有误");
            return 0;
        }

        // Taken once, so both downloads carry the same stamp. A new value for each would make the
        // first list look absent to the update below.
        SyncTime = ServiceNow();
        ProgressShow("同步数据中，请稍等......");
        progressOpen = true;
        ProgressPos(0);
        ProgressText("正在同步数据");

        bool complete = true;
        int total = 0;
        const struct {
            int mode;
            const char* capText;
        } downloads[] = {{0, "未退税下载数据5000张"}, {1, "已退税下载数据5000张"}};
        for (const auto& download : downloads) {
            std::string start = rangeStart, end = rangeEnd;
            if (download.mode == 1) {
                // For mode 1 the range runs from the first day of the selection month to today:
                // 202405 gives 2024-05-01. The month check above guarantees that the text can be
                // cut this way.
                start = F_Skssq.substr(0, 4) + "-" + F_Skssq.substr(4, 2) + "-01";
                end = ServiceToday();
            }
            int count = DownLoadFP(start, end, download.mode, complete);
            // A failed query ends the run at once, before any status is changed, even if the first
            // list has already been processed.
            if (count == -1) {
                ProgressPos(99);
                ProgressClose();
                Log("DownLoadFP", "下载数据失败");
                Notice(kDownloadFailedText);
                return 0;
            }
            // The loop goes on after a full reply and its count still goes into the total;
            // clearing complete is what later holds back the status updates.
            if (count == kDownloadCap) {
                // The service sends at most this many: the reply was cut short.
                Log("DownLoadFP", download.capText);
                Notice(kDownloadFailedText);
                complete = false;
            }
            if (download.mode == 1) Log("DownLoadFP-over:", "已确认和已认证的发票总张数：" + std::to_string(count));
            total += count;
        }
        Log("DownLoadFP-over:", "本次下载的发票总张数：" + std::to_string(total));
        LastDownloadTotal = total;
        ProgressPos(99);
        ProgressClose();
        progressOpen = false;

        // Stopping here matters: with nothing received, the update below would treat the stored
        // invoices it covers as missing from the service.
        if (total == 0) {
            Notice("没有要下载的发票数据");
            return 0;
        }
        UpdateRzqx();
        if (!complete) {
            // What the service did not send cannot be told from what it no longer holds: no
            // invoice is marked, and the run reports its failure (the notices are shown).
            Log("jieXiData", "下载不完整，未处理异常发票和逾期发票");
            if (overdue == 1 && Hooks().keepPendingSelection) Hooks().keepPendingSelection();
            return 0;
        }

        // Selects unselected invoices in state 00 without a SKSSQ whose stamp differs from this
        // run's. A row whose GXSJ is NULL is not matched, since a comparison with NULL is not true
        // in SQL.
        MarkRows("UPDATE dzdz_fpxxb SET FPZT = '06' WHERE GXSJ <> ? AND FPZT = '00' AND DKGXBZ = 0"
                 " AND (SKSSQ = '' OR SKSSQ IS NULL)",
                 {SyncTime}, "异常发票处理查询：", "异常发票处理张数：");
        if (overdue != 1) return 1;

        const std::string reference = F_Fwqsj.empty() ? ServiceToday() : F_Fwqsj;
        // This must follow the update above, because it looks only at rows in state 06, including
        // those left so by earlier runs. The comparison is strict: an invoice of 2024-01-01 plus
        // 360 days gives 2024-12-26 and counts as overdue from 2024-12-27. One of 2017-06-30 gets
        // 180 days, giving 2017-12-27, and is overdue from the 28th.
        int overdueCount = MarkRows(
            "UPDATE dzdz_fpxxb SET FPZT = '09' WHERE julianday(date(KPRQ, CASE WHEN KPRQ >= '2017-07-01'"
            " THEN '+360 days' ELSE '+180 days' END)) < julianday(date(?)) AND RZZT <> '01' AND FPZT = '06'",
            {reference}, "逾期发票处理查询：", "逾期发票处理张数：");
        // Called before the question, so it does not depend on the user's answer. The incomplete
        // path above makes the same call.
        if (Hooks().keepPendingSelection) Hooks().keepPendingSelection();
        if (overdueCount > 0 &&
            Ask("逾期发票",
                "存在逾期发票 " + std::to_string(overdueCount) +
                    "张，是否处理，【是】可自动弹出\n \"发票预警查询\" 界面查看，【否】稍后自行查看。",
                "是", "否")) {
            Log("btnDkClick", "逾期查询");
            if (Hooks().showOverdueWarnings) Hooks().showOverdueWarnings();
        }
        return 1;
    } catch (const FpdkError& e) {
        // The flag is cleared once the window has been closed, so an error thrown later does not
        // close it again. Exceptions of other types pass on to the caller.
        if (progressOpen) ProgressClose();
        Notice(e.what());
        return 0;
    }
}

// A login result of 0 ends the command before any query. The argument 1 adds the overdue step.
int RunDownloadCommand() {
    if (LoginWithProxy() == 0) return 0;
    return downLoadData(1);
}

}  // namespace quarn
