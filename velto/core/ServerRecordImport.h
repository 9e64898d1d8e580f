// The certification server's records of a period, as the remote query and the comparison before
// printing fetch them: the summary reply (how many passed invoices the server holds) and the detail
// reply (one element per invoice), read and checked whole before the local table is touched, and the
// import of the detail records through the data module's result store, the server's records being
// the standard.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velto {

class Tdbm;

enum class ServerReplyStatus {
    Ok,
    Unreadable,   // not a reply document, or a value that cannot be read (see `error`)
    CodeError,    // CODE is not "0": `message` holds MESSAGE
    ResultError,  // RZJGCODE is not "0": `message` holds RZJGMSG, `rzjgCode` the code
};

struct ServerSummary {
    ServerReplyStatus status = ServerReplyStatus::Unreadable;
    std::string message;
    std::string rzjgCode;
    std::optional<std::string> hs;  // the HS text under DATA, when there is one
    std::string error;
};

// One invoice of a detail reply, as the result store takes it (texts UTF-8).
struct ServerRecord {
    std::string monthText;  // the certification month code as decimal text (or the text as sent)
    std::string taxpayer;
    std::string time;       // certification time; a date alone gets " 10:00:00"
    int tjcs = 0;
    std::string code, number;
    std::string date;       // "yymmdd"
    std::string buyerId, sellerId, amount, tax, cipher;
    std::string buyerName, sellerName;  // empty when the server sent none (or "no")
    std::string goodsMark;              // QD_BZ as sent; empty when not sent
    int rzjg = 0;                       // result code stored for the invoice
    int invoiceKind = 0;                // 0 "Z", 1 "F"
    bool fixedAsset = false;
};

struct ServerDetails {
    ServerReplyStatus status = ServerReplyStatus::Unreadable;
    std::string message;
    std::string rzjgCode;
    std::vector<ServerRecord> records;
    std::string error;
};

// Reads a summary reply ("rzhz.xml").
ServerSummary ReadServerSummary(std::string_view bytes);

// Reads a detail reply ("rzmx.xml") whole. `byMonth`: the period was asked by certification month, so
// the result class RZJGFL gives the result code (1 -> 101, 3 -> 103, 4 -> 104, 5 -> 105, 6 -> 106,
// others as they are); asked by time every invoice is stored as passed (0). A TJCS, RZYF or (by
// month) RZJGFL that is not a number makes the whole reply Unreadable, so nothing is stored.
ServerDetails ReadServerDetails(std::string_view bytes, bool byMonth);

// "yymmdd" of a date "yyyy-mm-dd" (characters 3-4, 6-7 and 9-10); a shorter text is returned as it is.
std::string DateToYymmdd(std::string_view date);

// Stores each record through Tdbm::SaveCertificationResult with the logged-in operator's code and no
// key (the store finds the invoice by its cipher text, else by its code and number, or gives it one). `progress` is told (i, n)
// before invoice i. Returns the number of invoices passed to the store. The invoice kind and
// fixed-asset switches of the settings record are restored afterwards, so that a later scan run
// stores its invoices with its own kind. All records go in one transaction (a failed invoice is
// reported by the store and rolled back alone).
int ImportServerRecords(Tdbm& module, const std::vector<ServerRecord>& records,
                        const std::function<void(std::size_t index, std::size_t count)>& progress = {});

}  // namespace velto
