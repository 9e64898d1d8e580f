// The RZ00100 batch file writer and its value rules.
#include "velto/results/files/Rz00100File.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "platform/text/TextCodec.h"
#include "platform/text/XmlText.h"
#include "velto/records/CipherText.h"
#include "velto/records/TextRoutines.h"

namespace velto::results {
namespace {

// Blanks and control characters off both ends, as the stored texts are trimmed before writing.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
    return text;
}

std::string Escape(std::string_view text) { return velto::scan::XmlEscapeBatchText(text); }

// Pads with zeros to the form YYYYMMDD: 2024, 3, 5 gives "20240305".
std::string Date8(int year, int month, int day) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02d", year, month, day);
    return text;
}

// A decimal text in exponent form ("1.2E-4", "-3e+2") written out in plain decimals with every digit
// kept; nullopt when the text is not such a number.
std::optional<std::string> ExpandExponent(std::string_view text) {
    // Works on the digits as text, so no binary rounding can creep in: the digits are gathered
    // without the point, then the point is set again at its old place plus the exponent.
    std::size_t at = text.find_first_of("eE");
    if (at == std::string_view::npos) return std::nullopt;
    std::string_view mantissa = text.substr(0, at);
    std::string_view exponentText = text.substr(at + 1);
    bool negative = false;
    if (!mantissa.empty() && (mantissa.front() == '-' || mantissa.front() == '+')) {
        negative = mantissa.front() == '-';
        mantissa.remove_prefix(1);
    }
    std::string digits;
    long pointAt = -1;
    for (char c : mantissa) {
        // Only the first point is taken as the decimal point; a second one fails the digit test
        // and the text is refused.
        if (c == '.' && pointAt < 0) {
            pointAt = static_cast<long>(digits.size());
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            digits += c;
        } else {
            return std::nullopt;
        }
    }
    // Six characters at most keep the exponent within long and limit how many zeros can be added
    // below.
    if (digits.empty() || exponentText.empty() || exponentText.size() > 6) return std::nullopt;
    std::size_t expStart = (exponentText.front() == '-' || exponentText.front() == '+') ? 1 : 0;
    if (expStart == exponentText.size()) return std::nullopt;
    for (char c : exponentText.substr(expStart))
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    const long exponent = std::strtol(std::string(exponentText).c_str(), nullptr, 10);
    if (pointAt < 0) pointAt = static_cast<long>(digits.size());
    const long newPoint = pointAt + exponent;
    std::string result;
    // "1.2E-4" has digits "12" with the point at 1, so the new point is -3 and three zeros go in
    // front: "0.00012".
    if (newPoint <= 0) {
        result = "0." + std::string(static_cast<std::size_t>(-newPoint), '0') + digits;
    } else if (newPoint >= static_cast<long>(digits.size())) {
        // "-3e+2" has digits "3" with the point at 1, so the new point is 3 and two zeros follow:
        // "300", with the sign put back at the end.
        result = digits + std::string(static_cast<std::size_t>(newPoint - static_cast<long>(digits.size())), '0');
    } else {
        // The point falls inside the digits: "1.25e1" moves it from 1 to 2 and gives "12.5".
        result = digits.substr(0, static_cast<std::size_t>(newPoint)) + "." + digits.substr(static_cast<std::size_t>(newPoint));
    }
    // Leading zeros of the integer part go, one stays.
    std::size_t zeros = 0;
    while (zeros + 1 < result.size() && result[zeros] == '0' && result[zeros + 1] != '.') ++zeros;
    // "0.05E2" arrives here as "005" and leaves as "5", while the zero in front of a point, as in
    // "0.5", is kept.
    result.erase(0, zeros);
    return negative ? "-" + result : result;
}

}  // namespace

// Brings an amount to exactly two decimals by cutting or padding the text, without rounding: "12"
// becomes "12.00", "12.5" becomes "12.50" and "12.345" becomes "12.34". Exponent forms are written
// out first, since their point isn't where the decimals start.
std::string FormatBatchAmount(std::string_view text) {
    std::string amount(Trim(text));
    if (auto plain = ExpandExponent(amount)) amount = *plain;
    const std::size_t point = amount.find('.');
    if (point == std::string::npos) return amount + ".00";
    std::string decimals = amount.substr(point + 1, 2);
    decimals.resize(2, '0');
    return amount.substr(0, point + 1) + decimals;
}

// Quantities keep their own number of decimals. Only a negative exponent is written out, "5E-3"
// becoming "0.005"; other texts, and those ExpandExponent() refuses, are just trimmed.
std::string FormatBatchQuantity(std::string_view text) {
    const std::string_view quantity = Trim(text);
    if (quantity.find("E-") != std::string_view::npos || quantity.find("e-") != std::string_view::npos)
        if (auto plain = ExpandExponent(quantity)) return *plain;
    return std::string(quantity);
}

bool IsGoodsListMark(std::string_view qdBz) { return Trim(qdBz) == "Y"; }

// Returns text that is already escaped. Without a goods list hzmw is ignored; with one, the cipher
// is first rewritten as hexadecimal digits in place and hzmw is appended to it.
std::string BatchCipherText(std::string_view fpmw, std::string_view hzmw, bool goodsList) {
    std::string cipher(Trim(fpmw));
    if (!goodsList) return Escape(cipher);
    velto::scan::CipherToHexDigits(cipher);
    // HZMW is hexadecimal digits; escaping leaves those as they are and keeps the file well-formed
    // whatever a stored row holds.
    return Escape(cipher + std::string(Trim(hzmw)));
}

// With a file attached, the buffer is written out once it passes 1 MiB, so a large batch doesn't
// pile up in memory; without one it keeps growing for Bytes(). The flush result isn't looked at
// here, since failed_ remembers it for the next Flush() call.
void Rz00100Writer::Text(std::string_view utf8) {
    bytes_.append(utf8);
    if (file_ && bytes_.size() > (1u << 20)) Flush();
}

void Rz00100Writer::Line(std::string_view utf8) {
    bytes_.append(utf8);
    bytes_.append("\r\n");
    if (file_ && bytes_.size() > (1u << 20)) Flush();
}

// Opens body and data, which Tail() closes, so the order is Head(), the rows, Tail(). The row
// count is taken from head.rows and not counted by the writer, so the caller has to make it match.
// The text is still UTF-8 here and becomes the declared GBK on output.
void Rz00100Writer::Head(const BatchHead& head) {
    Line("<?xml version=\"1.0\" encoding=\"GBK\" ?>");
    Line("<!-- DOCTYPE RZ00100 SYSTEM \"RZ00100.dtd\" -->");
    Line("<body>");
    Line("  <head>");
    Line("  <code>RZ00100</code>");
    Line("  <title>增值税专用发票抵扣联信息企业采集待认证数据</title>");
    Line("  <nsr>" + Escape(head.nsr) + "</nsr>");
    Line("  <qymc>" + Escape(head.qymc) + "</qymc>");
    Line("  <scrq>" + Date8(head.year, head.month, head.day) + "</scrq>");
    Line("  <rows>" + std::to_string(head.rows) + "</rows>");
    Line("  </head>");
    Line(" <data>");
}

// The row is built in a local string and handed to Text() last, so a character that XML doesn't
// allow leaves no half row in the buffer. The handler adds the invoice's code and number to the
// error, telling which record to look at.
void Rz00100Writer::Row(int id, const BatchInvoice& v) try {
    const bool goodsList = IsGoodsListMark(v.qdBz);
    std::string row;
    row.reserve(1024);
    // Writes the value as it is, so texts must be escaped by the caller; dates, counts and fixed
    // marks need no escaping.
    auto element = [&row](const char* indent, const char* name, const std::string& value) {
        row.append(indent).append("<").append(name).append(">").append(value);
        row.append("</").append(name).append(">\r\n");
    };
    row.append("  <row id=\"").append(std::to_string(id)).append("\">\r\n");
    element("    ", "dm", Escape(Trim(v.fpdm)));
    element("    ", "hm", Escape(Trim(v.fphm)));
    element("    ", "gf", Escape(Trim(v.fpgf)));
    element("    ", "xf", Escape(Trim(v.fpxf)));
    element("    ", "kr", Date8(v.year, v.month, v.day));
    element("    ", "je", Escape(FormatBatchAmount(v.fpje)));
    element("    ", "se", Escape(FormatBatchAmount(v.fpse)));
    // Already escaped by BatchCipherText(); a second Escape() would turn "&amp;" into "&amp;amp;".
    element("    ", "mw", BatchCipherText(v.fpmw, v.hzmw, goodsList));
    element("    ", "sy", Escape(v.fpid));
    element("    ", "bb", "01");
    element("    ", "mytx", Escape(Trim(v.mytx)));
    element("    ", "jqbh", Escape(v.jqbh));
    if (goodsList) {
        // A missing name still gets its element, only empty, so the set of elements is the same in
        // each goods list row.
        element("    ", "xfmc", v.xfmc ? Escape(Trim(*v.xfmc)) : std::string());
        element("    ", "gfmc", v.gfmc ? Escape(Trim(*v.gfmc)) : std::string());
        element("    ", "hzfw", "Y");
        // Equals the number of wpxx blocks below, whose ids run from 1 up to it.
        element("    ", "wphs", std::to_string(v.lines.size()));
        int n = 0;
        for (const BatchGoodsLine& line : v.lines) {
            row.append("    <wpxx id=\"").append(std::to_string(++n)).append("\">\r\n");
            element("      ", "wpmc", Escape(Trim(line.name)));
            element("      ", "wpdw", line.unit ? Escape(Trim(*line.unit)) : std::string());
            element("      ", "wpsl", line.quantity ? Escape(FormatBatchQuantity(*line.quantity)) : std::string());
            row.append("    </wpxx>\r\n");
        }
    }
    row.append("  </row>\r\n");
    Text(row);
} catch (const platform::text::XmlCharacterError& error) {
    platform::text::ThrowForRecord(error, v.fpdm + " " + v.fphm);
}

// Doesn't force a flush: with a file attached, what is still buffered waits for the next Flush().
void Rz00100Writer::Tail() {
    Line("</data>");
    Text("</body>");
}

// Returns whether all output so far succeeded; one failure stays in failed_ and later calls report
// it too. Without a file the buffer is left untouched for Bytes().
bool Rz00100Writer::Flush() {
    if (!file_) return !failed_;
    if (!bytes_.empty()) {
        // Conversion takes the whole buffer, and flushing happens only after a complete append, so
        // a multi-byte character isn't split between two conversions as long as callers pass whole
        // characters.
        const std::string gbk = platform::text::Utf8ToGbk(bytes_);
        if (std::fwrite(gbk.data(), 1, gbk.size(), file_) != gbk.size()) failed_ = true;
        bytes_.clear();
    }
    if (std::fflush(file_) != 0) failed_ = true;
    return !failed_;
}

// Builds the batch in memory and converts it to GBK once at the end. Row ids start at 1 in the
// order of invoices, and head.rows should equal their number.
std::string WriteRz00100(const BatchHead& head, const std::vector<BatchInvoice>& invoices) {
    Rz00100Writer writer;
    writer.Head(head);
    int id = 0;
    for (const BatchInvoice& invoice : invoices) writer.Row(++id, invoice);
    writer.Tail();
    return platform::text::Utf8ToGbk(writer.Bytes());
}

}  // namespace velto::results
