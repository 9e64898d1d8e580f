// Fuzz harness: the sent-file log reader (and through it the safe XML parser) on any bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "platform/xml/XmlDocument.h"
#include "velto/results/files/SendFileLog.h"

// The bytes go straight to the parser first, then through a temporary file, because the log loads
// by path; a loaded log is then emptied and given one new entry.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    platform::xml::ParseXml(bytes);
    char path[] = "/tmp/send_file_log_fuzzXXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return 0;
    // write is unbuffered, so Load sees the bytes while fd is still open; a short write skips the
    // log.
    if (write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size())) {
        velto::results::SendFileLog log;
        if (log.Load(path)) {
            for (const auto& entry : log.Entries()) log.Remove(entry.name);
            log.Append("RZ00100a.zip", "20261214", {"0123456789abcdef"});
        }
    }
    close(fd);
    std::remove(path);
    return 0;
}
