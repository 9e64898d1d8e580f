// The RZ00102 declaration export writer.
#include "velto/results/files/Rz00102File.h"

#include <cstdio>

#include "platform/text/TextCodec.h"
#include "platform/text/XmlText.h"
#include "velto/records/CipherText.h"
#include "velto/records/TextRoutines.h"

namespace velto::results {
namespace {

// Builds the declaration export in one UTF-8 string and converts the finished text to GBK in a
// single call. WriteRz00102 writes the head first, then one numbered block per row, and closes the
// body without a line end. Row texts go through Value, which turns an empty text into "(null)" and
// escapes the rest; head texts are only escaped, so an empty name there gives an empty element.
// Dates are formatted by Date from separate year, month and day numbers.
std::string Value(const std::string& text) { return text.empty() ? "(null)" : velto::scan::XmlEscapeBatchText(text); }

// The format must take exactly three int values, in the order year, month, day. For 2024, 3, 5 the
// compact format gives "20240305" and the dashed one "2024-03-05"; a date left at zeros comes out
// as "00000000".
std::string Date(const char* format, int year, int month, int day) {
    char text[32];
    std::snprintf(text, sizeof text, format, year, month, day);
    return text;
}

}  // namespace

std::string WriteRz00102(const DeclarationHead& head, const std::vector<DeclarationRow>& rows) {
    std::string out;
    auto line = [&out](const std::string& text) { out += text + "\r\n"; };
    line("<?xml version=\"1.0\" encoding=\"GBK\" ?>");
    line("<!-- DOCTYPE RZ00100 SYSTEM \"RZ00102.dtd\" -->");
    line("<body>");
    line("<head>");
    line("  <code>RZ00102</code>");
    line("  <title>" + velto::scan::XmlEscapeBatchText(head.title) + "</title>");
    line("  <nsr>" + velto::scan::XmlEscapeBatchText(head.nsr) + "</nsr>");
    line("  <qymc>" + velto::scan::XmlEscapeBatchText(head.qymc) + "</qymc>");
    line("  <scrq>" + Date("%04d%02d%02d", head.year, head.month, head.day) + "</scrq>");
    // The count is the caller's figure and is not compared with rows.size(), so the caller must
    // keep the two equal.
    line("  <rows>" + std::to_string(head.rows) + "</rows>");
    line("</head>");
    line("<data>");
    int id = 0;
    for (const DeclarationRow& row : rows) {
        line("  <row id=\"" + std::to_string(++id) + "\">");
        // A character the file cannot carry is reported together with the row's fpdm and fphm, so
        // the user can find the invoice. The head texts are escaped outside this block, and an
        // error there passes on without a record name.
        try {
            line("    <dm>" + Value(row.fpdm) + "</dm>");
            line("    <hm>" + Value(row.fphm) + "</hm>");
            line("    <gf>" + Value(row.fpgf) + "</gf>");
            line("    <xf>" + Value(row.fpxf) + "</xf>");
            line("    <kr>" + Date("%04d%02d%02d", row.year, row.month, row.day) + "</kr>");
            line("    <je>" + Value(row.fpje) + "</je>");
            line("    <se>" + Value(row.fpse) + "</se>");
        } catch (const platform::text::XmlCharacterError& error) {
            platform::text::ThrowForRecord(error, row.fpdm + " " + row.fphm);
        }
        line("    <rq>" + Date("%04d-%02d-%02d", row.rzYear, row.rzMonth, row.rzDay) + "</rq>");
        line("  </row>");
    }
    line("</data>");
    out += "</body>";
    return platform::text::Utf8ToGbk(out);
}

}  // namespace velto::results
