// Frame checks and the page writer.
#include "platform/scanner/ScanFrame.h"

#include <cstring>

#include "platform/image/PageImageWriter.h"

namespace platform::scanner {
namespace {

using platform::image::MonoImage;
using platform::image::GreyImage;

// Grey value of pixel x of one row in the device's format (parameters checked).
std::uint8_t GreyAt(const RawPage& page, const std::uint8_t* row, int x) {
    const SANE_Parameters& p = page.parameters;
    const bool colour = p.format == SANE_FRAME_RGB;
    const int samples = colour ? 3 : 1;
    auto sample = [&](int s) -> unsigned {
        // Counts samples, not bytes, along the row; colour samples lie interleaved, so the green
        // of pixel 2 is sample 2 * 3 + 1 = 7.
        const std::size_t index = static_cast<std::size_t>(x) * samples + s;
        // Eight samples share a byte, the leftmost in the highest bit: sample 10 is bit 5 of byte
        // 1. A set bit gives 0 (black), a clear one 255.
        if (p.depth == 1) return ((row[index / 8] >> (7 - index % 8)) & 1) ? 0 : 255;
        if (p.depth == 16) {
            std::uint16_t v;
            // Copied rather than read through a cast pointer, since the row need not be aligned
            // for 16-bit access. The value is taken in the machine's own byte order, and its high
            // byte is kept: 0xAB12 gives 0xAB.
            std::memcpy(&v, row + 2 * index, 2);
            return v >> 8;
        }
        return row[index];
    };
    if (!colour) return static_cast<std::uint8_t>(sample(0));
    return platform::image::GreyOf(sample(0), sample(1), sample(2));
}

}  // namespace

// An empty text means the parameters can be used. ReadFrame asks before it reads any data and
// WritePage asks again, because its division by the line length and GreyAt's indexing rely on the
// answer.
std::string FrameParameterFault(const SANE_Parameters& p) {
    if (p.format != SANE_FRAME_GRAY && p.format != SANE_FRAME_RGB) return "unsupported scan format";
    if (p.depth != 1 && p.depth != 8 && p.depth != 16) return "unsupported scan depth";
    if (p.pixels_per_line <= 0 || p.bytes_per_line <= 0) return "the scanner reported an empty line";
    const std::uint64_t samples = p.format == SANE_FRAME_RGB ? 3 : 1;
    // Worked in 64 bits so that a huge width cannot overflow, and rounded up to whole bytes: 1001
    // bi-level grey pixels need (1001 + 7) / 8 = 126 bytes. A longer line passes, its surplus
    // being padding.
    const std::uint64_t needed = (static_cast<std::uint64_t>(p.pixels_per_line) * samples * p.depth + 7) / 8;
    if (static_cast<std::uint64_t>(p.bytes_per_line) < needed)
        return "the scanner's line is shorter than its pixels need";
    if (static_cast<std::uint64_t>(p.bytes_per_line) > kMaxPageBytes) return "the scanner's line is too long";
    return {};
}

bool AppendFrameBytes(RawPage& page, const SANE_Byte* buffer, SANE_Int length, std::size_t capacity) {
    if (length < 0 || static_cast<std::size_t>(length) > capacity) return false;
    // Tested before the insert, so a device that never stops sending cannot grow the page past the
    // limit; ReadFrame ends the scan when this gives false.
    if (page.bytes.size() + static_cast<std::size_t>(length) > kMaxPageBytes) return false;
    page.bytes.insert(page.bytes.end(), buffer, buffer + length);
    return true;
}

ScanOutcome WritePage(const RawPage& page, const PageRequest& request, const std::string& path) {
    const SANE_Parameters& p = page.parameters;
    ScanOutcome outcome;
    outcome.message = FrameParameterFault(p);
    if (!outcome.message.empty()) return outcome;
    const int width = p.pixels_per_line;
    // The height comes from the bytes received, not from the line count the device announced. An
    // unfinished last line is dropped: 1050 bytes at 100 a line make 10 lines.
    const std::size_t lines = page.bytes.size() / static_cast<std::size_t>(p.bytes_per_line);
    if (lines == 0) {
        outcome.message = "the scanner sent no image";
        return outcome;
    }
    // The byte limit alone does not bound the grey image, which takes a byte per pixel where
    // bi-level data packs eight into one.
    if (static_cast<std::uint64_t>(lines) * static_cast<std::uint64_t>(width) > kMaxPageBytes) {
        outcome.message = "the scanned page is too large";
        return outcome;
    }
    const int height = static_cast<int>(lines);
    std::string error;
    bool written = false;
    // The device may not have taken the depth asked for, so both depths are compared; any other
    // combination goes through grey.
    if (request.depth == 1 && p.depth == 1 && p.format == SANE_FRAME_GRAY) {
        // Lineart as the device sent it: a set bit is black in SANE as in our pages.
        MonoImage bits;
        bits.Allocate(width, height, 8);
        bits.zeroIsWhite = true;
        for (int y = 0; y < height; ++y)
            std::memcpy(bits.Row(y), page.bytes.data() + static_cast<std::size_t>(y) * p.bytes_per_line, bits.rowBytes);
        written = request.file == PageFile::Bmp ? WriteBitBmp(path, bits, error) : WriteBitTiff(path, bits, error);
    } else {
        GreyImage image;
        image.width = width;
        image.height = height;
        image.pixels.resize(static_cast<std::size_t>(width) * height);
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* row = page.bytes.data() + static_cast<std::size_t>(y) * p.bytes_per_line;
            for (int x = 0; x < width; ++x)
                image.pixels[static_cast<std::size_t>(y) * width + x] = GreyAt(page, row, x);
        }
        if (request.depth == 1) {
            MonoImage bits = platform::image::ToBitImage(image);
            written = request.file == PageFile::Bmp ? WriteBitBmp(path, bits, error) : WriteBitTiff(path, bits, error);
        } else {
            written = request.file == PageFile::Bmp ? WriteGreyBmp(path, image, error) : WriteGreyTiff(path, image, error);
        }
    }
    if (!written) {
        outcome.message = error;
        return outcome;
    }
    // Reached only once the writer has succeeded; every earlier return leaves the status at its
    // default, Failed.
    outcome.status = ScanStatus::Ok;
    outcome.width = width;
    outcome.height = height;
    return outcome;
}

}  // namespace platform::scanner
