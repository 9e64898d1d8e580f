// The four request documents of a transport batch run, built from the invoices the batch window's
// last query listed (read again at the moment of sending): the acceptance platform's upload per kind
// ("insertFprzxx", "HY" freight and "JDC" motor vehicle) and its result query ("getRzjgDm"), and the
// posting library's "YSFP" upload ("UPFPXX") and result query ("JGCX"). Documents are GBK bytes
// without line breaks or blanks between elements; every value is escaped.
#pragma once

#include <string>
#include <vector>

#include "platform/db/DataSet.h"

namespace velto::transport {

// The fields of RZ_YSFP_MX the documents carry, as the database gives them (texts UTF-8; amounts as
// plain decimal numbers without trailing zeros, for example 117.5).
struct YsBatchInvoice {
    std::string fplx, fpdm, fphm, jqbh, kprq, zgsw, skm, cyr, sjspr, dkdw, clsbh, zsl;
    std::string yfxj, kjse;  // "" when empty
    long long tjcs = 0;
};

// The invoice at the dataset's current row; kprq as "yyyy-mm-dd" (empty when it holds no date).
YsBatchInvoice ReadBatchInvoice(const platform::db::DataSet& dataset);
// Every invoice the dataset lists, in its order.
std::vector<YsBatchInvoice> ReadBatchInvoices(platform::db::DataSet& dataset);

// Which invoices went into each platform upload document: entry i is the code and number of the
// i-th invoice of that kind, because the platform's reply names its rows only by position.
struct YsUploadedLists {
    std::vector<std::string> hyFpdm, hyFphm, jdcFpdm, jdcFphm;
    void Clear() { *this = {}; }
    bool Empty() const { return hyFpdm.empty() && jdcFpdm.empty(); }
};

enum class YsKind { Hy, Jdc };
// "JDC" are the motor-vehicle invoices (fplx "04"); "HY" all others.
inline YsKind KindOf(const std::string& fplx) { return fplx == "04" ? YsKind::Jdc : YsKind::Hy; }

struct YsDocument {
    std::string bytes;  // GBK; empty when the builder failed
    int count = 0;      // invoices written
};

// A value XML cannot carry (a control character) throws platform::text::XmlCharacterError naming the
// invoice.
// Platform upload of one kind; appends each invoice written to that kind's lists. A motor-vehicle
// tax rate that is not a number fails the document (empty, count 0); entries already appended stay.
YsDocument BuildYsUploadXml(YsKind kind, const std::vector<YsBatchInvoice>& invoices, const std::string& taxpayer,
                            YsUploadedLists& lists);
// Posting-library upload of all invoices (rows numbered from 1).
YsDocument BuildYsfpUploadXml(const std::vector<YsBatchInvoice>& invoices);
// Platform result query of all invoices, of every kind (sent to both services).
YsDocument BuildYsResultQueryXml(const std::vector<YsBatchInvoice>& invoices);
// Posting-library result query of all invoices.
YsDocument BuildYsfpResultQueryXml(const std::vector<YsBatchInvoice>& invoices);

// "<" as "&lt;", ">" as "&gt;" and "&" as "&amp;": the tax-control code holds "<" and ">", and no
// value may open an element of its own.
std::string XmlEscapeText(const std::string& text);

// The client identifier of the "YSFP" documents.
inline constexpr char kYsfpClientId[] = "VetrunWsTessimor";

}  // namespace velto::transport
