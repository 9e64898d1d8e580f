// The goods-list reply: read, and laid into the 20-line goods record. An accepted reply never has
// more lines than the record or a line number outside 1-20, and filling the record stays inside it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "velto/query/rules/GoodsListReply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const velto::query::GoodsReply reply = velto::query::ReadGoodsReply(bytes);
    if (reply.status != velto::query::GoodsReply::Ok) {
        if (!reply.lines.empty()) std::abort();
        return 0;
    }
    if (reply.lines.size() > velto::query::kGoodsLineLimit) std::abort();
    for (const auto& line : reply.lines)
        if (line.id < 1 || line.id > static_cast<int>(velto::query::kGoodsLineLimit)) std::abort();
    velto::scan::InvoiceDetailRecord record;
    velto::query::FillGoodsRecord(reply, record);
    return 0;
}
