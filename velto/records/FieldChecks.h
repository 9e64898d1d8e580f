// The checks of a recognised or typed VAT invoice: invoice code and its region, number, issue date,
// amounts, the editors of the scan window, and the names decoded from the cipher area's codes. Their
// verdicts are kept per scan session (FieldVerdicts) so that the worker and the scan window read the
// same ones.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "velto/records/ScanRecords.h"

namespace velto::scan {

// The verdicts on the invoice checked last.
struct FieldVerdicts {
    // Positions: 0 cipher, 1 invoice code, 2 invoice number, 3 issue date, 4 buyer's taxpayer number,
    // 5 seller's taxpayer number, 6 amount, 7 tax. "Y" passed.
    std::string fieldFlags = "YYYYYYYY";
    // Names decoded from the codes: 0 buyer, 1 seller, 2 first goods line. "Y" not empty.
    std::string codeNameFlags = "YYY";
    // 1 when the amount checked last began with "-": the editor check then names a red-letter invoice.
    int redLetterAmount = 0;
    // The machine number has no flag position; true when the engine was not sure of it.
    bool machineDoubtful = false;

    void Reset() {
        fieldFlags = "YYYYYYYY";
        codeNameFlags = "YYY";
        machineDoubtful = false;
    }
};

enum FieldFlagPosition { kCipherFlag, kCodeFlag, kNumberFlag, kDateFlag, kBuyerIdFlag, kSellerIdFlag, kAmountFlag, kTaxFlag };

// Region codes of invoice codes: 36 entries of 12 bytes (four ASCII digits, the GBK name padded with
// zero bytes) and a closing entry of zeros.
inline constexpr std::size_t kRegionEntrySize = 12;
inline constexpr std::size_t kRegionEntries = 36;
const std::array<char, (kRegionEntries + 1) * kRegionEntrySize>& RegionTable();

// The GBK name of the region whose four-digit code starts `code`; empty when there is none.
std::string RegionLookup(std::string_view code);
std::string RegionNameOfInvoiceCode(std::string_view invoiceCode);

// 1 for 10 or 12 digits whose first four are a region of the table, whose 8th is 1, 3, 5 or 6, 10th
// is 0 and 7th is 0 to 4; else 0.
int CheckInvoiceCode(std::string_view code);
// 1 for exactly 8 decimal digits.
int CheckInvoiceNumber(std::string_view number);
// yymmdd: 0 valid; 1 wrong length or year; 2 month; 3 day (two-digit years divisible by 4, 00 too,
// are leap years).
int CheckDateText(std::string_view date);
// CheckDateText, then not after today (yyyymmdd; 0 takes the local date). An invalid or future date
// shows its error box and gives false.
bool CheckInvoiceDate(std::string_view date, int todayYmd = 0);

// At most the first 24 characters of the source: every digit, the first "." and a "-" in first
// place, at most 23 characters (the quantity slot of a goods line).
std::string CleanAmountText(std::string_view source);
// The same into dest (room for size bytes, NUL included); returns dest.
char* CleanAmountText(const char* source, char* dest, std::size_t size);

// An editor of the scan window as the checks see it.
class EditField {
public:
    virtual ~EditField() = default;
    virtual std::string Text() const = 0;  // UTF-8
    virtual void SetFocus() = 0;
};

// Editor check rules besides a plain length.
inline constexpr int kAmountRule = 0;
inline constexpr int kInvoiceCodeRule = 10;
inline constexpr int kAnyTextRule = 15;

int CheckAmountEdit(const EditField& field, FieldVerdicts& verdicts);
std::string ReadCleanAmount(const EditField& field);
// 1 passed; 0 failed: the editor gets the focus and, with showMessage, a box names the field
// (the red-letter box for a negative amount).
int CheckEditField(EditField& field, std::string_view displayName, int rule, bool showMessage, FieldVerdicts& verdicts);

// Rebuilds the field flags from the record; the buyer's number must also equal the logged-in
// enterprise's. 1 when all eight pass. Shows nothing.
int BuildFieldFlags(const RecognitionRecord& record, std::string_view loggedInTaxpayer, FieldVerdicts& verdicts);

// 1 when the name is not empty, else an error box and 0.
int CheckBuyerName(std::u16string_view name);
int CheckSellerName(std::u16string_view name);
int CheckGoodsName(std::u16string_view name);
// All three name checks on the detail record; 1 when the code-name flags read "YYY".
int CheckCodeNames(const InvoiceDetailRecord& detail, FieldVerdicts& verdicts);

// True when the path exists and is a folder.
bool IsDirectory(const char* path);

}  // namespace velto::scan
