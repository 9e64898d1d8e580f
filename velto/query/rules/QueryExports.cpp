// Writers of the query window's XML and text exports.
#include "velto/query/rules/QueryExports.h"

#include <cstdio>

#include "platform/text/TextCodec.h"
#include "platform/text/XmlText.h"

namespace velto::query {

namespace {

constexpr char kLineEnd[] = "\r\n";

std::string Escaped(const std::string& text) { return platform::text::XmlElementText(text); }

// Used for the names only: an empty one is written as a single space, so its element or text
// column is never empty.
std::string OrBlank(const std::string& text) { return text.empty() ? std::string(" ") : text; }

// Zero-padded to eight digits: 2019, 8, 5 gives "20190805".
std::string Ymd(int year, int month, int day) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02d", year, month, day);
    return text;
}

// Only the value is escaped; indent and name go in as they are, so they must be literals that are
// already valid XML.
std::string Element(const char* indent, const char* name, const std::string& value) {
    return std::string(indent) + "<" + name + ">" + Escaped(value) + "</" + name + ">" + kLineEnd;
}

}  // namespace

// Fifteen digits hide the binary rounding of a double: 0.1 + 0.2 prints as "0.3", where seventeen
// digits would show the error. Trailing zeros are dropped, and values from 1e15 on switch to
// exponent form.
std::string ExportAmountText(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

// The text is put together in UTF-8 and converted once at the end, so values and literals share
// one encoding until then. The encoding named in the XML declaration must stay the one of that
// final conversion.
std::string QueryXmlExport(const ExportHeader& header, const std::vector<ExportRow>& rows) {
    std::string xml;
    xml += std::string("<?xml version=\"1.0\" encoding=\"GBK\" ?>") + kLineEnd;
    xml += std::string("<!-- DOCTYPE RZ00100 SYSTEM \"RZ00102.dtd\" -->") + kLineEnd;
    xml += std::string("<body>") + kLineEnd;
    xml += std::string("<head>") + kLineEnd;
    xml += Element("  ", "code", "RZ00102");
    xml += Element("  ", "title", "增值税专用发票抵扣联信息导出数据");
    // The head is written outside the try block below, so an XmlCharacterError from the taxpayer
    // number or name reaches the caller without a record attached.
    xml += Element("  ", "nsr", header.taxpayer);
    xml += Element("  ", "qymc", header.name);
    xml += Element("  ", "scrq", Ymd(header.year, header.month, header.day));
    xml += Element("  ", "rows", std::to_string(rows.size()));
    xml += std::string("</head>") + kLineEnd;
    xml += std::string("<data>") + kLineEnd;
    int id = 0;
    for (const ExportRow& row : rows) {
        // The try block encloses one row at a time, so that a character XML cannot carry is
        // reported with the code and number of the invoice it came from.
        try {
            // Row ids start at 1 and follow the order of the rows passed in.
            xml += "  <row id=\"" + std::to_string(++id) + "\">" + kLineEnd;
            xml += Element("    ", "dm", row.code);
            xml += Element("    ", "hm", row.number);
            xml += Element("    ", "gf", row.buyerId);
            xml += Element("    ", "gfmc", OrBlank(row.buyerName));
            xml += Element("    ", "xf", row.sellerId);
            xml += Element("    ", "xfmc", OrBlank(row.sellerName));
            xml += Element("    ", "kr", Ymd(row.year, row.month, row.day));
            xml += Element("    ", "je", ExportAmountText(row.amount));
            xml += Element("    ", "se", ExportAmountText(row.tax));
            // The element is written for pending invoices too, with a text in place of the date,
            // so a reader must not expect a date here in every row.
            xml += Element("    ", "rq", row.certificationDate.empty() ? std::string("待认证") : row.certificationDate);
            xml += std::string("  </row>") + kLineEnd;
        } catch (const platform::text::XmlCharacterError& error) {
            platform::text::ThrowForRecord(error, row.code + " " + row.number);
        }
    }
    xml += std::string("</data>") + kLineEnd;
    xml += "</body>";
    return platform::text::Utf8ToGbk(xml);
}

// Values go in unescaped because this is plain text. There is no heading line, so an empty list
// gives an empty result.
std::string QueryTextExport(const std::vector<ExportRow>& rows) {
    std::string text;
    int id = 0;
    for (const ExportRow& row : rows) {
        text += "  编号:\"" + std::to_string(++id) + "\"  代码:" + row.code + "  号码:" + row.number + "  购方:" +
                row.buyerId + "  购方名称:" + OrBlank(row.buyerName) + "  销方:" + row.sellerId + "  销方名称:" +
                OrBlank(row.sellerName) + "  开票日期:" + Ymd(row.year, row.month, row.day) + "  金额:" +
                ExportAmountText(row.amount) + "  税额:" + ExportAmountText(row.tax);
        // For a pending invoice the label changes along with the value, from a date label to a
        // status label.
        text += row.certificationDate.empty() ? std::string("  认证状态：待认证") : "  认证日期:" + row.certificationDate;
        text += kLineEnd;
    }
    return platform::text::Utf8ToGbk(text);
}

// The count is taken from the caller as given; nothing here compares it with the rows written.
std::string ExportDoneMessage(const std::string& path, int count) {
    return "认证数据已传出到文件" + path + "，\n共传出相符的专用发票认证数据 " + std::to_string(count) + " 条。";
}

}  // namespace velto::query
