// The main of every GoogleTest program: sets the environment the tests rely on (source and build
// folders, Qt's offscreen platform) so that a test runs the same from ctest or by hand.
#include <gmock/gmock.h>

#include <cstdlib>

// Leaks inside system libraries the tests cannot free (font and display set-up of Qt; SANE's test
// backend keeps its read buffer when a scan ends early; Qt PDF's render thread and the flick gesture
// recognizer its view registers for the whole application).
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\nleak:libQt6Gui\nleak:libdbus\nleak:libsane-test\nleak:libQt6Pdf\n"
           "leak:QScroller::grabGesture\n";
}

int main(int argc, char** argv) {
    setenv("VELTO_SOURCE_DIR", VELTO_TEST_SOURCE_DIR, 0);
    setenv("VELTO_BINARY_DIR", VELTO_TEST_BINARY_DIR, 0);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
