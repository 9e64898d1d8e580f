// What a scan gun types and what the recognition engine leaves in its record: the QR fields, the
// amount texts and the record's repairs never read or write outside their texts and fields.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/recognition/EngineRecords.h"
#include "quarn/scan/ScanChecks.h"
#include "quarn/scan/ScanWorker.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(fuzzsupport::AsText(data, size));
    const std::size_t commas = static_cast<std::size_t>(std::count(text.begin(), text.end(), ','));
    auto fields = quarn::ParseQrText(text);
    if (fields.has_value() != (commas >= 7)) std::abort();
    if (fields && fields->date.size() > 10) std::abort();
    if (auto amount = quarn::AmountText(text); amount && amount->find('.') == std::string::npos) std::abort();
    if (quarn::RepairAmount(text).size() > text.size() + 1) std::abort();

    std::uint8_t record[platform::recognition::kRecognitionRecordSize + 1] = {};
    std::memcpy(record, data, std::min(size, sizeof record - 1));
    const std::uint8_t guard = record[sizeof record - 1];
    quarn::RepairRecognisedRecord(record);
    auto values = quarn::RecognisedValues(record, "-");
    if (values.amount.find(',') != std::string::npos || record[sizeof record - 1] != guard) std::abort();
    return 0;
}
