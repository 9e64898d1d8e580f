// Invoice pages for the tests, the benchmarks and the demo: a grey page with the pre-printed form
// (frame, rules, captions) and the printed values where the scan window's image spots look for them,
// and, on an anti-counterfeit invoice, the four Han Xin codes of a chosen cipher area (version 11,
// made by the zint encoder) with the names and goods lines, or the printed cipher of an ordinary
// invoice. The page is drawn in layers as paper meets printer, pen and scanner: the pre-printed form
// (black, or a light ink that drops out in 1-bit), the tax printer's print layer (shifted as a whole and
// per value, in one of several fonts and sizes, faded or needle-printed), marks on the paper (a red
// seal, a blue ball-pen tick or line), then the sheet's way through the scanner (resolution, scale,
// skew, 180 degrees, a photocopy's ground, flecks and streaks, blur, noise, salt and pepper, 1-bit at a
// threshold, JPEG). On request the recognition result file of the tests' stand-in engine goes beside
// it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/recognition/ResultFile.h"

namespace invoicepages {

// Qt's application object for drawing (offscreen unless a platform is set), made once per process.
void EnsureGuiApplication();

using CipherAreaBytes = std::array<std::uint8_t, 440>;

// The printed values that can stand off their boxes on their own (besides the whole print layer).
enum PlacedValue : int {
    kPlaceCode,
    kPlaceNumber,
    kPlaceDate,
    kPlaceBuyerId,
    kPlaceSellerId,
    kPlaceAmount,
    kPlaceTax,
    kPlaceCipher,  // the printed cipher block, or the four codes
    kPlaceMachine,
    kPlacedValues,
};

struct Offset {
    int x = 0, y = 0;  // sheet pixels
};

// Marks on the paper after printing, by what they cross.
enum PaperMark : unsigned {
    kSealOverSeller = 1u << 0,  // a red round seal over the seller's name
    kSealOverAmount = 1u << 1,  // a red round seal over the amount
    kPenOverCode = 1u << 2,     // a blue ball-pen tick or line across the invoice code
    kPenOverNumber = 1u << 3,
    kPenOverAmount = 1u << 4,
};

// How the page differs from a clean 254-dpi print.
struct Degradation {
    int dpi = 254;
    double scale = 1.0;        // of the printed form on the paper
    double skewDegrees = 0;    // of the sheet in the scanner
    int printOffsetX = 0, printOffsetY = 0;  // of the printed values against the form, sheet pixels
    std::array<Offset, kPlacedValues> placed{};  // of each value on its own, on top of the print offset
    int font = 0;              // value font: see FontName
    int cjkFont = -1;          // font of the date and the names: see CjkFontName; -1 the value font
    bool cjkDate = false;      // the date's digits too in a CJK font (年月日 always are)
    int dateSpacing = 0;       // extra pixels between the date's characters (negative: closer)
    double fontScale = 1.0;    // of every printed value's size
    int formInk = 0;           // grey level of the pre-printed form (0 black; above the 1-bit threshold it drops out)
    double ink = 1.0;          // darkness of the print layer (1 full, 0.3 faded to 30 %)
    bool needles = false;      // the print layer is needle-printed: dots on a grid
    unsigned marks = 0;        // PaperMark bits
    bool upsideDown = false;   // fed turned by 180 degrees
    bool photocopy = false;    // a photocopy's grey ground, toner flecks and drum streaks
    double blur = 0;           // box blur passes
    double noise = 0;          // standard deviation of grey noise
    double flecks = 0;         // share of pixels flipped
    double saltPepper = 0;     // share of pixels set black or white
    bool oneBit = false;       // thresholded to black and white
    int threshold = 128;       // of the 1-bit page: darker pixels become black
    int jpegQuality = 0;       // 1 to 100: the page went through JPEG at that quality; 0 not
    unsigned seed = 1;
};

// A month before today, yymmdd: an invoice issued within the last year, so that no year repair is
// what makes a page's date right.
std::string RecentInvoiceDate();

struct InvoicePage {
    std::string code = "1100192130";
    std::string number = "00000001";
    std::string date = RecentInvoiceDate();  // yymmdd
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

// The value fonts the degradation's `font` picks: 0 DejaVu Sans Mono, 1 the same bold, 2 WenQuanYi
// Micro Hei Mono, 3 Liberation Mono, 4 FreeMono.
const char* FontName(int font);
inline constexpr int kValueFonts = 5;
// The Chinese fonts `cjkFont` picks: 0 AR PL UMing, 1 AR PL UKai, 2 WenQuanYi Zen Hei.
const char* CjkFontName(int font);
inline constexpr int kCjkFonts = 3;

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
