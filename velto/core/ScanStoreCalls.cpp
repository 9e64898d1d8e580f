// The scan worker's calls into the data module and the rebuilding of a run's records from a stored row.
#include "velto/core/ScanStoreCalls.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/text/TextCodec.h"
#include "velto/core/InvoiceImageChange.h"
#include "velto/core/SysParams.h"
#include "velto/core/Tdbm.h"

namespace velto {

using namespace platform::db;

using velto::scan::InvoiceDetailRecord;
using velto::scan::RecognitionRecord;
using velto::scan::ScanInvoiceRecord;
using velto::scan::ScanSession;
using velto::scan::SetFieldText;

namespace {

// The store result that ends a run: set when fpQuery has no row to give, and when a row cannot be
// read.
constexpr int kNoFurtherInvoice = 2;

std::string Gbk(const std::string& utf8) { return platform::text::Utf8ToGbk(utf8); }

std::string Amount(const DataSet& row, const char* field) {
    char text[64];
    std::snprintf(text, sizeof text, "%.02f", row.AsFloat(field));
    return text;
}

// A quantity as the goods-list text and the window show it: a number in exponent form ("2e-05",
// "2E-04") is written out with as many decimals as it needs, so 2E-04 becomes 0.0002.
std::string QuantityText(const DbValue& value) {
    std::string text = DbValueText(value);
    std::size_t e = text.find_first_of("eE");
    // Only a negative exponent is rewritten: "12.5" and "1e+20" go back as they are.
    if (e == std::string::npos || e + 1 >= text.size() || text[e + 1] != '-') return text;
    std::size_t dot = text.find('.');
    int mantissaDecimals = dot != std::string::npos && dot < e ? static_cast<int>(e - dot - 1) : 0;
    // The exponent alone is too few decimals when the mantissa has its own. For "2.5e-05" the
    // point is at 1 and the e at 3, so the mantissa has 1 decimal; 5 + 1 = 6 decimals print
    // 0.000025.
    int decimals = std::atoi(text.c_str() + e + 2) + mantissaDecimals;
    char out[64];
    std::snprintf(out, sizeof out, "%.*f", decimals, std::strtod(text.c_str(), nullptr));
    return out;
}

void CopyGoodsLines(DataSet& lines, InvoiceDetailRecord& D) {
    std::size_t i = 0;
    // Stored lines beyond the record's capacity are left out. An empty name or unit is not set, so
    // the buffer must have been cleared before; BuildOutgoingRecord does that.
    for (lines.First(); !lines.Eof() && i < InvoiceDetailRecord::kLineCapacity; lines.Next(), ++i) {
        if (std::string name = lines.AsString("WP_MC"); !name.empty()) D.SetLineName(i, platform::text::Utf8ToUtf16(name));
        if (std::string unit = lines.AsString("WP_DW"); !unit.empty()) D.SetLineUnit(i, platform::text::Utf8ToUtf16(unit));
        D.SetLineQuantity(i, QuantityText(lines.Value("SL")));
    }
}

// Exceptions stay on this side of the worker's call: a row that cannot be read ends the run.
template <typename Step>
void EndRunOnFailure(ScanSession& session, Step step) {
    try {
        step();
    } catch (const std::exception& error) {
        dbm->ShowMessage(error.what(), "", MessageIcon::Error);
        // Set after the step has failed, so that it replaces the 0 which BuildOutgoingRecord may
        // already have written.
        session.record.saveResult = kNoFurtherInvoice;
    }
}

}  // namespace

void BuildOutgoingRecord(ScanInvoiceRecord& R) {
    DataSet& row = dbm->fpQuery;
    RecognitionRecord& RR = *R.recognition;
    InvoiceDetailRecord& D = *R.detail;
    // Nothing of the previous invoice may stay behind (its goods lines, its goods-list word).
    RR.Clear();
    D.Clear();
    // A row whose goods-list mark is not "Y" returns before this field is filled, so it has to be
    // emptied here.
    R.hzmw.fill('\0');

    const std::string key = row.AsString("FPID");
    SetFieldText(R.fpid, Gbk(key));
    R.rzjg = static_cast<std::int32_t>(row.AsInteger("RZJG"));
    R.tjcs = static_cast<std::int32_t>(row.AsInteger("TJCS"));
    SetFieldText(R.bdjg, Gbk(row.AsString("BDJG")));
    R.saveResult = 0;

    RR.SetCipher(Gbk(row.AsString("FPMW")));
    RR.SetCode(Gbk(row.AsString("FPDM")));
    RR.SetNumber(Gbk(row.AsString("FPHM")));
    RR.SetMachineNumber(Gbk(row.AsString("JQBH")));
    RR.SetBuyerId(Gbk(row.AsString("FPGF")));
    RR.SetSellerId(Gbk(row.AsString("FPXF")));
    // The record holds the date as yymmdd: 5 March 2024 becomes "240305". A row without a date
    // leaves the cleared one.
    if (auto date = row.AsDateTime("FPRQ")) {
        char text[16];
        std::snprintf(text, sizeof text, "%02d%02d%02d", date->year % 100, date->month, date->day);
        RR.SetDate(text);
    }
    RR.SetAmount(Amount(row, "FPJE"));
    RR.SetTax(Amount(row, "FPSE"));
    RR.SetSourceImagePath(Gbk(InvoiceImageWindowsPath(key)));

    // These two settings are shared by the whole process and follow the row last rebuilt. They are
    // set ahead of the goods-list test, so that a row without a list sets them too.
    Sys().MYTX = row.AsString("MYTX");
    Sys().FixedAssetMode = row.AsString("GDZC") == "是" ? 1 : 0;

    // With another mark, or none, the record is complete here: no flag, no names and no goods
    // lines.
    if (row.AsString("QD_BZ") != "Y") return;
    RR.SetFlags(1);
    SetFieldText(R.hzmw, Gbk(row.AsString("HZMW")));
    if (std::string buyer = row.AsString("GF_QYMC"); !buyer.empty()) D.SetBuyerName(platform::text::Utf8ToUtf16(buyer));
    if (std::string seller = row.AsString("XF_QYMC"); !seller.empty()) D.SetSellerName(platform::text::Utf8ToUtf16(seller));
    DataSet& lines = dbm->fpmxQuery;
    try {
        lines.SetSql("select * from RZ_FPDKL_MX_QD where FPID = ? and FPDM = ? and FPHM = ? order by ID");
        // Key, code and number must all match the invoice's row, and the order by ID decides which
        // line gets which index in the detail buffer.
        lines.SetParams({key, row.AsString("FPDM"), row.AsString("FPHM")});
        lines.Open();
    } catch (const DbError& error) {
        // A goods query that fails is reported, but the invoice stays in the run: store result 0,
        // flag and names set, no lines. A failure while copying the lines is outside this try and
        // reaches EndRunOnFailure.
        dbm->ShowMessage(error.what(), "", MessageIcon::Error);
        return;
    }
    CopyGoodsLines(lines, D);
}

int DbSaveScannedRecord(ScanSession& session) { return dbm->SaveScannedInvoice(&session.record, session.replyTimeText); }

int DbSaveScanRunRecord(ScanSession& session) {
    const int result = DbSaveScannedRecord(session);
    // Result 2 with another DuplicateState is handed back without this report.
    if (result == 2 && Sys().DuplicateState == 0) ReportPassedByKey(*dbm);
    return result;
}

int DbSelectForSubmit(int mode) { return dbm->SelectInvoicesToSubmit(mode); }

void DbFirstInvoice() {
    try {
        if (dbm->fpQuery.Active()) dbm->fpQuery.First();
    } catch (const DbError&) {
        // An unposted edit of a window that fails here is that window's to report.
    }
}

void DbNextRecord(ScanSession& session) {
    DataSet& rows = dbm->fpQuery;
    // The call that reads the last row also moves past it, so the end shows only on the following
    // call.
    if (!rows.Active() || rows.Eof()) {
        session.record.saveResult = kNoFurtherInvoice;
        return;
    }
    EndRunOnFailure(session, [&] {
        BuildOutgoingRecord(session.record);
        // The move comes after the rebuilding: if that throws, the query stays on the row that
        // could not be read.
        rows.Next();
    });
}

void DbCurrentRecord(ScanSession& session) {
    DataSet& rows = dbm->fpQuery;
    if (!rows.Active() || rows.IsEmpty()) {
        session.record.saveResult = kNoFurtherInvoice;
        return;
    }
    // The query is not moved, so a repeated call rebuilds the same row.
    EndRunOnFailure(session, [&] { BuildOutgoingRecord(session.record); });
}

}  // namespace velto
