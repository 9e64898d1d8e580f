// The local query statement, built as SQL text with "?" for every value.
#include "velto/query/rules/LocalQuery.h"

#include <array>
#include <chrono>
#include <cstdio>

namespace velto::query {

namespace {

using platform::db::DbValue;

constexpr int kRates[kRateItemCount] = {-1, 0, 17, 16, 13, 11, 10, 9, 6, 5, 4, 3};
constexpr std::array<const char*, 12> kSortableFields = {"FPDM", "FPHM", "FPRQ", "FPXF", "FPJE", "FPSL",
                                                         "FPSE", "RZSJ", "RZYF", "LRSJ", "TJCS", "FPGF"};
constexpr char kOrder[] = " order by RZJG DESC";

// A LIKE pattern matching texts that begin with `text`: its wildcards and the escape character are
// escaped, so they match only themselves.
std::string BeginsWithPattern(const std::string& text) {
    std::string pattern;
    for (char c : text) {
        if (c == '%' || c == '_' || c == '\\') pattern += '\\';
        pattern += c;
    }
    return pattern + "%";
}

// Joins a further condition with " AND " or opens the where clause.
void AddCondition(std::string& sql, bool& hasWhere, const std::string& condition) {
    sql += hasWhere ? " AND " : " where ";
    sql += condition;
    hasWhere = true;
}

// A certification-time range of at most this many days is found through the time indexes: its
// rows are read there and sorted (a month of a large enterprise is some 25,000 short index entries).
// A longer or open range holds most of the enterprise's invoices, whose first screen comes soonest
// from the result index read in its order. The engine keeps no statistics of how many rows a range
// holds, so the statement itself says which index finds the rows: a column written "+RZSJ" compares
// as the column does but is not looked up in an index.
constexpr int kTimeIndexDays = 62;

int DaysFrom(Date from, Date to) {
    using namespace std::chrono;
    auto days = [](Date d) {
        return sys_days{year_month_day{year{d.year}, month{static_cast<unsigned>(d.month)}, day{static_cast<unsigned>(d.day)}}};
    };
    return static_cast<int>((days(to) - days(from)).count());
}

// The result and time criteria: (result types) and the certification-time or month piece.
void AddResultAndTime(const QueryCriteria& c, std::vector<std::string>& pieces, std::vector<DbValue>& params) {
    const bool throughTime = !c.byMonth && c.fromTicked && c.toTicked && DaysFrom(c.from, c.to) < kTimeIndexDays;
    // Several result types make an OR the engine would answer by collecting every row of each type
    // and sorting them: they are tested on the rows the time or the result index finds instead.
    const int typeCount = (c.passed ? 1 : 0) + (c.failed ? 1 : 0) + (c.pending ? 1 : 0);
    const std::string p = typeCount > 1 ? "+" : "";
    std::vector<std::string> types;
    if (c.passed) types.push_back(p + "RZJG = 0");
    if (c.failed) types.push_back("(" + p + "TJCS > 0 AND (" + p + "RZJG > 0 AND " + p + "RZJG < 6))");
    if (c.pending) types.push_back("(" + p + "TJCS = 0 OR " + p + "RZJG = 255)");
    if (!types.empty()) {
        std::string piece = "(";
        for (std::size_t i = 0; i < types.size(); ++i) piece += (i ? " OR " : "") + types[i];
        pieces.push_back(piece + ")");
    }
    if (!c.byMonth) {
        if (!c.fromTicked && !c.toTicked) return;
        const std::string from = DateText(c.from), to = DateText(NextDay(c.to));
        const std::string t = throughTime ? "" : "+";
        auto range = [&](const char* column) {
            std::string part;
            if (c.fromTicked) {
                part += t + column + " >= ?";
                params.push_back(from);
            }
            if (c.fromTicked && c.toTicked) part += " AND ";
            if (c.toTicked) {
                part += t + column + " < ?";
                params.push_back(to);
            }
            return part;
        };
        std::string piece = "((" + range("RZSJ") + ")";
        // Pending and failed invoices may have no certification time: their entry time counts.
        if (c.pending || c.failed) piece += " OR (" + range("LRSJ") + ")";
        pieces.push_back(piece + ")");
    } else {
        pieces.push_back("( RZYF = ?)");
        params.push_back(std::int64_t{(c.year - 1900) * 16 + c.month});
    }
}

}  // namespace

Date NextDay(Date date) {
    using namespace std::chrono;
    sys_days day = year_month_day{year{date.year}, month{static_cast<unsigned>(date.month)}, std::chrono::day{static_cast<unsigned>(date.day)}};
    year_month_day next{day + days{1}};
    return {static_cast<int>(next.year()), static_cast<int>(static_cast<unsigned>(next.month())),
            static_cast<int>(static_cast<unsigned>(next.day()))};
}

std::string DateText(Date date) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
    return text;
}

void ClearUnselectedPages(QueryCriteria& c) {
    switch (c.page) {
    case CriteriaPage::ResultTime:
        c.number.clear(), c.code.clear(), c.numberTo.clear(), c.seller.clear();
        break;
    case CriteriaPage::CodeNumber:
        c.seller.clear();
        break;
    case CriteriaPage::Seller:
        c.number.clear(), c.code.clear(), c.numberTo.clear();
        break;
    }
}

OperatorScope ScopeFromRights(const std::string& rights, const std::string& department) {
    return {rights.size() > 1 && rights[1] == 'Y', department};
}

LocalQuery BuildLocalQuery(const QueryCriteria& c, const OperatorScope& scope, bool deletionMode, Date today) {
    LocalQuery query;
    if (deletionMode) {
        DeletionKey key;
        key.code = c.code.empty() ? "0000000000" : c.code;
        key.number = c.number.empty() ? "00000000" : c.number;
        key.year = today.year;
        key.month = today.month;
        key.monthCode = key.year * 16 + key.month - 30400;
        // Found by its code and number; the month and result are tested on that one row (the month
        // index would offer the whole month's rows).
        query.sql = "select * from RZ_FPDKL_MX where FPDM = ? AND FPHM = ? AND +RZYF = ? AND (+RZJG = 0)";
        query.params = {key.code, key.number, std::int64_t{key.monthCode}};
        query.sql += kOrder;
        query.deletion = key;
        return query;
    }

    std::vector<std::string> pieces;
    std::vector<DbValue>& params = query.params;
    if (!c.seller.empty()) {
        pieces.push_back("FPXF LIKE ? ESCAPE '\\'");
        params.push_back(BeginsWithPattern(c.seller));
    }
    if (c.number.empty() && c.code.empty() && c.numberTo.empty() && c.seller.empty()) AddResultAndTime(c, pieces, params);
    if (!c.code.empty()) {
        pieces.push_back("FPDM = ?");
        params.push_back(c.code);
    }
    if (!c.number.empty()) {
        if (!c.numberTo.empty()) {
            pieces.push_back("FPHM >= ? AND FPHM <= ?");
            params.push_back(c.number);
            params.push_back(c.numberTo);
        } else {
            pieces.push_back("FPHM = ?");
            params.push_back(c.number);
        }
    }

    query.sql = "select * from RZ_FPDKL_MX";
    bool hasWhere = false;
    for (const std::string& piece : pieces) AddCondition(query.sql, hasWhere, piece);
    if (!scope.allData) {
        AddCondition(query.sql, hasWhere, "RZBM = ?");
        params.push_back(scope.department);
    }
    AddCondition(query.sql, hasWhere, "(FPLX = 'Z')");
    if (c.rateItem >= 1 && c.rateItem < kRateItemCount) {
        AddCondition(query.sql, hasWhere, "(FPSL = ?)");
        params.push_back(std::int64_t{kRates[c.rateItem]});
    }
    query.sql += kOrder;
    return query;
}

bool IsSortableField(const std::string& field) {
    for (const char* name : kSortableFields)
        if (field == name) return true;
    return false;
}

LocalQuery FooterSumsQuery(const LocalQuery& query) {
    static const std::string kAllColumns = "select * from ";
    if (query.empty() || query.sql.rfind(kAllColumns, 0) != 0) return {};
    LocalQuery sums;
    sums.params = query.params;
    // The order (and a title sort's second key) changes no sum; the rows come from the index that
    // finds the list's rows, which holds both amounts, without reading the table. The count comes
    // with them: the list opens without counting its rows, which would read the same entries again.
    const std::size_t order = query.sql.rfind(kOrder);
    sums.sql = "select sum(FPJE), sum(FPSE), count(*) from " +
               query.sql.substr(kAllColumns.size(), order == std::string::npos ? std::string::npos : order - kAllColumns.size());
    return sums;
}

LocalQuery SortedQuery(const LocalQuery& query, const std::string& field, bool ascending) {
    if (query.empty() || !IsSortableField(field)) return {};
    LocalQuery sorted = query;
    sorted.sql += "," + field + (ascending ? " ASC" : " DESC");
    return sorted;
}

std::string DeletionMonthText(int year, int month) { return std::to_string(year) + std::to_string(month); }

std::string DeletionResultMessage(int result) {
    switch (result) {
    case 1: return "删除成功";
    case 2: return "发票不存在";
    case 3: return "发票不属于本月认证相符发票";
    case 4: return "其它异常";
    default: return "连接服务器失败或此服务未开通";
    }
}

}  // namespace velto::query
