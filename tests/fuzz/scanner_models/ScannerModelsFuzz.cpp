// What scanner backends report about their devices (name, vendor, model, type: any bytes a backend or
// a network scanner sends) through the model texts and Velto's detection. A model text is one upper-case
// word of at most 43 bytes; a detected model is an entry of the table whose prefix begins one of the
// texts, and the first such entry in the table's order.
//
// Input: one byte of region flags, then the devices' four texts, each ended by a zero byte.
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/scanner/ScannerModels.h"
#include "tests/fuzz/FuzzSupport.h"
#include "velto/scan/device/ScannerDetection.h"

using platform::scanner::ScannerDevice;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 4096) return 0;
    fuzzsupport::InputReader in(data, size);
    const std::uint8_t flags = in.Byte();
    std::vector<std::string> texts;
    std::string rest(reinterpret_cast<const char*>(in.Rest()), in.RestSize());
    for (std::size_t at = 0; at < rest.size();) {
        std::size_t end = rest.find('\0', at);
        if (end == std::string::npos) end = rest.size();
        texts.push_back(rest.substr(at, end - at));
        at = end + 1;
    }
    std::vector<std::string> models;
    for (std::size_t i = 0; i < texts.size(); i += 4) {
        ScannerDevice device;
        device.name = texts[i];
        if (i + 1 < texts.size()) device.vendor = texts[i + 1];
        if (i + 2 < texts.size()) device.model = texts[i + 2];
        if (i + 3 < texts.size()) device.type = texts[i + 3];
        const std::string model = platform::scanner::ModelText(device);
        if (model.size() > 43 || model.size() > device.model.size() || model.find(' ') != std::string::npos) std::abort();
        for (char c : model)
            if (std::islower(static_cast<unsigned char>(c))) std::abort();
        models.push_back(model);
    }

    const auto& table = velto::VeltoScannerTable();
    velto::ScannerArea area;
    area.cq = (flags & 1) != 0;
    area.assumePresent = (flags & 2) != 0;
    const velto::ScannerDetection detection = velto::DetectScannerModel(models, area);
    if (detection.found && detection.modelName.empty()) std::abort();
    const auto match = platform::scanner::MatchModel(table, 0, table.size(), models);
    if (match) {
        bool begins = false;
        for (const std::string& model : models) begins = begins || model.rfind(match->model.prefix, 0) == 0;
        if (!begins) std::abort();
        // No earlier entry matches any text.
        if (match->entry > 0 && platform::scanner::MatchModel(table, 0, match->entry, models)) std::abort();
    }
    return 0;
}
