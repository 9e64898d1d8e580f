#include "platform/scanner/ScannerModels.h"

#include <algorithm>

namespace platform::scanner {

namespace {
// The 44-byte model buffer of the vendor drivers: 43 characters and the terminating zero.
constexpr std::size_t kModelTextRoom = 43;
}  // namespace

std::string ModelText(const ScannerDevice& device) { return device.model.substr(0, kModelTextRoom); }

std::optional<ModelMatch> MatchModel(const std::vector<ModelEntry>& table, std::size_t first, std::size_t last,
                                     const std::vector<std::string>& modelTexts) {
    last = std::min(last, table.size());
    for (std::size_t i = first; i < last; ++i)
        for (const std::string& text : modelTexts) {
            if (text.empty()) continue;
            for (const ModelPrefix& prefix : table[i].prefixes)
                if (std::string_view(text).substr(0, prefix.prefix.size()) == prefix.prefix) return ModelMatch{i, prefix};
        }
    return std::nullopt;
}

}  // namespace platform::scanner
