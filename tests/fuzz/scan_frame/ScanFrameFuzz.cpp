// What a scanner backend hands over: frame parameters (format, depth, pixels and bytes a line), the
// lengths sane_read reports and the bytes. A frame whose parameters disagree is refused; a sound one
// becomes a page of the size it describes; no read goes past a line or the buffer.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/scanner/ScanFrame.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace platform::scanner;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::InputReader in(data, size);
    RawPage page;
    SANE_Parameters& p = page.parameters;
    p.format = static_cast<SANE_Frame>(in.Byte() % 6);
    p.last_frame = SANE_TRUE;
    const std::uint8_t depthPick = in.Byte();
    static const int kDepths[] = {1, 8, 16};
    p.depth = depthPick < 250 ? kDepths[depthPick % 3] : depthPick;
    p.pixels_per_line = static_cast<std::int16_t>(in.Little16());
    p.bytes_per_line = static_cast<std::int16_t>(in.Little16());
    p.lines = static_cast<std::int16_t>(in.Little16());
    const std::uint8_t request = in.Byte();
    PageRequest pageRequest;
    pageRequest.file = request & 1 ? PageFile::Bmp : PageFile::Tiff;
    pageRequest.depth = request & 2 ? 1 : 8;
    // The bytes arrive in reads of fuzzed lengths, some of them impossible.
    const std::uint8_t* rest = in.Rest();
    std::size_t left = in.RestSize();
    while (left > 0) {
        const std::size_t capacity = std::min<std::size_t>(left, 1 + rest[0] % 64);
        const SANE_Int length = static_cast<SANE_Int>(rest[0] >= 0xF0 ? capacity + rest[0] - 0xEF : capacity) *
                                (rest[0] == 0xEE ? -1 : 1);
        const std::size_t before = page.bytes.size();
        const bool taken = AppendFrameBytes(page, rest, length, capacity);
        if (taken != (length >= 0 && static_cast<std::size_t>(length) <= capacity)) std::abort();
        if (page.bytes.size() != before + (taken ? static_cast<std::size_t>(length) : 0)) std::abort();
        rest += capacity;
        left -= capacity;
    }
    const bool sound = FrameParameterFault(p).empty();
    const std::string path = fuzzsupport::ScratchFolder() + "/page";
    const ScanOutcome outcome = WritePage(page, pageRequest, path);
    if (outcome.status == ScanStatus::Ok) {
        if (!sound || outcome.width != p.pixels_per_line) std::abort();
        if (static_cast<std::size_t>(outcome.height) != page.bytes.size() / static_cast<std::size_t>(p.bytes_per_line))
            std::abort();
    }
    return 0;
}
