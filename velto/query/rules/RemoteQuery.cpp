// Remote query decisions.
#include "velto/query/rules/RemoteQuery.h"

#include <charconv>

namespace velto::query {

// Decides what a remote query may ask and what follows from the server's answer, keeping no state
// and returning texts instead of showing them. The criteria pass a period check, then become a
// request for one month or a range of days. The count that comes back is weighed against the local
// count and a limit, giving an action and its boxes; a last text reports the outcome.
PeriodCheck CheckRemotePeriod(const QueryCriteria& c) {
    if (c.byMonth) return PeriodCheck::Ok;
    if (!c.fromTicked || !c.toTicked) return PeriodCheck::MissingDates;
    if (c.from.year != c.to.year || c.from.month != c.to.month) return PeriodCheck::DifferentMonths;
    return PeriodCheck::Ok;
}

std::string PeriodCheckMessage(PeriodCheck check) {
    switch (check) {
    case PeriodCheck::MissingDates: return "请设置查询的起始或结束时间。";
    case PeriodCheck::DifferentMonths: return "请设置查询认证起始结束时间在相同认证年月内。";
    default: return {};
    }
}

// The second character stays "1" whatever is asked: passed alone gives "01--", failed alone
// "-123", neither "-1--".
std::string ResultClassText(bool passed, bool failed) {
    std::string text = "0123";
    if (!passed) text[0] = '-';
    if (!failed) text[2] = text[3] = '-';
    return text;
}

RemoteRequest MakeRemoteRequest(const QueryCriteria& c) {
    RemoteRequest request;
    if (c.byMonth) {
        request.kind = 20;
        request.month = c.year * 100 + c.month;
    } else {
        request.kind = 21;
        request.from = DateText(c.from);
        request.to = DateText(NextDay(c.to));
    }
    return request;
}

bool IsSingleDay(const QueryCriteria& c) {
    return !c.byMonth && c.from.year == c.to.year && c.from.month == c.to.month && c.from.day == c.to.day;
}

SummaryDecision DecideSummary(const std::string& hs, int localCount, bool byMonth, bool singleDay) {
    SummaryDecision d;
    long long count = 0;
    auto [end, ec] = std::from_chars(hs.data(), hs.data() + hs.size(), count);
    // Text such as "12a", a negative number or one too large for long long keeps the default
    // Unreadable, with no box.
    if (hs.empty() || ec != std::errc() || end != hs.data() + hs.size() || count < 0) return d;
    d.serverCount = count;
    if (count == 0) {
        d.action = SummaryDecision::NoRecords;
        d.boxes.push_back("认证服务器上该时间段无认证记录。");
    } else if (count > kServerRecordLimit) {
        d.action = SummaryDecision::TooMany;
        // Exactly 5000 does not come here. A single day gets TooMany with no box, so callers must
        // go by the action.
        if (byMonth)
            d.boxes.push_back("当前认证月份的认证记录大于5000条，请使用【按认证时间】方式，调整查询认证起、止时间范围后重试。");
        else if (!singleDay)
            d.boxes.push_back("当前认证区间内查询到的认证记录大于5000条，请缩短查询认证时间区间。");
    } else if (count == localCount) {
        d.action = SummaryDecision::SameCount;
        d.boxes.push_back("本地与服务器上的认证记录数相同，\n均为" + std::to_string(count) + "条。\n");
    } else {
        d.action = SummaryDecision::Download;
        d.boxes.push_back("本地有认证记录" + std::to_string(localCount) + "条,\n服务器有认证记录" + std::to_string(count) +
                          "条,\n现在进行远程数据查询并更新本地数据。\n请稍候....\n");
        if (count < localCount)
            d.boxes.push_back("本地认证记录多于服务器认证记录\n部分认证记录有可能未在服务器端储存(丢失),\n");
    }
    return d;
}

std::string RemoteStatusText(int imported, int localCount) {
    if (imported > 0 || localCount > 0) {
        // Only the shown number changes: 400201 has already passed the test above, so it gives
        // this text with 0 even when nothing is found locally.
        const int shown = imported == 400201 ? 0 : imported;
        return "从服务器查询到 " + std::to_string(shown) + "条记录，更新到本地数据库后，在本地查询到 " +
               std::to_string(localCount) + "条符合条件的数据。";
    }
    return "没有查询到符合查询条件的发票数据。";
}

}  // namespace velto::query
