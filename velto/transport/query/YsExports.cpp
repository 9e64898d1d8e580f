/*
 * Turns the transport query result into the bytes of a text or XML file. YsExportRows first copies
 * the dataset into plain rows and cuts the stored times down to dates; YsTextExport or YsXmlExport
 * then formats those rows without touching the database. Both build UTF-8 text with plain line
 * feeds and leave line ends and encoding to FileBytes as the last step.
 */
#include "velto/transport/query/YsExports.h"

#include <cstdio>

#include "platform/db/DataSet.h"
#include "platform/text/TextCodec.h"
#include "platform/text/XmlText.h"

namespace velto::transport {

std::string YsAmountText(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

bool YsStoredDate(const std::string& stored, int& year, int& month, int& day) {
    // A caller that ignores the result, as YsExportRows does for KPRQ, gets 0, 0, 0 for an
    // unreadable date, which Ymd prints as 00000000.
    year = month = day = 0;
    if (stored.size() < 10 || stored[4] != '-' || stored[7] != '-') return false;
    // With the digits checked here, std::stoi below cannot throw. The shape is all that is tested,
    // so 2019-13-40 passes.
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (stored[static_cast<std::size_t>(i)] < '0' || stored[static_cast<std::size_t>(i)] > '9') return false;
    year = std::stoi(stored.substr(0, 4));
    month = std::stoi(stored.substr(5, 2));
    day = std::stoi(stored.substr(8, 2));
    return true;
}

std::vector<YsExportRow> YsExportRows(platform::db::DataSet& rows) {
    std::vector<YsExportRow> out;
    if (!rows.Active() || rows.IsEmpty()) return out;
    out.reserve(static_cast<std::size_t>(rows.RecordCount()));
    for (rows.First(); !rows.Eof(); rows.Next()) {
        YsExportRow row;
        row.code = rows.AsString("FPDM");
        row.number = rows.AsString("FPHM");
        row.shipper = rows.AsString("FHR");
        row.carrier = rows.AsString("CYR");
        YsStoredDate(rows.AsString("KPRQ"), row.year, row.month, row.day);
        row.amount = rows.IsNull("YFXJ") ? std::string() : YsAmountText(rows.AsFloat("YFXJ"));
        int y = 0, m = 0, d = 0;
        // A null or malformed RZSJ leaves the date empty, and both exports then print 待认证 in its
        // place.
        if (YsStoredDate(rows.AsString("RZSJ"), y, m, d)) row.certificationDate = rows.AsString("RZSJ").substr(0, 10);
        out.push_back(std::move(row));
    }
    rows.First();
    return out;
}

namespace {

// Element text, with '"' as "&quot;" as these exports have always written it.
std::string Escaped(const std::string& text) {
    std::string out;
    // Quotes are replaced after XmlElementText has run, so the ampersand of their entity does not
    // go through it.
    for (char ch : platform::text::XmlElementText(text)) {
        if (ch == '"') out += "&quot;";
        else out += ch;
    }
    return out;
}

std::string Ymd(int year, int month, int day) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02d", year, month, day);
    return text;
}

// "\n" of the formats becomes CR LF; the text becomes GBK.
std::string FileBytes(const std::string& utf8) {
    std::string crlf;
    crlf.reserve(utf8.size() + utf8.size() / 16);
    for (char ch : utf8) {
        // The CR is added while the text is still UTF-8, where a line feed byte is never part of
        // another character. A line feed inside a field value gets one too.
        if (ch == '\n') crlf += '\r';
        crlf += ch;
    }
    return platform::text::Utf8ToGbk(crlf);
}

}  // namespace

std::string YsTextExport(const std::vector<YsExportRow>& rows) {
    std::string text;
    int number = 0;
    for (const YsExportRow& r : rows) {
        ++number;
        text += "  编号:\"" + std::to_string(number) + "\"  机打代码:" + r.code + "  机打号码:" + r.number +
                "  购方税号:" + r.shipper + "  销方税号:" + r.carrier + "  开票日期:" + Ymd(r.year, r.month, r.day) +
                "  价税合计:" + r.amount;
        text += r.certificationDate.empty() ? "  认证状态：待认证\n" : "  认证日期:" + r.certificationDate + "\n";
    }
    return FileBytes(text);
}

std::string YsXmlExport(const YsExportHeader& h, const std::vector<YsExportRow>& rows) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"GBK\" ?>\n<!-- DOCTYPE RZ00100 SYSTEM \"RZ00102.dtd\" -->\n<body>\n<head>\n"
                      "  <code>RZ00102</code>\n  <title>机动车发票导出数据</title>\n  <nsr>" +
                      Escaped(h.taxpayer) + "</nsr>\n  <qymc>" + Escaped(h.name) + "</qymc>\n  <scrq>" + Ymd(h.year, h.month, h.day) +
                      "</scrq>\n  <rows>" + std::to_string(rows.size()) + "</rows>\n</head>\n<data>\n";
    int number = 0;
    for (const YsExportRow& r : rows) {
        ++number;
        // A character that XML cannot hold is reported together with the code and number of its
        // row, so the invoice can be found among many.
        try {
            xml += "  <row id=\"" + std::to_string(number) + "\">\n    <dm>" + Escaped(r.code) + "</dm>\n    <hm>" + Escaped(r.number) +
                   "</hm>\n    <fh>" + Escaped(r.shipper) + "</fh>\n    <sh>" + Escaped(r.carrier) + "</sh>\n    <kr>" +
                   Ymd(r.year, r.month, r.day) + "</kr>\n    <yf>" + Escaped(r.amount) + "</yf>\n    <rq>" +
                   (r.certificationDate.empty() ? std::string("待认证") : Escaped(r.certificationDate)) + "</rq>\n  </row>\n";
        } catch (const platform::text::XmlCharacterError& error) {
            platform::text::ThrowForRecord(error, r.code + " " + r.number);
        }
    }
    xml += "</data>\n</body>";
    return FileBytes(xml);
}

// A name already typed with its ending gets a second one: a.xml becomes a.xml.xml.
std::string YsExportPath(const std::string& chosen, bool xml) { return chosen + (xml ? ".xml" : ".txt"); }

std::string YsExportDoneMessage(const std::string& path, int count) {
    return "认证数据已传出到文件" + path + "，\n共传出相符的机动车发票认证数据 " + std::to_string(count) + " 条。";
}

}  // namespace velto::transport
