#include "platform/recognition/PageText.h"

#include <leptonica/allheaders.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

#include "platform/recognition/PageCleaning.h"

namespace platform::recognition {
namespace {

std::string Utf8Trimmed(char* text) {
    std::string s = text != nullptr ? text : "";
    delete[] text;
    s.erase(std::remove_if(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\n' || c == '\t'; }), s.end());
    return s;
}

}  // namespace

// Leptonica's 8-bit rows are 32-bit words of the machine's order: rows are copied whole and the words
// turned once.
PagePix ZonePix(const platform::image::GreyImage& page, const Zone& zone) {
    PagePix pix(pixCreateNoInit(zone.width, zone.height, 8));
    if (!pix) return pix;
    const int wpl = pixGetWpl(pix.get());
    l_uint32* data = pixGetData(pix.get());
    const std::size_t rowBytes = static_cast<std::size_t>(wpl) * 4;
    for (int y = 0; y < zone.height; ++y) {
        auto* row = reinterpret_cast<std::uint8_t*>(data + static_cast<std::size_t>(y) * wpl);
        std::memcpy(row, page.pixels.data() + static_cast<std::size_t>(zone.top + y) * page.width + zone.left,
                    static_cast<std::size_t>(zone.width));
        std::memset(row + zone.width, 0, rowBytes - static_cast<std::size_t>(zone.width));
    }
    pixEndianByteSwap(pix.get());
    return pix;
}

Zone PageText::Clipped(int left, int top, int width, int height, double centreX, double centreY) const {
    Zone z;
    const int x0 = std::clamp(left, 0, std::max(0, page_.width - 1));
    const int y0 = std::clamp(top, 0, std::max(0, page_.height - 1));
    const int x1 = std::clamp(left + width, 0, page_.width);
    const int y1 = std::clamp(top + height, 0, page_.height);
    z.left = x0, z.top = y0, z.width = std::max(0, x1 - x0), z.height = std::max(0, y1 - y0);
    z.centreX = centreX, z.centreY = centreY;
    return z;
}

Zone PageText::ZoneOf(const sheet::Box& box, int growX, int growY) const {
    const int x0 = static_cast<int>(X(box.x - growX)), y0 = static_cast<int>(Y(box.y - growY));
    const int x1 = static_cast<int>(X(box.Right() + growX)), y1 = static_cast<int>(Y(box.Bottom() + growY));
    return Clipped(x0, y0, x1 - x0, y1 - y0, X(box.x + box.width / 2.0), Y(box.y + box.height / 2.0));
}

std::vector<Symbol> PageText::Symbols(tesseract::TessBaseAPI& api, const Zone& zone, const char* whitelist,
                                      tesseract::PageSegMode mode, bool choices) const {
    std::vector<Symbol> symbols;
    // A zone placed by a print offset or a cipher grid may reach past the page; tesseract is given
    // only the part on it.
    const Zone on = Clipped(zone.left, zone.top, zone.width, zone.height, zone.centreX, zone.centreY);
    if (on.width < 4 || on.height < 4) return symbols;
    // Tesseract is given the zone alone, not the page with a rectangle: it copies whatever image it
    // is given, and a page's copy costs more than reading a short line. Its thresholding and its
    // reading see the same pixels either way.
    PagePix pix = ZonePix(page_, on);
    if (!pix) return symbols;
    // Read at the sheet's own size, the zone is resampled to it and its boxes brought back.
    const double back = form_.readAtSheetSize && form_.scaleY > 0 ? form_.scaleY : 1.0;
    if (back != 1.0) {
        pix = PagePix(pixScaleGrayLI(pix.get(), static_cast<float>(1.0 / back), static_cast<float>(1.0 / back)));
        if (!pix) return symbols;
    }
    api.SetImage(pix.get());
    api.SetSourceResolution(back != 1.0 ? sheet::kDotsPerInch : static_cast<int>(std::lround(sheet::kDotsPerInch * form_.scaleX)));
    api.SetPageSegMode(mode);
    api.SetVariable("tessedit_char_whitelist", whitelist);
    // The next-best characters cost a second pass of the beam search over the line; only a reading
    // that asks for them pays it.
    api.SetVariable("lstm_choice_mode", choices ? "2" : "0");
    if (api.Recognize(monitor_) != 0) return symbols;
    std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
    if (!it) return symbols;
    // Boxes come in the zone's pixels; they are handed on in the page's.
    const auto onPage = [&on, back](int& left, int& top, int& right, int& bottom) {
        if (back != 1.0) {
            left = static_cast<int>(std::lround(left * back)), top = static_cast<int>(std::lround(top * back));
            right = static_cast<int>(std::lround(right * back)), bottom = static_cast<int>(std::lround(bottom * back));
        }
        left += on.left, right += on.left, top += on.top, bottom += on.top;
    };
    do {
        if (it->Empty(tesseract::RIL_SYMBOL)) continue;
        Symbol s;
        s.wordStart = symbols.empty() || it->IsAtBeginningOf(tesseract::RIL_WORD);
        if (s.wordStart) {
            s.wordConfidence = static_cast<int>(it->Confidence(tesseract::RIL_WORD));
            it->BoundingBox(tesseract::RIL_WORD, &s.wordLeft, &s.wordTop, &s.wordRight, &s.wordBottom);
            onPage(s.wordLeft, s.wordTop, s.wordRight, s.wordBottom);
        }
        s.text = Utf8Trimmed(it->GetUTF8Text(tesseract::RIL_SYMBOL));
        s.confidence = static_cast<int>(it->Confidence(tesseract::RIL_SYMBOL));
        it->BoundingBox(tesseract::RIL_SYMBOL, &s.left, &s.top, &s.right, &s.bottom);
        onPage(s.left, s.top, s.right, s.bottom);
        if (choices) {
            tesseract::ChoiceIterator choice(*it);
            do {
                const char* t = choice.GetUTF8Text();
                if (t != nullptr && std::strlen(t) == 1 && t[0] != s.text[0]) {
                    s.alternatives.push_back(t[0]);
                    s.alternativeConfidence.push_back(static_cast<int>(choice.Confidence()));
                }
            } while (choice.Next());
        }
        symbols.push_back(std::move(s));
    } while (it->Next(tesseract::RIL_SYMBOL));
    return symbols;
}

std::vector<Word> PageText::Words(tesseract::TessBaseAPI& api, const Zone& zone, const char* whitelist,
                                  tesseract::PageSegMode mode) const {
    std::vector<Word> words;
    for (Symbol& s : Symbols(api, zone, whitelist, mode)) {
        if (s.wordStart) {
            Word w;
            w.confidence = s.wordConfidence;
            w.left = s.wordLeft, w.top = s.wordTop, w.right = s.wordRight, w.bottom = s.wordBottom;
            words.push_back(w);
        }
        words.back().Add(std::move(s));
    }
    // A word's end symbol far wider than its others took in ink beside the word that it read as
    // nothing (a caption printed close); the word's box keeps only the symbol's own width.
    for (Word& w : words) {
        if (w.symbols.size() < 4) continue;
        std::vector<int> widths;
        for (const Symbol& s : w.symbols) widths.push_back(s.right - s.left);
        std::nth_element(widths.begin(), widths.begin() + static_cast<long>(widths.size() / 2), widths.end());
        const int usual = widths[widths.size() / 2];
        Symbol& first = w.symbols.front();
        if (first.right - first.left > 2 * usual + 2) first.left = first.right - usual - 2, w.left = first.left;
        Symbol& last = w.symbols.back();
        if (last.right - last.left > 2 * usual + 2) last.right = last.left + usual + 2, w.right = last.right;
    }
    return words;
}

}  // namespace platform::recognition
