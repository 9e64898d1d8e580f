#include "platform/scanner/ScannerModels.h"

#include <algorithm>
#include <cctype>

namespace platform::scanner {

namespace {
// The 44-byte model buffer of the vendor drivers: 43 characters and the terminating zero.
constexpr std::size_t kModelTextRoom = 43;
}  // namespace

std::string ModelText(const ScannerDevice& device) {
    std::string model = device.model;
    // Network backends repeat the maker in front of the model ("Avision AV830C").
    const std::string& vendor = device.vendor;
    auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
    if (!vendor.empty() && model.size() > vendor.size() && model[vendor.size()] == ' ' &&
        std::equal(vendor.begin(), vendor.end(), model.begin(), [&](char a, char b) { return lower(a) == lower(b); }))
        model.erase(0, vendor.size() + 1);
    // A vendor's driver reports its model as one upper-case word ("AV830C"); SANE backends may space
    // it ("AV 830C") or write it in lower case.
    model.erase(std::remove(model.begin(), model.end(), ' '), model.end());
    for (char& c : model) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return model.substr(0, kModelTextRoom);
}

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
