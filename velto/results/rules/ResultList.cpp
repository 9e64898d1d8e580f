// Rules of the result list window.
#include "velto/results/rules/ResultList.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <initializer_list>

#include "velto/core/InvoiceRoutines.h"

namespace velto::results {
namespace {

using platform::db::DbDateTime;

std::string DateText(const DbDateTime& date) {
    char text[16];
    return FormatDateYmd(date, text);
}

// The day is raised only while it is below the month's length; otherwise the result is the first
// of the next month, or 1 January after December. 2023-02-28 gives 2023-03-01, 2024-02-28 gives
// 2024-02-29.
DbDateTime NextDay(const DbDateTime& date) {
    const int length = date.month == 2 ? (IsLeapYear(date.year) ? 29 : 28) : MonthLength(date.month);
    if (date.day < length) return {date.year, date.month, date.day + 1};
    return date.month == 12 ? DbDateTime{date.year + 1, 1, 1} : DbDateTime{date.year, date.month + 1, 1};
}

}  // namespace

SqlQuery BuildResultListQuery(const ResultListCriteria& c) {
    SqlQuery query;
    std::string condition = "RZJG = 0";
    if (c.byMonth) {
        condition += " AND RZYF = ?";
        // RZYF holds an encoded month, so year and month go through MonthCode before they are
        // compared.
        query.params.emplace_back(std::int64_t{MonthCode(c.year, c.month)});
    } else {
        condition += " AND RZSJ >= ? AND RZSJ < ?";
        query.params.emplace_back(DateText(c.from));
        // The day after the last one is an exclusive bound, which takes in certifications at any
        // hour of the last day.
        query.params.emplace_back(DateText(NextDay(c.to)));
    }
    // The outer parentheses are needed: AND binds tighter than OR, so without them ordinary
    // invoices would be selected regardless of result and period.
    condition += c.specialOnly ? " AND (FPLX = 'Z')" : " AND ((FPLX = 'Z') OR (FPLX = 'P'))";
    query.sql = "select * from RZ_FPDKL_MX where " + condition + "  order by RZSJ,FPDM,FPHM";
    return query;
}

std::string ResultListPeriod(const ResultListCriteria& c) {
    char text[96];
    if (c.byMonth)
        std::snprintf(text, sizeof text, "%04d 年 %02d 月", c.year, c.month);
    else
        std::snprintf(text, sizeof text, "%04d年%02d月%02d日至%04d年%02d月%02d日", c.from.year, c.from.month, c.from.day,
                      c.to.year, c.to.month, c.to.day);
    return text;
}

std::vector<ResultListRow> ResultListRows(platform::db::DataSet& rows) {
    std::vector<ResultListRow> list;
    for (rows.First(); !rows.Eof(); rows.Next()) {
        ResultListRow row;
        row.dm = rows.AsString("FPDM");
        row.hm = rows.AsString("FPHM");
        row.gf = rows.AsString("FPGF");
        row.xf = rows.AsString("FPXF");
        // A row without an invoice date keeps the default in kr and is still listed.
        if (auto date = rows.AsDateTime("FPRQ")) row.kr = DateText(*date);
        row.je = rows.AsFloat("FPJE");
        row.se = rows.AsFloat("FPSE");
        row.cs = static_cast<long>(rows.AsInteger("TJCS"));
        list.push_back(std::move(row));
    }
    // Puts the cursor back on the first row, since the loop left the caller's data set at its end.
    rows.First();
    return list;
}

CompareRequest MakeCompareRequest(const ResultListCriteria& c) {
    CompareRequest request;
    if (c.byMonth) {
        request.kind = 20;
        // Year and month become one decimal number: July 2023 is 202307. This differs from the
        // month code used in the local query.
        request.month = c.year * 100 + c.month;
        return request;
    }
    char text[40];  // room for any int fields, so no date text is ever cut
    // The request ends at the day after the last one, as the local query does, so both counts
    // cover the same period: a last day of 2024-02-29 is sent as "2024-03-01".
    const DbDateTime next = NextDay(c.to);
    std::snprintf(text, sizeof text, "%d-%02d-%02d", c.from.year, c.from.month, c.from.day);
    request.from = text;
    std::snprintf(text, sizeof text, "%d-%02d-%02d", next.year, next.month, next.day);
    request.to = text;
    return request;
}

bool IsSingleDay(const ResultListCriteria& c) {
    return !c.byMonth && c.from.year == c.to.year && c.from.month == c.to.month && c.from.day == c.to.day;
}

namespace {

// A count as the server writes it: decimal digits, blanks around them allowed.
std::optional<long> CountOf(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    // Text that was empty or held nothing but blanks has no digits to read and is no count.
    if (text.empty()) return std::nullopt;
    long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character that is no digit and reports overflow, so "12a", a
    // number too large for long and a negative one are refused here.
    if (error != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
    return value;
}

std::string Lines(std::initializer_list<std::string> lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

}  // namespace

// The order of the checks matters. The text "0" is settled first, then text that is no count, then
// the limit, and last the comparison with the local count. The default action, ListLocal, is what
// remains when no check changes it.
CompareDecision DecideComparison(std::string_view serverCount, long localCount, bool byMonth, bool singleDay) {
    CompareDecision decision;
    if (serverCount == "0") return decision;
    const std::optional<long> count = CountOf(serverCount);
    if (!count) {
        decision.action = CompareDecision::NotANumber;
        decision.message = "服务器返回的认证记录数“" + std::string(serverCount) + "”不是有效的整数。";
        return decision;
    }
    decision.serverCount = *count;
    // The limit is checked before equality, so 6000 records on both sides are still refused, while
    // exactly 5000 pass.
    if (*count > kCompareLimit) {
        decision.action = CompareDecision::Refuse;
        // For a single day neither branch applies and the message stays empty: that range cannot
        // be shortened further.
        if (byMonth)
            decision.message = "当前认证月份的认证记录大于5000条，请使用【按认证时间】方式，调整查询认证起、止时间范围后重试。";
        else if (!singleDay)
            decision.message = "当前认证区间内查询到的认证记录大于5000条，请缩短查询认证时间区间。";
        return decision;
    }
    if (*count == localCount) return decision;
    // With 100 local rows, a server count of 120 leads to Update and one of 80 to AskLostQuery.
    decision.action = *count > localCount ? CompareDecision::Update : CompareDecision::AskLostQuery;
    return decision;
}

std::string LostQueryQuestion() {
    return Lines({"本地认证记录多于服务器认证记录,", "部分认证记录有可能未在服务器端储存(丢失),", "建议停止打印操作,进行丢票查询",
                  "(远程查询-->丢票查询)", "现在是否进行丢票查询？"});
}

std::string UpdateQuestion() {
    return Lines({"为了保证数据的唯一性", "本系统将以服务器端的认证数据为标准更新本地数据库.", "是否继续打印？"});
}

std::string UpdateAnnouncement(long localCount, long serverCount) {
    return Lines({"本地有认证记录" + std::to_string(localCount) + "条,", "服务器有认证记录" + std::to_string(serverCount) + "条,",
                  "现在进行远程数据查询并更新本地数据。", "请稍候...."});
}

std::string CompareOffQuestion() {
    return Lines({"打印比对功能是在打印前，", "将本地发票数据与服务器发票数据，", "进行比对，以保证发票数据的准确性。",
                  "您确定不使用此功能？"});
}

CompareBox CompareBoxAtCreation(bool realTime, bool settingOn) {
    // In batch mode the stored setting is not looked at.
    if (!realTime) return {false, false};
    return {settingOn, true};
}

bool AsksBeforeTurningCompareOff(bool serverReachable, std::string_view area) {
    // substr shortens its result when the area has fewer than four characters, so a short or empty
    // area does not throw; it differs from "GDDT" and leads to the question.
    return serverReachable && area.substr(0, 4) != "GDDT";
}

}  // namespace velto::results
