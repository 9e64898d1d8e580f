// Rules of the batch submission window.
#include "velto/results/rules/PilaxRules.h"

#include <cstdio>

#include "velto/core/InvoiceRoutines.h"

namespace velto::results {
namespace {

using platform::db::DbDateTime;
using platform::db::DbValue;

std::string DateText(const DbDateTime& date) {
    char text[16];
    return FormatDateYmd(date, text);
}

// The time of day is dropped and the day is carried over month and year ends: 2023-12-31 becomes
// day 32, then month 13, then 2024-01-01. 2024-02-28 stays in February because of the leap year.
DbDateTime NextDay(const DbDateTime& date) {
    DbDateTime next{date.year, date.month, date.day, 0, 0, 0};
    if (++next.day > (next.month == 2 ? (IsLeapYear(next.year) ? 29 : 28) : MonthLength(next.month))) {
        next.day = 1;
        if (++next.month > 12) {
            next.month = 1;
            ++next.year;
        }
    }
    return next;
}

// One condition with its date bounds and department restriction.
std::string Condition(const char* base, const char* dateColumn, const PilaxCriteria& c, std::vector<DbValue>& params) {
    // The placeholders appear in the order from, to, department, and the values are appended in
    // that same order; moving one without the other binds values to the wrong column.
    std::string text = base;
    if (c.from || c.to) text += " AND ";
    if (c.from) {
        text += std::string(dateColumn) + " >= ?";
        params.emplace_back(DateText(*c.from));
    }
    if (c.to) {
        // The bound is exclusive at the day after the ticked date, so an upper date of 2024-02-29
        // becomes "< 2024-03-01" and times during the 29th still match.
        text += std::string(c.from ? " AND " : " ") + dateColumn + " < ?";
        params.emplace_back(DateText(NextDay(*c.to)));
    }
    if (!c.allData) {
        text += " AND RZBM = ?";
        params.emplace_back(c.department);
    }
    return text;
}

}  // namespace

SqlQuery BuildPilaxQuery(const PilaxCriteria& c) {
    SqlQuery query;
    switch (c.choice) {
        case PilaxChoice::Pending:
            query.sql = "select * from RZ_FPDKL_MX where " + Condition("(TJCS = 0 OR RZJG = 255)", "LRSJ", c, query.params) +
                        " order by LRSJ,RZSJ";
            break;
        case PilaxChoice::Failed:
            query.sql = "select * from RZ_FPDKL_MX where " +
                        Condition("(RZJG > 0 AND RZJG < 6 AND TJCS > 0)", "RZSJ", c, query.params) + " order by LRSJ,RZSJ";
            break;
        case PilaxChoice::PendingAndFailed: {
            // Both calls append to the same parameter list, so the condition that stands first in
            // the statement must be built first. Separate statements fix that order, which
            // operands inside one expression would not. Each half carries its own date column and
            // its own department restriction.
            std::string a = Condition("(RZJG > 0 AND RZJG < 7 AND TJCS > 0)", "RZSJ", c, query.params);
            std::string b = Condition("(TJCS = 0 OR RZJG = 255)", "LRSJ", c, query.params);
            query.sql = "select * from RZ_FPDKL_MX where (" + a + ") or (" + b + ") order by LRSJ,RZSJ";
            break;
        }
    }
    return query;
}

std::string PilaxDateLabel(PilaxChoice choice) {
    return choice == PilaxChoice::Pending ? "发票录入时间：" : "上次认证时间：";
}

bool CanDeletePilaxRow(std::int64_t rzjg) { return rzjg == 255 || rzjg == 9; }

std::string PilaxDeleteQuestion(const std::string& fpdm, const std::string& fphm) {
    return "请确认您真要删除 (发票代码：" + fpdm + ", 发票号码：" + fphm + ") 的认证数据记录?\n如果确认，请按“是”。";
}

ResultCell PilaxResultCell(std::int64_t rzjg) {
    static const char* const kTexts[] = {"认证通过", "无法解密", "号码不符", "其它不符", "认证未通过",
                                         "认证未通过", "待认证", "当月已认证", "认定前发票"};
    // 255 has to be tested before the range check, which would otherwise turn it into index 1. A
    // value of 9 or a negative one also lands on index 1, so the table is not read outside its
    // nine texts.
    std::int64_t index = rzjg == 255 ? 6 : (rzjg > 8 || rzjg < 0) ? 1 : rzjg;
    // Index 0 is green, 6 to 8 are olive and 1 to 5 are red.
    ResultColour colour = index == 0 ? ResultColour::Green : index >= 6 ? ResultColour::Olive : ResultColour::Red;
    return {kTexts[index], colour};
}

std::string MonthCodeText(std::int64_t code) {
    if (code < 1600) return {};
    char text[32];
    // The code is (year - 1900) * 16 + month. For 1980, 1980 / 16 = 123 gives the year 2023 and
    // 1980 % 16 = 12 gives December.
    std::snprintf(text, sizeof text, "%d年%02d月", static_cast<int>(code / 16 + 1900), static_cast<int>(code % 16));
    return text;
}

std::string PilaxCountText(int rows) {
    if (rows <= 0) return "没有查询到符合提交条件的发票。";
    return "共查询到 " + std::to_string(rows) + " 条符合提交条件的发票。";
}

std::string LeftOutInvoicesText(const std::vector<LeftOutInvoice>& invoices, const std::string& missing) {
    if (invoices.empty()) return {};
    // Keeps the message box to a readable height: 25 invoices give 20 lines and then a closing
    // line with the total of 25.
    constexpr std::size_t kListed = 20;
    std::string text = "以下发票没有" + missing + "，未写入传出文件：";
    for (std::size_t i = 0; i < invoices.size() && i < kListed; ++i)
        text += "\n发票代码 " + invoices[i].fpdm + " 发票号码 " + invoices[i].fphm;
    if (invoices.size() > kListed) text += "\n……共 " + std::to_string(invoices.size()) + " 张";
    return text;
}

}  // namespace velto::results
