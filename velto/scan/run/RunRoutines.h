// The text routines the scan run applies to a recognised invoice: its field checks, the cipher
// classification, the repairs and the stepping of image file names. Kept here, free of windows, until
// the scan records library offers them; the run calls nothing else for them.
#pragma once

#include <cstdint>
#include <string>

#include "velto/scan/records/ScanRecords.h"

namespace velto::runroutines {

int CipherCharValue(char c);
bool CheckCipherText(const std::string& cipher);
bool CheckInvoiceCode(const std::string& code);
bool CheckInvoiceNumber(const std::string& number);
// 0 valid; 1 length or year; 2 month; 3 day.
int CheckDateText(const std::string& date);
// "YYYYYYYY" positions: cipher, code, number, date, buyer id, seller id, amount, tax; the buyer id is
// also "N" when it is not the logged-in taxpayer's.
std::string BuildFieldFlags(const scan::RecognitionRecord& record, const std::string& taxpayer);
// True for an agent-issued invoice.
bool ClassifyCipherText(const std::string& cipher);
// Steps the number before the four-character extension (modulo 10000, not below 0).
std::string NextImageFileName(const std::string& path);
std::string PrevImageFileName(const std::string& path);
// Digits, the first "." and a leading "-" of at most the first 24 characters.
std::string CleanAmountText(const std::string& text);
// The 108-character cipher of 54 bytes.
std::string CipherBytesToText(const std::uint8_t* bytes);
// The repairs of a recognised invoice: agent-issued seller id, empty tax, decimals, year, buyer id.
void RepairFields(scan::RecognitionRecord& record, const std::string& taxpayer, int currentYear);

}  // namespace velto::runroutines
