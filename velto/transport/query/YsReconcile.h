// The transport invoices of a period compared with the certification server: the "getCarCount" and
// "getCarDetails" request texts of the query window and of the result-list window, their replies read
// and checked whole, and the local rows of the period replaced by the server's records in one
// transaction, so that a reply that cannot be stored whole leaves the local table as it was.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/DbValue.h"
#include "velto/transport/TransportCertification.h"
#include "velto/transport/query/YsQuery.h"

namespace platform::db { class Database; }

namespace velto::transport {

// The query window's request text without the command value: by month "yccx=yf&nsrsbh=..&ssyf=YYYYMM&cmd=",
// by time "yccx=sj&nsrsbh=..&bfrom=..&bto=(to + 1 day)&cmd=", "fplx=04&" in front for motor vehicles.
std::string YsQueryRequestText(const YsCriteria& criteria, const std::string& taxpayer);
// The result-list window's request text: always "&fplx=04&" in front; the dates are the list's first
// and last day (the day after the last is sent).
std::string YsPrintRequestText(bool byMonth, int year, int month, YsDate first, YsDate last, const std::string& taxpayer);

enum class YsReplyStatus {
    Ok,
    Unreadable,   // not a reply document, or a value that cannot be read (`error` says which)
    CodeError,    // CODE is not "0": `message` holds MESSAGE
    ResultError,  // RZJGCODE is not "0": `message` holds RZJGMSG
};

struct YsSummary {
    YsReplyStatus status = YsReplyStatus::Unreadable;
    bool document = false;  // the reply was a reply document (Unreadable then means a bad value)
    std::string message;
    long long count = 0;  // HS
    std::string error;
};
// Reads "yshz.xml": the envelope, then HS under DATA as a whole number (missing or not a number is
// Unreadable).
YsSummary ReadYsSummary(const std::string& bytes);

// One server record as it is stored into RZ_YSFP_MX: column name and value, in the column order the
// import writes them.
struct YsServerRow {
    std::string fpid, fpdm, fphm, fplx;
    std::vector<std::pair<std::string, platform::db::DbValue>> columns;
};
// How the tax rate SL is stored in zsl: as a whole percentage (0.17 -> "17") or as sent ("0.17").
enum class YsRateForm { Percent, AsSent };

struct YsDetails {
    YsReplyStatus status = YsReplyStatus::Unreadable;
    std::string message;
    std::vector<YsServerRow> rows;
    std::string error;
};
// Reads "ysmx.xml" whole: every child of DATA is one invoice. A number, date or month that does not
// convert makes the whole reply Unreadable (`error` names the invoice), so nothing is stored.
YsDetails ReadYsDetails(const std::string& bytes, const std::string& taxpayer, YsRateForm rate);

// Sends one request ("getCarCount" or "getCarDetails") with `text` + the command value, through the
// acceptance framework (`acceptance`) when the settings say so, else by posting the JSON body to the
// transport server address + "/WlrzYsfpControlServlet". `ok` false: `reply` holds the failure text.
struct YsSent {
    bool ok = false;
    std::string reply;
};
YsSent SendYsRequest(const TransportSettings& settings, const std::string& requestId, const std::string& text,
                     const FreightTransport& acceptance);

struct YsReplaceResult {
    bool ok = false;
    int deleted = 0;
    int stored = 0;
    // On failure: the database's message and the invoice being written (empty when the deletion failed).
    std::string error, failedCode, failedNumber;
};
// In one transaction: deletes the rows `selection` selects (with `motorVehicleOnly` only those of
// kind "04"), then updates or appends each server row by its key (rzjg 0, tjcs 1). Any error rolls
// everything back. `progress` is told (i, n) before row i.
YsReplaceResult ReplaceYsRows(platform::db::Database& db, const YsQuery& selection, bool motorVehicleOnly,
                              const std::vector<YsServerRow>& rows,
                              const std::function<void(std::size_t, std::size_t)>& progress = {});

// The limit refusal for more than 5000 server records ("" for a single day of the result list).
std::string YsLimitText(bool byMonth);
inline constexpr long long kYsServerLimit = 5000;

}  // namespace velto::transport
