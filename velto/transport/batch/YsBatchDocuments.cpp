// Request documents of the transport batch runs.
#include "velto/transport/batch/YsBatchDocuments.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "platform/db/DbDateTime.h"
#include "platform/text/TextCodec.h"
#include "platform/text/XmlText.h"
#include "velto/records/TextRoutines.h"

namespace velto::transport {

namespace {

using platform::db::DataSet;
using platform::db::DbValue;

// A column the dataset lacks reads as empty text, the same as an empty value, so a query without
// one of the fields still yields an invoice.
std::string Text(const DataSet& d, const char* field) {
    int column = d.FieldIndex(field);
    return column < 0 ? std::string() : platform::db::DbValueText(d.Value(column));
}

// Amounts as plain numbers: 117.5, 100, 0.
std::string Number(const DataSet& d, const char* field) {
    // A missing column and a database null both give "", which keeps "no amount" apart from a
    // stored zero, written as "0".
    int column = d.FieldIndex(field);
    if (column < 0) return {};
    const DbValue& value = d.Value(column);
    if (platform::db::DbIsNull(value)) return {};
    // A value held as text passes through untouched, without rounding or stripping of zeros.
    if (std::holds_alternative<std::string>(value)) return std::get<std::string>(value);
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", platform::db::DbValueNumber(value));
    // Two decimals are printed first and then shortened: 117.5 becomes "117.50" and then "117.5".
    // The decimal point stops the zero loop, so 100 goes from "100.00" to "100." and keeps its own
    // zeros; the next step drops the point.
    std::string s = text;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    // A tiny negative such as -0.001 prints as "-0.00" and shortens to "-0", which must not go out
    // as an amount.
    if (s == "-0") s = "0";
    return s;
}

// Only the value is escaped; the name is written as it stands, so callers must pass a valid
// element name.
void Element(std::string& out, const char* name, const std::string& value) {
    out += '<';
    out += name;
    out += '>';
    out += XmlEscapeText(value);
    out += "</";
    out += name;
    out += '>';
}

// The motor-vehicle tax rate: percent to fraction ("17" -> "0.17"), "**" -> "0.00".
std::string MotorVehicleRate(const std::string& zsl) {
    if (zsl == "**") return "0.00";
    // Conversion errors, including a number too large for a double, become std::invalid_argument,
    // the type BuildYsUploadXml turns into an empty document.
    std::size_t used = 0;
    double value = 0;
    try {
        value = std::stod(zsl, &used);
    } catch (const std::exception&) {
        throw std::invalid_argument("tax rate is not a number");
    }
    while (used < zsl.size() && (zsl[used] == ' ')) ++used;
    // The whole text must be a number apart from trailing blanks: "17 " passes, "17%" does not.
    // The finiteness test is needed because std::stod also accepts "inf" and "nan".
    if (used != zsl.size() || !std::isfinite(value)) throw std::invalid_argument("tax rate is not a number");
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value * 0.01);
    return text;
}

// Runs one invoice's part of a document; a value XML cannot carry is reported with the invoice.
template <class Part>
void ForInvoice(const YsBatchInvoice& inv, Part&& part) {
    // The label is code, blank, number, so the user can find the invoice. Other exceptions pass
    // through unchanged.
    try {
        part();
    } catch (const platform::text::XmlCharacterError& error) {
        platform::text::ThrowForRecord(error, inv.fpdm + " " + inv.fphm);
    }
}

// The builders collect UTF-8 and convert once here, which makes the bytes agree with the GBK
// declaration each of them wrote at the start.
YsDocument Finish(const std::string& utf8, int count) {
    return {platform::text::Utf8ToGbk(utf8), count};
}

// Both result queries share this row. Only the element name of the carrier differs, cyr for the
// posting library and cyrsbh for the platform, and the stored tjcs goes out under the name rzcs.
void QueryRow(std::string& out, const YsBatchInvoice& inv, bool withCyr) {
    Element(out, "fpdm", inv.fpdm);
    Element(out, "fphm", inv.fphm);
    Element(out, withCyr ? "cyr" : "cyrsbh", inv.cyr);
    Element(out, "yfxj", inv.yfxj);
    Element(out, "rzcs", std::to_string(inv.tjcs));
}

}  // namespace

std::string XmlEscapeText(const std::string& text) { return scan::XmlEscapeBatchText(text); }

YsBatchInvoice ReadBatchInvoice(const DataSet& d) {
    YsBatchInvoice inv;
    inv.fplx = Text(d, "fplx");
    inv.fpdm = Text(d, "fpdm");
    inv.fphm = Text(d, "fphm");
    inv.jqbh = Text(d, "jqbh");
    // The date is parsed and printed again, which drops a time of day; text that does not parse
    // leaves kprq empty.
    auto date = platform::db::DbDateTime::Parse(Text(d, "kprq"));
    if (date) {
        char text[16];
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", date->year, date->month, date->day);
        inv.kprq = text;
    }
    inv.zgsw = Text(d, "zgsw");
    inv.skm = Text(d, "skm");
    inv.cyr = Text(d, "cyr");
    inv.sjspr = Text(d, "sjspr");
    inv.dkdw = Text(d, "dkdw");
    inv.clsbh = Text(d, "clsbh");
    inv.zsl = Text(d, "zsl");
    inv.yfxj = Number(d, "yfxj");
    inv.kjse = Number(d, "kjse");
    int tjcs = d.FieldIndex("tjcs");
    // A dataset without the column counts as zero submissions.
    inv.tjcs = tjcs < 0 ? 0 : platform::db::DbValueInteger(d.Value(tjcs));
    return inv;
}

std::vector<YsBatchInvoice> ReadBatchInvoices(DataSet& dataset) {
    std::vector<YsBatchInvoice> invoices;
    // An inactive dataset gives an empty list. Otherwise the loop moves the dataset's own cursor
    // and leaves it on the last row, which matters to a caller that shares the dataset.
    if (!dataset.Active()) return invoices;
    invoices.reserve(static_cast<std::size_t>(dataset.RecordCount()));
    for (int row = 0; row < dataset.RecordCount(); ++row) {
        dataset.MoveTo(row);
        invoices.push_back(ReadBatchInvoice(dataset));
    }
    return invoices;
}

YsDocument BuildYsUploadXml(YsKind kind, const std::vector<YsBatchInvoice>& invoices, const std::string& taxpayer,
                            YsUploadedLists& lists) {
    std::string out = "<?xml version=\"1.0\" encoding=\"GBK\"?><fpmxs version=\"1.0\" workId =\"insertFprzxx\">";
    int count = 0;
    try {
        for (const YsBatchInvoice& inv : invoices) {
            // Invoices of the other kind are skipped, so positions in the lists count only this
            // kind. With kinds HY, JDC, HY, the third invoice becomes entry 1 of the HY lists.
            if (KindOf(inv.fplx) != kind) continue;
            bool motor = inv.fplx == "04";
            // Only motor-vehicle rates are converted to a fraction; every other rate is sent
            // exactly as stored.
            std::string rate = motor ? MotorVehicleRate(inv.zsl) : inv.zsl;
            ForInvoice(inv, [&] {
                out += "<fpmx>";
                Element(out, "fpdm", inv.fpdm);
                Element(out, "fphm", inv.fphm);
                Element(out, "jqbh", inv.jqbh);
                Element(out, "kprq", inv.kprq);
                Element(out, "swjgdm", inv.zgsw);
                Element(out, "skm", inv.skm);
                Element(out, "cyrsbh", inv.cyr);
                // Self-issued freight and motor-vehicle invoices are received by this enterprise itself.
                bool ownReceiver = motor || inv.fplx == "01" || inv.fplx == "02";
                Element(out, "sprsbh", ownReceiver ? taxpayer : inv.sjspr);
                Element(out, "yfxj", inv.yfxj);
                Element(out, "kjse", inv.kjse);
                // For motor vehicles this element carries clsbh instead of dkdw.
                Element(out, "dkdwdm", motor ? inv.clsbh : inv.dkdw);
                Element(out, "fplxdm", inv.fplx);
                Element(out, "sjcjfs", "0");
                Element(out, "bsfs", "2");
                Element(out, "sl", rate);
                out += "</fpmx>";
            });
            // The pair is appended only after the element is complete, in document order.
            // ParseYsReply relies on that order to match reply row i to entry i, so an invoice
            // must not be written without being listed, or the other way round.
            auto& codes = kind == YsKind::Hy ? lists.hyFpdm : lists.jdcFpdm;
            auto& numbers = kind == YsKind::Hy ? lists.hyFphm : lists.jdcFphm;
            codes.push_back(inv.fpdm);
            numbers.push_back(inv.fphm);
            ++count;
        }
    } catch (const platform::text::XmlCharacterError&) {
        // This handler must stay ahead of the next one, so that an unwritable character reaches
        // the caller with its invoice instead of ending as an empty document.
        throw;
    } catch (const std::invalid_argument&) {
        // The count of 0 makes UploadOnPlatform leave out the call for this kind.
        return {};
    }
    out += "</fpmxs>";
    return Finish(out, count);
}

YsDocument BuildYsfpUploadXml(const std::vector<YsBatchInvoice>& invoices) {
    // The std::string wrapper is needed because two character arrays cannot be joined with +.
    std::string out = std::string("<?xml version=\"1.0\" encoding=\"GBK\"?><invoice type=\"YSFP\"><client><clientid>") +
                      kYsfpClientId + "</clientid><ssid>UPFPXX</ssid></client><fpxx>";
    // The same counter numbers the rows and becomes the document's count, so the last row id
    // equals the number of invoices.
    int id = 0;
    for (const YsBatchInvoice& inv : invoices) {
        out += "<row id=\"" + std::to_string(++id) + "\">";
        ForInvoice(inv, [&] {
            Element(out, "fplx", inv.fplx);
            Element(out, "fpdm", inv.fpdm);
            Element(out, "fphm", inv.fphm);
            Element(out, "kprq", inv.kprq);
            Element(out, "jqbh", inv.jqbh);
            Element(out, "cyr", inv.cyr);
            Element(out, "yfxj", inv.yfxj);
            Element(out, "zgsw", inv.zgsw);
            Element(out, "skm", inv.skm);
            Element(out, "kjse", inv.kjse);
            Element(out, "dkdw", inv.dkdw);
            // The rate goes out as stored here, without the conversion the platform upload applies
            // to motor vehicles.
            Element(out, "sl", inv.zsl);
            Element(out, "spr", inv.sjspr);
            Element(out, "cjfs", "0");
            Element(out, "bsfs", "2");
        });
        out += "</row>";
    }
    out += "</fpxx></invoice>";
    return Finish(out, id);
}

YsDocument BuildYsResultQueryXml(const std::vector<YsBatchInvoice>& invoices) {
    // There is no filter by kind, because ReceiveOnPlatform sends these same bytes to both
    // services. An empty invoice list still gives a well-formed document with no rows.
    std::string out = "<?xml version=\"1.0\" encoding=\"gbk\"?><fpmxs version=\"1.0\" workId=\"getRzjgDm\">";
    for (const YsBatchInvoice& inv : invoices) {
        out += "<fpmx>";
        ForInvoice(inv, [&] { QueryRow(out, inv, false); });
        out += "</fpmx>";
    }
    out += "</fpmxs>";
    return Finish(out, static_cast<int>(invoices.size()));
}

YsDocument BuildYsfpResultQueryXml(const std::vector<YsBatchInvoice>& invoices) {
    std::string out = std::string("<?xml version=\"1.0\" encoding=\"GBK\"?><invoice type=\"YSFP\"><client><clientid>") +
                      kYsfpClientId + "</clientid><ssid>JGCX</ssid></client><cxxx>";
    int id = 0;
    for (const YsBatchInvoice& inv : invoices) {
        out += "<row id=\"" + std::to_string(++id) + "\">";
        // Passing true selects the element name cyr, the name ReadRow looks for in replies.
        ForInvoice(inv, [&] { QueryRow(out, inv, true); });
        out += "</row>";
    }
    out += "</cxxx></invoice>";
    return Finish(out, id);
}

}  // namespace velto::transport
