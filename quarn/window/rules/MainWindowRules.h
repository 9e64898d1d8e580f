// The main window's texts and start values: the taxpayer line, the selection month, the invoice-date
// range at first show, the selection device of config.ini, and the notices of the workspace opening.
#pragma once

#include <string>

namespace quarn {

struct TaxpayerLine {
    std::string text;  // "税号：N | 名称：name", the name cut to 10 characters + "..."
    std::string hint;  // the full name when it was cut, else empty
};
TaxpayerLine MakeTaxpayerLine(const std::string& nsrsbh, const std::string& name);

// "yyyymm" as "yyyy年mm月" (the first four characters, "年", the fifth and sixth, "月").
std::string MonthText(const std::string& skssq);

// The invoice-date range the first show sets from the stored period.
struct StartRange {
    bool fromStoredPeriod = false;  // a stored refund month was found
    std::string start;              // "yyyy-mm-dd"
    std::string end;                // "yyyy-mm-dd"
    std::string monthLabel;         // "勾选月份：" + month text, when from the stored period
};
// `today` is "yyyy-mm-dd". Stored start and end win over the period's first day and today.
StartRange MakeStartRange(const std::string& dbSkssq, const std::string& dbKprqq, const std::string& dbKprqz,
                          const std::string& today);

// The selection device from the trimmed value of "mrsb": "1" the scanner, anything else the scan gun.
enum class SelectionDevice { ScanGun, Scanner };
SelectionDevice DeviceFromSetting(const std::string& value);
const char* SettingOfDevice(SelectionDevice device);

// The check "yyyymm" with a month 01-12, for a period read from the database before it is used.
bool IsPeriodText(const std::string& skssq);

}  // namespace quarn
