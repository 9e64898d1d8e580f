// The local query of the transport invoice query window over RZ_YSFP_MX: its criteria as a value
// record, the statement they make (every typed text and date a bound value; the number search matches
// the typed text literally), the title sort, and the grid's texts, colours and titles.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/db/DbValue.h"

namespace velto::transport {

struct YsDate {
    int year = 2000, month = 1, day = 1;
};
YsDate NextDay(YsDate date);
std::string DateText(YsDate date);  // "yyyy-mm-dd"

// Month code of the certification month: (year - 1900) * 16 + month (August 2019 is 1912).
int YsMonthCode(int year, int month);

struct YsCriteria {
    bool motorVehicle = false;  // fplx "04" only, else every other type
    bool numberPage = false;    // page "发票号码" chosen
    std::string number;         // searched anywhere in fphm, literally
    bool passed = false;        // "认证通过"
    bool failed = false;        // "认证未通过"
    bool byMonth = false;       // "按认证月份" (else "按认证时间")
    int year = 2000, month = 1;
    bool fromTicked = true, toTicked = true;
    YsDate from, to;
};

struct YsQuery {
    std::string sql;
    std::vector<platform::db::DbValue> params;  // bound in order
    bool empty() const { return sql.empty(); }
};

// The SELECT of the criteria. The to-date is inclusive (rows before the following day); with
// "认证未通过" ticked a row also qualifies by its entry time in the same range.
YsQuery BuildYsQuery(const YsCriteria& criteria);

// The last query ordered by `field`; empty for a column without a title button or before any query.
YsQuery SortedYsQuery(const YsQuery& query, const std::string& field, bool ascending);

// Grid columns, in order, by field name.
inline constexpr const char* kYsFields[17] = {"rzjg", "fplx", "fpdm", "fphm", "fhr",  "shr",  "yfxj", "cyr", "kprq",
                                              "rzsj", "tjcs", "kpdw", "kjse", "zgsw", "dkdw", "jqbh", "skm"};
// Column titles of the freight or motor-vehicle layout.
std::vector<std::string> YsColumnTitles(bool motorVehicle);
// Whether a column is hidden in the layout (shr and dkdw for motor vehicles).
bool YsColumnHidden(bool motorVehicle, int column);

struct Rgb {
    int red = 0, green = 0, blue = 0;
    bool operator==(const Rgb&) const = default;
};
struct ResultLook {
    std::string text;  // empty for a negative value
    Rgb colour;
};
// Text and colour of an rzjg value: 255 is "待认证", other values above 9 "认证未通过".
ResultLook CertResultLook(int rzjg);
// "01" 自开, "08" 增值税自开, "09" 增值税代开, "04" 机动车, any other 代开.
std::string FplxDisplayText(const std::string& fplx);

// The correction of passed amounts and taxes may change only the jiao and fen.
enum class CorrectionCheck { Accept, IntegerChanged, NotANumber };
CorrectionCheck CheckDecimalCorrection(const std::string& oldText, const std::string& newText);
// "金额修正只允许修改小数部分。" (amount) or "税额修正只允许修改小数部分。" (tax).
std::string CorrectionRefusal(bool taxColumn);

// Status line after a local query.
std::string YsQueryStatusText(int count, double amountTotal);

}  // namespace velto::transport
