// Backup files from outside (a clerk's archive, another computer's): any file is restored or refused
// cleanly, and what is restored writes back to a file that restores to the very same rows, so a
// backup of restored rows never changes them.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/fuzz/FuzzSupport.h"
#include "velto/results/files/RzBackupFile.h"

using namespace velto::results;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 65536) return 0;
    std::vector<BackupRow> rows;
    std::string error;
    if (!ReadRzBackup(std::string(fuzzsupport::AsText(data, size)), rows, &error)) {
        if (error.empty()) std::abort();
        return 0;
    }
    RzBackupWriter writer;
    BackupHead head;
    head.rows = static_cast<long>(rows.size());
    std::string bytes = writer.Head(head);
    int id = 0;
    for (const BackupRow& row : rows) bytes += writer.Row(++id, row);
    bytes += writer.Tail();
    std::vector<BackupRow> again;
    if (!ReadRzBackup(bytes, again, &error) || again != rows) std::abort();
    return 0;
}
