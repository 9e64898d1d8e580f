// The printed-text reader on any small grey page (two little-endian 16-bit sizes, then pixels, tiled
// over the page): it finds a form or says there is none, turns the page upright, reads what it can
// and never reads outside the page; a form it finds has a scale it can read at, and every cipher cell
// it reads carries one of the sixteen symbols or a blank.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/recognition/SheetReader.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace platform::recognition;
    fuzzsupport::InputReader in(data, size);
    platform::image::GreyImage page;
    page.width = 40 + in.Little16() % 760;
    page.height = 30 + in.Little16() % 470;
    page.pixels.assign(static_cast<std::size_t>(page.width) * page.height, 255);
    if (in.RestSize() > 0)
        for (std::size_t i = 0; i < page.pixels.size(); ++i) page.pixels[i] = in.Rest()[i % in.RestSize()];

    platform::image::GreyImage upright;
    const FormPlacement form = FindForm(page, upright);
    if (upright.width != page.width || upright.height != page.height || upright.pixels.size() != page.pixels.size())
        std::abort();
    // A form it finds is about as large as the page's size says a sheet is.
    const double nominal = NominalScale(page.width, page.height);
    if (form.found && (form.scaleX < 0.5 * nominal || form.scaleX > 1.7 * nominal || form.scaleY <= 0)) std::abort();

    static SheetReader* reader = new SheetReader;
    SheetReading reading;
    std::string error;
    const bool read = reader->Read(page, true, true, reading, error);
    if (!read && error.empty()) std::abort();
    for (const CipherCell& c : reading.cells)
        if (c.symbol != ' ' && std::strchr("0123456789+-*/<>", c.symbol) == nullptr) std::abort();
    return 0;
}
