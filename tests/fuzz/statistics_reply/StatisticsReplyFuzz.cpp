// The statistics service's reply: any text reads as five groups, and the table made of them is whole
// (its totals line ends it), whatever the counts and amounts.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tests/fuzz/FuzzSupport.h"
#include "velto/mainwindow/reportrules/StatisticsReport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const velto::StatisticsReply reply = velto::ParseStatisticsReply(fuzzsupport::AsText(data, size));
    const std::string table = velto::FormatStatisticsReport(2019, 12, reply);
    const std::size_t totals = table.rfind("合计份数:");
    if (totals == std::string::npos || table.find('\n', totals) != table.size() - 2 || table.back() != '\n') std::abort();
    return 0;
}
