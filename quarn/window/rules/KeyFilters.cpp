// Key filters of Quarn's edits.
#include "quarn/window/rules/KeyFilters.h"

namespace quarn {

namespace {
// Decides for each kind of edit whether a typed character is let through, using three shared tests
// for digits, Latin letters and control keys. The filters keep no state; the caller passes in the
// length, text or caret.
bool IsDigit(char32_t key) { return key >= U'0' && key <= U'9'; }
bool IsLatin(char32_t key) { return (key >= U'A' && key <= U'Z') || (key >= U'a' && key <= U'z'); }
bool IsControl(char32_t key) { return key == kKeyBackspace || key == kKeyEnter || key == kKeyDelete; }
}  // namespace

bool AcceptCodeKey(char32_t key) { return IsDigit(key) || IsControl(key); }

bool AcceptTaxNumberKey(char32_t key) { return IsDigit(key) || IsLatin(key) || IsControl(key); }

bool AcceptResetPasswordKey(char32_t key, int length) {
    // Tested before the length, so a full box can still be shortened.
    if (key == kKeyBackspace) return true;
    return (IsDigit(key) || IsLatin(key)) && length < kResetPasswordMaxLength;
}

bool AcceptAmountKey(char32_t key, const std::u32string& text, int caret) {
    if (IsDigit(key) || IsControl(key)) return true;
    if (key == U'.') return text.find(U'.') == std::u32string::npos;
    // With "12" and the caret at 0 a minus is accepted; at 1 it is refused.
    if (key == U'-') return caret == 0 && text.find(U'-') == std::u32string::npos;
    return false;
}

bool AcceptDateBoxKey(char32_t key) { return key == kKeyBackspace; }

std::string DigitsOrEmpty(const std::string& text) {
    for (char c : text)
        if (c < '0' || c > '9') return {};
    return text;
}

}  // namespace quarn
