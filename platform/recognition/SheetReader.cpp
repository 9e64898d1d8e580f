#include "platform/recognition/SheetReader.h"

#include <omp.h>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/ltrresultiterator.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <numeric>
#include <regex>

#include "platform/recognition/PageBudget.h"
#include "platform/recognition/PageCleaning.h"
#include "platform/recognition/SheetLayout.h"

namespace platform::recognition {
namespace {

using platform::image::GreyImage;
namespace sh = sheet;

// A character below this confidence makes its field doubtful; tesseract's LSTM gives a clean printed
// character well above it and a damaged one below it.
constexpr int kConfidentCharacter = 80;
constexpr char kCipherSymbols[] = "0123456789+-*/<>";
// The confidence left to a cell whose glyph looks like another symbol's.
constexpr int kGlyphDoubt = 30;
// Taxpayer numbers (unified social credit codes) leave out I, O, S, V and Z.
constexpr char kTaxpayerIdCharacters[] = "0123456789ABCDEFGHJKLMNPQRTUWXY";

struct Word {
    std::string text;
    int confidence = 0;     // tesseract's word confidence
    int lowest = 100;       // the least confident character
    int left = 0, top = 0, right = 0, bottom = 0;
    std::vector<int> characterConfidence;
};


// A 3 x 3 box-smoothed copy of the page.
GreyImage Smoothed(const GreyImage& page) {
    GreyImage out = page;
    for (int y = 1; y + 1 < page.height; ++y)
        for (int x = 1; x + 1 < page.width; ++x) {
            int sum = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) sum += page.pixels[static_cast<std::size_t>(y + dy) * page.width + x + dx];
            out.pixels[static_cast<std::size_t>(y) * page.width + x] = static_cast<std::uint8_t>(sum / 9);
        }
    return out;
}

// An 18-character taxpayer number is a unified social credit code or a citizen's identity number,
// both ending in a check character; a reading whose check does not hold is not sure. Numbers of
// other lengths carry no check.
bool TaxpayerIdHolds(const std::string& id) {
    if (id.size() != 18) return true;
    static const std::string credit = kTaxpayerIdCharacters;
    static const int creditWeights[17] = {1, 3, 9, 27, 19, 26, 16, 17, 20, 29, 25, 13, 8, 24, 10, 30, 28};
    int sum = 0;
    bool creditCode = true;
    for (std::size_t i = 0; i < 17 && creditCode; ++i) {
        const std::size_t v = credit.find(id[i]);
        if (v == std::string::npos) creditCode = false;
        else sum += static_cast<int>(v) * creditWeights[i];
    }
    if (creditCode && credit[static_cast<std::size_t>((31 - sum % 31) % 31)] == id[17]) return true;
    static const int personWeights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    sum = 0;
    for (std::size_t i = 0; i < 17; ++i) {
        if (id[i] < '0' || id[i] > '9') return false;
        sum += (id[i] - '0') * personWeights[i];
    }
    return "10X98765432"[sum % 11] == id[17];
}

struct Symbol {
    std::string text;
    int confidence = 0;
    int left = 0, top = 0, right = 0, bottom = 0;
    bool wordStart = false;
    int wordConfidence = 0, wordLeft = 0, wordTop = 0, wordRight = 0, wordBottom = 0;
    std::string alternatives;  // the next-best characters, best first
};

std::string Utf8Trimmed(char* text) {
    std::string s = text != nullptr ? text : "";
    delete[] text;
    s.erase(std::remove_if(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\n' || c == '\t'; }), s.end());
    return s;
}

}  // namespace

unsigned SheetReading::DoubtMask() const {
    unsigned mask = 0;
    for (int i = 0; i < kFieldCount; ++i)
        if (FieldAt(*this, i).doubtful) mask |= 1u << i;
    return mask;
}

std::string SheetReading::DoubtNames() const {
    std::string names;
    for (int i = 0; i < kFieldCount; ++i)
        if (FieldAt(*this, i).doubtful) names += (names.empty() ? "" : ",") + std::string(FieldName(i));
    return names;
}

const char* FieldName(int index) {
    static const char* const names[kFieldCount] = {"cipher", "code", "number", "date", "buyer_id", "seller_id", "amount", "tax"};
    return index >= 0 && index < kFieldCount ? names[index] : "";
}

FieldReading& FieldAt(SheetReading& r, int index) {
    return const_cast<FieldReading&>(FieldAt(static_cast<const SheetReading&>(r), index));
}

const FieldReading& FieldAt(const SheetReading& r, int index) {
    switch (index) {
        case kFieldCipher: return r.cipher;
        case kFieldCode: return r.code;
        case kFieldNumber: return r.number;
        case kFieldDate: return r.date;
        case kFieldBuyerId: return r.buyerId;
        case kFieldSellerId: return r.sellerId;
        case kFieldAmount: return r.amount;
        default: return r.tax;
    }
}

struct SheetReader::Models {
    tesseract::TessBaseAPI latin;
    tesseract::TessBaseAPI chinese;
    bool latinReady = false, chineseReady = false;
    CipherCheck check;
    std::string error;
    PageBudget* budget = nullptr;
    tesseract::ETEXT_DESC monitor;
};

SheetReader::SheetReader() : models_(std::make_unique<Models>()) {
    models_->latinReady = models_->latin.Init(nullptr, "eng", tesseract::OEM_LSTM_ONLY) == 0;
    models_->chineseReady = models_->chinese.Init(nullptr, "chi_sim", tesseract::OEM_LSTM_ONLY) == 0;
    if (!models_->latinReady || !models_->chineseReady)
        models_->error = "the text models (tesseract eng and chi_sim) cannot be loaded";
    for (tesseract::TessBaseAPI* api : {&models_->latin, &models_->chinese}) {
        api->SetVariable("debug_file", "/dev/null");
        api->SetVariable("user_defined_dpi", "254");
        api->SetVariable("lstm_choice_mode", "2");
        // An invoice prints no light text on dark ground: a doubtful line is not read a second time
        // upside down in colour, which would cost as much as the first reading.
        api->SetVariable("tessedit_do_invert", "0");
    }
}

SheetReader::~SheetReader() {
    models_->latin.End();
    models_->chinese.End();
}

void SheetReader::SetCipherCheck(CipherCheck check) { models_->check = std::move(check); }

void SheetReader::SetBudget(PageBudget* budget) {
    models_->budget = budget;
    models_->monitor.cancel = budget != nullptr ? &PageBudget::CancelWhenSpent : nullptr;
    models_->monitor.cancel_this = budget;
}

bool SheetReader::Ready(std::string& error) const {
    error = models_->error;
    return error.empty();
}

namespace {

struct Zone {
    int left = 0, top = 0, width = 0, height = 0;
    double centreX = 0, centreY = 0;  // where the value's line should be
};

class PageText {
public:
    // `monitor` (may be null) cancels a reading once the page's budget is spent.
    PageText(const GreyImage& page, const FormPlacement& form, tesseract::ETEXT_DESC* monitor = nullptr)
        : page_(page), form_(form), monitor_(monitor) {}

    // Where a printed value of the sheet lies on the page (the print layer, off the form by its offset).
    double X(double sheetX) const { return form_.originX + (sheetX + form_.printOffsetX - sh::kFrame.x) * form_.scaleX; }
    double Y(double sheetY) const { return form_.originY + (sheetY + form_.printOffsetY - sh::kFrame.y) * form_.scaleY; }

    // The page area of a sheet box grown by the print layer's play.
    Zone ZoneOf(const sh::Box& box, int growX = 70, int growY = 52) const {
        Zone z;
        const int x0 = std::clamp(static_cast<int>(X(box.x - growX)), 0, page_.width - 1);
        const int y0 = std::clamp(static_cast<int>(Y(box.y - growY)), 0, page_.height - 1);
        const int x1 = std::clamp(static_cast<int>(X(box.Right() + growX)), 0, page_.width);
        const int y1 = std::clamp(static_cast<int>(Y(box.Bottom() + growY)), 0, page_.height);
        z.left = x0, z.top = y0, z.width = std::max(0, x1 - x0), z.height = std::max(0, y1 - y0);
        z.centreX = X(box.x + box.width / 2.0);
        z.centreY = Y(box.y + box.height / 2.0);
        return z;
    }

    // The characters tesseract reads in the zone with the whitelist, each with its word's start.
    std::vector<Symbol> Symbols(tesseract::TessBaseAPI& api, const Zone& zone, const char* whitelist,
                                tesseract::PageSegMode mode, bool choices = false) const {
        std::vector<Symbol> symbols;
        if (zone.width < 4 || zone.height < 4) return symbols;
        api.SetPageSegMode(mode);
        api.SetVariable("tessedit_char_whitelist", whitelist);
        api.SetRectangle(zone.left, zone.top, zone.width, zone.height);
        if (api.Recognize(monitor_) != 0) return symbols;
        std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
        if (!it) return symbols;
        do {
            if (it->Empty(tesseract::RIL_SYMBOL)) continue;
            Symbol s;
            s.wordStart = symbols.empty() || it->IsAtBeginningOf(tesseract::RIL_WORD);
            if (s.wordStart) {
                s.wordConfidence = static_cast<int>(it->Confidence(tesseract::RIL_WORD));
                it->BoundingBox(tesseract::RIL_WORD, &s.wordLeft, &s.wordTop, &s.wordRight, &s.wordBottom);
            }
            s.text = Utf8Trimmed(it->GetUTF8Text(tesseract::RIL_SYMBOL));
            s.confidence = static_cast<int>(it->Confidence(tesseract::RIL_SYMBOL));
            it->BoundingBox(tesseract::RIL_SYMBOL, &s.left, &s.top, &s.right, &s.bottom);
            if (choices) {
                tesseract::ChoiceIterator choice(*it);
                do {
                    const char* t = choice.GetUTF8Text();
                    if (t != nullptr && std::strlen(t) == 1 && t[0] != s.text[0]) s.alternatives.push_back(t[0]);
                } while (choice.Next());
            }
            symbols.push_back(std::move(s));
        } while (it->Next(tesseract::RIL_SYMBOL));
        return symbols;
    }

    // The words tesseract reads in the zone with the whitelist.
    std::vector<Word> Words(tesseract::TessBaseAPI& api, const Zone& zone, const char* whitelist,
                            tesseract::PageSegMode mode) const {
        std::vector<Word> words;
        for (const Symbol& s : Symbols(api, zone, whitelist, mode)) {
            if (s.wordStart) {
                Word w;
                w.confidence = s.wordConfidence;
                w.left = s.wordLeft, w.top = s.wordTop, w.right = s.wordRight, w.bottom = s.wordBottom;
                words.push_back(w);
            }
            Word& w = words.back();
            w.text += s.text;
            w.characterConfidence.push_back(s.confidence);
            w.lowest = std::min(w.lowest, s.confidence);
        }
        return words;
    }

    void SetPage(tesseract::TessBaseAPI& api) const {
        api.SetImage(page_.pixels.data(), page_.width, page_.height, 1, page_.width);
        api.SetSourceResolution(static_cast<int>(std::lround(sh::kDotsPerInch * form_.scaleX)));
    }

    const GreyImage& page_;
    const FormPlacement& form_;
    tesseract::ETEXT_DESC* monitor_;
};

// The word nearest the zone's centre line whose text the pattern takes whole; its first group is
// the value.
FieldReading NearestMatch(const std::vector<Word>& words, const Zone& zone, const std::regex& pattern, Word* chosen = nullptr) {
    FieldReading best;
    double bestDistance = 1e18;
    for (const Word& w : words) {
        std::smatch m;
        if (!std::regex_match(w.text, m, pattern)) continue;
        const double dy = (w.top + w.bottom) / 2.0 - zone.centreY;
        const double dx = ((w.left + w.right) / 2.0 - zone.centreX) * 0.25;
        const double d = dx * dx + dy * dy;
        if (d >= bestDistance) continue;
        bestDistance = d;
        best.value = m.size() > 1 ? m[1].str() : m[0].str();
        // The least sure character decides (the word's own confidence also weighs how word-like the
        // text is, which a number is not).
        best.confidence = w.lowest;
        best.doubtful = best.confidence < kConfidentCharacter;
        if (chosen != nullptr) *chosen = w;
    }
    return best;
}

// The text of the line nearest the zone's centre line.
std::string NearestLine(const std::vector<Word>& words, const Zone& zone, int& confidence) {
    // Words on one line overlap vertically; group them by their middle.
    std::vector<std::pair<double, std::pair<std::string, int>>> groups;
    std::vector<Word> sorted = words;
    std::sort(sorted.begin(), sorted.end(), [](const Word& a, const Word& b) { return a.left < b.left; });
    for (const Word& w : sorted) {
        const double middle = (w.top + w.bottom) / 2.0, height = std::max(1, w.bottom - w.top);
        bool placed = false;
        for (auto& g : groups)
            if (std::fabs(g.first - middle) < height / 2.0) {
                g.second.first += w.text;
                g.second.second = std::min(g.second.second, w.confidence);
                placed = true;
                break;
            }
        if (!placed) groups.push_back({middle, {w.text, w.confidence}});
    }
    confidence = 0;
    std::string best;
    double bestDistance = 1e18;
    for (const auto& g : groups) {
        const double d = std::fabs(g.first - zone.centreY);
        if (d < bestDistance) bestDistance = d, best = g.second.first, confidence = g.second.second;
    }
    return best;
}



// The shape of a cell's glyph: the ink's box within the cell (where it sits and how large it is) and
// the ink resampled onto a small grid; empty for a cell without ink.
std::vector<double> GlyphShape(const GreyImage& page, const CipherCell& cell) {
    constexpr int kGridX = 10, kGridY = 14;
    const int x0 = std::clamp(cell.x, 0, page.width), x1 = std::clamp(cell.x + cell.width, 0, page.width);
    const int y0 = std::clamp(cell.y, 0, page.height), y1 = std::clamp(cell.y + cell.height, 0, page.height);
    int left = x1, right = x0 - 1, top = y1, bottom = y0 - 1;
    auto dark = [&](int x, int y) { return page.pixels[static_cast<std::size_t>(y) * page.width + x] < 128; };
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (dark(x, y)) left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
    if (right < left || x1 <= x0 || y1 <= y0) return {};
    std::vector<double> shape;
    const double w = x1 - x0, h = y1 - y0;
    for (double v : {(left - x0) / w, (right + 1 - x0) / w, (top - y0) / h, (bottom + 1 - y0) / h}) shape.push_back(3 * v);
    const int bw = right - left + 1, bh = bottom - top + 1;
    for (int gy = 0; gy < kGridY; ++gy)
        for (int gx = 0; gx < kGridX; ++gx) {
            const int ya = top + gy * bh / kGridY, yb = std::max(ya + 1, top + (gy + 1) * bh / kGridY);
            const int xa = left + gx * bw / kGridX, xb = std::max(xa + 1, left + (gx + 1) * bw / kGridX);
            int ink = 0, all = 0;
            for (int y = ya; y < yb && y <= bottom; ++y)
                for (int x = xa; x < xb && x <= right; ++x) ink += dark(x, y), ++all;
            shape.push_back(all > 0 ? static_cast<double>(ink) / all : 0.0);
        }
    return shape;
}

double Distance(const std::vector<double>& a, const std::vector<double>& b) {
    double d = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) d += (a[i] - b[i]) * (a[i] - b[i]);
    return d;
}

// The cells against each other: printed in one font at one pitch, a symbol looks alike in every
// cell, so a cell whose glyph looks more like another symbol's cells than its own is in doubt, and
// that symbol becomes its next-best one.
void CompareGlyphs(const GreyImage& page, std::vector<CipherCell>& cells, std::vector<std::string>& alternatives) {
    std::vector<std::vector<double>> shapes;
    for (const CipherCell& c : cells) shapes.push_back(GlyphShape(page, c));
    std::map<char, std::vector<std::size_t>> bySymbol;
    for (std::size_t k = 0; k < cells.size(); ++k)
        if (!shapes[k].empty() && cells[k].confidence >= kConfidentCipherCell) bySymbol[cells[k].symbol].push_back(k);
    auto mean = [&](const std::vector<std::size_t>& members, std::size_t except) {
        std::vector<double> m;
        int n = 0;
        for (std::size_t k : members) {
            if (k == except) continue;
            if (m.empty()) m.assign(shapes[k].size(), 0.0);
            for (std::size_t i = 0; i < m.size(); ++i) m[i] += shapes[k][i];
            ++n;
        }
        for (double& v : m) v /= std::max(1, n);
        return m;
    };
    std::map<char, std::vector<double>> prototypes;
    for (const auto& [symbol, members] : bySymbol) prototypes[symbol] = mean(members, cells.size());
    for (std::size_t k = 0; k < cells.size(); ++k) {
        if (shapes[k].empty()) {
            cells[k].confidence = 0;
            continue;
        }
        const auto own = bySymbol.find(cells[k].symbol);
        std::vector<double> ownShape;
        if (own != bySymbol.end()) ownShape = mean(own->second, k);
        if (ownShape.empty()) continue;  // the only cell of its symbol: nothing to compare with
        const double ownDistance = Distance(shapes[k], ownShape);
        char nearest = 0;
        double nearestDistance = 1e18;
        for (const auto& [symbol, prototype] : prototypes) {
            if (symbol == cells[k].symbol) continue;
            const double d = Distance(shapes[k], prototype);
            if (d < nearestDistance) nearestDistance = d, nearest = symbol;
        }
        if (nearest != 0 && nearestDistance < ownDistance) {
            cells[k].confidence = std::min(cells[k].confidence, kGlyphDoubt);
            alternatives[k].insert(alternatives[k].begin(), nearest);
        }
    }
}

// The cell symbol read alone (a character the line reading did not place in its cell).
Symbol ReadCell(tesseract::TessBaseAPI& api, const PageText& text, const Zone& cell) {
    auto symbols = text.Symbols(api, cell, kCipherSymbols, tesseract::PSM_SINGLE_CHAR, true);
    if (symbols.empty() || symbols.front().text.size() != 1) {
        Symbol none;
        none.text = " ";
        return none;
    }
    return symbols.front();
}

// The printed cipher: the four rows found by the ink of the cipher area, the characters a row told
// by the pitch (21, 27 or 28), each row read as a line and every cell the line leaves unsettled
// read alone; the check, where the cipher has one, mends the least sure cells with their next-best
// symbols.
void ReadCipher(tesseract::TessBaseAPI& api, const PageText& text, const CipherCheck& check, SheetReading& reading) {
    reading.cipher = FieldReading{};
    std::vector<std::string> cellAlternatives;
    reading.cells.clear();
    const GreyImage& page = text.page_;
    const Zone area = text.ZoneOf(sh::kCipherArea, -4, 12);
    if (area.width < 40 || area.height < 40) return;
    GreyImage sub;
    sub.width = area.width;
    sub.height = area.height;
    sub.pixels.resize(static_cast<std::size_t>(sub.width) * sub.height);
    for (int y = 0; y < sub.height; ++y)
        std::memcpy(sub.pixels.data() + static_cast<std::size_t>(y) * sub.width,
                    page.pixels.data() + static_cast<std::size_t>(area.top + y) * page.width + area.left,
                    static_cast<std::size_t>(sub.width));
    std::vector<std::uint8_t> ink = Binarise(sub);
    auto at = [&](int x, int y) -> std::uint8_t& { return ink[static_cast<std::size_t>(y) * sub.width + x]; };
    // Rules of the form that reach into the area are no characters.
    for (int y = 0; y < sub.height; ++y) {
        int run = 0, longest = 0;
        for (int x = 0; x < sub.width; ++x) longest = std::max(longest, run = at(x, y) == 0 ? run + 1 : 0);
        if (longest > sub.width / 3)
            for (int x = 0; x < sub.width; ++x) at(x, y) = 255;
    }
    for (int x = 0; x < sub.width; ++x) {
        int run = 0, longest = 0;
        for (int y = 0; y < sub.height; ++y) longest = std::max(longest, run = at(x, y) == 0 ? run + 1 : 0);
        if (longest > sub.height / 3)
            for (int y = 0; y < sub.height; ++y) at(x, y) = 255;
    }
    const double scale = text.form_.scaleY;
    std::vector<int> rowInk(static_cast<std::size_t>(sub.height), 0);
    for (int y = 0; y < sub.height; ++y)
        for (int x = 0; x < sub.width; ++x) rowInk[static_cast<std::size_t>(y)] += at(x, y) == 0;
    std::vector<std::pair<int, int>> bands;
    for (const auto& band : Runs(rowInk, 3, static_cast<int>(4 * scale)))
        if (band.second - band.first >= 14 * scale && band.second - band.first <= 90 * scale) bands.push_back(band);
    if (bands.size() != 4) return;

    struct Row {
        std::vector<double> centres;
        int top = 0, bottom = 0;
    };
    std::vector<Row> rows;
    std::vector<double> steps;
    for (const auto& [top, bottom] : bands) {
        std::vector<int> columnInk(static_cast<std::size_t>(sub.width), 0);
        for (int y = top; y <= bottom; ++y)
            for (int x = 0; x < sub.width; ++x) columnInk[static_cast<std::size_t>(x)] += at(x, y) == 0;
        Row row{{}, top, bottom};
        for (const auto& [x0, x1] : Runs(columnInk, 1, 1)) {
            int total = 0;
            for (int x = x0; x <= x1; ++x) total += columnInk[static_cast<std::size_t>(x)];
            if (total >= 10 * scale) row.centres.push_back((x0 + x1) / 2.0);
        }
        for (std::size_t i = 1; i < row.centres.size(); ++i) steps.push_back(row.centres[i] - row.centres[i - 1]);
        rows.push_back(std::move(row));
    }
    if (steps.empty()) return;
    std::nth_element(steps.begin(), steps.begin() + static_cast<long>(steps.size() / 2), steps.end());
    const double pitch = steps[steps.size() / 2];
    if (pitch < 10 * scale) return;
    std::map<int, int> lengths;
    for (const Row& row : rows)
        if (!row.centres.empty())
            ++lengths[static_cast<int>(std::lround((row.centres.back() - row.centres.front()) / pitch)) + 1];
    int rowLength = 0, votes = 0;
    for (const auto& [n, count] : lengths)
        if (count > votes) rowLength = n, votes = count;
    if (rowLength != 21 && rowLength != 27 && rowLength != 28) return;

    bool settled = true;
    for (const Row& row : rows) {
        if (row.centres.empty()) return;
        const int n = static_cast<int>(std::lround((row.centres.back() - row.centres.front()) / pitch)) + 1;
        const double step = n == rowLength && rowLength > 1 ? (row.centres.back() - row.centres.front()) / (rowLength - 1) : pitch;
        if (n != rowLength) settled = false;
        std::vector<CipherCell> cells(static_cast<std::size_t>(rowLength));
        for (int k = 0; k < rowLength; ++k) {
            CipherCell& c = cells[static_cast<std::size_t>(k)];
            const double centre = area.left + row.centres.front() + k * step;
            c.x = static_cast<int>(centre - step / 2);
            c.width = static_cast<int>(step);
            c.y = area.top + row.top - 3;
            c.height = row.bottom - row.top + 7;
        }
        const Zone line{std::max(0, cells.front().x - 6), std::max(0, cells.front().y - 4),
                        cells.back().x + cells.back().width + 12 - cells.front().x, cells.front().height + 8, 0, 0};
        std::vector<std::string> alternatives(cells.size());
        std::vector<int> found(cells.size(), 0);
        for (const Symbol& s : text.Symbols(api, line, kCipherSymbols, tesseract::PSM_SINGLE_LINE, true)) {
            if (s.text.size() != 1) continue;
            const int k = static_cast<int>(std::floor(((s.left + s.right) / 2.0 - cells.front().x) / step));
            if (k < 0 || k >= rowLength) continue;
            CipherCell& c = cells[static_cast<std::size_t>(k)];
            if (found[static_cast<std::size_t>(k)]++ == 0) {
                c.symbol = s.text[0];
                c.confidence = s.confidence;
                alternatives[static_cast<std::size_t>(k)] = s.alternatives;
            }
        }
        for (std::size_t k = 0; k < cells.size(); ++k) {
            if (found[k] == 1) continue;
            CipherCell& c = cells[k];
            const Symbol s = ReadCell(api, text, Zone{c.x - 2, c.y - 2, c.width + 4, c.height + 4, 0, 0});
            c.symbol = s.text[0];
            c.confidence = s.text[0] == ' ' ? 0 : s.confidence;
            alternatives[k] = s.alternatives;
        }
        for (std::size_t k = 0; k < cells.size(); ++k) {
            reading.cells.push_back(cells[k]);
            reading.cipher.value += cells[k].symbol;
            cellAlternatives.push_back(alternatives[k]);
        }
    }
    CompareGlyphs(page, reading.cells, cellAlternatives);
    int lowest = 100;
    for (const CipherCell& c : reading.cells) lowest = std::min(lowest, c.confidence);
    reading.cipher.confidence = lowest;
    reading.cipher.doubtful = !settled || lowest < kConfidentCipherCell;
    const std::size_t length = reading.cipher.value.size();
    if (!check || (length != 84 && length != 108) || check(reading.cipher.value)) return;
    // The check fails: try the next-best symbol of the least sure cells, one cell at a time. A mended
    // cipher stays doubtful for the operator to see; its mended cell shows the doubtful colour.
    reading.cipher.doubtful = true;
    std::vector<std::size_t> order(length);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return reading.cells[a].confidence < reading.cells[b].confidence; });
    int doubtfulCells = 0;
    for (const CipherCell& c : reading.cells) doubtfulCells += c.confidence < kConfidentCipherCell;
    for (std::size_t i = 0; i < order.size() && i < 8; ++i) {
        const std::size_t k = order[i];
        for (std::size_t a = 0; a < cellAlternatives[k].size(); ++a) {
            const char alternative = cellAlternatives[k][a];
            std::string trial = reading.cipher.value;
            trial[k] = alternative;
            if (!check(trial)) continue;
            reading.cipher.value = trial;
            reading.cells[k].symbol = alternative;
            // Sure only when this was the one doubtful cell and its glyph looked like the symbol
            // that now makes the check hold; otherwise the operator sees the mended cipher.
            const bool sure = settled && doubtfulCells == 1 && a == 0 && reading.cells[k].confidence <= kGlyphDoubt;
            reading.cells[k].confidence = sure ? kConfidentCipherCell : std::min(reading.cells[k].confidence, 40);
            int least = 100;
            for (const CipherCell& c : reading.cells) least = std::min(least, c.confidence);
            reading.cipher.confidence = least;
            reading.cipher.doubtful = !sure;
            return;
        }
    }
}

// The date line of the zone: "yyyy年mm月dd日" as "yymmdd", sure when every digit is.
FieldReading ReadDate(tesseract::TessBaseAPI& api, const PageText& text, const Zone& zone) {
    FieldReading date;
    std::string line;
    int lowest = 100;
    for (const Symbol& s : text.Symbols(api, zone, "0123456789年月日", tesseract::PSM_SINGLE_LINE)) {
        line += s.text;
        if (s.text.size() == 1) lowest = std::min(lowest, s.confidence);
    }
    static const std::regex pattern(R"((?:\d\d)(\d\d)年(\d\d)月(\d\d)日)");
    std::smatch m;
    if (!std::regex_match(line, m, pattern)) return date;
    date.value = m[1].str() + m[2].str() + m[3].str();
    date.confidence = lowest;
    date.doubtful = lowest < kConfidentCharacter;
    return date;
}

}  // namespace

bool SheetReader::OverBudget(std::string& error) const {
    if (models_->budget == nullptr || !models_->budget->Spent()) return false;
    char text[96];
    std::snprintf(text, sizeof text, "the page took more than its %.1f s", models_->budget->Limits().seconds);
    error = text;
    return true;
}

bool SheetReader::Read(const GreyImage& source, bool printedCipher, bool names, SheetReading& reading, std::string& error) {
    if (!Ready(error)) return false;
    // One thread inside tesseract: its teams of threads spin while they wait for work, which on a
    // loaded machine stalls the reading instead of speeding it up. No parallel region is entered
    // while no level may be active (the thread count of tesseract's regions is fixed in them).
    omp_set_max_active_levels(0);
    const FormPlacement form = FindForm(source, reading.page);
    if (OverBudget(error)) return false;
    if (!form.found) {
        error = "no invoice form on the page";
        return false;
    }
    PageText text(reading.page, form, &models_->monitor);
    tesseract::TessBaseAPI& latin = models_->latin;
    text.SetPage(latin);

    static const std::regex code(R"((\d{10}|\d{12}))"), number(R"((\d{8}))"), id(R"(([0-9A-Z]{15,20}))"),
        money(R"(¥?(-?\d{1,9}\.\d\d))"), machine(R"((\d{12}))");
    struct Pending {
        FieldReading* field;
        const char* whitelist;
        const std::regex* pattern;
        Word word;
    };
    std::vector<Pending> pending;
    auto read = [&](FieldReading& field, const sh::Box& box, const char* whitelist, const std::regex& pattern) {
        const Zone zone = text.ZoneOf(box);
        Word word;
        field = NearestMatch(text.Words(latin, zone, whitelist, tesseract::PSM_SINGLE_BLOCK), zone, pattern, &word);
        if (!field.doubtful) pending.push_back({&field, whitelist, &pattern, word});
    };
    read(reading.code, sh::kCode, "0123456789", code);
    read(reading.number, sh::kNumber, "0123456789", number);
    read(reading.buyerId, sh::kBuyerId, kTaxpayerIdCharacters, id);
    read(reading.sellerId, sh::kSellerId, kTaxpayerIdCharacters, id);
    read(reading.amount, sh::kAmount, "0123456789.-¥", money);
    read(reading.tax, sh::kTax, "0123456789.-¥", money);
    read(reading.machine, sh::kMachine, "0123456789", machine);
    for (FieldReading* id : {&reading.buyerId, &reading.sellerId})
        if (!id->doubtful && !TaxpayerIdHolds(id->value)) id->doubtful = true;
    // A second reading of each sure value's own line, from a smoothed copy of the page, must agree:
    // one confident misreading is possible, the same one twice from another look at the page much
    // less so.
    GreyImage smooth;
    if (!pending.empty()) {
        smooth = Smoothed(reading.page);
        PageText smoothText(smooth, form, &models_->monitor);
        smoothText.SetPage(latin);
        for (const Pending& p : pending) {
            const Word& w = p.word;
            const int margin = static_cast<int>(10 * form.scaleY);
            const Zone line{std::max(0, w.left - margin), std::max(0, w.top - margin), w.right - w.left + 2 * margin,
                            w.bottom - w.top + 2 * margin, (w.left + w.right) / 2.0, (w.top + w.bottom) / 2.0};
            const FieldReading again =
                NearestMatch(smoothText.Words(latin, line, p.whitelist, tesseract::PSM_SINGLE_LINE), line, *p.pattern);
            if (again.value != p.field->value) {
                p.field->doubtful = true;
                p.field->confidence = std::min(p.field->confidence, again.confidence) / 2;
            }
        }
        text.SetPage(latin);
    }

    // The date is printed "yyyy年mm月dd日" and kept as "yymmdd"; a second reading from the smoothed
    // page must agree, as for the other fields.
    tesseract::TessBaseAPI& chinese = models_->chinese;
    text.SetPage(chinese);
    const Zone dateZone = text.ZoneOf(sh::kDate);
    reading.date = ReadDate(chinese, text, dateZone);
    if (!reading.date.doubtful) {
        if (smooth.pixels.empty()) smooth = Smoothed(reading.page);
        PageText smoothText(smooth, form, &models_->monitor);
        smoothText.SetPage(chinese);
        const FieldReading again = ReadDate(chinese, smoothText, dateZone);
        if (again.value != reading.date.value) {
            reading.date.doubtful = true;
            reading.date.confidence = std::min(reading.date.confidence, again.confidence) / 2;
        }
        text.SetPage(chinese);
    }
    if (names) {
        auto line = [&](const sh::Box& box, int growY) {
            const Zone zone = text.ZoneOf(box, 24, growY);
            int confidence = 0;
            std::string found = NearestLine(text.Words(chinese, zone, "", tesseract::PSM_SINGLE_BLOCK), zone, confidence);
            // The frame's rules next to a name are no part of it.
            found.erase(std::remove(found.begin(), found.end(), '|'), found.end());
            return found;
        };
        reading.buyerName = line(sh::kBuyerName, 20);
        reading.sellerName = line(sh::kSellerName, 20);
        reading.goods.clear();
        for (int i = 0; i < sh::kGoodsLines; ++i) {
            const int y = sh::kGoodsFirstLine + i * sh::kGoodsLinePitch;
            const auto at = [&](sh::Box b) { return sh::Box{b.x, y, b.width, b.height}; };
            GoodsLine g{line(at(sh::kGoodsName), 8), line(at(sh::kGoodsUnit), 8), {}};
            const Zone quantity = text.ZoneOf(at(sh::kGoodsQuantity), 24, 8);
            int confidence = 0;
            g.quantity = NearestLine(text.Words(latin, quantity, "0123456789.-", tesseract::PSM_SINGLE_LINE), quantity, confidence);
            if (g.name.empty() && g.unit.empty() && g.quantity.empty()) break;
            reading.goods.push_back(std::move(g));
        }
    }
    if (printedCipher) ReadCipher(latin, text, models_->check, reading);
    if (OverBudget(error)) return false;
    const bool anything = !reading.code.value.empty() || !reading.number.value.empty() || !reading.amount.value.empty() ||
                          !reading.cipher.value.empty();
    if (!anything) {
        error = "nothing could be read on the form";
        return false;
    }
    return true;
}

}  // namespace platform::recognition
