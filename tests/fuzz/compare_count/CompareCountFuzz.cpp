// The server's count before a result list is printed: a summary reply read whole, its count (or the
// raw bytes as a count) against local counts on both sides. A refusal or a count that is not one never
// leads to an update, and an update always has a count above the local one.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "velto/core/ServerRecordImport.h"
#include "velto/results/rules/ResultList.h"

namespace {

void Check(std::string_view count, long local) {
    using velto::results::CompareDecision;
    for (bool byMonth : {true, false}) {
        const CompareDecision d = velto::results::DecideComparison(count, local, byMonth, !byMonth);
        if (d.action == CompareDecision::Update && d.serverCount <= local) std::abort();
        if (d.action == CompareDecision::AskLostQuery && d.serverCount >= local) std::abort();
        if (d.action == CompareDecision::Refuse && d.serverCount <= velto::results::kCompareLimit) std::abort();
        if (d.action == CompareDecision::NotANumber && d.message.empty()) std::abort();
        if (d.serverCount < 0) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const velto::ServerSummary summary = velto::ReadServerSummary(bytes);
    if (summary.status == velto::ServerReplyStatus::Ok) {
        const std::string count = summary.hs.value_or("");
        for (long local : {0L, 1L, 4999L, 5000L, 5001L}) Check(count, local);
    }
    Check(bytes.substr(0, 64), 3);
    return 0;
}
