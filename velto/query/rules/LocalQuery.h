// The local query of the certification query window: its criteria as a value record, the statement
// they make (every typed text, code, key and department a bound value, so no typed text changes the
// statement's form), the title sort, and the one invoice of the deletion mode.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/db/DbValue.h"

namespace velto::query {

struct Date {
    int year = 2000, month = 1, day = 1;
};
// The day after `date`.
Date NextDay(Date date);
// "yyyy-mm-dd".
std::string DateText(Date date);

enum class CriteriaPage { ResultTime = 0, CodeNumber = 1, Seller = 2 };

// Items of the tax-rate list: "全部", an empty item (rate 0), then the rates.
inline constexpr const char* kRateItems[] = {"全部", "", "17%", "16%", "13%", "11%", "10%", "9%", "6%", "5%", "4%", "3%"};
inline constexpr int kRateItemCount = 12;

struct QueryCriteria {
    CriteriaPage page = CriteriaPage::ResultTime;
    bool passed = false;   // "认证通过"
    bool failed = false;   // "认证未通过"
    bool pending = false;  // "待认证"
    int rateItem = 0;      // index into kRateItems
    bool byMonth = false;  // "按认证月份" (else "按认证时间")
    bool fromTicked = true, toTicked = true;
    Date from, to;
    int year = 2000, month = 1;
    std::string code, number, numberTo, seller;
};

// The boxes of the pages that are not selected are cleared before the statement is built.
void ClearUnselectedPages(QueryCriteria& criteria);

// Whose invoices the operator may see: all, or only those entered by the operator's department.
struct OperatorScope {
    bool allData = false;  // position 1 of the operator's rights is "Y"
    std::string department;
};
OperatorScope ScopeFromRights(const std::string& rights, const std::string& department);

// The invoice the deletion mode looks for and the month it deletes in.
struct DeletionKey {
    std::string code;    // "0000000000" when none was typed
    std::string number;  // "00000000" when none was typed
    int year = 0, month = 0;
    int monthCode = 0;   // year * 16 + month - 30400
};

struct LocalQuery {
    std::string sql;
    std::vector<platform::db::DbValue> params;  // bound in order
    std::optional<DeletionKey> deletion;
    bool empty() const { return sql.empty(); }
};

// The statement of the criteria, ending in " order by RZJG DESC". In the deletion mode it selects the
// passed invoice of the typed code and number certified in `today`'s month.
LocalQuery BuildLocalQuery(const QueryCriteria& criteria, const OperatorScope& scope, bool deletionMode, Date today);

// The footer's sums of a query's rows (amount, tax) and their number as one aggregate statement over
// the same rows, whatever their order: its first row holds sum(FPJE), sum(FPSE) and count(*). Empty
// for an empty query.
LocalQuery FooterSumsQuery(const LocalQuery& query);

// The fields whose column titles sort the grid.
bool IsSortableField(const std::string& field);
// The last query sorted by RZJG and then by `field`; empty for a field without a sort title.
LocalQuery SortedQuery(const LocalQuery& query, const std::string& field, bool ascending);

// The certification-month text the deletion request carries: the year followed by the month without a
// leading zero (August 2019 "20198", December 2019 "201912").
std::string DeletionMonthText(int year, int month);
// The message of a deletion request's result (1 deleted, 2, 3, 4, anything else).
std::string DeletionResultMessage(int result);

}  // namespace velto::query
