/*
 * Makes random invoice pages of named kinds, each with a text file of the values printed on it.
 * MakeKindPage starts one generator from the kind and the seed and passes it through DrawValues
 * (what is printed), the look common to all kinds and Place (where each value stands), then sets
 * what marks the kind. Since all of them draw from that one stream, a draw added, dropped or moved
 * changes what follows it for every seed. WriteKindPage has the image drawn and writes its truth
 * beside it with TruthOf and FormatTruth; ParseTruth reads such a text back.
 */
#include "tests/support/pages/PageKinds.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>

#include "platform/recognition/SheetLayout.h"

namespace invoicepages {
namespace {

namespace sh = platform::recognition::sheet;

// The names are compared letter for letter in MakeKindPage and also go into its random stream, so
// a renamed kind needs its branch renamed there and gets other pages for the same seeds. "clean"
// has no branch: it is the common look alone.
const std::vector<PageKind> kKinds{
    {"clean", "fonts, sizes and small shifts only"},
    {"placed", "each value anywhere in the free part of its field's window"},
    {"print-shift", "the whole print layer shifted by up to 100 pixels"},
    {"light-form", "the form in a light ink that drops out in 1-bit"},
    {"one-bit", "1-bit at the threshold 64, 128 or 200"},
    {"salt-pepper", "1 to 2 % of the pixels black or white"},
    {"photocopy", "a photocopy's grey ground, toner flecks and drum streaks"},
    {"upside-down", "fed turned by 180 degrees"},
    {"seal", "a red round seal over the seller's name, the amount or both"},
    {"pen", "a blue ball-pen tick or line across the code, the number or the amount"},
    {"faded", "the print faded to 25 to 40 %"},
    {"jpeg", "through JPEG at quality 30"},
    {"dpi-200", "scanned at 200 dpi"},
    {"dpi-300", "scanned at 300 dpi"},
    {"needles", "values and cipher needle-printed (dot matrix)"},
};

// The regions invoice codes begin with.
constexpr const char* kRegions[] = {"1100", "1200", "1300", "1400", "1500", "2100", "2200", "2300", "3100",
                                    "3200", "3300", "3400", "3500", "3600", "3700", "4100", "4200", "4300",
                                    "4400", "4500", "4600", "5000", "5100", "5200", "5300", "5400", "6100",
                                    "6200", "6300", "6400", "6500", "2102", "3302", "3502", "3702", "4403"};
// At least two are needed, since DrawValues steps from the buyer to a different seller.
constexpr const char* kCompanies[] = {"北京演示科技有限公司", "上海样例贸易有限公司", "广州恒达电子有限公司",
                                      "深圳前海云帆信息技术有限公司", "杭州青禾食品股份有限公司", "成都蜀源机械制造有限公司",
                                      "天津港湾物流有限公司", "武汉江城建材有限责任公司", "南京金陵纺织品进出口有限公司",
                                      "青岛海丰水产有限公司"};
// The name of the goods and the unit they are counted in.
constexpr const char* kGoods[][2] = {{"办公用品", "批"}, {"打印纸", "箱"}, {"钢材", "吨"}, {"服务费", "项"},
                                     {"电子元件", "个"}, {"润滑油", "桶"}, {"运输服务", "次"}, {"棉布", "米"}};
// The position of a character is its value in the check sum of TaxpayerId (A is 10, Y is 30), so
// the order matters as much as the choice of the 31 characters.
constexpr const char kIdLetters[] = "0123456789ABCDEFGHJKLMNPQRTUWXY";

using Random = std::mt19937;

// Both ends can be drawn; low must not be above high.
int Uniform(Random& random, int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }
double Real(Random& random, double low, double high) { return std::uniform_real_distribution<double>(low, high)(random); }

// Leading zeros stay, since the result is text and not a number.
std::string Digits(Random& random, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>('0' + Uniform(random, 0, 9));
    return s;
}

// Of 100 rolls, 15 give 15 digits, 70 give 18 characters beginning with 91, and 15 give 20
// characters beginning with 92. Only the 18-character form gets a check character.
std::string TaxpayerId(Random& random) {
    const int roll = Uniform(random, 0, 99);
    if (roll < 15) return Digits(random, 15);
    std::string id = roll < 85 ? "91" : "92";
    id += Digits(random, 6);
    const int length = roll < 85 ? 18 : 20;
    while (static_cast<int>(id.size()) < length) id += kIdLetters[Uniform(random, 0, static_cast<int>(sizeof kIdLetters) - 2)];
    // A unified social credit code ends in its check character (the last one drawn is replaced, so
    // that the rest of the page draws as before).
    if (length == 18) {
        const std::string alphabet = kIdLetters;
        // The weights are the powers of 3 modulo 31: after 27 comes 81, which leaves 19.
        static const int weights[17] = {1, 3, 9, 27, 19, 26, 16, 17, 20, 29, 25, 13, 8, 24, 10, 30, 28};
        int sum = 0;
        for (std::size_t i = 0; i < 17; ++i) sum += static_cast<int>(alphabet.find(id[i])) * weights[i];
        // The outer remainder turns 31 into 0 when the sum divides evenly. For 91110108MA01DE7N8
        // the sum is 2327, which leaves 2 modulo 31; 31 - 2 = 29 is the position of X.
        id[17] = alphabet[static_cast<std::size_t>((31 - sum % 31) % 31)];
    }
    return id;
}

// Takes amounts that are not negative and prints no thousands separators: 5 gives 0.05 and 100000
// gives 1000.00.
std::string Money(long long cents) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld.%02lld", cents / 100, cents % 100);
    return text;
}

// Width of a text line in sheet pixels: digits and Latin letters about 0.6 of the size, Chinese
// characters the full size.
int TextWidth(std::string_view utf8, double pixels) {
    double w = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        // The width is added at the first byte of a character; the bytes that continue it (0x80 to
        // 0xBF) match no branch. "¥1000.00" at 38 pixels is 8 characters of 23.56, rounded to 188.
        if (c < 0x80) w += 0.62 * pixels;
        else if (c >= 0xE0) w += 1.0 * pixels;  // lead byte of a 3-byte character (Chinese, ¥ is 2 bytes)
        else if (c >= 0xC0) w += 0.62 * pixels;
    }
    return static_cast<int>(std::lround(w));
}

// Where a value's box may stand: its top-left corner anywhere in [x0, x1] x [y0, y1] leaves the
// text inside its field's window and off every other value and the form's rules.
struct Zone {
    // For a text wider than its field x1 comes out below x0; Place evens that out before it draws
    // or clamps.
    int x0, x1, y0, y1;
};

// The right limits have the text's width taken off, because a zone holds top-left corners: a code
// 285 pixels wide may start no further right than 930 - 285 = 645. With a machine number on the
// page the code must stay at 112 or above, which keeps the rows from 172 down for the machine
// number.
Zone ZoneOf(PlacedValue v, int width, bool machine, int cipherWidth) {
    switch (v) {
        case kPlaceCode: return {200, 930 - width, 50, machine ? 112 : 190};
        case kPlaceNumber: return {1760, 2395 - width, 50, 112};
        case kPlaceDate: return {1760, 2395 - width, 170, 200};
        case kPlaceMachine: return {290, 900 - width, 172, 200};
        case kPlaceBuyerId: return {440, 1290 - width, 372, 520};
        case kPlaceSellerId: return {440, 1290 - width, 1160, 1240};
        case kPlaceAmount: return {1500, 1990 - width, 1004, 1240};
        case kPlaceTax: return {2010, 2395 - width, 1004, 1240};
        case kPlaceCipher: return {sh::kCipherArea.x, sh::kCipherArea.Right() - cipherWidth, sh::kCipherFirstRow - 8, sh::kCipherFirstRow + 6};
        default: return {0, 0, 0, 0};
    }
}

// The reference point from which Place measures its offsets. The cipher's box has no size, as only
// its corner is used.
sh::Box NominalBox(PlacedValue v) {
    switch (v) {
        case kPlaceCode: return sh::kCode;
        case kPlaceNumber: return sh::kNumber;
        case kPlaceDate: return sh::kDate;
        case kPlaceMachine: return sh::kMachine;
        case kPlaceBuyerId: return sh::kBuyerId;
        case kPlaceSellerId: return sh::kSellerId;
        case kPlaceAmount: return sh::kAmount;
        case kPlaceTax: return sh::kTax;
        default: return sh::Box{sh::kCipherArea.x + 14, sh::kCipherFirstRow, 0, 0};
    }
}

// The window the scan window shows for a value: 900 x 360 from the field's image spot, kept on the
// sheet; the machine number and the cipher have none of their own here.
Zone WindowOf(PlacedValue v, int width, int height) {
    // Gives the range for the corner of a text of this size, not the window itself. A window that
    // would reach past the right or lower edge is moved back onto the sheet first.
    const auto window = [&](int x, int y) {
        x = std::min(x, sh::kWidth - 900);
        y = std::min(y, sh::kHeight - 360);
        return Zone{x, x + 900 - width, y, y + 360 - height};
    };
    switch (v) {
        case kPlaceCode: return window(200, 50);
        case kPlaceNumber: return window(1650, 50);
        case kPlaceDate: return window(1888, 168);
        case kPlaceBuyerId: return window(400, 300);
        case kPlaceSellerId: return window(400, 1158);
        case kPlaceAmount: return window(1500, 1000);
        case kPlaceTax: return window(2200, 1000);
        // Limits so wide that they hold nothing back, so Place can clamp all values alike.
        default: return Zone{-10000, 10000, -10000, 10000};
    }
}

// Every value placed, after the print layer's offset is chosen: anywhere in its zone, or within
// `jitter` pixels of its box (kept in its zone) and then moved with the print layer; either way its
// text stays inside its field's window.
void Place(InvoicePage& page, Random& random, bool anywhere, int jitter) {
    const double s = page.look.fontScale;
    const auto width = [&](PlacedValue v) {
        switch (v) {
            case kPlaceCode: return TextWidth(page.code, 46 * s);
            case kPlaceNumber: return TextWidth(page.number, 46 * s);
            // Any full date serves here, as only the digits differ and they count the same width.
            case kPlaceDate: return TextWidth("2026年01月01日", 36 * s);
            case kPlaceMachine: return TextWidth(page.machine, 36 * s);
            case kPlaceBuyerId: return TextWidth(page.buyerId, 38 * s);
            case kPlaceSellerId: return TextWidth(page.sellerId, 38 * s);
            case kPlaceAmount: return TextWidth("¥" + page.amount, 38 * s);
            case kPlaceTax: return TextWidth("¥" + page.tax, 38 * s);
            default: return 0;
        }
    };
    // A quarter of the characters, rounded up, at 34 pixels each and 14 more: 84 characters take
    // 21 * 34 + 14 = 728 pixels, 112 take 966.
    const int cipherWidth = static_cast<int>((page.cipher.size() + 3) / 4) * 34 + 14;
    const int dx = page.look.printOffsetX, dy = page.look.printOffsetY;
    for (int i = 0; i < kPlacedValues; ++i) {
        const auto v = static_cast<PlacedValue>(i);
        const sh::Box box = NominalBox(v);
        Zone zone = ZoneOf(v, width(v), !page.machine.empty(), cipherWidth);
        if (v == kPlaceCipher && page.antiCounterfeit) {
            // The codes are drawn where the reader looks for them; moved only with the print or on their own.
            const Offset o = anywhere ? Offset{Uniform(random, -8, 100), Uniform(random, -10, 40)}
                                      : Offset{dx, std::clamp(dy, -10, 45)};
            page.look.placed[static_cast<std::size_t>(v)] = o;
            continue;
        }
        // A text too wide for its zone is held at the left edge. Without this the range would be
        // empty, and neither the distribution nor std::clamp allows a low end above the high one.
        zone.x1 = std::max(zone.x1, zone.x0);
        zone.y1 = std::max(zone.y1, zone.y0);
        int x = anywhere ? Uniform(random, zone.x0, zone.x1) : std::clamp(box.x + Uniform(random, -jitter, jitter), zone.x0, zone.x1);
        int y = anywhere ? Uniform(random, zone.y0, zone.y1) : std::clamp(box.y + Uniform(random, -jitter, jitter), zone.y0, zone.y1);
        Zone window = WindowOf(v, width(v), box.height);
        window.x1 = std::max(window.x1, window.x0);
        window.y1 = std::max(window.y1, window.y0);
        // The print offset is added before the clamp, so that the window limits the place where
        // the value ends up and not the one it had before the shift.
        x = std::clamp(x + dx, window.x0, window.x1);
        y = std::clamp(y + dy, window.y0, window.y1);
        // The print offset is taken off again because the drawing adds it to each value's own
        // offset. With a box at 270, x drawn as 300 and a shift of 20, the value ends at 320 and
        // the stored offset is 320 - 20 - 270 = 30.
        page.look.placed[static_cast<std::size_t>(v)] = Offset{x - dx - box.x, y - dy - box.y};
    }
}

// The values of a page: all from the seed.
void DrawValues(InvoicePage& page, Random& random, const KindOptions& options, bool codesAllowed, unsigned seed) {
    using namespace std::chrono;
    // Without a day in the options the clock decides, so the same seed then gives other dates, and
    // codes with another year in them, as time goes on.
    const sys_days today = options.today.ok() ? sys_days(options.today) : floor<days>(system_clock::now());
    const year_month_day issued{today - days(Uniform(random, 0, 364))};
    char date[16];  // six digits; room for what the formats could print for any year, month and day
    std::snprintf(date, sizeof date, "%02d%02u%02u", static_cast<int>(issued.year()) % 100, static_cast<unsigned>(issued.month()),
                  static_cast<unsigned>(issued.day()));
    page.date = date;
    // Ten characters: region, the two year digits of the date, 0 to 4, one of 1, 3, 5 and 6, a
    // free digit and a closing 0, as in 3100 24 2 1 3 0. The date must therefore be set first.
    page.code = std::string(kRegions[Uniform(random, 0, static_cast<int>(std::size(kRegions)) - 1)]) +
                page.date.substr(0, 2) + static_cast<char>('0' + Uniform(random, 0, 4)) + "1356"[Uniform(random, 0, 3)] +
                Digits(random, 1) + "0";
    page.number = Digits(random, 8);
    page.buyerId = TaxpayerId(random);
    page.sellerId = TaxpayerId(random);
    // The power of ten is drawn before the leading figure, so small and large amounts come equally
    // often, from 1.00 to just under ten million.
    long long scale = 1;
    for (int i = Uniform(random, 0, 6); i > 0; --i) scale *= 10;
    const long long cents = std::max<long long>(100, static_cast<long long>(Real(random, 1.0, 10.0) * scale * 100));
    constexpr int kRates[] = {13, 9, 6, 3, 1};
    const int rate = kRates[Uniform(random, 0, 4)];
    page.amount = Money(cents);
    // Adding 50 rounds half a cent up: 150 cents at 3 % give (450 + 50) / 100 = 5 cents, where
    // plain division would give 4.
    page.tax = Money((cents * rate + 50) / 100);
    const int buyer = Uniform(random, 0, static_cast<int>(std::size(kCompanies)) - 1);
    page.buyerName = kCompanies[buyer];
    // A step of 1 to size - 1 around the list can't return to the buyer: with ten companies, buyer
    // 7 and step 5 give seller 2.
    page.sellerName = kCompanies[(buyer + Uniform(random, 1, static_cast<int>(std::size(kCompanies)) - 1)) % std::size(kCompanies)];
    page.goods.clear();
    for (int i = Uniform(random, 1, 3); i > 0; --i) {
        const auto& g = kGoods[Uniform(random, 0, static_cast<int>(std::size(kGoods)) - 1)];
        page.goods.push_back({g[0], g[1], std::to_string(Uniform(random, 1, 500))});
    }
    // An empty machine number means the page has none; Place and FormatTruth both go by that.
    page.machine.clear();
    page.cipher.clear();
    // One page in four carries the codes where they are allowed. Where they are not, the last draw
    // is not made either, so switching the codes off changes what the seed gives from here on.
    page.antiCounterfeit = codesAllowed && options.codes && Uniform(random, 0, 3) == 0;
    if (page.antiCounterfeit) {
        // Such a page gets no printed cipher and no machine number, so the draws below are left
        // out.
        page.cipherArea = MakeCipherArea(seed * 31u + 5u);
        return;
    }
    // Four rolls in ten give 84 characters, four give 108 and two give 112.
    const int roll = Uniform(random, 0, 9);
    if (roll < 4) {
        page.cipher = Make84Cipher(seed * 31u + 7u);
    } else if (roll < 8) {
        page.cipher = CipherText108(MakeCipherArea(seed * 31u + 9u));
    } else {
        // These 112 characters are drawn freely, with no check byte worked in. This form comes
        // with a machine number, and the code grows from 10 to 12 digits.
        for (int i = 0; i < 112; ++i) page.cipher += "0123456789+-*/<>"[Uniform(random, 0, 15)];
        page.machine = Digits(random, 12);
        page.code += Digits(random, 2);
    }
}

}  // namespace

const std::vector<PageKind>& PageKinds() { return kKinds; }

// The match is exact, capitals and hyphens included. MakeKindPage reports no unknown name, so a
// name typed by a user has to be tested here first.
bool IsPageKind(std::string_view name) {
    return std::any_of(kKinds.begin(), kKinds.end(), [&](const PageKind& k) { return name == k.name; });
}

// A kind that matches no branch still gives a page, with the common look only.
InvoicePage MakeKindPage(std::string_view kind, unsigned seed, const KindOptions& options) {
    // One stream per kind and seed: the same seed gives other values in another kind.
    unsigned salt = 2166136261u;
    // An FNV-1a hash of the name; unsigned arithmetic wraps, which the hash relies on.
    for (char c : kind) salt = (salt ^ static_cast<unsigned char>(c)) * 16777619u;
    Random random(seed * 2654435761u ^ salt);
    InvoicePage page;
    page.look = Degradation{};
    page.look.seed = seed ^ salt;
    // Needle-printed pages never carry the codes.
    DrawValues(page, random, options, kind != "needles", seed ^ (salt & 0xFFFF));

    Degradation& look = page.look;
    // Indices into the fonts of FontName, leaving out the bold face and the Chinese one.
    constexpr int kMonospaced[] = {0, 3, 4};
    look.font = kMonospaced[Uniform(random, 0, 2)];
    look.cjkFont = Uniform(random, 0, 1);
    // Place needs the size and the print offset, so both must be settled before it is called.
    // Every kind makes these draws, even where its branch then replaces the result.
    look.fontScale = Real(random, 0.9, 1.1);
    look.skewDegrees = Real(random, -0.6, 0.6);
    look.printOffsetX = Uniform(random, -20, 20);
    look.printOffsetY = Uniform(random, -8, 20);
    look.noise = Real(random, 0, 6);
    if (kind == "placed") {
        // With no print offset, a value ends up at the very spot drawn from its zone, as far as
        // its window allows.
        look.printOffsetX = look.printOffsetY = 0;
    } else if (kind == "print-shift") {
        // Up to 100 pixels either way across, and down (the first line has no room above it).
        look.printOffsetX = Uniform(random, -100, 100);
        look.printOffsetY = Uniform(random, -10, 100);
        // Small shifts both ways would hardly differ from the common look, so the downward one is
        // drawn again: 15 across and 10 down becomes 15 across and 40 to 100 down.
        if (std::abs(look.printOffsetX) < 40 && look.printOffsetY < 40) look.printOffsetY = Uniform(random, 40, 100);
    }
    Place(page, random, kind == "placed", 12);

    if (kind == "light-form") {
        // The lightest threshold is 150 and the darkest form ink 175, so the form turns white at
        // every draw while full black print stays.
        look.formInk = Uniform(random, 175, 215);
        look.oneBit = true;
        look.threshold = Uniform(random, 120, 150);
    } else if (kind == "one-bit") {
        constexpr int kThresholds[] = {64, 128, 200};
        look.oneBit = true;
        look.threshold = kThresholds[Uniform(random, 0, 2)];
        // Replaces the common noise of at most 6 with a stronger one.
        look.noise = Real(random, 4, 14);
    } else if (kind == "salt-pepper") {
        look.saltPepper = Real(random, 0.01, 0.02);
    } else if (kind == "photocopy") {
        look.photocopy = true;
        look.noise = Real(random, 4, 10);
    } else if (kind == "upside-down") {
        look.upsideDown = true;
    } else if (kind == "seal") {
        const int roll = Uniform(random, 0, 2);
        look.marks = roll == 0 ? kSealOverSeller : roll == 1 ? kSealOverAmount : (kSealOverSeller | kSealOverAmount);
    } else if (kind == "pen") {
        // The three pen marks are bits 2 to 4. A draw of 5 gives 20, which is the code (4) and the
        // amount (16).
        look.marks = static_cast<unsigned>(Uniform(random, 1, 7)) << 2;  // a non-empty choice of code, number, amount
    } else if (kind == "faded") {
        look.ink = Real(random, 0.25, 0.40);
    } else if (kind == "jpeg") {
        look.jpegQuality = 30;
    } else if (kind == "dpi-200") {
        look.dpi = 200;
    } else if (kind == "dpi-300") {
        look.dpi = 300;
    } else if (kind == "needles") {
        look.needles = true;
    }
    return page;
}

// For a page with codes, the cipher is worked out from the area, as page.cipher is empty on pages
// from DrawValues. The names, goods and look are not carried over.
PageTruth TruthOf(const InvoicePage& page, std::string_view kind) {
    PageTruth t;
    t.kind = std::string(kind);
    t.antiCounterfeit = page.antiCounterfeit;
    t.cipher = page.antiCounterfeit ? CipherText108(page.cipherArea) : page.cipher;
    if (page.antiCounterfeit) t.cipherArea = page.cipherArea;
    t.code = page.code;
    t.number = page.number;
    t.date = page.date;
    t.buyerId = page.buyerId;
    t.sellerId = page.sellerId;
    t.amount = page.amount;
    t.tax = page.tax;
    t.machine = page.machine;
    return t;
}

std::string TruthPathOf(const std::string& imagePath) {
    const std::size_t slash = imagePath.find_last_of('/');
    const std::size_t dot = imagePath.find_last_of('.');
    // A dot before the last slash belongs to a folder: "a.b/page" becomes "a.b/page.truth", while
    // "a/page.tif" becomes "a/page.truth". Images in one folder need names that differ before the
    // extension, or they share a truth file.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return imagePath + ".truth";
    return imagePath.substr(0, dot) + ".truth";
}

// Values go out unescaped, so they must not contain a line break. A cipher_area line is the only
// sign of a page with codes, and ParseTruth sets antiCounterfeit from it.
std::string FormatTruth(const PageTruth& t) {
    std::string out;
    const auto line = [&](const char* key, const std::string& value) { out += std::string(key) + "=" + value + "\n"; };
    line("kind", t.kind);
    line("cipher", t.cipher);
    line("code", t.code);
    line("number", t.number);
    line("date", t.date);
    line("buyer_id", t.buyerId);
    line("seller_id", t.sellerId);
    line("amount", t.amount);
    line("tax", t.tax);
    if (!t.machine.empty()) line("machine", t.machine);
    if (t.antiCounterfeit) {
        static const char hex[] = "0123456789abcdef";
        std::string area;
        // The high half of each byte comes first, so 0x3a is written as 3a and 440 bytes make 880
        // digits.
        for (std::uint8_t b : t.cipherArea) {
            area += hex[b >> 4];
            area += hex[b & 15];
        }
        line("cipher_area", area);
    }
    return out;
}

// Fills a local truth and hands it over only at the end, so after a failure the caller's object is
// unchanged and error tells why.
bool ParseTruth(std::string_view text, PageTruth& truth, std::string& error) {
    PageTruth t;
    // The pointers lead into t, so a value lands in its member directly; a new text field needs an
    // entry here and a line in FormatTruth.
    std::map<std::string, std::string*> fields{{"kind", &t.kind},         {"cipher", &t.cipher},     {"code", &t.code},
                                               {"number", &t.number},     {"date", &t.date},         {"buyer_id", &t.buyerId},
                                               {"seller_id", &t.sellerId}, {"amount", &t.amount},     {"tax", &t.tax},
                                               {"machine", &t.machine}};
    std::map<std::string, bool> seen;
    std::size_t lineNumber = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without a line break is still read, and the emptied view then ends the loop.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        ++lineNumber;
        while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Skipped lines have been counted already, so the numbers in the messages match the file.
        if (line.empty() || line.front() == '#') continue;
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            error = "line " + std::to_string(lineNumber) + " has no \"=\"";
            return false;
        }
        const std::string key(line.substr(0, eq));
        // Only the first "=" divides the line, so a value may contain more of them. Spaces are not
        // trimmed and count as part of the key or value.
        const std::string_view value = line.substr(eq + 1);
        if (seen[key]) {
            error = "line " + std::to_string(lineNumber) + " repeats " + key;
            return false;
        }
        seen[key] = true;
        if (key == "cipher_area") {
            // The exact length also keeps i / 2 inside the array below.
            if (value.size() != 2 * t.cipherArea.size()) {
                error = "cipher_area has " + std::to_string(value.size()) + " digits, not 880";
                return false;
            }
            for (std::size_t i = 0; i < value.size(); ++i) {
                const char c = value[i];
                const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
                if (d < 0) {
                    error = "cipher_area has a character that is not a hexadecimal digit";
                    return false;
                }
                // An even position sets the whole byte to its high half and the next one adds the
                // low half: 3 gives 0x30, then a gives 0x3a.
                t.cipherArea[i / 2] = static_cast<std::uint8_t>(i % 2 == 0 ? d << 4 : t.cipherArea[i / 2] | d);
            }
            t.antiCounterfeit = true;
            continue;
        }
        const auto field = fields.find(key);
        if (field == fields.end()) {
            error = "line " + std::to_string(lineNumber) + " has the unknown key " + key;
            return false;
        }
        *field->second = std::string(value);
    }
    // The line must be there, but its value may be empty. The kind, cipher, machine number and
    // cipher area may be missing.
    for (const char* key : {"code", "number", "date", "buyer_id", "seller_id", "amount", "tax"})
        if (!seen[key]) {
            error = std::string("no ") + key;
            return false;
        }
    if (t.kind.empty()) t.kind = "folder";
    truth = std::move(t);
    return true;
}

// The image comes first, so a page that can't be drawn gets no new truth file; if the truth fails,
// the image stays. The kind is recorded as passed, so it should be the one the page was made with.
bool WriteKindPage(const InvoicePage& page, std::string_view kind, const std::string& imagePath, std::string& error) {
    if (!WriteInvoicePage(page, imagePath, error)) return false;
    std::ofstream out(TruthPathOf(imagePath), std::ios::binary | std::ios::trunc);
    out << FormatTruth(TruthOf(page, kind));
    if (!out) {
        error = "cannot write the truth file of " + imagePath;
        return false;
    }
    return true;
}

}  // namespace invoicepages
