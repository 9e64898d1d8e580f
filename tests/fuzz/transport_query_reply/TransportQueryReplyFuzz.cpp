// The transport service's summary and detail replies. A reply either yields all its invoices or none:
// a refused or unreadable reply never carries rows, and every row it yields has a 16-character key.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "velto/transport/query/YsReconcile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const velto::transport::YsSummary summary = velto::transport::ReadYsSummary(bytes);
    if (summary.status == velto::transport::YsReplyStatus::Ok && summary.count < 0) std::abort();
    for (auto form : {velto::transport::YsRateForm::Percent, velto::transport::YsRateForm::AsSent}) {
        const velto::transport::YsDetails details = velto::transport::ReadYsDetails(bytes, "91440300MA5ABCDE1X", form);
        if (details.status != velto::transport::YsReplyStatus::Ok && !details.rows.empty()) std::abort();
        for (const auto& row : details.rows)
            if (row.fpid.size() != 16) std::abort();
    }
    return 0;
}
