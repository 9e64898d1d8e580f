/*
 * Judges the engine's reading of a page against its truth and sums the verdicts up as text.
 * ScorePage builds a request record, runs the engine on it and gives each field a verdict;
 * ScoreTable::Add keeps that score with a copy of the printed values, from which Format builds the
 * tables and Lines the listings. One field index serves the record places, the doubt bits,
 * TruthField and FieldName, so their orders must agree. The engine is asked for its error, doubts
 * and decoded area only after Recognise has run.
 */
#include "tests/support/pages/PageScore.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "platform/recognition/EngineRecords.h"
#include "platform/text/TextCodec.h"

namespace invoicepages {
namespace {

namespace rec = platform::recognition;
namespace rr = platform::recognition::recognition_record;

constexpr rec::Field kRecordFields[kScoredFields] = {rr::kCipher,  rr::kCode,     rr::kNumber, rr::kDate,
                                                      rr::kBuyerId, rr::kSellerId, rr::kAmount, rr::kTax};

// With these three results the fields are judged one by one; any other result fails the whole
// sheet.
bool Read(int result) { return result == rec::kRecognised || result == rec::kPhotocopy || result == rec::kNotDeductionCopy; }

std::string Cell(int sure, int doubtful, int wrong) {
    return std::to_string(sure) + " / " + std::to_string(doubtful) + " / " + std::to_string(wrong);
}

}  // namespace

bool PageScore::AllExactSure() const { return Count(Verdict::kExactSure) == kScoredFields; }

int PageScore::Count(Verdict v) const {
    return static_cast<int>(std::count_if(fields.begin(), fields.end(), [&](const FieldScore& f) { return f.verdict == v; }));
}

// Returns a reference into t, so t must outlive its use. An index without a case of its own gives
// the tax.
const std::string& TruthField(const PageTruth& t, int index) {
    switch (index) {
        case rec::kFieldCipher: return t.cipher;
        case rec::kFieldCode: return t.code;
        case rec::kFieldNumber: return t.number;
        case rec::kFieldDate: return t.date;
        case rec::kFieldBuyerId: return t.buyerId;
        case rec::kFieldSellerId: return t.sellerId;
        case rec::kFieldAmount: return t.amount;
        default: return t.tax;
    }
}

PageScore ScorePage(rec::DefaultRecognitionEngine& engine, const std::string& imagePath, const PageTruth& truth) {
    PageScore score;
    score.name = std::filesystem::path(imagePath).filename().string();
    score.kind = truth.kind;
    std::vector<std::uint8_t> record(rec::kRecognitionRecordSize, 0);
    rec::PutText(record.data(), rr::kSourcePath, platform::text::Utf8ToGbk(imagePath));
    // The seal word is computed from the record with the path already in it, so this stays after
    // PutText.
    rec::PutInt32(record.data(), rr::kFlags, static_cast<std::int32_t>(rec::SealWord(record.data())));
    score.result = engine.Recognise(record.data());
    if (!Read(score.result)) {
        score.error = engine.LastError();
        return score;  // every field a failure
    }
    const unsigned doubt = engine.DoubtfulFields();
    for (int i = 0; i < kScoredFields; ++i) {
        FieldScore& f = score.fields[static_cast<std::size_t>(i)];
        f.read = platform::text::GbkToUtf8(rec::GetText(record.data(), kRecordFields[i]));
        // Bit i belongs to field i: a doubt value of 5 marks fields 0 and 2.
        const bool doubtful = (doubt >> i & 1u) != 0;
        // The place that held the seal word on the way in is read as flag bytes after recognition.
        // The doubt bit plays no part in this branch.
        if (i == rec::kFieldCipher && record[rr::kFlags] != 0) {
            // The engine took the sheet for an anti-counterfeit one: its cipher is the decoded area.
            std::array<std::uint8_t, rec::kCipherAreaSize> area{};
            if (record[rr::kFlags + 1] != 1 || !engine.DecodedCipherArea(area.data())) {
                f.verdict = Verdict::kDoubtful;
            } else {
                f.read = CipherText108(area);
                // An area decoded on a page whose truth is not anti-counterfeit counts as wrong,
                // whatever its bytes.
                f.verdict = truth.antiCounterfeit && area == truth.cipherArea ? Verdict::kExactSure : Verdict::kWrongSure;
            }
            continue;
        }
        // Doubt is tested first, so a flagged field stays doubtful even when its text matches the
        // truth.
        f.verdict = doubtful ? Verdict::kDoubtful : f.read == TruthField(truth, i) ? Verdict::kExactSure : Verdict::kWrongSure;
    }
    return score;
}

void ScoreTable::Add(const PageScore& page, const PageTruth& truth) {
    Entry e{page, {}};
    for (int i = 0; i < kScoredFields; ++i) e.printed[static_cast<std::size_t>(i)] = TruthField(truth, i);
    pages_.push_back(std::move(e));
}

// An empty kind counts every page. Failed sheets add nothing, as their fields stay at kFailure.
int ScoreTable::WrongSure(const std::string& kind) const {
    int n = 0;
    for (const Entry& e : pages_)
        if (kind.empty() || e.score.kind == kind) n += e.score.Count(Verdict::kWrongSure);
    return n;
}

std::string ScoreTable::Format(const std::vector<std::string>& order) const {
    // Names in `order` that no page has are dropped, so no row of zeros appears for them.
    std::vector<std::string> kinds;
    for (const std::string& k : order)
        if (std::any_of(pages_.begin(), pages_.end(), [&](const Entry& e) { return e.score.kind == k; })) kinds.push_back(k);
    for (const Entry& e : pages_)
        if (std::find(kinds.begin(), kinds.end(), e.score.kind) == kinds.end()) kinds.push_back(e.score.kind);

    std::string out = "| kind | pages | all exact and sure | failed | wrong and sure |";
    std::string rule = "|---|---:|---:|---:|---:|";
    for (int i = 0; i < kScoredFields; ++i) {
        out += std::string(" ") + rec::FieldName(i) + " |";
        rule += "---:|";
    }
    out += "\n" + rule + "\n";
    struct Counts {
        int pages = 0, allSure = 0, failed = 0;
        // The second index is the Verdict's number: 0 exact and sure, 1 doubtful, 2 wrong and
        // sure, 3 failure. Reordering the enum would shift the columns printed below.
        std::array<std::array<int, 4>, kScoredFields> fields{};
    };
    Counts total;
    const auto addTo = [](Counts& c, const PageScore& s) {
        ++c.pages;
        c.allSure += s.AllExactSure() ? 1 : 0;
        c.failed += Read(s.result) ? 0 : 1;
        for (int i = 0; i < kScoredFields; ++i) ++c.fields[static_cast<std::size_t>(i)][static_cast<std::size_t>(s.fields[static_cast<std::size_t>(i)].verdict)];
    };
    const auto row = [&](const std::string& name, const Counts& c) {
        int wrong = 0;
        for (const auto& f : c.fields) wrong += f[static_cast<std::size_t>(Verdict::kWrongSure)];
        out += "| " + name + " | " + std::to_string(c.pages) + " | " + std::to_string(c.allSure) + " | " +
               std::to_string(c.failed) + " | " + std::to_string(wrong) + " |";
        // For ten pages with seven exact, one doubtful, one wrong and one failed, the cell reads
        // "7 / 1 / 1".
        for (const auto& f : c.fields) out += " " + Cell(f[0], f[1], f[2]) + " |";
        out += "\n";
    };
    for (const std::string& k : kinds) {
        Counts c;
        for (const Entry& e : pages_)
            if (e.score.kind == k) addTo(c, e.score);
        row(k, c);
    }
    // Counted from the pages themselves, so the totals do not depend on which kind rows were
    // printed.
    for (const Entry& e : pages_) addTo(total, e.score);
    row("all", total);
    out += "\nCells: exact and sure / doubtful / wrong and sure (a failed sheet counts in none of them).\n\n";
    out += "| field | exact and sure | doubtful | wrong and sure | failure |\n|---|---:|---:|---:|---:|\n";
    // The four counts of a row add up to the number of pages, failed sheets included.
    for (int i = 0; i < kScoredFields; ++i) {
        const auto& f = total.fields[static_cast<std::size_t>(i)];
        out += std::string("| ") + rec::FieldName(i) + " | " + std::to_string(f[0]) + " | " + std::to_string(f[1]) + " | " +
               std::to_string(f[2]) + " | " + std::to_string(f[3]) + " |\n";
    }
    return out;
}

std::string ScoreTable::Lines(Verdict verdict) const {
    std::string out;
    for (const Entry& e : pages_)
        for (int i = 0; i < kScoredFields; ++i) {
            const FieldScore& f = e.score.fields[static_cast<std::size_t>(i)];
            if (f.verdict != verdict || !Read(e.score.result)) continue;
            const std::string& printed = e.printed[static_cast<std::size_t>(i)];
            if (verdict == Verdict::kWrongSure)
                out += "wrong and sure: ";
            else
                out += f.read == printed ? "doubtful, read right: " : "doubtful, read wrong: ";
            out += e.score.kind + " " + e.score.name + " " + rec::FieldName(i) + " read \"" + f.read + "\" printed \"" +
                   printed + "\"\n";
        }
    return out;
}

std::string ScoreTable::WrongSureLines() const { return Lines(Verdict::kWrongSure); }

std::string ScoreTable::DoubtfulLines() const { return Lines(Verdict::kDoubtful); }

}  // namespace invoicepages
