// The score of the recognition engine on pages with their truth: each of the eight flagged fields of
// each page is exact and sure, doubtful (the engine says so, and the sheet goes to the operator), wrong
// and sure (a wrong value the engine passes as sure: the fault that must never happen), or a failure
// (the sheet was not recognised at all). A table adds them up per kind and per field and counts the
// pages with every field exact and sure.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "platform/recognition/DefaultRecognitionEngine.h"
#include "tests/support/pages/PageKinds.h"

namespace invoicepages {

enum class Verdict { kExactSure, kDoubtful, kWrongSure, kFailure };

inline constexpr int kScoredFields = platform::recognition::kFieldCount;

struct FieldScore {
    Verdict verdict = Verdict::kFailure;
    std::string read;  // what the engine put in the record (UTF-8)
};

struct PageScore {
    std::string name;  // the image's file name
    std::string kind;
    int result = 0;     // the engine's sheet result
    std::string error;  // why the sheet failed
    std::array<FieldScore, kScoredFields> fields{};
    bool AllExactSure() const;
    int Count(Verdict v) const;
};

// Recognises the image with the engine (a fresh request record, as the scan run makes it) and judges
// every field against the truth. The cipher of an anti-counterfeit sheet is judged by the area the
// engine decoded from its codes: the right area is exact and sure, another is wrong and sure, none
// (the program decodes the page itself then) is doubtful.
PageScore ScorePage(platform::recognition::DefaultRecognitionEngine& engine, const std::string& imagePath,
                    const PageTruth& truth);

class ScoreTable {
public:
    void Add(const PageScore& page, const PageTruth& truth);

    // Per kind (those of `order` first, then the others as met): pages, pages with every field exact
    // and sure, failed sheets, wrong-and-sure fields and, per field, "exact and sure / doubtful /
    // wrong and sure"; then per field over all kinds the four counts; as Markdown tables.
    std::string Format(const std::vector<std::string>& order = {}) const;
    // One line per wrong-and-sure field: page, kind, field, what was read and what was printed.
    std::string WrongSureLines() const;
    // Each doubtful field with what was read and printed: a doubtful field that was read right is a
    // confirmation that refused a good reading, one read wrong a reading to improve.
    std::string DoubtfulLines() const;

    int Pages() const { return static_cast<int>(pages_.size()); }
    int WrongSure(const std::string& kind = {}) const;

private:
    std::string Lines(Verdict verdict) const;
    struct Entry {
        PageScore score;
        std::array<std::string, kScoredFields> printed;
    };
    std::vector<Entry> pages_;
};

// The printed value of field `index` (flag order) in the truth.
const std::string& TruthField(const PageTruth& truth, int index);

}  // namespace invoicepages
