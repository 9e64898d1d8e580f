// Repairs the scan run makes to a recognised invoice before it is checked (the seller number of an
// invoice issued on a seller's behalf, a missing tax, a misread decimal point, a misread year, a
// buyer number almost equal to the enterprise's own), and the stepping of numbered image files.
#pragma once

#include <string>
#include <string_view>

#include "velto/records/ScanRecords.h"

namespace velto::scan {

// Characters 9 and 10 (counted from 1) of the seller's number become "D" and "K"; a number shorter
// than 10 characters stays as it is.
std::string MarkAgentIssuedSeller(std::string_view sellerId);

// "." misread among the two decimals becomes "5", and anything after them goes: 123.4. gives 123.45.
// A text without "." or without a "." among its decimals stays.
std::string RepairAmountDecimals(std::string_view amount);

// A two-digit year more than one year from the current one takes the current year's last two digits,
// or last year's for a December invoice. A date whose first two characters are not digits stays.
std::string RepairDateYear(std::string_view yymmdd, int currentYear);

// More than 12 of the first 15 characters equal to the enterprise's own number: its whole number.
std::string SnapBuyerId(std::string_view buyerId, std::string_view loggedInTaxpayer);

// All of the above, in the order the scan run applies them, on the record's fields. currentYear 0
// takes the local year.
void RepairRecognisedFields(RecognitionRecord& record, std::string_view loggedInTaxpayer, int currentYear = 0);

// Step the number before the four-character extension of an image file name, keeping its width (4
// when the run had ten or more digits), modulo 10000: A0001.tif -> A0002.tif, 9999 -> 0000; back
// never below 0. A name without a digit before its extension stays.
void NextImageFileName(std::string& path);
void PrevImageFileName(std::string& path);

}  // namespace velto::scan
