// Whole-or-nothing image files through a temporary name and a rename.
#include "platform/image/WholeFile.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>

namespace platform::image {

std::string TemporaryBeside(const std::string& path) {
    // The process id keeps two processes apart, and the atomic counter two calls within one, on
    // whatever threads: the third call for a.png in process 812 gives a.png.part812.2.
    static std::atomic<unsigned> counter{0};
    return path + ".part" + std::to_string(::getpid()) + "." + std::to_string(counter++);
}

bool ReplaceWithTemporary(const std::string& temporary, const std::string& path) {
    std::error_code code;
    std::filesystem::rename(temporary, path, code);
    if (code) DropTemporary(temporary);
    return !code;
}

void DropTemporary(const std::string& temporary) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
}

bool WriteWholeFile(const std::string& path, const std::string& bytes) {
    const std::string temporary = TemporaryBeside(path);
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Closed before the test, as the last bytes may be flushed only here. The stream keeps an
        // earlier failure, so one test covers open, write and close, and the rename sees a
        // finished file.
        out.close();
        if (!out) {
            DropTemporary(temporary);
            return false;
        }
    }
    return ReplaceWithTemporary(temporary, path);
}

}  // namespace platform::image
