// The editors of the scan window's invoice drawing, the characters each accepts and the order in which
// Enter, Space and the arrow keys move between them: the order of the paper invoice (code, number,
// date, buyer, cipher rows, amount, tax, seller, and from the seller back to the code).
#pragma once

#include <string>
#include <string_view>

namespace velto::scan::edit {

enum class Editor {
    Code,       // fpdm
    Number,     // fphm
    Year,       // kprqy
    Month,      // kprqm
    Day,        // kprqd
    BuyerId,    // gfnsrsbh
    Cipher1,    // fpmw1 .. fpmw4
    Cipher2,
    Cipher3,
    Cipher4,
    Amount,     // fpje
    Tax,        // fpse
    SellerId,   // xfnsrsbh
    Machine,    // jqbh
    BuyerName,  // edtBuyerName
    SellerName, // edtsellerName
};

// The image-window field of each editor while it has the focus (CurrentField); -1 leaves it unchanged.
enum Field { kCipherField = 0, kCodeField, kDateField, kNumberField, kBuyerField, kAmountField, kTaxField, kSellerField };
int FieldOfEditor(Editor e);

// The form name of an editor ("fpdm", "fpmw3", ...).
std::string_view EditorName(Editor e);

enum class KeyFilter { Digits, Amount, TaxId, Any };
KeyFilter FilterOfEditor(Editor e);
// Maximum text length of the editor (0: none). The cipher rows take the current row length.
int MaxLengthOfEditor(Editor e, int cipherRowLength);

// The character an editor receives for a typed one, or 0 when the filter drops it. Backspace (8)
// passes every filter. A lowercase letter of a taxpayer number becomes uppercase, except "i" and "o",
// which are dropped (their uppercase forms are accepted when typed as such).
char FilterFieldKey(KeyFilter filter, char typed);

// The keys that move between fields on release.
enum class NavKey { Other, Enter, Space, Down, Up, Backspace, Home, End, Left, Right };

// Where a move goes: an editor to focus, or a cipher cell to select (made current, its row focused).
struct FieldTarget {
    Editor editor = Editor::Code;
    int cipherCell = -1;  // >= 0: select this cell instead of focusing `editor`
    bool operator==(const FieldTarget&) const = default;
};
// Enter, Space and Down go to the next field, Up to the previous one; false for other keys and for
// the cipher rows (their own key rules apply).
bool FieldMove(Editor from, NavKey key, int cipherRowLength, FieldTarget& to);

bool IsCipherRow(Editor e);
int CipherRowIndex(Editor e);  // 0..3, -1 for other editors
Editor CipherRowEditor(int row);

// Amount and tax editors after a change: blanks trimmed; a text that is not a decimal number
// (optional "-", digits, at most one "." with digits on one side at least) becomes empty.
std::string TidyAmountText(std::string_view text);
// Century digits shown before the year: "19" for a year text starting with "9", nothing for an empty
// text or one starting below "0", else "20".
std::string_view CenturyOfYear(std::string_view yearText);

}  // namespace velto::scan::edit
