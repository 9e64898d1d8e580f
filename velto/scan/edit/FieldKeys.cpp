/*
 * Holds the rules of the invoice editors as switch tables and small functions that keep no state.
 * FilterOfEditor gives the filter of an editor and FilterFieldKey passes, converts or drops a
 * typed character by it, while FieldMove picks the next editor or cipher cell for a key.
 * TidyAmountText and CenturyOfYear work on text that has already been entered.
 */
#include "velto/scan/edit/FieldKeys.h"

namespace velto::scan::edit {

int FieldOfEditor(Editor e) {
    switch (e) {
    case Editor::Code: return kCodeField;
    case Editor::Number: return kNumberField;
    case Editor::Year:
    case Editor::Month:
    case Editor::Day: return kDateField;
    case Editor::BuyerId: return kBuyerField;
    case Editor::Cipher1:
    case Editor::Cipher2:
    case Editor::Cipher3:
    case Editor::Cipher4: return kCipherField;
    case Editor::Amount: return kAmountField;
    case Editor::Tax: return kTaxField;
    case Editor::SellerId: return kSellerField;
    default: return -1;
    }
}

std::string_view EditorName(Editor e) {
    switch (e) {
    case Editor::Code: return "fpdm";
    case Editor::Number: return "fphm";
    case Editor::Year: return "kprqy";
    case Editor::Month: return "kprqm";
    case Editor::Day: return "kprqd";
    case Editor::BuyerId: return "gfnsrsbh";
    case Editor::Cipher1: return "fpmw1";
    case Editor::Cipher2: return "fpmw2";
    case Editor::Cipher3: return "fpmw3";
    case Editor::Cipher4: return "fpmw4";
    case Editor::Amount: return "fpje";
    case Editor::Tax: return "fpse";
    case Editor::SellerId: return "xfnsrsbh";
    case Editor::Machine: return "jqbh";
    case Editor::BuyerName: return "edtBuyerName";
    case Editor::SellerName: return "edtsellerName";
    }
    return "";
}

KeyFilter FilterOfEditor(Editor e) {
    switch (e) {
    case Editor::Code:
    case Editor::Number:
    case Editor::Year:
    case Editor::Month:
    case Editor::Day: return KeyFilter::Digits;
    case Editor::Amount:
    case Editor::Tax: return KeyFilter::Amount;
    case Editor::BuyerId:
    case Editor::SellerId: return KeyFilter::TaxId;
    default: return KeyFilter::Any;
    }
}

int MaxLengthOfEditor(Editor e, int cipherRowLength) {
    switch (e) {
    case Editor::Code: return 12;
    case Editor::Number: return 8;
    case Editor::Year:
    case Editor::Month:
    case Editor::Day: return 2;
    case Editor::BuyerId:
    case Editor::SellerId: return 20;
    case Editor::Amount:
    case Editor::Tax: return 12;
    case Editor::Cipher1:
    case Editor::Cipher2:
    case Editor::Cipher3:
    case Editor::Cipher4: return cipherRowLength;
    case Editor::BuyerName:
    case Editor::SellerName: return 128;
    case Editor::Machine: return 0;
    }
    return 0;
}

char FilterFieldKey(KeyFilter filter, char typed) {
    constexpr char kBackspace = 8;
    // Backspace is tested before the filter because it is a control character that Digits, Amount
    // and TaxId would otherwise drop.
    if (typed == kBackspace) return typed;
    const bool digit = typed >= '0' && typed <= '9';
    switch (filter) {
    case KeyFilter::Digits: return digit ? typed : 0;
    // Characters are judged one at a time, so the keys of "1-.2." all pass here; TidyAmountText
    // turns such a text into an empty one.
    case KeyFilter::Amount: return digit || typed == '.' || typed == '-' ? typed : 0;
    case KeyFilter::TaxId:
        // "i" and "o" are left out of the conversion so that a slip for 1 or 0 is not typed as I or O.
        if (typed >= 'a' && typed <= 'z' && typed != 'i' && typed != 'o') typed = static_cast<char>(typed - 'a' + 'A');
        // An "i" or "o" is still lowercase here and fails both ranges, while "a" (97) has become
        // 97 - 97 + 65 = 65, "A".
        return digit || (typed >= 'A' && typed <= 'Z') ? typed : 0;
    case KeyFilter::Any: return typed;
    }
    return 0;
}

bool IsCipherRow(Editor e) { return CipherRowIndex(e) >= 0; }

int CipherRowIndex(Editor e) {
    switch (e) {
    case Editor::Cipher1: return 0;
    case Editor::Cipher2: return 1;
    case Editor::Cipher3: return 2;
    case Editor::Cipher4: return 3;
    default: return -1;
    }
}

Editor CipherRowEditor(int row) {
    static constexpr Editor kRows[] = {Editor::Cipher1, Editor::Cipher2, Editor::Cipher3, Editor::Cipher4};
    // Rows out of range are clamped, so -1 gives the first row and 4 the last.
    return kRows[row < 0 ? 0 : row > 3 ? 3 : row];
}

// Sorts the key into forward or back first, then takes one step from the given editor. `to` is
// written only when the result is true. cipherRowLength must be above 0, because selecting a cell
// divides by it.
bool FieldMove(Editor from, NavKey key, int cipherRowLength, FieldTarget& to) {
    const bool next = key == NavKey::Enter || key == NavKey::Space || key == NavKey::Down;
    if (!next && key != NavKey::Up) return false;
    auto go = [&](Editor e) {
        to = FieldTarget{e, -1};
        return true;
    };
    auto cell = [&](int p) {
        // With rows of 21, cell 63 gives 63 / 21 = 3, the fourth row.
        to = FieldTarget{CipherRowEditor(p / cipherRowLength), p};
        return true;
    };
    switch (from) {
    case Editor::Code: return go(next ? Editor::Number : Editor::SellerId);
    case Editor::Number: return go(next ? Editor::Year : Editor::Code);
    case Editor::Year: return go(next ? Editor::Month : Editor::Number);
    case Editor::Month: return go(next ? Editor::Day : Editor::Year);
    case Editor::Day: return go(next ? Editor::BuyerId : Editor::Month);
    case Editor::BuyerId: return next ? cell(0) : go(Editor::Day);
    // Going up from the amount lands on the first cell of the last cipher row, for example 3 * 28
    // = 84, while going down from the buyer lands on cell 0.
    case Editor::Amount: return next ? go(Editor::Tax) : cell(3 * cipherRowLength);
    case Editor::Tax: return go(next ? Editor::SellerId : Editor::Amount);
    case Editor::SellerId: return go(next ? Editor::Code : Editor::Tax);
    default: return false;
    }
}

namespace {
std::string_view Trim(std::string_view t) {
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
    return t;
}
}  // namespace

// Counts digits and points after an optional leading minus and gives the trimmed text back
// unchanged if it qualifies: " -.5 " becomes "-.5", while "1.2.3", "-" and "1,000" become empty.
std::string TidyAmountText(std::string_view text) {
    const std::string_view t = Trim(text);
    std::size_t i = 0;
    if (i < t.size() && t[i] == '-') ++i;
    int digits = 0, points = 0;
    for (; i < t.size(); ++i) {
        if (t[i] >= '0' && t[i] <= '9') ++digits;
        else if (t[i] == '.' && points == 0) ++points;
        else return {};
    }
    return digits > 0 ? std::string(t) : std::string();
}

std::string_view CenturyOfYear(std::string_view yearText) {
    // The cast keeps bytes above 127 from comparing as negative where char is signed; they count
    // as not below "0" and give "20".
    if (yearText.empty() || static_cast<unsigned char>(yearText[0]) < '0') return "";
    return yearText[0] == '9' ? "19" : "20";
}

}  // namespace velto::scan::edit
