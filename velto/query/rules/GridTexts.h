// What the certification query grid shows for its coded columns, the texts its Excel export writes,
// the guard that lets a correction change only the jiao and fen of an amount or tax, and the trimming
// of typed criteria.
#pragma once

#include <array>
#include <string>

namespace velto::query {

enum class CellColour { Default, Green, Olive, Grey, Red };

struct CellLook {
    std::string text;
    CellColour colour = CellColour::Default;
};

// The grid's columns in order (field names); "dp" is never shown.
inline constexpr std::array<const char*, 20> kGridFields = {
    "FPLX", "GDZC", "RZJG", "FPDM", "FPHM", "FPRQ", "FPXF", "XF_QYMC", "FPJE", "FPSL",
    "FPSE", "RZSJ", "RZYF", "LRSJ", "TJCS", "FPGF", "GF_QYMC", "FPMW", "dp",  "QD_BZ"};
inline constexpr std::array<const char*, 20> kGridTitles = {
    "发票类型", "固定资产", "认证结果", "发票代码", "发票号码", "开票日期", "销货方税务登记号",
    "销货方名称", "金额合计", "税率", "税额合计", "认证时间", "认证月份", "录入时间", "提交次数",
    "购货方税务登记号", "购货方名称", "密文", "局端丢票", "清单"};

// RZJG: the result text and its colour (green passed, olive pending, grey 7 to 9, red failures).
CellLook ResultCell(long long code);
// RZYF: "%d年%02d月" of a month code from 1600 on; empty below.
std::string MonthCellText(long long code);
// FPSL: "17%" for a positive rate, empty otherwise.
std::string RateCellText(double rate);
// FPLX: "废旧物资" (F), "普通发票" (P), "专用发票" (anything else), in green.
CellLook TypeCell(const std::string& type);
// QD_BZ: "查看清单" for "Y", empty otherwise.
std::string GoodsCellText(const std::string& mark);

// The Excel export: 18 fixed titles (the grid's columns but "局端丢票" and "清单"), and the cell
// rules that differ from the field's text.
inline constexpr std::size_t kExcelColumnCount = 18;
extern const std::array<const char*, kExcelColumnCount> ExcelColumnTitles;
// Sheet column 1: "Z" "专用发票", "F" "废旧物资", "P" "普通发票", anything else empty.
std::string ExcelTypeText(const std::string& type);
// Sheet column 3: 255 "待认证", 101/103/104/105/106 their texts, 0-9 the result texts, other values
// above 9 "认证未通过", below 0 empty.
std::string ExcelResultText(long long code);
// Sheet column 13, built from the certification time text: "2019-08-15 10:00:00" gives "2019年08月",
// an empty time "年月".
std::string ExcelMonthText(const std::string& certificationTime);

// Amount and tax corrections: only the part after the decimal point may change.
enum class AmountEdit { Accepted, WholePartChanged, NotANumber };
AmountEdit CheckAmountEdit(const std::string& oldText, const std::string& newText);

// A typed criterion without leading and trailing blanks and control characters.
std::string TrimCriterion(const std::string& text);

}  // namespace velto::query
