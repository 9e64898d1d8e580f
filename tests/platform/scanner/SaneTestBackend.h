// SANE's own "test" backend as the scanner of a test: one private configuration folder for the whole
// test program (SANE reads the folder's name once a process), whose dll.conf loads only that backend
// (or none) and whose test.conf holds the settings the test chooses (picture, status, delays).
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <cstdlib>
#include <string>

#include "tests/support/TempDir.h"

namespace scannertest {

class SaneTestBackend {
public:
    // `testConf` empty: no backend at all, so no scanner is attached.
    explicit SaneTestBackend(const std::string& testConf) {
        Folder().Write("dll.conf", testConf.empty() ? "\n" : "test\n");
        Folder().Write("test.conf", testConf);
        // A read that ends with a status gets the backend's reader thread cancelled (see TestMain).
        if (testConf.find("read-status-code") != std::string::npos &&
            testConf.find("read-status-code \"Default\"") == std::string::npos)
            SkipLeakCheckAtExit();
    }
    ~SaneTestBackend() { Folder().Write("dll.conf", "\n"); }
    SaneTestBackend(const SaneTestBackend&) = delete;
    SaneTestBackend& operator=(const SaneTestBackend&) = delete;

    // A test.conf with the picture and the status the reads end with; the other settings as the
    // backend's defaults, a page of 80 x 100 mm; `extra` lines override them.
    static std::string Conf(const std::string& picture, const std::string& readStatus = "Default",
                            const std::string& extra = {}) {
        return "number_of_devices 2\nmode Gray\ndepth 8\nresolution 50.0\ntest-picture \"" + picture +
               "\"\nread-status-code \"" + readStatus + "\"\ntl_x 0.0\ntl_y 0.0\nbr_x 80.0\nbr_y 100.0\n" + extra;
    }

private:
    // The process runs more cases than this one: what the cases before it leaked is looked for now,
    // while no reader thread can hold the allocator's lock yet.
    static void SkipLeakCheckAtExit() {
        const char* skip = std::getenv("VELTO_TEST_NO_EXIT_LEAK_CHECK");
        if (skip != nullptr && *skip == '1') return;
#if defined(__SANITIZE_ADDRESS__)
        EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "the cases before this one leaked (see above)";
#endif
        setenv("VELTO_TEST_NO_EXIT_LEAK_CHECK", "1", 1);
    }

    static testsupport::TempDir& Folder() {
        // Kept for the whole program: SANE remembers the folder's name after its first use.
        static testsupport::TempDir* folder = [] {
            // The backend stays loaded between SANE sessions, so that what it leaks on a cancelled or
            // failed read is reported against it (and suppressed) rather than an unknown module.
            for (const char* path : {"/usr/lib/x86_64-linux-gnu/sane/libsane-test.so.1", "/usr/lib/sane/libsane-test.so.1"})
                if (dlopen(path, RTLD_NOW | RTLD_GLOBAL) != nullptr) break;
            auto* dir = new testsupport::TempDir;
            setenv("SANE_CONFIG_DIR", dir->Path().c_str(), 1);
            return dir;
        }();
        return *folder;
    }
};

}  // namespace scannertest
