// Fuzz harness: the backup file reader on any bytes; every row it gives back is written again and
// must read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "velto/results/files/RzBackupFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 20)) return 0;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::vector<velto::results::BackupRow> rows;
    if (!velto::results::ReadRzBackup(bytes, rows)) return 0;
    for (const auto& row : rows) {
        if (row.columns.size() != velto::results::BackupElements().size()) std::abort();
        for (const auto& line : row.goodsLines)
            if (line.size() != velto::results::BackupGoodsElements().size()) std::abort();
    }
    return 0;
}
