// What the scan-gun and scanner windows share: an invoice given as code, number, amount and issue
// date is looked up in dzdz_fpxxb, checked against the local data and marked received (and selected
// for the refund), refused, or corrected by the clerk in the manual-insert dialog. Marks are unsaved
// selection changes (PendingSelection.h) until the window saves or the clerk declines them.
#pragma once

#include <array>
#include <optional>
#include <string>

namespace platform::db {
class Database;
}

namespace quarn {

// The status text of a code "00" to "09" read as a number ("其他异常" for 5 and anything else);
// throws std::invalid_argument for a code that is no number.
std::string GetFpztText(const std::string& code);

// "yyyy-mm-dd hh:mm:ss" of now: the receipt time of one check or dialog run.
std::string ReceiptTimeNow();

// The four values of the manual-insert dialog.
struct InvoiceValues {
    std::string code, number, amount, date;  // date "yyyy-mm-dd"
};

// The dialogs the checks use; the window gives the notice pages and the manual-insert dialog.
class ScanDialogs {
public:
    virtual ~ScanDialogs() = default;
    // A one-button notice: heading line, text line, button caption.
    virtual void Notice(const std::string& heading, const std::string& text, const std::string& button) = 0;
    // A two-button question; true for the first button. `enterAnswersNo`: Enter presses the second
    // (the first overwrites something).
    virtual bool Ask(const std::string& heading, const std::string& text, const std::string& yes,
                     const std::string& no, bool enterAnswersNo = false) = 0;
    // The manual-insert dialog with the values and a message strip (shown when `stripVisible`); the
    // amount box takes the focus when `focusAmount`. False when cancelled; else the values as entered.
    virtual bool InsertDialog(InvoiceValues& values, const std::string& message, bool stripVisible,
                              bool focusAmount) = 0;
};

// The found row of a lookup.
struct InvoiceRow {
    std::string kprq, je;  // KPRQ as stored, JE as "0.00"
    std::string fpzt, rzzt, spbz;
    bool dkgxbz = false, quarnbz = false;
    std::string ptgxsj, spsj, fpdm;
};

// The row with the number (and the code when given); nullopt unless exactly one row has them.
std::optional<InvoiceRow> LookupInvoice(const std::string& code, const std::string& number);

// Rows with the number and, where given, the code, amount (as a number) and date. 0 on any error.
int CountInvoices(const std::string& code, const std::string& number, const std::string& amount,
                  const std::string& date);

// The window's own marks on the taxpayer database, and its flag of unsaved selection changes.
struct MarkingTarget {
    platform::db::Database& db;
    bool& pendingSelection;
};

// Full marking (selected, not saved, received at `time`) and receipt only.
void MarkSelectedAndReceived(platform::db::Database& db, const std::string& code, const std::string& number,
                             const std::string& time);
void MarkReceived(platform::db::Database& db, const std::string& code, const std::string& number,
                  const std::string& time);

enum class MarkOutcome {
    RefusedDeduction,    // selected for deduction: "不允许退税勾选"
    RefusedStatus,       // not a normal invoice: "不允许收票"
    Selected,            // full marking
    Received,            // receipt only
    ConfirmedNotSelected,// confirmed and not selected: nothing
    ReceiptDeclined,     // received before, and the clerk did not confirm a new receipt
};

// The marking rules on a found row.
MarkOutcome ApplyMarkingRules(ScanDialogs& dialogs, MarkingTarget& target, const InvoiceRow& row,
                              const std::string& code, const std::string& number, const std::string& time);

// The messages of one kind of dialog run.
struct RunTexts {
    std::string notFound, dateDiffers, amountDiffers, bothDiffer;
    bool focusAmountAfterAmountMessage = true;
    bool stripAlwaysVisible = false;
};
// The runs of the scan-gun window ("解析信息") and of the scanner window ("识别信息").
RunTexts ScanGunCorrectionTexts();
RunTexts ScanGunInsertTexts();
RunTexts ScannerCorrectionTexts();
RunTexts ScannerInsertTexts();

// A dialog run: shows the dialog with `values` and `message` until the invoice is marked or the clerk
// cancels. The lookups read the file's current state.
void RunInsertDialog(ScanDialogs& dialogs, MarkingTarget& target, const RunTexts& texts, InvoiceValues values,
                     const std::string& message);

// "0.00" of a number text with "," removed; nullopt when it is no number.
std::optional<std::string> AmountText(const std::string& text);

}  // namespace quarn
