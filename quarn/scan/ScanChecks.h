// The direct checks of one invoice: the scan gun's QR text (fields separated by ",", at least 8, of
// which 3 to 6 are code, number, amount and date yyyymmdd) and the scanner's recognised sheet.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "quarn/scan/ScanMarking.h"

namespace quarn {

struct QrFields {
    std::string code, number, amountField, date;  // date already "yyyy-mm-dd"
};

// The fields of a QR text; nullopt for fewer than 8 fields (a trailing "," gives a last, empty one).
std::optional<QrFields> ParseQrText(const std::string& text);

// What became of the text in the input box after Enter.
enum class QrInputResult {
    Checked,   // the text was checked; the box is emptied
    Inserted,  // unreadable, the clerk chose "插入"; the box is emptied
    Kept,      // unreadable, "取消": the text stays so Enter submits it again
};
QrInputResult HandleQrInput(ScanDialogs& dialogs, MarkingTarget& target, const std::string& text);

// The scan gun's direct check of parsed fields. False when it ended before the lookup (the list is
// then not refreshed).
bool HandleQrFields(ScanDialogs& dialogs, MarkingTarget& target, const QrFields& fields);

// The scanner's values of a recognised record: code, number, date built with `separator` and the
// amount with "," removed.
InvoiceValues RecognisedValues(const std::uint8_t* record, const std::string& separator);

// The scanner's direct check of a recognised sheet; errors end it silently.
void HandleScanRecord(ScanDialogs& dialogs, MarkingTarget& target, const InvoiceValues& recognised);

}  // namespace quarn
