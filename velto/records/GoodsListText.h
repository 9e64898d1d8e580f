// The goods lines of an anti-counterfeit invoice as the real-time certification request carries
// them: the number of lines, then name, unit and quantity of each line, all separated by "¤".
#pragma once

#include <cstddef>
#include <string>

#include "velto/records/ScanRecords.h"

namespace velto::scan {

// Lines the request carries at most.
inline constexpr std::size_t kGoodsListLines = 7;

// GBK text from the detail record's first seven lines, ending at the first empty line: the count in
// decimal, then name, unit and quantity of each line separated by "¤" (GBK A1 E8), none at the end.
// A name that is empty or a single blank is left out (its line still counts).
std::string BuildGoodsListText(const InvoiceDetailRecord& detail);

// Builds the text into the record's goods-list field, cut at a character boundary to fit it.
void SetGoodsListText(ScanInvoiceRecord& record);

}  // namespace velto::scan
