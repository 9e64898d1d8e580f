// The key filters of Quarn's edits: a key is a character as typed (8 Backspace, 13 Enter, 127 the
// delete character); a refused key is dropped. The change filter clears a pasted code that holds
// anything but digits.
#pragma once

#include <string>

namespace quarn {

inline constexpr char32_t kKeyBackspace = 8;
inline constexpr char32_t kKeyEnter = 13;
inline constexpr char32_t kKeyDelete = 127;

// Invoice code and number: digits, Backspace, Enter, 127.
bool AcceptCodeKey(char32_t key);
// Seller tax number: digits, Latin letters, Backspace, Enter, 127.
bool AcceptTaxNumberKey(char32_t key);
// New certificate password: Backspace always; digits and Latin letters while fewer than 16 characters.
bool AcceptResetPasswordKey(char32_t key, int length);
// Amount: digits, Backspace, Enter, 127; "." while the text has none; "-" only at the very start and
// while the text has none.
bool AcceptAmountKey(char32_t key, const std::u32string& text, int caret);
// Date box of the manual insert: Backspace only.
bool AcceptDateBoxKey(char32_t key);

// The text after the change filter of code and number: empty when it holds a non-digit.
std::string DigitsOrEmpty(const std::string& text);

inline constexpr int kResetPasswordMaxLength = 16;

}  // namespace quarn
