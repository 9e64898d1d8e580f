// The main of every GoogleTest program: sets the environment the tests rely on (source and build
// folders, Qt's offscreen platform) so that a test runs the same from ctest or by hand.
#include <gmock/gmock.h>

#include <malloc.h>
#include <openssl/crypto.h>

#include <cstdlib>
#include <mutex>
#include <vector>
#include <string>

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

namespace {

// Pooled small blocks for OpenSSL. A database key is derived with hundreds of thousands of HMAC rounds,
// each allocating and freeing the same few small blocks; under AddressSanitizer every freed block
// first goes through the quarantine, so a process fills hundreds of megabytes of fresh pages before
// the first database opens. OpenSSL (not instrumented) gets its freed small blocks back instead; every
// block is still the sanitizer's own allocation, so leaks and overflows of OpenSSL's blocks are found
// as before; only a use of a block after OpenSSL freed it goes unseen while the block waits in the pool.
constexpr std::size_t kPooledMaxSize = 1024;
constexpr std::size_t kPooledPerSize = 64;
struct Pool {
    std::mutex mutex;
    std::vector<void*> free[kPooledMaxSize + 1];
};
// Never destroyed: OpenSSL frees blocks until the process ends, and pooled blocks stay reachable for
// the leak check at exit.
Pool& ThePool() {
    static Pool* pool = new Pool;
    return *pool;
}

void* PooledMalloc(std::size_t size, const char*, int) {
    if (size != 0 && size <= kPooledMaxSize) {
        Pool& pool = ThePool();
        std::lock_guard<std::mutex> lock(pool.mutex);
        auto& blocks = pool.free[size];
        if (!blocks.empty()) {
            void* block = blocks.back();
            blocks.pop_back();
            return block;
        }
    }
    return std::malloc(size);
}

void* PooledRealloc(void* block, std::size_t size, const char*, int) { return std::realloc(block, size); }

void PooledFree(void* block, const char*, int) {
    if (block == nullptr) return;
    std::size_t size = malloc_usable_size(block);
    if (size != 0 && size <= kPooledMaxSize) {
        Pool& pool = ThePool();
        std::lock_guard<std::mutex> lock(pool.mutex);
        auto& blocks = pool.free[size];
        if (blocks.size() < kPooledPerSize) {
            if (blocks.capacity() == 0) blocks.reserve(kPooledPerSize);
            blocks.push_back(block);
            return;
        }
    }
    std::free(block);
}

}  // namespace

int main(int argc, char** argv) {
    CRYPTO_set_mem_functions(PooledMalloc, PooledRealloc, PooledFree);
    setenv("VELTO_SOURCE_DIR", VELTO_TEST_SOURCE_DIR, 0);
    setenv("VELTO_BINARY_DIR", VELTO_TEST_BINARY_DIR, 0);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The oracles' python3 (see velto_test_path in cmake/Velto.cmake) comes first on PATH.
    const char* path = std::getenv("PATH");
    std::string testPath = VELTO_TEST_BIN_DIR;
    if (path != nullptr && *path != '\0') testPath += std::string(":") + path;
    setenv("PATH", testPath.c_str(), 1);
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
