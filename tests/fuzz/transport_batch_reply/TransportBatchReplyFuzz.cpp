// Any reply bytes of a transport batch run are read or refused cleanly. The first byte chooses the
// layout and how many invoices the platform upload lists hold; a reply that is read never names a
// position beyond those lists and carries only dates that exist.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "velto/transport/batch/YsBatchReplies.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velto::transport;
    if (size == 0) return 0;
    const YsReplyLayout layouts[] = {YsReplyLayout::PlatformUpload, YsReplyLayout::PostingUpload,
                                     YsReplyLayout::PlatformResult, YsReplyLayout::PostingResult};
    YsReplyLayout layout = layouts[data[0] % 4];
    std::size_t listed = (data[0] >> 2) % 8;
    YsKind kind = (data[0] & 0x80) ? YsKind::Jdc : YsKind::Hy;
    YsUploadedLists lists;
    for (std::size_t i = 0; i < listed; ++i) {
        auto& codes = kind == YsKind::Hy ? lists.hyFpdm : lists.jdcFpdm;
        auto& numbers = kind == YsKind::Hy ? lists.hyFphm : lists.jdcFphm;
        codes.push_back("code" + std::to_string(i));
        numbers.push_back(std::to_string(i));
    }
    std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    std::vector<YsReplyRow> rows;
    std::string error;
    bool ok = ParseYsReply(bytes, layout, rows, &error, &lists, kind);
    if (!ok && (!rows.empty() || error.empty())) std::abort();
    if (layout == YsReplyLayout::PlatformUpload && rows.size() > listed) std::abort();
    for (const YsReplyRow& row : rows) {
        if (row.rzsj && !row.rzsj->ok()) std::abort();
        if (!row.rzsj && layout != YsReplyLayout::PlatformUpload) std::abort();
        (void)ApplyUploadCode(row.code);
        (void)ApplyResultCode(row.code);
    }
    return 0;
}
