// Small routines the invoice stores and many windows share: the invoice key FPID, invoice dates and
// certification times as the service and result files write them, the month code RZYF, the tax-rate
// percentage and the decimal-text parser of amounts. They keep no state.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/db/DbDateTime.h"

namespace velto {

using platform::db::DbDateTime;

// Writes the 16-character key (the last 16 of the 32 lowercase hexadecimal characters of the MD5 of
// the cipher text followed directly by the taxpayer number) and a NUL into `out`, and returns `out`.
// `out` needs 17 bytes (callers pass their old 160-byte work buffers, which still fit).
char* MakeInvoiceId(const char* taxNumber, const char* cipherText, char* out);
std::string MakeInvoiceId(std::string_view taxNumber, std::string_view cipherText);

// Reads an invoice date written as 8 digits (yyyymmdd) or 6 (yymmdd: 90-99 are 1990-1999, other years
// 2000 + yy), clamping the month to 1..12 and the day to the month's length. Always 0.
int ParseInvoiceDate(const char* text, std::uint16_t* year, std::uint16_t* month, std::uint16_t* day);

// Reads a certification time "yyyy-mm-dd hh:mm:ss" (possibly followed by more words) at its fixed
// positions, without checking for digits (a missing or odd character wraps, as 16-bit unsigned
// arithmetic does), then clamps the year to 1900..2099 and every other field to its range. The caller
// passes the text of the reply or result record it holds (the certification time of that reply), so
// that two requests never share one buffer. Always 0.
int ParseResultTime(std::string_view text, std::uint16_t* year, std::uint16_t* month, std::uint16_t* day,
                    std::uint16_t* hour, std::uint16_t* minute, std::uint16_t* second);

// Reads a decimal text: a leading "-", digits, one ".", at most 2 decimals; anything else ends it.
double ParseAmount2(const char* text);

// The tax rate in whole percent of an invoice from its amount and tax texts (rounded; above 16 is
// 17). An amount of zero has no rate: 0.
int TaxRatePercent(const char* amountText, const char* taxText);

// "yyyy-mm-dd" of a date into `out` (11 bytes); returns `out`.
char* FormatDateYmd(const DbDateTime& value, char* out);

// Month code RZYF of a certification month: (year - 1900) * 16 + month, so August 2019 is 1912.
int MonthCode(int year, int month);
int MonthCodeYear(int code);
int MonthCodeMonth(int code);

// Days of a month as both date parsers count them: February 29, corrected for non-leap years.
int MonthLength(int month);
bool IsLeapYear(int year);

}  // namespace velto
