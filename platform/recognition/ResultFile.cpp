/*
 * Converts a recognition result to and from text of key=value lines, and derives the path of the
 * result file from the image's. Reading checks each value against the width of the record field it
 * must later fit, and gives up at the first bad line with a message and no result. The confidence
 * digits are held back until all lines are read, because they are checked against the cipher.
 * Writing uses the same keys.
 */
#include "platform/recognition/ResultFile.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <set>

#include "platform/recognition/EngineRecords.h"
#include "platform/text/TextCodec.h"

namespace platform::recognition {
namespace {

namespace rr = recognition_record;
namespace dr = detail_record;

// Blank and comment lines count towards this limit too.
constexpr std::size_t kMaxLines = 4096;

// The whole text must be one number: empty text, a leading plus, trailing characters and an
// overflowing number all fail, and `value` is then left untouched.
bool ParseInt(std::string_view text, int& value, int low, int high) {
    int v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < low || v > high) return false;
    value = v;
    return true;
}

// A text that fits the GBK field with its NUL.
bool FitsGbk(const std::string& utf8, Field field) {
    return platform::text::IsValidUtf8(utf8) && platform::text::GbkByteLength(utf8) < field.width;
}

// The field's width is in bytes, two to a UTF-16 unit, and the strict comparison leaves one unit
// for the terminator: a 100-byte field takes at most 49 units. A character outside the basic plane
// uses two.
bool FitsWide(const std::string& utf8, Field field) {
    return platform::text::IsValidUtf8(utf8) && platform::text::Utf8ToUtf16(utf8).size() < field.width / 2;
}

// Gives -1 for anything but a hexadecimal digit, so callers must test the sign before combining
// digits.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<RecognitionResult> ParseRecognitionResult(const std::string& text, std::string& error) {
    if (text.size() > kMaxResultFileBytes) {
        error = "the result file is too large";
        return std::nullopt;
    }
    RecognitionResult r;
    std::set<std::string> seen;
    std::size_t start = 0, lineNumber = 0;
    std::string confidenceText;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // A last line without a newline is still read; `start` then passes the end of the text and
        // stops the loop.
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (++lineNumber > kMaxLines) {
            error = "too many lines";
            return std::nullopt;
        }
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const std::string where = "line " + std::to_string(lineNumber) + ": ";
        // Only the first "=" divides the line, so a value may contain more of them. Neither side
        // is trimmed: a space before the "=" becomes part of the key, which is then unknown.
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos) {
            error = where + "no \"=\"";
            return std::nullopt;
        }
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        // The record fields are NUL-terminated text and the file is line text: a control character
        // (a NUL, a carriage return left over before the line end) would be cut off or lost on the
        // way back.
        if (std::any_of(value.begin(), value.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; })) {
            error = where + "control character in the value of \"" + key + "\"";
            return std::nullopt;
        }
        // Goods lines may repeat, one for each item; a second line of another key is refused
        // instead of silently replacing the first.
        if (key != "goods" && !seen.insert(key).second) {
            error = where + "\"" + key + "\" given twice";
            return std::nullopt;
        }
        // Measures the value as GBK but stores it as the UTF-8 it came in; the target is set only
        // when it fits.
        auto text16 = [&](std::string& target, Field field) {
            if (!FitsGbk(value, field)) return false;
            target = value;
            return true;
        };
        bool ok = true;
        if (key == "result") ok = ParseInt(value, r.result, 0, 255);
        else if (key == "kind") ok = ParseInt(value, r.kind, 0, 255);
        else if (key == "cipher") ok = text16(r.cipher, rr::kCipher);
        else if (key == "code") ok = text16(r.code, rr::kCode);
        else if (key == "number") ok = text16(r.number, rr::kNumber);
        else if (key == "date") ok = text16(r.date, rr::kDate);
        else if (key == "buyer_id") ok = text16(r.buyerId, rr::kBuyerId);
        else if (key == "seller_id") ok = text16(r.sellerId, rr::kSellerId);
        else if (key == "amount") ok = text16(r.amount, rr::kAmount);
        else if (key == "tax") ok = text16(r.tax, rr::kTax);
        else if (key == "machine") ok = text16(r.machine, rr::kMachine);
        else if (key == "confidence") confidenceText = value;
        else if (key == "cipher_box") {
            CipherBox box;
            int* parts[] = {&box.x, &box.y, &box.width, &box.height};
            std::size_t from = 0;
            for (int i = 0; i < 4 && ok; ++i) {
                // The last part takes all that remains, so a fifth number fails as "4,5" is no
                // integer. For "10,20,300,40" the commas at 2, 5 and 9 give the four parts;
                // positions may be 0, but width and height must be at least 1.
                std::size_t comma = i < 3 ? value.find(',', from) : value.size();
                if (comma == std::string::npos) ok = false;
                else ok = ParseInt(std::string_view(value).substr(from, comma - from), *parts[i], i < 2 ? 0 : 1, 100000);
                from = comma + 1;
            }
            if (ok) r.cipherBox = box;
        } else if (key == "buyer_name") {
            ok = FitsWide(value, dr::kBuyerName);
            r.buyerName = value;
        } else if (key == "seller_name") {
            ok = FitsWide(value, dr::kSellerName);
            r.sellerName = value;
        } else if (key == "goods") {
            // The first two bars split name, unit and quantity: "Pen|box|3" has them at 3 and 7. A
            // later bar stays in the quantity, and a line with fewer than two is refused, as is
            // one beyond the record's line capacity.
            const std::size_t a = value.find('|'), b = a == std::string::npos ? a : value.find('|', a + 1);
            ok = b != std::string::npos && r.goods.size() < dr::kLineCapacity;
            if (ok) {
                GoodsLine g{value.substr(0, a), value.substr(a + 1, b - a - 1), value.substr(b + 1)};
                ok = FitsWide(g.name, dr::kLineName) && FitsWide(g.unit, dr::kLineUnit) && FitsGbk(g.quantity, dr::kLineQuantity);
                r.goods.push_back(std::move(g));
            }
        } else {
            error = where + "unknown key \"" + key + "\"";
            return std::nullopt;
        }
        // The partly filled result is dropped here, so values stored before their check failed
        // never reach the caller.
        if (!ok) {
            error = where + "bad value of \"" + key + "\"";
            return std::nullopt;
        }
    }
    // Checked only now because the confidence line may come before the cipher line. An empty value
    // counts as no confidence given.
    if (!confidenceText.empty()) {
        if (confidenceText.size() != 2 * r.cipher.size()) {
            error = "confidence: two digits per cipher character";
            return std::nullopt;
        }
        for (std::size_t i = 0; i < confidenceText.size(); i += 2) {
            const int hi = HexValue(confidenceText[i]), lo = HexValue(confidenceText[i + 1]);
            if (hi < 0 || lo < 0) {
                error = "confidence: not hexadecimal";
                return std::nullopt;
            }
            // The digits "5F" give 5 * 16 + 15 = 95.
            r.confidence.push_back(hi * 16 + lo);
        }
    }
    return r;
}

std::string FormatRecognitionResult(const RecognitionResult& r) {
    std::string out = "# recognition result\n";
    auto put = [&](const char* key, const std::string& value) {
        // An empty text gets no line and so reads back as empty.
        if (!value.empty()) out += std::string(key) + "=" + value + "\n";
    };
    out += "result=" + std::to_string(r.result) + "\nkind=" + std::to_string(r.kind) + "\n";
    put("cipher", r.cipher);
    put("code", r.code);
    put("number", r.number);
    put("date", r.date);
    put("buyer_id", r.buyerId);
    put("seller_id", r.sellerId);
    put("amount", r.amount);
    put("tax", r.tax);
    put("machine", r.machine);
    if (!r.confidence.empty()) {
        std::string hex;
        // Two digits and the NUL; the mask below keeps every number to two digits, as the reader
        // expects.
        char pair[3];
        for (int c : r.confidence) {
            std::snprintf(pair, sizeof pair, "%02X", c & 0xFF);
            hex += pair;
        }
        put("confidence", hex);
    }
    if (r.cipherBox)
        put("cipher_box", std::to_string(r.cipherBox->x) + "," + std::to_string(r.cipherBox->y) + "," +
                              std::to_string(r.cipherBox->width) + "," + std::to_string(r.cipherBox->height));
    put("buyer_name", r.buyerName);
    put("seller_name", r.sellerName);
    // Written even when its parts are empty, as "||", so the number and order of the goods lines
    // survive.
    for (const GoodsLine& g : r.goods) out += "goods=" + g.name + "|" + g.unit + "|" + g.quantity + "\n";
    return out;
}

// Only the last extension is replaced, "a.b.tif" giving "a.b.rec", and a name without one gains
// it. Images differing only in extension share one result path.
std::string ResultFilePath(const std::string& imagePath) {
    return std::filesystem::path(imagePath).replace_extension(".rec").string();
}

}  // namespace platform::recognition
