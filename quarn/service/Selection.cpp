/*
 * Saves the user's invoice choices with the deduction service and later confirms the saved ones
 * for the refund month. gxbc sends the unsent rows of dzdz_fpxxb and marks them with SCBZ '1';
 * GXQR compares the service's summary with the local total of the saved rows and, once the user
 * agrees, confirms them and sets RZZT to '01'. Both log in first and change the local table only
 * after the service has accepted. Amounts are held as whole cents, so the comparison is exact.
 */
#include "quarn/service/Selection.h"

#include <cstdlib>
#include <vector>

#include "platform/db/Database.h"
#include "platform/db/Transaction.h"
#include "quarn/app/PendingSelection.h"
#include "quarn/app/QuarnDatabase.h"
#include "quarn/app/QuarnLog.h"
#include "quarn/app/QuarnShared.h"
#include "quarn/service/Download.h"
#include "quarn/service/FpdkWrappers.h"
#include "quarn/service/ServiceHooks.h"
#include "quarn/service/Session.h"

namespace quarn {

namespace {

using platform::db::DbValue;

void Log(const std::string& tag, const std::string& text) { WriteLog(text, tag, "JXLog"); }

// The bytes are compared as unsigned, so that the bytes of Chinese text are not taken for control
// characters and cut.
std::string Trim(const std::string& text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && static_cast<unsigned char>(text[begin]) <= 0x20) ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 0x20) --end;
    return text.substr(begin, end - begin);
}

// Empty parts are kept, so a field keeps its number even when the fields before it are blank; an
// empty text gives one empty part.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    while (true) {
        std::size_t at = text.find(separator, from);
        parts.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) break;
        from = at + 1;
    }
    return parts;
}

// Each call stands inside a try block, which turns a database that cannot be opened into a notice
// or an error text.
std::shared_ptr<platform::db::Database> TaxpayerDb() {
    return platform::db::Database::Open(ShDbPath, DatabasePassword());
}

// A row as it was read for sending. The id is kept so that exactly the rows sent are marked
// afterwards, even if others have come to match the query.
struct PendingRow {
    std::int64_t id = 0;
    std::string fpdm, fphm, kprq;
    bool selected = false;
    long long amountCents = 0, taxCents = 0;
};

// One summary part: fields 4, 5 and 6 of the "~"-separated text.
bool ReadSummaryPart(const std::string& part, SelectionTotals& totals) {
    // The part "a~b~c~3~300.00~39.00" gives a count of 3, an amount of 30000 cents and a tax of
    // 3900 cents.
    std::vector<std::string> fields = Split(part, '~');
    if (fields.size() < 6) return false;
    std::string count = Trim(fields[3]);
    // Twelve digits at most, and digits only, so std::stoll below can neither overflow nor throw.
    if (count.empty() || count.size() > 12) return false;
    for (char c : count)
        if (c < '0' || c > '9') return false;
    auto amount = ParseCents(fields[4]);
    auto tax = ParseCents(fields[5]);
    if (!amount || !tax) return false;
    // The totals are filled only after all three fields have been read, so a refused part leaves
    // them as they were.
    totals.count = std::stoll(count);
    totals.amountCents = *amount;
    totals.taxCents = *tax;
    return true;
}

}  // namespace

// Reads a decimal text with integers alone, so no floating-point error can turn into a cent.
// "1,234.565" gives whole 1234 and fraction 56, the third decimal 5 rounds up, and the result is
// 123457. The sign is applied last, so rounding goes away from zero: "-0.005" gives -1.
std::optional<long long> ParseCents(const std::string& text) {
    std::string t;
    for (char c : Trim(text))
        if (c != ',') t.push_back(c);
    std::size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) negative = t[i++] == '-';
    long long whole = 0;
    int digits = 0;
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i, ++digits) {
        // Fifteen digits leave ample room in a long long for the multiplication by 100; leading
        // zeros count towards the limit.
        if (digits >= 15) return std::nullopt;
        whole = whole * 10 + (t[i] - '0');
    }
    long long fraction = 0;
    int fractionDigits = 0;
    bool roundUp = false;
    if (i < t.size() && t[i] == '.') {
        for (++i; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
            // Two decimals are kept and the third alone decides the rounding. Later ones are only
            // checked to be digits: "0.0149" gives 1 cent, since its third decimal is 4.
            if (fractionDigits < 2) fraction = fraction * 10 + (t[i] - '0');
            else if (fractionDigits == 2) roundUp = t[i] >= '5';
            ++fractionDigits;
        }
    }
    // Refuses any leftover character and a text without digits, such as "", "-" or "."; ".5" and
    // "5." are accepted.
    if (i != t.size() || digits + fractionDigits == 0) return std::nullopt;
    // A single decimal stands for tens of cents: the 5 of "12.5" means 50.
    if (fractionDigits == 1) fraction *= 10;
    long long cents = whole * 100 + fraction + (roundUp ? 1 : 0);
    return negative ? -cents : cents;
}

// Drops trailing zeros: 1200 gives "12", 1250 gives "12.5" and 1205 gives "12.05".
std::string CentsText(long long cents) {
    bool negative = cents < 0;
    // Negated as unsigned because the magnitude of the smallest long long does not fit in a long
    // long.
    unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(cents) : cents;
    std::string text = std::to_string(magnitude / 100);
    unsigned long long fraction = magnitude % 100;
    if (fraction != 0) {
        text += "." + std::to_string(fraction / 10);
        if (fraction % 10 != 0) text += std::to_string(fraction % 10);
    }
    return (negative ? "-" : "") + text;
}

// Unlike CentsText, this keeps two decimals throughout: 1200 gives "12.00" and 5 gives "0.05".
std::string CentsAmount(long long cents) {
    bool negative = cents < 0;
    unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(cents) : cents;
    std::string fraction = std::to_string(magnitude % 100);
    if (fraction.size() < 2) fraction = "0" + fraction;
    return (negative ? "-" : "") + std::to_string(magnitude / 100) + "." + fraction;
}

// The lists go on unchanged, so the caller must join them as gxbc does, with "=" and in the same
// order; an FpdkError passes through to the caller.
int QuarntjBatch(const std::string& codes, const std::string& numbers, const std::string& dates,
                 const std::string& states) {
    return FpdkTsFpgx(codes, numbers, dates, states);
}

// Reads the unsent rows, shows their totals for approval, sends them as one batch and then marks
// them as sent. Returns 1 only when both the service and the local table have taken the batch.
int gxbc() {
    if (LoginWithProxy() == 0) return 0;
    std::shared_ptr<platform::db::Database> db;
    std::vector<PendingRow> rows;
    try {
        db = TaxpayerDb();
        // Takes selected and deselected rows alike, since the service must hear of both. The
        // amounts become whole cents in the query, with a missing amount counted as 0, so the sums
        // below are exact.
        platform::db::Statement query = db->Prepare(
            "SELECT ID, FPDM, FPHM, KPRQ, QuarnBZ, CAST(ROUND(COALESCE(JE, 0) * 100) AS INTEGER),"
            " CAST(ROUND(COALESCE(SE, 0) * 100) AS INTEGER) FROM dzdz_fpxxb"
            " WHERE DKGXBZ = 0 AND FPZT = '00' AND RZZT = '00' AND SCBZ = '0' ORDER BY ID");
        while (query.Step()) {
            PendingRow row;
            row.id = platform::db::DbValueInteger(query.Column(0));
            row.fpdm = platform::db::DbValueText(query.Column(1));
            row.fphm = platform::db::DbValueText(query.Column(2));
            // Cuts a time of day off the date: "2024-01-31 00:00:00" becomes "2024-01-31".
            row.kprq = platform::db::DbValueText(query.Column(3)).substr(0, 10);
            row.selected = platform::db::DbValueInteger(query.Column(4)) != 0;
            row.amountCents = platform::db::DbValueInteger(query.Column(5));
            row.taxCents = platform::db::DbValueInteger(query.Column(6));
            rows.push_back(row);
        }
    } catch (const std::exception& e) {
        Notice("保存错误", e.what());
        return 0;
    }
    if (rows.empty()) {
        Notice("保存错误", "不存在可勾选保存的数据！", "确认");
        return 0;
    }
    // Four parallel lists, in which an invoice is known by its position. A selected row followed
    // by a deselected one gives the states "2=0".
    std::string codes, numbers, dates, states;
    SelectionTotals selected, cancelled;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const PendingRow& row = rows[i];
        const char* separator = i == 0 ? "" : "=";
        codes += separator + row.fpdm;
        numbers += separator + row.fphm;
        dates += separator + row.kprq;
        states += std::string(separator) + (row.selected ? "2" : "0");
        Log("gxbc", "勾选第" + std::to_string(i + 1) + "张");
        SelectionTotals& group = row.selected ? selected : cancelled;
        ++group.count;
        group.amountCents += row.amountCents;
        group.taxCents += row.taxCents;
    }
    // The cancelled group shows its tax before its amount.
    if (!NoticePage("gxbc1", {std::to_string(selected.count), CentsAmount(selected.amountCents),
                              CentsAmount(selected.taxCents), std::to_string(cancelled.count),
                              CentsAmount(cancelled.taxCents), CentsAmount(cancelled.amountCents)}))
        return 0;
    Log("btn1Click", "当前提交的发票号码分别为：" + numbers + " 勾选状态分别为：" + states);
    try {
        // No notice is needed for a refusal, because FpdkTsFpgx has already shown one.
        if (FpdkTsFpgx(codes, numbers, dates, states) != 1) return 0;
    } catch (const FpdkError& e) {
        Notice(e.what());
        return 0;
    }
    Log("btn1Click", "退税勾选保存成功");
    try {
        platform::db::Transaction transaction(*db);
        const std::string now = ServiceNow();
        // Every row of the batch becomes SCBZ '1', whichever way it was chosen; only a selected
        // one gets a time in PTGXSJ, and a deselected one has it emptied.
        for (const PendingRow& row : rows)
            db->Execute("UPDATE dzdz_fpxxb SET PTGXSJ = ?, SCBZ = '1' WHERE ID = ?",
                        {row.selected ? DbValue{now} : DbValue{}, row.id});
        KeepPendingChanges(*db);
        transaction.Commit();
    } catch (const std::exception& e) {
        // The service holds the batch; the rows stay unsent here and the next save sends them again.
        Notice("保存错误", e.what());
        return 0;
    }
    if (Hooks().keepPendingSelection) Hooks().keepPendingSelection();
    Notice("保存成功", "勾选保存成功！", "确认");
    return 1;
}

// The part before the first "*" is this batch, the part after it the running total. Returns an
// empty text on success, otherwise the problem to show.
std::string ParseSummaryReply(const std::string& reply, SelectionTotals& current, SelectionTotals& cumulative) {
    std::size_t star = reply.find('*');
    if (star == std::string::npos) return "获取本次汇总信息有误";
    const std::string bchzxx = reply.substr(0, star);
    const std::string ljhzxx = reply.substr(star + 1);
    Log("btnDkClick", "ljhzxx：" + ljhzxx);
    Log("btnDkClick", "bchzxx：" + bchzxx);
    if (!ReadSummaryPart(bchzxx, current) || !ReadSummaryPart(ljhzxx, cumulative))
        return "确认汇总信息无法识别：" + reply;
    Log("btnDkClick", "bchzxx-fpCNT：" + std::to_string(current.count));
    Log("btnDkClick", "bchzxx-fpHZJE：" + CentsText(current.amountCents));
    Log("btnDkClick", "bchzxx-fpHZSE：" + CentsText(current.taxCents));
    Log("btnDkClick", "ljhzxx-fpljCNT：" + std::to_string(cumulative.count));
    Log("btnDkClick", "ljhzxx-fpljHZJE：" + CentsText(cumulative.amountCents));
    Log("btnDkClick", "ljhzxx-fpljHZSE：" + CentsText(cumulative.taxCents));
    Log("btnDkClick", "解析汇总完成：");
    return {};
}

// Rounds each row to cents before summing, as gxbc does, so the totals are built the same way in
// both steps.
bool LocalSavedTotals(SelectionTotals& totals, std::string& error) {
    try {
        // The same rows the confirmation marks: selected, normal, saved, not confirmed, not deducted.
        platform::db::Statement query = TaxpayerDb()->Prepare(
            "SELECT COUNT(*), COALESCE(SUM(CAST(ROUND(COALESCE(JE, 0) * 100) AS INTEGER)), 0),"
            " COALESCE(SUM(CAST(ROUND(COALESCE(SE, 0) * 100) AS INTEGER)), 0) FROM dzdz_fpxxb"
            " WHERE QuarnBZ = -1 AND FPZT = '00' AND RZZT = '00' AND SCBZ = '1' AND DKGXBZ = 0");
        // A query of aggregates without GROUP BY gives one row even when nothing matches, and
        // COALESCE turns the NULL sums of that case into 0.
        query.Step();
        totals.count = platform::db::DbValueInteger(query.Column(0));
        totals.amountCents = platform::db::DbValueInteger(query.Column(1));
        totals.taxCents = platform::db::DbValueInteger(query.Column(2));
        return true;
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}

// Confirms only what both sides agree on: the service's summary must equal the local totals, the
// user must accept the figures, and the service must answer "Y" before any local row changes.
int GXQR() {
    // Taken before the login and the dialogs, so the rows carry the time the confirmation was
    // started.
    const std::string confirmedAt = ServiceNow();
    if (LoginWithProxy() == 0) return 0;
    try {
        // The periods are fetched only when one of them is still missing; F_Skssq is the month
        // written to the confirmed rows.
        if (DbKprqq.empty() || DbKprqz.empty() || F_Skssq.empty()) {
            std::string rangeStart;
            if (!RefreshPeriods(rangeStart)) return 0;
        }
        if (!IsRefundMonth(F_Skssq)) {
            Notice("获取退税月份有误");
            return 0;
        }
        std::string reply;
        if (FpdkTsQrhz(reply) != 1) {
            Notice("获取确认汇总失败", reply);
            Log("Qrhz-error", "btnDkClick-获取确认汇总失败：");
            return 0;
        }
        Log("Qrhz-success", "btnDkClick-获取确认汇总成功返回汇总：" + reply);
        SelectionTotals current, cumulative;
        std::string problem = ParseSummaryReply(reply, current, cumulative);
        if (!problem.empty()) {
            Notice(problem);
            Log("btnDkClick-error", problem + "：" + reply);
            return 0;
        }
        SelectionTotals local;
        std::string error;
        if (!LocalSavedTotals(local, error)) {
            Notice(error);
            return 0;
        }
        Log("btnDkClick", "确认勾选张数：" + std::to_string(local.count));
        // Whole cents: a difference of one cent or more is a disagreement, nothing less is.
        bool agree = local.count == current.count && local.amountCents == current.amountCents &&
                     local.taxCents == current.taxCents;
        // A disagreement ends the confirmation whatever the user answers on the page.
        if (!agree) {
            if (NoticePage("qrbyz", {std::to_string(local.count), CentsText(local.amountCents),
                                     CentsText(local.taxCents), std::to_string(current.count),
                                     CentsText(current.amountCents), CentsText(current.taxCents)}))
                Log("btnDkClick", "确认勾选取消操作");
            return 0;
        }
        // Stands after the comparison, so a count of 0 here means that the local table has nothing
        // to confirm either.
        if (current.count == 0) {
            Notice("无可确认数据", "当前无勾选发票，无需提交确认！", "确认");
            return 0;
        }
        if (!NoticePage("qryz", {std::to_string(local.count), CentsText(current.amountCents),
                                 CentsText(current.taxCents), std::to_string(cumulative.count),
                                 CentsText(cumulative.amountCents), CentsText(cumulative.taxCents)})) {
            Log("btnDkClick", "确认勾选取消操作");
            return 0;
        }
        Log("btnDkClick", "确认勾选操作");
        Log("btnDkClick", "选择了确认勾选");
        std::string answer;
        if (FpdkTsQrgx(answer) == 1) {
            try {
                auto db = TaxpayerDb();
                platform::db::Transaction transaction(*db);
                // The conditions must stay the same as in LocalSavedTotals; otherwise rows would
                // be marked that were not part of the totals the user accepted.
                db->Execute("UPDATE dzdz_fpxxb SET RZZT = '01', GXSJ = ?, QRSJ = ?, SKSSQ = ? WHERE QuarnBZ = -1"
                            " AND FPZT = '00' AND SCBZ = '1' AND RZZT = '00' AND DKGXBZ = 0",
                            {confirmedAt, confirmedAt, F_Skssq});
                transaction.Commit();
            } catch (const std::exception& e) {
                Notice("提交更新失败", e.what(), "确认");
                Log("btnDkClick-error", std::string("btnDkClick勾选确认后跟新本地库异常：") + e.what());
                // The service has confirmed by now, so this 0 speaks of the local table only.
                return 0;
            }
            if (Hooks().keepPendingSelection) Hooks().keepPendingSelection();
            Notice("提交成功", "退税确认完成！", "确认");
            return 1;
        }
        // "N" leaves the outcome open, so the user is told to download the invoices again and
        // look, not simply to retry.
        if (answer == "N") {
            Notice("提交失败", "因网络不稳定可能导致确认失败，\n可重新下载发票查询实际确认结果。", "确认");
            Log("btnDkClick-error", "因网络不稳定可能导致确认失败，可重新下载发票数据查看发票状态，查询实际确认结果。");
        } else {
            Notice("提交失败", "退税确认失败，请稍后重试！", "确认");
            Log("btnDkClick-error", "btnDkClick勾选确认提交失败：" + answer);
        }
        return 0;
    } catch (const FpdkError& e) {
        Notice(e.what());
        return 0;
    }
}

}  // namespace quarn
