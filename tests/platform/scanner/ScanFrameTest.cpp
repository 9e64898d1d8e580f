// Frames as a backend might send them: parameters that disagree and read lengths outside the buffer
// are refused before a byte is used; sound frames become pages of the size they describe.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/scanner/ScanFrame.h"
#include "tests/support/TempDir.h"

using namespace platform::scanner;

namespace {

// Builds scanner frames by hand and passes them to the frame checks and the page writer, with no
// scanner or backend behind them. The first test gives each set of parameters to
// FrameParameterFault and then to WritePage, which have to agree on whether the frame is sound.
// The second test gives AppendFrameBytes read lengths inside and outside its buffer and looks at
// what the page holds afterwards.
SANE_Parameters Frame(SANE_Frame format, int depth, int pixels, int bytesPerLine) {
    SANE_Parameters p{};
    p.format = format;
    p.last_frame = SANE_TRUE;
    p.depth = depth;
    p.pixels_per_line = pixels;
    p.bytes_per_line = bytesPerLine;
    // SANE uses -1 for a line count not known beforehand, so the page height can only come from
    // the bytes received.
    p.lines = -1;
    return p;
}

}  // namespace

TEST(ScanFrame, ParametersThatDisagreeAreRefused) {
    struct Case {
        const char* what;
        SANE_Parameters parameters;
        // A line must hold its pixels' bits rounded up to whole bytes, and may be longer: 17
        // one-bit pixels need 3 bytes, 10 RGB pixels of 16 bits need 60, so 59 is refused.
        bool sound;
    } cases[] = {
        {"grey 8", Frame(SANE_FRAME_GRAY, 8, 100, 100), true},
        {"grey 8 padded line", Frame(SANE_FRAME_GRAY, 8, 100, 104), true},
        {"grey 8 short line", Frame(SANE_FRAME_GRAY, 8, 100, 99), false},
        {"lineart", Frame(SANE_FRAME_GRAY, 1, 17, 3), true},
        {"lineart short line", Frame(SANE_FRAME_GRAY, 1, 17, 2), false},
        {"grey 16", Frame(SANE_FRAME_GRAY, 16, 10, 20), true},
        {"grey 16 short line", Frame(SANE_FRAME_GRAY, 16, 10, 19), false},
        {"RGB 8", Frame(SANE_FRAME_RGB, 8, 10, 30), true},
        {"RGB 8 short line", Frame(SANE_FRAME_RGB, 8, 10, 29), false},
        {"RGB 16 short line", Frame(SANE_FRAME_RGB, 16, 10, 59), false},
        {"huge width", Frame(SANE_FRAME_GRAY, 16, 0x7FFFFFFF, 4096), false},
        {"no pixels", Frame(SANE_FRAME_GRAY, 8, 0, 10), false},
        {"negative line", Frame(SANE_FRAME_GRAY, 8, 10, -10), false},
        {"depth 4", Frame(SANE_FRAME_GRAY, 4, 10, 10), false},
        {"red plane", Frame(SANE_FRAME_RED, 8, 10, 10), false},
    };
    testsupport::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FrameParameterFault(c.parameters).empty(), c.sound);
        RawPage page;
        page.parameters = c.parameters;
        // Two lines as long as the frame says, capped for the refused huge ones.
        page.bytes.assign(c.parameters.bytes_per_line > 0 ? std::min(2 * c.parameters.bytes_per_line, 1 << 16) : 16, 0x5A);
        const std::string path = dir.Path() + "/page.tif";
        const ScanOutcome outcome = WritePage(page, PageRequest{}, path);
        // WritePage is called for the refused frames too, because it has to turn them down by
        // itself and not rely on an earlier check.
        EXPECT_EQ(outcome.status == ScanStatus::Ok, c.sound) << outcome.message;
        if (c.sound) {
            // The width is in pixels, not bytes: the padded grey line of 104 bytes still gives a
            // page 100 wide.
            EXPECT_EQ(outcome.width, c.parameters.pixels_per_line);
            EXPECT_EQ(outcome.height, 2);
        }
    }
}

TEST(ScanFrame, ReadLengthsOutsideTheBufferAreRefused) {
    const SANE_Byte buffer[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    struct Case {
        SANE_Int length;
        bool taken;
    } cases[] = {{0, true}, {8, true}, {3, true}, {9, false}, {-1, false}, {0x7FFFFFFF, false}};
    for (const Case& c : cases) {
        RawPage page;
        page.bytes = {9};
        EXPECT_EQ(AppendFrameBytes(page, buffer, c.length, sizeof buffer), c.taken) << c.length;
        // The page starts with one byte, so a read of 3 leaves 4, while a refused read must leave
        // that one byte alone.
        EXPECT_EQ(page.bytes.size(), c.taken ? 1u + static_cast<std::size_t>(c.length) : 1u) << c.length;
    }
}
