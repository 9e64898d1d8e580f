// Which supported scanner model is attached: each program keeps an ordered table of driver entries,
// each with one or two model-text prefixes, the model's display name and its scanner class (the
// threshold selector of the Han Xin reader). The attached devices' model texts are compared with the
// entries in table order, so the table's order decides which model wins when several are attached.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scanner/SaneSession.h"

namespace platform::scanner {

// The class an entry gives; kKeepClass leaves the current class as it is.
inline constexpr int kKeepClass = 0;

struct ModelPrefix {
    std::string_view prefix;       // compared with the start of the model text; case matters
    std::string_view displayName;  // shown in the status bar
    int scannerClass = kKeepClass;
};

struct ModelEntry {
    std::string_view driver;  // the vendor driver the entry stands for (for logs)
    std::vector<ModelPrefix> prefixes;  // tried in order
};

struct ModelMatch {
    std::size_t entry = 0;  // index into the table
    ModelPrefix model;
};

// A device's model text as a vendor driver reports it, made from what SANE reports (vendor and model
// apart): the model without a repeated maker's name in front, without spaces, in upper case, at most
// 43 characters.
std::string ModelText(const ScannerDevice& device);

// The first entry of `table[first, last)` whose prefix begins one of the model texts.
std::optional<ModelMatch> MatchModel(const std::vector<ModelEntry>& table, std::size_t first, std::size_t last,
                                     const std::vector<std::string>& modelTexts);

}  // namespace platform::scanner
