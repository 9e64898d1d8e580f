// The invoice records of the service's query reply: counting, splitting into fields, the local status
// and flags derived from them, and writing them into the taxpayer's invoice table.
//
// Reply text: records separated by ";" (a closing ";" is optional); fields of a record separated by
// "=": 1 code, 2 number, 3 invoice date, 4 seller name, 5 amount, 6 tax, 7 status digit, 8 selection
// ("0", "1", "2"), 9 platform selection time, 10 (unused), 11 confirmation time, 12 receipt flag,
// 13 certification time, 14 seller taxpayer number ("-" for none; may be absent).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace quarn {

struct FpRecord {
    std::array<std::string, 14> field;  // field[0] is field 1
    std::string fpzt;                   // the status through the status map
    std::string rzzt;                   // "01" confirmed download, "00" otherwise
    std::string selection;              // "1" selected, else field 8 as given
    std::string spbz;                   // "1" received, "0" not
    std::string scbz = "1";
    std::string gfsbh;                  // the buyer: this taxpayer
    std::string rest;                   // the record from its 14th field on (for messages)
};

// The local status of a status digit; any other value stays as it is.
std::string MapInvoiceStatus(const std::string& digit);

// 0 for an empty text (count untouched); otherwise 1 with `count` the number of records.
int CountInString(const std::string& text, char separator, int& count);

// Splits the record of `text` that starts at `offset` and moves `offset` past it and its separator (to
// the end when it was the last); `mode` 1 is the confirmed download.
FpRecord SplitFpRecord(std::string_view text, std::size_t& offset, int mode, char separator = ';');

// Reads an invoice date ("yyyy-mm-dd", "yyyy/mm/dd", "yyyymmdd", a time after it ignored) as
// "yyyy-mm-dd"; nothing for anything else.
std::optional<std::string> InvoiceDateValue(const std::string& text);
// Reads a date-time ("yyyy-mm-dd hh:mm:ss" with one or two blanks, "yyyy/mm/dd ...", "yyyymmddhhmmss",
// or a date alone) as "yyyy-mm-dd hh:mm:ss"; nothing for anything else.
std::optional<std::string> DateTimeValue(const std::string& text);
// Reads a decimal amount ("1234.5", "1,234.50", blanks around) rounded to cents; nothing otherwise.
std::optional<double> AmountValue(const std::string& text);

struct WriteOutcome {
    int written = 0;        // records inserted or updated
    bool complete = true;   // every record of the reply was looked up and written
};

// Writes the first `count` records of `text` into dzdz_fpxxb of ShDbPath, stamped with
// `syncTime`. A record whose look-up fails is skipped (notice "解析出错: 第..."), never inserted; a
// write that fails (notice "写入数据出错(第...") ends the writing, the records before it stay written.
// Either makes the outcome incomplete.
WriteOutcome WriteFPDB(const std::string& text, int count, int mode, const std::string& syncTime);

}  // namespace quarn
