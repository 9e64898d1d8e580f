// Lookup, marking rules and dialog runs of the scan selection windows.
#include "quarn/scan/ScanMarking.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <stdexcept>

#include "platform/db/Database.h"
#include "platform/db/Transaction.h"
#include "quarn/app/PendingSelection.h"
#include "quarn/app/QuarnDatabase.h"
#include "quarn/app/QuarnShared.h"

namespace quarn {

using platform::db::Database;
using platform::db::DbValue;

namespace {

// The comparison is exact: an empty text or "true" counts as no.
bool IsYes(const std::string& text) { return text == "-1" || text == "1" || text == "True"; }

// The length is checked first, so a caller may ask for positions past the end and simply gets
// false.
bool Digits(const std::string& text, std::size_t from, std::size_t count) {
    if (text.size() < from + count) return false;
    for (std::size_t i = from; i < from + count; ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

// A date or date-time text as the value it stands for ("yyyy-mm-dd hh:mm:ss"); throws for a text that
// is no date, as the checks treat such a text as an error.
std::string DateValue(const std::string& text) {
    if (text.size() < 10 || !Digits(text, 0, 4) || text[4] != '-' || !Digits(text, 5, 2) || text[7] != '-' ||
        !Digits(text, 8, 2))
        throw std::invalid_argument("no date: " + text);
    int month = std::stoi(text.substr(5, 2)), day = std::stoi(text.substr(8, 2));
    if (month < 1 || month > 12 || day < 1 || day > 31) throw std::invalid_argument("no date: " + text);
    // A missing time stands for midnight, so "2019-06-03" and "2019-06-03 00:00:00" give the same
    // value and compare as equal.
    std::string time = " 00:00:00";
    std::size_t rest = 10;
    while (rest < text.size() && text[rest] == ' ') ++rest;
    if (rest < text.size()) {
        // After the spaces exactly eight characters in the form hh:mm:ss must follow; a shorter or
        // longer rest, such as "10:20", is an error.
        if (text.size() - rest != 8 || !Digits(text, rest, 2) || text[rest + 2] != ':' || !Digits(text, rest + 3, 2) ||
            text[rest + 5] != ':' || !Digits(text, rest + 6, 2))
            throw std::invalid_argument("no date: " + text);
        time = " " + text.substr(rest);
    }
    return text.substr(0, 10) + time;
}

std::vector<std::int64_t> InvoiceIds(Database& db, const std::string& code, const std::string& number) {
    std::vector<std::int64_t> ids;
    platform::db::Statement query = db.Prepare("SELECT ID FROM dzdz_fpxxb WHERE FPDM = ? AND FPHM = ?");
    query.BindAll({code, number});
    while (query.Step()) ids.push_back(platform::db::DbValueInteger(query.Column(0)));
    return ids;
}

// Each matching row goes to RememberBeforeChange before the UPDATE, while it still holds its old
// values, and the transaction is committed only after both steps. setClause must contain exactly
// one "?", since `time` is bound ahead of code and number.
void Mark(Database& db, const std::string& code, const std::string& number, const std::string& setClause,
          const std::string& time) {
    platform::db::Transaction transaction(db);
    for (std::int64_t id : InvoiceIds(db, code, number)) RememberBeforeChange(db, id);
    db.Execute("UPDATE dzdz_fpxxb SET " + setClause + " WHERE FPDM = ? AND FPHM = ?", {time, code, number});
    transaction.Commit();
}

}  // namespace

// std::stoi stops at the first character that is no digit, so the used length is compared to
// refuse a text such as "0a"; an empty text throws inside stoi. "00" and "0" both give 0, and a
// number without a case, such as 5, falls to the default.
std::string GetFpztText(const std::string& code) {
    std::size_t used = 0;
    int value = std::stoi(code, &used);
    if (used != code.size()) throw std::invalid_argument("status is no number: " + code);
    switch (value) {
    case 0: return "正常";
    case 1: return "已作废";
    case 2: return "失控发票";
    case 3: return "异常发票";
    case 4: return "红冲";
    case 6: return "本地异常";
    case 7: return "平台--";
    case 8: return "认证异常";
    case 9: return "逾期发票";
    default: return "其他异常";
    }
}

std::string ReceiptTimeNow() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the local struct instead of the buffer that localtime shares between
    // callers.
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

// Accepts a text only when strtod uses up all that is left after removing the commas: "1,234.5"
// gives "1234.50", while "12a", "nan" and an empty text give nullopt. The fixed two decimals let
// callers compare amounts as text.
std::optional<std::string> AmountText(const std::string& text) {
    std::string plain;
    for (char c : text)
        if (c != ',') plain += c;
    if (plain.empty()) return std::nullopt;
    char* end = nullptr;
    double value = std::strtod(plain.c_str(), &end);
    if (end != plain.c_str() + plain.size() || !std::isfinite(value)) return std::nullopt;
    // Sized to the number: a long amount must keep every digit, never be cut short.
    std::string out(static_cast<std::size_t>(std::snprintf(nullptr, 0, "%.2f", value)) + 1, '\0');
    std::snprintf(out.data(), out.size(), "%.2f", value);
    // snprintf also writes a terminating zero, for which the buffer has one extra character; it
    // must not stay in the string. "1234.50" needs 7 characters and a buffer of 8.
    out.pop_back();
    return out;
}

std::optional<InvoiceRow> LookupInvoice(const std::string& code, const std::string& number) {
    std::string sql = "SELECT KPRQ, JE, FPZT, RZZT, SPBZ, DKGXBZ, QuarnBZ, PTGXSJ, SPSJ, FPDM FROM dzdz_fpxxb"
                      " WHERE FPHM = ?";
    std::vector<DbValue> params{number};
    // Without a code the number alone decides, and callers then take the code from the row found.
    if (!code.empty()) {
        sql += " AND FPDM = ?";
        params.push_back(code);
    }
    std::vector<std::string> values;
    // The values are read by position below, so the column list, the count of 10 and the indexes
    // must change together. Any other count is treated as not found.
    if (!QuerySqlList(sql, ShDbPath, values, params) || values.size() != 10) return std::nullopt;
    InvoiceRow row;
    row.kprq = values[0];
    // A missing amount is treated as "0" before it is formatted for the text comparison.
    row.je = values[1].empty() ? "0" : values[1];
    FormatAmountText(row.je);
    row.fpzt = values[2];
    row.rzzt = values[3];
    row.spbz = values[4];
    row.dkgxbz = IsYes(values[5]);
    row.quarnbz = IsYes(values[6]);
    row.ptgxsj = values[7];
    row.spsj = values[8];
    row.fpdm = values[9];
    return row;
}

// Counts the invoices that fit all the values given; an empty code, amount or date sets no
// condition. The parameters must be pushed in the order in which their "?" are appended.
int CountInvoices(const std::string& code, const std::string& number, const std::string& amount,
                  const std::string& date) {
    std::string sql = "SELECT COUNT(*) FROM dzdz_fpxxb WHERE FPHM = ?";
    std::vector<DbValue> params{number};
    if (!code.empty()) {
        sql += " AND FPDM = ?";
        params.push_back(code);
    }
    if (!amount.empty()) {
        auto text = AmountText(amount);
        // An amount that is no number can match no invoice, so the query is not run.
        if (!text) return 0;
        sql += " AND ROUND(JE, 2) = ROUND(?, 2)";
        params.push_back(std::stod(*text));
    }
    if (!date.empty()) {
        // The stored date is compared as text, so both forms are tried: "2019-06-03" also finds
        // "2019-06-03 00:00:00".
        sql += " AND (KPRQ = ? OR KPRQ = ?)";
        params.push_back(date);
        params.push_back(date + " 00:00:00");
    }
    return QuerySqlInt(sql, ShDbPath, params);
}

// Sets QuarnBZ to -1, one of the forms IsYes reads as yes, so a later LookupInvoice sees the
// invoice as selected.
void MarkSelectedAndReceived(Database& db, const std::string& code, const std::string& number,
                             const std::string& time) {
    Mark(db, code, number, "SCBZ = '0', QuarnBZ = -1, SPBZ = '1', SPSJ = ?", time);
}

// Leaves SCBZ and QuarnBZ alone, so an existing selection is not touched by a receipt.
void MarkReceived(Database& db, const std::string& code, const std::string& number, const std::string& time) {
    Mark(db, code, number, "SPBZ = '1', SPSJ = ?", time);
}

// The rules run from refusal to change: deduction, status, confirmed without selection, repeated
// receipt. Each returns at once, so the database is written only after all of them have passed.
// code must be filled in, because the updates match on it.
MarkOutcome ApplyMarkingRules(ScanDialogs& dialogs, MarkingTarget& target, const InvoiceRow& row,
                              const std::string& code, const std::string& number, const std::string& time) {
    const std::string invoice = "当前发票代码" + code + "，发票号码" + number;
    if (row.dkgxbz) {
        dialogs.Notice("不允许退税勾选",
                       invoice + "的发票在" + row.ptgxsj.substr(0, 3) + "\n" +
                           (row.ptgxsj.size() > 3 ? row.ptgxsj.substr(3, 17) : std::string()) +
                           "已使用勾选认证勾选，不允许退税勾选发票！",
                       "确定");
        return MarkOutcome::RefusedDeduction;
    }
    if (row.fpzt != "00") {
        // GetFpztText throws for a status that is no number; then no notice appears and the
        // exception goes to the caller.
        dialogs.Notice("不允许收票", invoice + "的\n发票状态为" + GetFpztText(row.fpzt) + "，不允许收票！", "确定");
        return MarkOutcome::RefusedStatus;
    }
    bool confirmed = row.rzzt == "01";
    // Stands before the question about a repeated receipt, so the clerk is not asked about an
    // invoice that would stay unchanged anyway. No message is shown; the outcome alone tells the
    // caller.
    if (confirmed && !row.quarnbz) return MarkOutcome::ConfirmedNotSelected;
    if (row.spbz == "1" &&
        !dialogs.Ask("是否重新收票", invoice + "的发票在\n" + row.spsj + "已收票，是否确认重新收票？", "确认", "取消", true))
        return MarkOutcome::ReceiptDeclined;
    // An invoice neither confirmed nor selected gets both marks. One already selected, confirmed
    // or not, only gets the receipt mark further down.
    if (!confirmed && !row.quarnbz) {
        MarkSelectedAndReceived(target.db, code, number, time);
        // Raised after the update, so an exception there leaves the flag as it was.
        target.pendingSelection = true;
        return MarkOutcome::Selected;
    }
    MarkReceived(target.db, code, number, time);
    return MarkOutcome::Received;
}

namespace {
const std::string kTip = "温馨提示：";
std::string Mismatch(const std::string& kind, const std::string& what, const std::string& tail) {
    return kTip + "以下发票" + kind + "，与" + what + "比对结果不一致，可手工修正后点击'确定'重试，点击'取消'" + tail + "。";
}
}  // namespace

RunTexts ScanGunCorrectionTexts() {
    // The initialisers go by position: not found, date, amount, both, then the two flags.
    // Exchanging two texts would still compile but show the wrong message.
    return {kTip + "未找到以下发票信息，可手工修正以下解析结果，点击'确定'重试，点击'取消'退出。",
            Mismatch("解析信息", "开票日期", "退出"), Mismatch("解析信息", "金额", "退出"),
            Mismatch("解析信息", "开票日期、金额", "退出"), true, false};
}

// Only the not-found text differs from the correction texts: it speaks of results, not of parsed
// results.
RunTexts ScanGunInsertTexts() {
    RunTexts texts = ScanGunCorrectionTexts();
    texts.notFound = kTip + "未找到以下发票信息，可手工修正以下结果，点击'确定'重试，点击'取消'退出。";
    return texts;
}

RunTexts ScannerCorrectionTexts() {
    return {ScanGunCorrectionTexts().notFound, Mismatch("识别信息", "开票日期", "退出"),
            Mismatch("识别信息", "金额", "退出"), Mismatch("识别信息", "开票日期、金额", "退出"), false, true};
}

// Starts from the scanner's correction texts, but the message strip stays hidden until there is a
// message, and the focus goes to the amount when only the amount differs.
RunTexts ScannerInsertTexts() {
    RunTexts texts = ScannerCorrectionTexts();
    texts.notFound = ScanGunInsertTexts().notFound;
    texts.focusAmountAfterAmountMessage = true;
    texts.stripAlwaysVisible = false;
    return texts;
}

// Shows the dialog until the clerk cancels or an invoice reaches a final outcome. Each `continue`
// is a retry with the values last entered, and `shown` carries the reason for it. The receipt time
// is taken once, so all retries share it.
void RunInsertDialog(ScanDialogs& dialogs, MarkingTarget& target, const RunTexts& texts, InvoiceValues values,
                     const std::string& message) {
    const std::string time = ReceiptTimeNow();
    std::string shown = message;
    // Once a retry has switched the strip on, it stays visible for the rest of the run.
    bool stripVisible = texts.stripAlwaysVisible || !message.empty();
    bool focusAmount = false;
    for (;;) {
        if (!dialogs.InsertDialog(values, shown, stripVisible, focusAmount)) return;
        focusAmount = false;
        try {
            if (!values.amount.empty()) {
                auto amount = AmountText(values.amount);
                // An unreadable amount brings the dialog back with the previous message unchanged.
                if (!amount) continue;
                values.amount = *amount;
            }
            // Date and amount take part in the count when filled in, so a wrong one gives 0 and
            // the not-found message.
            int n = CountInvoices(values.code, values.number, values.amount, values.date);
            if (n == 0) {
                shown = texts.notFound;
                stripVisible = true;
                continue;
            }
            if (n > 1) {
                if (!dialogs.Ask("发票信息不唯一", "存在多张发票，请输入发票代码确定唯一发票信息！", "确定", "取消")) return;
                continue;
            }
            // Goes by code and number only, without the date and amount used for the count, so
            // both are compared once more with the row actually fetched.
            auto row = LookupInvoice(values.code, values.number);
            if (!row) continue;
            if (values.code.empty()) values.code = row->fpdm;
            bool dateDiffers = !values.date.empty() && DateValue(values.date) != DateValue(row->kprq);
            bool amountDiffers = !values.amount.empty() && values.amount != row->je;
            if (dateDiffers || amountDiffers) {
                shown = dateDiffers && amountDiffers ? texts.bothDiffer
                        : dateDiffers                ? texts.dateDiffers
                                                     : texts.amountDiffers;
                stripVisible = true;
                // The focus moves only when the amount alone differs; with a wrong date it stays
                // at its default. The flag is cleared after each showing.
                focusAmount = !dateDiffers && texts.focusAmountAfterAmountMessage;
                continue;
            }
            // A confirmed invoice that was not selected keeps the dialog open for another entry;
            // the other outcomes, refusals included, end the run.
            if (ApplyMarkingRules(dialogs, target, *row, values.code, values.number, time) ==
                MarkOutcome::ConfirmedNotSelected)
                continue;
            return;
        } catch (...) {
            // An error shows the dialog again as it was.
        }
    }
}

}  // namespace quarn
