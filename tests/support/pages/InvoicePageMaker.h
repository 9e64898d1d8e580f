// Invoice pages for the tests, the benchmarks and the demo: a grey page with the pre-printed form
// (frame, rules, captions) and the printed values where the scan window's image spots look for them,
// and, on an anti-counterfeit invoice, the four Han Xin codes of a chosen cipher area (version 11,
// made by the zint encoder) with the names and goods lines, or the printed cipher of an ordinary
// invoice. A degradation (resolution, scale, skew, print offset, font, blur, noise, 1-bit) makes the
// page look scanned. On request the recognition result file of the tests' stand-in engine goes beside
// it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/recognition/ResultFile.h"

namespace invoicepages {

using CipherAreaBytes = std::array<std::uint8_t, 440>;

// How the page differs from a clean 254-dpi print.
struct Degradation {
    int dpi = 254;
    double scale = 1.0;        // of the printed form on the paper
    double skewDegrees = 0;    // of the sheet in the scanner
    int printOffsetX = 0, printOffsetY = 0;  // of the printed values against the form, sheet pixels
    int font = 0;              // 0 DejaVu Sans Mono, 1 the same bold, 2 WenQuanYi Micro Hei Mono
    bool cjkDate = false;      // the date's digits too in the CJK font (年月日 always are)
    int dateSpacing = 0;       // extra pixels between the date's characters (negative: closer)
    double blur = 0;           // box blur passes
    double noise = 0;          // standard deviation of grey noise
    double specks = 0;         // share of pixels flipped
    bool oneBit = false;       // thresholded to black and white
    int formInk = 0;           // grey of the pre-printed form (0 black; real forms print in a light ink)
    unsigned seed = 1;
};

struct InvoicePage {
    std::string code = "1100192130";
    std::string number = "00000001";
    std::string date = "190815";  // yymmdd
    std::string buyerId = "91110108MA01DE7N8X";
    std::string sellerId = "91310115MA1H7XYK2R";
    std::string amount = "1000.00";
    std::string tax = "130.00";
    std::string machine;
    std::string buyerName = "北京演示科技有限公司";
    std::string sellerName = "上海样例贸易有限公司";
    std::vector<platform::recognition::GoodsLine> goods{{"办公用品", "批", "1"}};
    bool antiCounterfeit = true;
    CipherAreaBytes cipherArea{};  // what the four codes carry (anti-counterfeit)
    std::string cipher;            // the printed cipher (ordinary invoice)
    int result = 0;                // the sheet result the result file gives
    bool resultFile = false;       // write the stand-in engine's result file beside the image
    int confidence = 9;            // of every printed cipher character, in the result file
    Degradation look;
};

// The names of the monospace fonts the degradation's `font` picks.
const char* FontName(int font);

// A cipher area whose 108-character cipher passes its check byte and is not an agent-issued one.
CipherAreaBytes MakeCipherArea(unsigned seed);
// An 84-character cipher with a right check byte, not an agent-issued one.
std::string Make84Cipher(unsigned seed);
// The 108-character cipher of an area (bytes 0 to 53 as cipher symbols).
std::string CipherText108(const CipherAreaBytes& area);
// The 672 uppercase hexadecimal characters of the area's Chinese-character cipher (bytes 54 to 389).
std::string HzmwText(const CipherAreaBytes& area);

// Writes the page (".tif", ".bmp" or ".png" by the extension) and, when asked, its result file.
// Needs zint for anti-counterfeit pages. False with a message on failure.
bool WriteInvoicePage(const InvoicePage& page, const std::string& imagePath, std::string& error);

}  // namespace invoicepages
