// One frame as a SANE backend delivers it (its parameters and the bytes read) and the page file made
// of it. A backend is outside input like any file: its parameters are checked against each other and
// every read length against the buffer before a byte is used.
#pragma once

#include <sane/sane.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/scanner/SaneSession.h"

namespace platform::scanner {

struct RawPage {
    SANE_Parameters parameters{};
    std::vector<std::uint8_t> bytes;
};

// Bounded: no page of an invoice scanner comes near this many bytes.
inline constexpr std::size_t kMaxPageBytes = 400u * 1000 * 1000;

// Empty when the parameters describe a frame we can turn into a page: grey or RGB, depth 1, 8 or 16,
// at least one pixel a line, and each line's bytes enough for its pixels; otherwise the reason.
std::string FrameParameterFault(const SANE_Parameters& parameters);

// Appends what one sane_read gave (`length` of the `capacity` bytes of `buffer`) to the page. False,
// appending nothing, when the length is negative, beyond the buffer, or makes the page larger than
// kMaxPageBytes.
bool AppendFrameBytes(RawPage& page, const SANE_Byte* buffer, SANE_Int length, std::size_t capacity);

// Writes the page as the request asks (whole lines only; a part line at the end is dropped). Fails,
// writing nothing, for parameters FrameParameterFault refuses or when no whole line arrived.
ScanOutcome WritePage(const RawPage& page, const PageRequest& request, const std::string& path);

}  // namespace platform::scanner
