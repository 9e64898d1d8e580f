// The remote query's replies: the summary and the detail records, by month and by time. Every reply
// either yields records or none at all; a refused reply never carries records.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "velto/core/ServerRecordImport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    velto::ReadServerSummary(bytes);
    for (bool byMonth : {true, false}) {
        const velto::ServerDetails details = velto::ReadServerDetails(bytes, byMonth);
        if (details.status != velto::ServerReplyStatus::Ok && !details.records.empty()) std::abort();
        for (const velto::ServerRecord& record : details.records)
            if (!byMonth && record.rzjg != 0) std::abort();
    }
    return 0;
}
