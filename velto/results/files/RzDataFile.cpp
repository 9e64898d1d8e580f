// The RZ_Data.XML result list writer.
#include "velto/results/files/RzDataFile.h"

#include <cstdio>

#include "platform/text/TextCodec.h"
#include "platform/text/XmlText.h"
#include "velto/records/CipherText.h"
#include "velto/records/TextRoutines.h"

namespace velto::results {
namespace {

// Builds the result list as a sequence of lines, joins them with CR LF and converts the whole to
// GBK. WriteRzData goes through the rows once, writing their elements and adding up both amounts.
// The head follows the rows because its sentences and totals need the finished sums. Row amounts
// keep their natural form through GeneralNumber, while totals are given two decimals by Fixed2.
std::string Esc(const std::string& text) { return velto::scan::XmlEscapeBatchText(text); }

// Rounds to two decimals, unlike the batch file's amounts, which are cut: 13.5 gives "13.50" and
// 12.567 gives "12.57".
std::string Fixed2(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

}  // namespace

// Fifteen significant digits hide the noise of binary fractions: 0.1 + 0.2 prints as "0.3", not
// "0.30000000000000004". From 1e15 upward the format changes to an exponent ("1e+15").
std::string GeneralNumber(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

std::string WriteRzData(const ResultListHead& head, const std::vector<ResultListRow>& rows) {
    std::vector<std::string> lines = {"<?xml version=\"1.0\" encoding=\"GBK\" ?>",
                                      "<?xml-stylesheet type=\"text/xsl\" href=\"RZ_Data.xslt\"?>", "<body>", "<data>"};
    // The sums stay unrounded doubles until they are printed, so small binary errors vanish in
    // Fixed2 instead of building up from row to row.
    double jeSum = 0, seSum = 0;
    int id = 0;
    for (const ResultListRow& row : rows) {
        jeSum += row.je;
        seSum += row.se;
        lines.push_back("<row>");
        lines.push_back("<id>" + std::to_string(++id) + "</id>");
        // Only the text fields can hold a character that XML forbids, so the numbers are written
        // outside the block. The error is passed on with the row's dm and hm.
        try {
            lines.push_back("<dm>" + Esc(row.dm) + "</dm>");
            lines.push_back("<hm>" + Esc(row.hm) + "</hm>");
            lines.push_back("<gf>" + Esc(row.gf) + "</gf>");
            lines.push_back("<xf>" + Esc(row.xf) + "</xf>");
            lines.push_back("<kr>" + Esc(row.kr) + "</kr>");
        } catch (const platform::text::XmlCharacterError& error) {
            platform::text::ThrowForRecord(error, row.dm + " " + row.hm);
        }
        lines.push_back("<je>" + GeneralNumber(row.je) + "</je>");
        lines.push_back("<se>" + GeneralNumber(row.se) + "</se>");
        lines.push_back("<cs>" + std::to_string(row.cs) + "</cs>");
        lines.push_back("</row>");
    }
    // Both sentences and the rows element use this one count, so they agree with the rows written
    // above.
    const std::string count = std::to_string(rows.size());
    lines.push_back("</data>");
    lines.push_back("<head>");
    lines.push_back("<nsr>" + Esc(head.nsr) + "</nsr>");
    lines.push_back("<qymc>" + Esc(head.qymc) + "</qymc>");
    lines.push_back("<rq>" + Esc(head.period) + "</rq>");
    lines.push_back("<dfs>通过网上认证的增值税专用发票抵扣联发票共" + count + "份。</dfs>");
    lines.push_back("<fs>经过认证，认证相符的专用发票" + count + "份。</fs>");
    lines.push_back("<dse>税额" + Fixed2(seSum) + "。</dse>");
    lines.push_back("<qd>认证详细情况请见本通知所附清单。</qd>");
    lines.push_back("<tbtx>特别提醒：2019年9月起经网上认证方式，认证通过的发票仅认定为抵扣勾选完成，申报抵扣以确认签名结果为准。</tbtx>");
    lines.push_back("<drq>打印日期：" + Esc(head.printDate) + "</drq>");
    lines.push_back("<rows>" + count + "</rows>");
    lines.push_back("<je_sum>" + Fixed2(jeSum) + "</je_sum>");
    lines.push_back("<se_sum>" + Fixed2(seSum) + "</se_sum>");
    lines.push_back("<title>" + Esc(head.title) + "</title>");
    lines.push_back("</head>");
    lines.push_back("</body>");
    std::string out;
    // The separator goes before each line but the first, which leaves no line end after the last.
    for (std::size_t i = 0; i < lines.size(); ++i) out += (i ? "\r\n" : "") + lines[i];
    return platform::text::Utf8ToGbk(out);
}

}  // namespace velto::results
