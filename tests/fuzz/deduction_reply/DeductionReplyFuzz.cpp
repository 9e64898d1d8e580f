// Replies of the deduction service: the JSON body, and the texts it carries (the invoice records,
// the period reply, the enterprise message). Whatever arrives, reading ends cleanly, every record
// the count promises is taken off the text, and every value that is accepted is a proper one.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "quarn/service/FPDKHelper.h"
#include "quarn/app/QuarnShared.h"
#include "quarn/service/FpRecords.h"
#include "quarn/service/Selection.h"
#include "quarn/service/Session.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

void CheckRecords(std::string text) {
    int count = 0;
    if (quarn::CountInString(text, ';', count) == 0) return;
    if (count < 1 || static_cast<std::size_t>(count) > text.size() + 1) std::abort();
    std::size_t offset = 0;
    for (int i = 0; i < count; ++i) {
        quarn::FpRecord record = quarn::SplitFpRecord(text, offset, i % 2);
        if (record.rzzt != (i % 2 == 1 ? "01" : "00")) std::abort();
        if (record.field[11] == "1" && (record.fpzt != "00" || record.spbz != "1")) std::abort();
        if (auto date = quarn::InvoiceDateValue(record.field[2]); date && date->size() != 10) std::abort();
        if (auto time = quarn::DateTimeValue(record.field[8]); time && time->size() != 19) std::abort();
        if (auto amount = quarn::AmountValue(record.field[4]); amount && !(*amount == *amount)) std::abort();
    }
    if (offset != text.size()) std::abort();  // the count covers the whole text
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The summary's log lines go to a private folder.
    quarn::appPath = fuzzsupport::ScratchFolder() + "/";
    quarn::F_Nsrsbh = "91110108MA01DEMO8X";
    const std::string input(fuzzsupport::AsText(data, size));
    quarn::FpdkReply reply;
    std::string failure;
    if (quarn::ParseFpdkReply(input, reply, failure)) {
        CheckRecords(reply.message);
        std::string period, deadline, month;
        if (quarn::SplitPeriodReply(reply.message, period, deadline, month).empty() && !quarn::IsRefundMonth(month))
            std::abort();
        quarn::EnterpriseType(reply.message, "91110108MA01DEMO8X");
        // The confirmation summary: both parts read, or a notice text.
        quarn::SelectionTotals current, cumulative;
        std::string problem = quarn::ParseSummaryReply(reply.message, current, cumulative);
        if (problem.empty() && (current.count < 0 || cumulative.count < 0)) std::abort();
    } else if (failure.empty()) {
        std::abort();
    }
    // The raw input as a record text too, so the record splitter sees every byte pattern.
    CheckRecords(input);
    return 0;
}
