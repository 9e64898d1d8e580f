// The truth file of a scored page (written by any page drawer) on any bytes: it is read or refused with
// a message, and whatever is read is written back and read again to the same truth.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tests/support/pages/PageKinds.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace invoicepages;
    const std::string text(reinterpret_cast<const char*>(data), size);
    PageTruth truth;
    std::string error;
    if (!ParseTruth(text, truth, error)) {
        if (error.empty()) std::abort();
        return 0;
    }
    const std::string written = FormatTruth(truth);
    PageTruth again;
    if (!ParseTruth(written, again, error) || FormatTruth(again) != written || again.antiCounterfeit != truth.antiCounterfeit ||
        again.cipherArea != truth.cipherArea)
        std::abort();
    return 0;
}
