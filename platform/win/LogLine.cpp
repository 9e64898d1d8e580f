// Appending of log lines.
#include "platform/win/LogLine.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <mutex>

#include "platform/text/TextCodec.h"

namespace platform::win {

namespace {

// Formats local times and appends encoded lines to log files. AppendLogLine converts the text
// first, then holds one process-wide lock while it opens, writes and closes the file, so no
// descriptor is kept between calls. The lock is a function-local static, made on first use, so
// logging also works during the start-up of other static objects.
std::mutex& LineLock() {
    static std::mutex lock;
    return lock;
}

}  // namespace

std::string FormatLocalTime(std::time_t when, const char* format) {
    std::tm local{};
    localtime_r(&when, &local);
    char buffer[64];
    std::size_t n = std::strftime(buffer, sizeof buffer, format, &local);
    // strftime returns 0 when the result does not fit into 64 bytes with its terminator, which
    // gives an empty string.
    return std::string(buffer, n);
}

bool AppendLogLine(const std::string& path, std::string_view utf8Line, bool createFolders) {
    try {
        std::string bytes = platform::text::Utf8ToGbk(utf8Line) + "\r\n";
        std::lock_guard<std::mutex> guard(LineLock());
        std::error_code ec;
        // The error code is not examined: if a folder is really missing, the open below fails and
        // reports it.
        if (createFolders) std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0) return false;
        std::size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        close(fd);
        return done == bytes.size();
    } catch (...) {
        return false;
    }
}

}  // namespace platform::win
