// The field checks of the three transport entry windows, run when the operator presses " 确定 ":
// the first failing rule gives its messages (warning boxes without a caption of their own) and the
// editor to focus; on success the date and amount texts have been normalised in place.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "velto/transport/TransportFields.h"

namespace velto::transport {

struct CheckOutcome {
    bool passed = false;
    std::vector<std::string> messages;  // shown in turn
    std::string focus;                  // object name of the editor to focus; empty: focus stays
};

CheckOutcome ValidateYsInvoice(FreightFields& fields, std::string_view taxpayerNumber);
CheckOutcome ValidateHyInvoice(FreightVatFields& fields, std::string_view taxpayerNumber);
CheckOutcome ValidateJdcInvoice(MotorVehicleFields& fields, std::string_view taxpayerNumber);

// An amount as the checks complete it: ".00" after a text without ".", then one "0" when fewer than
// two characters follow the first ".". "12" -> "12.00", "12.5" -> "12.50", "12." -> "12.0".
std::string CompleteAmountText(std::string text);

// A number the save can store: an optional "-", digits with at most one "." among them, at least one
// digit.
bool IsAmountText(std::string_view text);

// A text the request may carry: no "&" or "=" (they would add or override request fields) and no
// control character.
bool IsRequestSafe(std::string_view text);

// The whole-number value of a date part, or false when the text is no integer.
bool DatePartValue(std::string_view text, int& value);

// Cipher texts longer than this (GBK bytes) do not fit the record the windows keep.
inline constexpr std::size_t kMaxCipherBytes = 199;

}  // namespace velto::transport
