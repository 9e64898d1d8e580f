// Text on the upright page as tesseract reads it: a zone of the page, the characters and words read
// there with a whitelist, each with its box and confidence. The page is placed through the form, so a
// zone can be given in sheet pixels.
#pragma once

#include <tesseract/baseapi.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/image/GreyImageFile.h"
#include "platform/recognition/PageCleaning.h"
#include "platform/recognition/SheetLayout.h"
#include "platform/recognition/SheetReader.h"

namespace platform::recognition {

// A character below this confidence makes its field doubtful; tesseract's LSTM gives a clean printed
// character well above it and a damaged one below it.
inline constexpr int kConfidentCharacter = 80;

// An area of the page and the point in it where the value usually stands.
struct Zone {
    int left = 0, top = 0, width = 0, height = 0;
    double centreX = 0, centreY = 0;
    int Right() const { return left + width; }
    int Bottom() const { return top + height; }
};

// The zone's pixels (inside the page) as Leptonica's 8-bit grey image (null when it cannot be made).
PagePix ZonePix(const platform::image::GreyImage& page, const Zone& zone);

struct Symbol {
    std::string text;
    int confidence = 0;
    int left = 0, top = 0, right = 0, bottom = 0;
    bool wordStart = false;
    int wordConfidence = 0, wordLeft = 0, wordTop = 0, wordRight = 0, wordBottom = 0;
    std::string alternatives;  // the next-best characters, best first
    std::vector<int> alternativeConfidence;  // and how confident the reader was of each
};

struct Word {
    std::string text;
    int confidence = 0;  // tesseract's word confidence
    int lowest = 100;    // the least confident character
    int left = 0, top = 0, right = 0, bottom = 0;
    std::vector<int> characterConfidence;
    std::vector<Symbol> symbols;

    // Takes a character in: the word's box is its characters' (tesseract's own may take in ink it read
    // as nothing), its lowest confidence theirs.
    void Add(Symbol symbol) {
        if (symbols.empty()) left = symbol.left, top = symbol.top, right = symbol.right, bottom = symbol.bottom;
        left = std::min(left, symbol.left), top = std::min(top, symbol.top);
        right = std::max(right, symbol.right), bottom = std::max(bottom, symbol.bottom);
        text += symbol.text;
        characterConfidence.push_back(symbol.confidence);
        lowest = std::min(lowest, symbol.confidence);
        symbols.push_back(std::move(symbol));
    }
};

class PageText {
public:
    // `monitor` (may be null) cancels a reading once the page's budget is spent.
    PageText(const platform::image::GreyImage& page, const FormPlacement& form, tesseract::ETEXT_DESC* monitor = nullptr)
        : page_(page), form_(form), monitor_(monitor) {}

    // Where a printed value of the sheet lies on the page (the print layer, off the form by its offset).
    double X(double sheetX) const { return form_.originX + (sheetX + form_.printOffsetX - sheet::kFrame.x) * form_.scaleX; }
    double Y(double sheetY) const { return form_.originY + (sheetY + form_.printOffsetY - sheet::kFrame.y) * form_.scaleY; }
    // Page pixels of a length in sheet pixels.
    double Length(double sheetLength) const { return sheetLength * form_.scaleY; }

    // The page area of a sheet box grown by the given play, clipped to the page.
    Zone ZoneOf(const sheet::Box& box, int growX = 70, int growY = 52) const;
    // A page rectangle clipped to the page.
    Zone Clipped(int left, int top, int width, int height, double centreX, double centreY) const;

    std::vector<Symbol> Symbols(tesseract::TessBaseAPI& api, const Zone& zone, const char* whitelist,
                                tesseract::PageSegMode mode, bool choices = false) const;
    std::vector<Word> Words(tesseract::TessBaseAPI& api, const Zone& zone, const char* whitelist,
                            tesseract::PageSegMode mode) const;
    // Each reading above hands the reader its own zone of the page, so nothing of the page need be
    // handed over before; kept for the callers that still announce the page they read.
    void SetPage(tesseract::TessBaseAPI&) const {}

    const platform::image::GreyImage& Page() const { return page_; }
    const FormPlacement& Form() const { return form_; }
    tesseract::ETEXT_DESC* Monitor() const { return monitor_; }

private:
    const platform::image::GreyImage& page_;
    const FormPlacement& form_;
    tesseract::ETEXT_DESC* monitor_;
};

}  // namespace platform::recognition
