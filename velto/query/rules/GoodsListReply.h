// The service's reply to a goods-list query of one invoice ("rzqdmx.xml"): read and checked whole,
// then laid into the goods record the data module stores the lines from.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "velto/records/ScanRecords.h"

namespace velto::query {

struct GoodsReplyLine {
    int id = 0;
    std::string name, unit, quantity;  // UTF-8
};

struct GoodsReply {
    enum Status {
        Ok,
        Unreadable,   // not a reply document (see `error`)
        CodeError,    // CODE not "0": `message` holds MESSAGE
        ResultError,  // RZJGCODE not "0": `message` holds RZJGMSG
        Refused,      // more lines than the record holds, or a line number outside 1-20 (see `error`)
    } status = Unreadable;
    std::string message, error;
    std::vector<GoodsReplyLine> lines;  // every row of DATA, in order
};

inline constexpr std::size_t kGoodsLineLimit = velto::scan::InvoiceDetailRecord::kLineCapacity;
// Rows whose line number is 1 to 7 are laid into the record; other rows only count.
inline constexpr int kPlacedLineLimit = 7;

GoodsReply ReadGoodsReply(std::string_view bytes);

// Clears the record and writes the line count (every row of the reply) and the lines numbered 1 to 7
// into their slots (name and unit as UTF-16, quantity as GBK), each field only when not empty.
void FillGoodsRecord(const GoodsReply& reply, velto::scan::InvoiceDetailRecord& record);

}  // namespace velto::query
