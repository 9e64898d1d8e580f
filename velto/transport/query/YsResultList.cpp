/*
 * Turns the passed transport invoices of a month or date range into a printable notice.
 * BuildYsListQuery makes the statement, YsListRows copies the opened dataset into plain rows, and
 * YsResultListDocument writes them as XML, asking YsListRowFigures for the amount and tax of each
 * row. The caller opens the dataset between the first two steps and supplies the head texts.
 * Nothing is kept between calls, and text stays UTF-8 until the finished document is converted to
 * GBK.
 */
#include "velto/transport/query/YsResultList.h"

#include <cstdio>
#include <cstdlib>

#include "platform/db/DataSet.h"
#include "platform/text/TextCodec.h"
#include "platform/text/XmlText.h"
#include "velto/records/TextRoutines.h"

namespace velto::transport {

// The parameters must be pushed in the order of the "?" marks in the period condition: one for a
// month, two for a date range.
YsQuery BuildYsListQuery(const YsListCriteria& c, bool motorVehicleOnly) {
    YsQuery q;
    std::string period;
    if (c.byMonth) {
        period = " RZYF = ?";
        q.params.push_back(std::int64_t{YsMonthCode(c.year, c.month)});
    } else {
        // Dates are stored as "yyyy-mm-dd hh:mm:ss": the whole last day is included.
        period = "(RZSJ >= ? AND RZSJ < ?)";
        // With a last day of 2019-08-31 the upper bound is "2019-09-01", so a stored "2019-08-31
        // 23:59:59" still sorts below it and is selected.
        q.params.push_back(DateText(c.first));
        q.params.push_back(DateText(NextDay(c.last)));
    }
    q.sql = "SELECT * FROM RZ_YSFP_MX WHERE " + period + " AND 1 = 1 AND RZJG = 0 ";
    if (motorVehicleOnly) q.sql += "AND fplx = '04' ";
    q.sql += "order by RZSJ,FPDM,FPHM";
    return q;
}

std::string YsListPeriodText(const YsListCriteria& c) {
    if (c.byMonth) {
        char text[64];
        // The remainders hold the numbers to four and two digits, so the text fits the buffer
        // whatever the criteria contain.
        std::snprintf(text, sizeof text, "认证月份：%04d 年 %02d 月", c.year % 10000, c.month % 100);
        return text;
    }
    return "认证日期：" + DateText(c.first) + "至" + DateText(c.last);
}

std::string YsListKindText(const std::string& kind) {
    if (kind == "01") return "货运自开";
    if (kind == "08") return "货运增值税自开";
    if (kind == "09") return "货运增值税代开";
    if (kind == "04") return "机动车";
    return "货运代开";
}

namespace {

// A small negative such as -0.001 is printed by "%.2f" as "-0.00", which is why the text is
// compared after formatting and not the value before it.
std::string Fixed2(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    // "-0.00" reads as the zero it is.
    return std::string(text) == "-0.00" ? "0.00" : text;
}

// The amount text with everything but digits, "." and "-" removed, read as a number.
double CleanNumber(const std::string& text) {
    // "1,234.50" becomes "1234.50" and reads as 1234.5; a text without digits reads as 0.
    std::string kept;
    for (char ch : text)
        if ((ch >= '0' && ch <= '9') || ch == '.' || ch == '-') kept += ch;
    return std::strtod(kept.c_str(), nullptr);
}

}  // namespace

// Kind "01" with "1000.00" shows a tax of "70.00"; kind "04" with 11700 and a tax of 1700 shows
// "10000.00". For "09" the zero test uses the rounded tax, so a stored 0.004 counts as zero and
// the 7 % applies.
YsListFigures YsListRowFigures(const YsListRow& row) {
    YsListFigures f;
    const double amount = CleanNumber(row.amountText);
    const std::string storedTax = Fixed2(row.tax);
    const double storedTaxValue = std::strtod(storedTax.c_str(), nullptr);
    if (row.kind == "08" || row.kind == "04") {
        f.taxText = storedTax;
    } else if (row.kind == "09" && (storedTaxValue > 0.00001 || storedTaxValue < -0.00001)) {
        f.taxText = storedTax;
    } else {
        f.taxText = Fixed2(amount * 0.07);
    }
    // The tax is read back from its printed text, so the tax total adds the figures the reader
    // sees.
    f.tax = std::strtod(f.taxText.c_str(), nullptr);
    if (row.kind == "04") {
        f.amount = row.amount - row.tax;
        f.amountText = Fixed2(f.amount);
    } else {
        f.amount = row.amount;
        f.amountText = Fixed2(amount);
    }
    return f;
}

std::string YsResultListDocument(const YsListHead& head, const std::vector<YsListRow>& rows) {
    auto esc = [](const std::string& text) { return velto::scan::XmlEscapeBatchText(text); };
    std::vector<std::string> lines = {"<?xml version=\"1.0\" encoding=\"GBK\" ?>",
                                      "<?xml-stylesheet type=\"text/xsl\" href=\"YSFP_Data.xslt\"?>", "<body>", "<data>"};
    // The totals grow with the rows, which is why the head element is written after the data.
    double amountSum = 0, taxSum = 0;
    int id = 0;
    for (const YsListRow& row : rows) {
        const YsListFigures f = YsListRowFigures(row);
        amountSum += f.amount;
        taxSum += f.tax;
        lines.push_back("<row>");
        lines.push_back("<id>" + std::to_string(++id) + "</id>");
        try {
            lines.push_back("<dm>" + esc(row.code) + "</dm>");
            lines.push_back("<hm>" + esc(row.number) + "</hm>");
            lines.push_back("<cyr>" + esc(row.carrier) + "</cyr>");
            lines.push_back("<kr>" + esc(row.issueDate) + "</kr>");
        } catch (const platform::text::XmlCharacterError& error) {
            // The error is passed on together with the invoice's code and number, so the message
            // can point to the record holding the character.
            platform::text::ThrowForRecord(error, row.code + " " + row.number);
        }
        lines.push_back("<je>" + f.amountText + "</je>");
        lines.push_back("<se>" + f.taxText + "</se>");
        lines.push_back("<lx>" + YsListKindText(row.kind) + "</lx>");
        lines.push_back("</row>");
    }
    lines.push_back("</data>");
    lines.push_back("<head>");
    lines.push_back("<nsr>" + esc(head.taxpayer) + "</nsr>");
    lines.push_back("<qymc>" + esc(head.name) + "</qymc>");
    lines.push_back("<rq>" + esc(head.period) + "</rq>");
    lines.push_back("<rows>" + std::to_string(rows.size()) + "</rows>");
    lines.push_back("<je_sum>" + Fixed2(amountSum) + "</je_sum>");
    lines.push_back("<se_sum>" + Fixed2(taxSum) + "</se_sum>");
    lines.push_back("<title>" + esc(head.title) + "</title>");
    lines.push_back("<tbtx>特别提醒：2019年9月起经网上认证方式，认证通过的发票仅认定为抵扣勾选完成，申报抵扣以确认签名结果为准。</tbtx>");
    lines.push_back("</head>");
    lines.push_back("</body>");
    std::string out;
    // The line break goes before every line but the first, so the document ends without one.
    for (std::size_t i = 0; i < lines.size(); ++i) out += (i ? "\r\n" : "") + lines[i];
    // The conversion comes last, so the bytes match the GBK encoding named in the first line.
    return platform::text::Utf8ToGbk(out);
}

std::vector<YsListRow> YsListRows(platform::db::DataSet& rows) {
    std::vector<YsListRow> out;
    if (!rows.Active() || rows.IsEmpty()) return out;
    out.reserve(static_cast<std::size_t>(rows.RecordCount()));
    for (rows.First(); !rows.Eof(); rows.Next()) {
        YsListRow row;
        row.code = rows.AsString("FPDM");
        row.number = rows.AsString("FPHM");
        row.carrier = rows.AsString("CYR");
        // Cuts the time of day off: "2019-08-05 00:00:00" becomes "2019-08-05", and a shorter or
        // empty text stays as it is.
        row.issueDate = rows.AsString("KPRQ").substr(0, 10);
        row.kind = rows.AsString("FPLX");
        row.amountText = rows.AsString("YFXJ");
        row.amount = rows.AsFloat("YFXJ");
        row.tax = rows.AsFloat("KJSE");
        out.push_back(std::move(row));
    }
    rows.First();
    return out;
}

}  // namespace velto::transport
