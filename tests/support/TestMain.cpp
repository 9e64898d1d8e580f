// The main of every GoogleTest program: sets the environment the tests rely on (source and build
// folders, Qt's offscreen platform) so that a test runs the same from ctest or by hand.
#include <gmock/gmock.h>

#include <cstdlib>

// Leaks inside system libraries the tests cannot free (font and display set-up of Qt; SANE's test
// backend keeps its read buffer when a scan ends early; Qt PDF's render thread and the flick gesture
// recognizer its view registers for the whole application; tesseract's row of a single line or
// character, which it leaves behind for some dotted glyphs).
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\nleak:libQt6Gui\nleak:libdbus\nleak:libsane-test\nleak:libQt6Pdf\n"
           "leak:QScroller::grabGesture\nleak:tesseract::make_single_row\n";
}

// SANE's reader threads are cancelled asynchronously when a scan ends early (jam, empty feeder,
// cancel); one cancelled inside the allocator leaves its lock held, and the leak check at exit then
// waits on it for ever. A test that ends a scan that way sets VELTO_TEST_NO_EXIT_LEAK_CHECK, and the
// process skips that check instead of hanging.
extern "C" int __lsan_is_turned_off() {
    const char* skip = std::getenv("VELTO_TEST_NO_EXIT_LEAK_CHECK");
    return skip != nullptr && *skip == '1';
}

int main(int argc, char** argv) {
    setenv("VELTO_SOURCE_DIR", VELTO_TEST_SOURCE_DIR, 0);
    setenv("VELTO_BINARY_DIR", VELTO_TEST_BINARY_DIR, 0);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
