// Reading the server's summary and detail replies and storing the detail records.
#include "velto/core/ServerRecordImport.h"

#include <charconv>
#include <exception>

#include "platform/db/Transaction.h"
#include "platform/text/TextCodec.h"
#include "velto/core/SysParams.h"
#include "velto/core/Tdbm.h"
#include "velto/records/ScanSession.h"
#include "velto/service/ReplyEnvelope.h"

namespace velto {

namespace {

// The length of a date such as "2024-03-05". A certification time of just this length is completed
// with a time of day, and a shorter invoice date is passed on unconverted.
constexpr std::size_t kDateOnlyLength = 10;

// A whole decimal number (a sign allowed, blanks around it); nullopt otherwise.
std::optional<long long> WholeNumber(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    // from_chars reads a minus sign but refuses a plus, so the plus is taken off first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    long long value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end test refuses a number with something behind it: "12a" stops at the "a". A value too
    // large for long long comes back as an error code.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The envelope of a reply, with the status and texts every reader reports.
template <typename Result>
bool ReadEnvelope(std::string_view bytes, Result& result, std::string& dataXml) {
    // The checks run from the outside in, and the first that fails decides the status: readable
    // envelope, its code, its result code, then the data. dataXml is written only when all have
    // passed.
    ReplyEnvelope envelope;
    if (!ParseReplyEnvelope(bytes, envelope, &result.error)) {
        result.status = ServerReplyStatus::Unreadable;
        return false;
    }
    // A missing code counts as an error, as it does for the result code below: only an explicit
    // "0" goes on.
    if (envelope.code.value_or("") != "0") {
        result.status = ServerReplyStatus::CodeError;
        result.message = envelope.message.value_or("");
        return false;
    }
    if (envelope.rzjgCode.value_or("") != "0") {
        result.status = ServerReplyStatus::ResultError;
        result.message = envelope.rzjgMessage.value_or("");
        result.rzjgCode = envelope.rzjgCode.value_or("");
        return false;
    }
    if (!envelope.dataXml) {
        result.status = ServerReplyStatus::Unreadable;
        result.error = "reply without DATA";
        return false;
    }
    dataXml = *envelope.dataXml;
    return true;
}

// 1 and 3 to 6 are raised by 100, so 3 becomes 103; the rest, 0 and 2 among them, pass unchanged.
int MappedResultClass(long long value) {
    switch (value) {
    case 1: return 101;
    case 3: return 103;
    case 4: return 104;
    case 5: return 105;
    case 6: return 106;
    default: return static_cast<int>(value);
    }
}

// One invoice's elements into a record; false with `error` for a value that cannot be read.
bool ReadRecord(const DataRow& row, bool byMonth, ServerRecord& record, std::string& error) {
    long long resultClass = 0;
    // Elements are taken in the order of the row, and unknown names are ignored. That order
    // matters for FP_MW: the cipher made for "1" is joined from the code, number and time read so
    // far, so those must stand before it.
    for (const auto& [name, text] : row.fields) {
        if (name == "RZYF") {
            if (text.size() >= 5) {
                auto year = WholeNumber(text.substr(0, 4));
                auto month = WholeNumber(text.substr(4, 2));
                if (!year || !month) return error = "RZYF " + text, false;
                // The month as one number, 16 to the year counted from 1900 (1900 * 16 = 30400).
                // "202403" gives 2024 * 16 + 3 - 30400 = 1987. A text under five characters is
                // kept as it is.
                record.monthText = std::to_string(*year * 16 + *month - 30400);
            } else {
                record.monthText = text;
            }
        } else if (name == "NSRSBH") {
            record.taxpayer = text;
        } else if (name == "RZSJ") {
            // "2024-03-05" becomes "2024-03-05 10:00:00", long enough for the store to read it as
            // a date and time; a bare date would be stored at midnight.
            record.time = text.size() == kDateOnlyLength ? text + " 10:00:00" : text;
        } else if (name == "TJCS") {
            auto count = WholeNumber(text);
            if (!count) return error = "TJCS " + text, false;
            record.tjcs = static_cast<int>(*count);
        } else if (name == "FPDM") {
            record.code = text;
        } else if (name == "FPHM") {
            record.number = text;
        } else if (name == "FP_KPRQ") {
            record.date = DateToYymmdd(text);
        } else if (name == "FPGF") {
            record.buyerId = text;
        } else if (name == "FPXF") {
            record.sellerId = text;
        } else if (name == "FPJE") {
            record.amount = text;
        } else if (name == "FPSE") {
            record.tax = text;
        } else if (name == "FP_MW") {
            // "1" stands for an invoice without a cipher: its code, number and certification date.
            record.cipher = text == "1" ? record.code + record.number + record.time.substr(0, kDateOnlyLength) : text;
        } else if (name == "XF_QYMC") {
            // Empty and "no" both mean that no name was sent. The field then keeps its initial
            // value, and an empty name makes the store leave the stored one alone.
            if (!text.empty() && text != "no") record.sellerName = text;
        } else if (name == "GF_QYMC") {
            if (!text.empty() && text != "no") record.buyerName = text;
        } else if (name == "QD_BZ") {
            if (!text.empty()) record.goodsMark = text;
        } else if (name == "RZJGFL") {
            // Outside a query by month the class is not even parsed, so an unreadable one cannot
            // refuse the reply; the record gets class 0 below.
            if (byMonth) {
                auto value = WholeNumber(text);
                if (!value) return error = "RZJGFL " + text, false;
                resultClass = *value;
            }
        } else if (name == "FP_LB") {
            // Another value leaves the record's initial kind, and the fixed-asset mark below works
            // the same way.
            if (text == "FJ") record.invoiceKind = 1;
            if (text == "YB") record.invoiceKind = 0;
        } else if (name == "GDZC_BZ") {
            if (text == "N") record.fixedAsset = false;
            if (text == "Y") record.fixedAsset = true;
        }
        // FPSL is not read: the store computes the rate from amount and tax (the record has no rate
        // field of its own), and RGJZ is always stored as 0.
    }
    record.rzjg = byMonth ? MappedResultClass(resultClass) : 0;
    return true;
}

}  // namespace

std::string DateToYymmdd(std::string_view date) {
    if (date.size() < kDateOnlyLength) return std::string(date);
    // Takes the characters at 2, 5 and 8, two each: "2024-03-05" becomes "240305". The separators
    // are not checked, and a time behind the date is dropped.
    return std::string(date.substr(2, 2)) + std::string(date.substr(5, 2)) + std::string(date.substr(8, 2));
}

ServerSummary ReadServerSummary(std::string_view bytes) {
    ServerSummary summary;
    std::string dataXml;
    if (!ReadEnvelope(bytes, summary, dataXml)) return summary;
    std::vector<DataRow> rows;
    std::vector<std::pair<std::string, std::string>> fields;
    if (!ParseDataRows(dataXml, rows, &fields)) {
        summary.status = ServerReplyStatus::Unreadable;
        summary.error = "DATA is not readable";
        return summary;
    }
    // The first HS counts and later ones are ignored. Without one, hs stays unset though the
    // status is Ok, so the caller has to test it.
    for (const auto& [name, text] : fields)
        if (name == "HS" && !summary.hs) summary.hs = text;
    summary.status = ServerReplyStatus::Ok;
    return summary;
}

ServerDetails ReadServerDetails(std::string_view bytes, bool byMonth) {
    ServerDetails details;
    std::string dataXml;
    if (!ReadEnvelope(bytes, details, dataXml)) return details;
    std::vector<DataRow> rows;
    if (!ParseDataRows(dataXml, rows)) {
        details.status = ServerReplyStatus::Unreadable;
        details.error = "DATA is not readable";
        return details;
    }
    details.records.reserve(rows.size());
    for (const DataRow& row : rows) {
        // Every invoice starts from a cleared record: nothing of the invoice before it carries over.
        ServerRecord record;
        if (!ReadRecord(row, byMonth, record, details.error)) {
            details.status = ServerReplyStatus::Unreadable;
            // One unreadable value refuses the whole reply: the records read before it are
            // dropped, so that a caller never imports part of a list.
            details.records.clear();
            return details;
        }
        details.records.push_back(std::move(record));
    }
    details.status = ServerReplyStatus::Ok;
    return details;
}

int ImportServerRecords(Tdbm& module, const std::vector<ServerRecord>& records,
                        const std::function<void(std::size_t, std::size_t)>& progress) {
    using platform::text::Utf8ToGbk;
    SysParams& sys = Sys();
    // Each record overwrites these two process-wide settings before its save; the operator's own
    // values are kept here and put back after the loop.
    const int savedKind = sys.InvoiceKind;
    const std::uint8_t savedFixedAsset = sys.FixedAssetMode;
    int count = 0;
    {
        // Optional, so that the import can run without it: it stays empty when the module has no
        // database or the transaction cannot be started.
        std::optional<platform::db::Transaction> batch;
        try {
            if (module.DAODatabase1() != nullptr) batch.emplace(*module.DAODatabase1());
        } catch (const std::exception&) {
            // A busy file: each invoice then commits on its own.
        }
        scan::ScanSession session;
        for (std::size_t i = 0; i < records.size(); ++i) {
            // Called before the save with an index from 0, so the last call reports size - 1 and
            // not the full size.
            if (progress) progress(i, records.size());
            const ServerRecord& in = records[i];
            session.recognition.Clear();
            session.detail.Clear();
            // The fresh record also loses its two pointers. They must be set again before the
            // save, which uses the recognition record without a test. The key stays empty, so the
            // store looks for the invoice by cipher, then by code and number, and makes a key for
            // a new row.
            session.record = scan::ScanInvoiceRecord{};
            session.record.recognition = &session.recognition;
            session.record.detail = &session.detail;
            scan::ScanInvoiceRecord& R = session.record;
            scan::SetFieldText(R.taxpayerNumber, Utf8ToGbk(in.taxpayer));
            scan::SetFieldText(R.operatorCode, sys.OperatorCode.str());
            // An empty mark leaves the stored mark (and the stored goods lines) as they are.
            scan::SetFieldText(R.qdBz, Utf8ToGbk(in.goodsMark));
            R.tjcs = in.tjcs;
            R.rgjz = 0;
            R.wxyy = 0;
            R.rzjg = in.rzjg;
            session.recognition.SetCode(Utf8ToGbk(in.code));
            session.recognition.SetNumber(Utf8ToGbk(in.number));
            session.recognition.SetDate(Utf8ToGbk(in.date));
            session.recognition.SetBuyerId(Utf8ToGbk(in.buyerId));
            session.recognition.SetSellerId(Utf8ToGbk(in.sellerId));
            session.recognition.SetAmount(Utf8ToGbk(in.amount));
            session.recognition.SetTax(Utf8ToGbk(in.tax));
            session.recognition.SetCipher(Utf8ToGbk(in.cipher));
            session.detail.SetBuyerName(platform::text::Utf8ToUtf16(in.buyerName));
            session.detail.SetSellerName(platform::text::Utf8ToUtf16(in.sellerName));
            sys.InvoiceKind = in.invoiceKind;
            sys.FixedAssetMode = in.fixedAsset ? 1 : 0;
            // The month text counts only when IntimeMode is not 0; otherwise the store works the
            // month out from the time.
            module.SaveCertificationResult(&R, Utf8ToGbk(in.time), Utf8ToGbk(in.monthText));
            ++count;
        }
        if (batch) {
            try {
                batch->Commit();
            } catch (const std::exception& error) {
                module.ShowMessage(error.what(), "保存数据出错", MessageIcon::Exclamation);
                // No invoice of a batch that could not be committed counts as imported.
                count = 0;
            }
        }
    }
    sys.InvoiceKind = savedKind;
    sys.FixedAssetMode = savedFixedAsset;
    return count;
}

}  // namespace velto
