// The process's settings record and the port rule.
#include "velto/core/SysParams.h"

#include <cctype>
#include <new>

namespace velto {

std::optional<PortNumber> ParsePort(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    // Five digits at most keep `value` within 99999, so it cannot overflow; leading zeros count,
    // so "000080" is refused.
    if (text.empty() || text.size() > 5) return std::nullopt;
    unsigned value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value < 1 || value > 65535) return std::nullopt;
    return static_cast<PortNumber>(value);
}

SysParams& Sys() {
    static SysParams record;
    return record;
}

void ResetSysParams() {
    // The record is rebuilt in place because its atomics and lock cannot be assigned. No other
    // thread may use it meanwhile.
    SysParams& record = Sys();
    record.~SysParams();
    new (&record) SysParams();
}

}  // namespace velto
