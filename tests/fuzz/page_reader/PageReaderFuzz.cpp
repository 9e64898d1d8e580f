// The page reader on an invoice page at a reduced scale (two little-endian 16-bit sizes, a byte of
// what to read, then the pixels, repeated over the page when short). The seeds are pages of the page
// maker at about a fifth of 254 dpi: the placement, the field search and the cipher reading all run
// with the zones scaled to the page, on a page of a few hundred kilobytes. The reader keeps the
// page's size, says why it read nothing, reads every cipher cell as one of the sixteen symbols or a
// blank, and gives confidences from 0 to 100.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/recognition/SheetReader.h"
#include "tests/fuzz/FuzzSupport.h"

// Tesseract leaves behind the row it makes up for a line or character in which it finds no blob;
// the test programs' main holds the same suppression.
extern "C" const char* __lsan_default_suppressions() { return "leak:tesseract::make_single_row\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }

namespace {

// The largest page a run takes: the sheet at about a third of 254 dpi.
constexpr int kMaxWidth = 800, kMaxHeight = 480;

bool ConfidenceHolds(const platform::recognition::FieldReading& f) { return f.confidence >= 0 && f.confidence <= 100; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace platform::recognition;
    fuzzsupport::InputReader in(data, size);
    platform::image::GreyImage page;
    page.width = 60 + in.Little16() % (kMaxWidth - 59);
    page.height = 35 + in.Little16() % (kMaxHeight - 34);
    const std::uint8_t what = in.Byte();
    page.pixels.assign(static_cast<std::size_t>(page.width) * page.height, 255);
    if (in.RestSize() > 0)
        for (std::size_t i = 0; i < page.pixels.size(); ++i) page.pixels[i] = in.Rest()[i % in.RestSize()];

    static SheetReader* reader = new SheetReader;
    SheetReading reading;
    std::string error;
    const bool read = reader->Read(page, (what & 1) == 0, (what & 2) != 0, reading, error);
    if (!read && error.empty()) std::abort();
    if (read && (reading.page.width != page.width || reading.page.height != page.height)) std::abort();
    for (int i = 0; i < kFieldCount; ++i)
        if (!ConfidenceHolds(FieldAt(reading, i))) std::abort();
    for (const CipherCell& c : reading.cells) {
        if (c.symbol != ' ' && std::strchr("0123456789+-*/<>", c.symbol) == nullptr) std::abort();
        if (c.confidence < 0 || c.confidence > 100) std::abort();
    }
    if (!reading.cells.empty() && reading.cells.size() != reading.cipher.value.size()) std::abort();
    return 0;
}
