// The checks of the manual insert dialog: the form of an invoice's code, number, amount and date, in
// the dialog's order, stopping at the first failure with its notice and the box that gets the focus.
#pragma once

#include <string>

namespace quarn {

struct ManualInsertValues {
    std::string fpdm;
    std::string fphm;
    std::string kprq;  // "yyyy-MM-dd" or empty
    std::string je;
};

enum class ManualInsertField { None, Code, Number, Date, Amount };

struct ManualInsertCheck {
    bool ok = true;
    std::string notice;
    ManualInsertField focus = ManualInsertField::None;
};

ManualInsertCheck CheckManualInsert(const ManualInsertValues& values);

// True for a real calendar day written "yyyy-MM-dd".
bool IsShortDate(const std::string& text);
// True for a decimal number: an optional "-", digits, an optional "." with digits (at least one digit
// in all).
bool IsAmountText(const std::string& text);

inline constexpr int kManualCodeMax = 12;
inline constexpr int kManualNumberLength = 8;
inline constexpr int kManualAmountMax = 13;

}  // namespace quarn
