// Saving the refund selection to the deduction service ("勾选保存") and confirming the month's
// selection ("勾选确认"). Amounts are counted in whole cents, so totals compare exactly.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quarn {

// Sends the unsaved selection changes as one batch after the user agreed to the summary; on success
// stamps the rows as sent and keeps the changes. 1 when saved, 0 otherwise (the notices are shown).
int gxbc();

// The scan windows' save: the four "="-joined lists sent unchanged (1 saved, 0 refused).
int QuarntjBatch(const std::string& codes, const std::string& numbers, const std::string& dates,
                 const std::string& states);

// Count, amount and tax of a summary, amounts in cents.
struct SelectionTotals {
    long long count = 0;
    long long amountCents = 0;
    long long taxCents = 0;
};

// A decimal amount text ("1,234.50", " 12.3 ", "-0.01") in cents (a third decimal rounds half away
// from zero); nothing for anything else.
std::optional<long long> ParseCents(const std::string& text);
// Cents as the shortest decimal text: 123450 -> "1234.5", 10000 -> "100".
std::string CentsText(long long cents);
// Cents as "%.2f".
std::string CentsAmount(long long cents);

// The service's summary reply "f~f~f~count~amount~tax[~...]*f~f~f~count~amount~tax[~...]": the
// current part and the cumulative part. Empty when it was read; otherwise the notice text.
std::string ParseSummaryReply(const std::string& reply, SelectionTotals& current, SelectionTotals& cumulative);

// The local totals of the saved, unconfirmed selection (committed rows only).
bool LocalSavedTotals(SelectionTotals& totals, std::string& error);

// Confirms the month's selection at the service after comparing its totals with the local ones,
// then marks the confirmed invoices. 1 when confirmed, 0 otherwise.
int GXQR();

}  // namespace quarn
