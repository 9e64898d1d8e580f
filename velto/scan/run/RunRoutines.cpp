/*
 * Checks and repairs the text fields of a recognised invoice and steps the number in an image file
 * name. Cipher text and bytes are converted through one table of sixteen symbols. The checks only
 * read the record, and their verdicts are joined into one string of Y and N; the repair routine is
 * the one that writes to it. The flags describe the record as it stands, so they show repaired
 * values only when the repairs ran first.
 */
#include "velto/scan/run/RunRoutines.h"

#include <cstdio>
#include <cstring>

namespace velto::runroutines {
namespace {

constexpr const char* kRegions[] = {"1100", "1200", "1300", "1400", "1500", "2100", "2200", "2300", "3100",
                                    "3200", "3300", "3400", "3500", "3600", "3700", "4100", "4200", "4300",
                                    "4400", "4500", "4600", "5000", "5100", "5200", "5300", "5400", "6100",
                                    "6200", "6300", "6400", "6500", "2102", "3302", "3502", "3702", "4403"};
// The order matters: a symbol's index is its 4-bit value, so '0' is 0, '+' is 10 and '>' is 15.
constexpr char kCipherSymbols[] = "0123456789+-*/<>";

bool Digits(const std::string& s) {
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// The cipher text as bytes (two symbols each); false on a character outside the alphabet.
bool CipherBytes(const std::string& cipher, std::size_t count, std::uint8_t* out) {
    if (cipher.size() < 2 * count) return false;
    for (std::size_t i = 0; i < count; ++i) {
        const int hi = CipherCharValue(cipher[2 * i]), lo = CipherCharValue(cipher[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        out[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return true;
}

// Rewrites only an amount with a second point among the two characters after the first: that point
// becomes 5 and the rest is cut, so "12.3." gives "12.35" and "12..4" gives "12.54". "12.345"
// comes back unchanged.
std::string FixDecimals(std::string s) {
    const std::size_t p = s.find('.');
    if (p == std::string::npos) return s;
    std::string f = s.substr(p + 1, 2);
    if (f.find('.') == std::string::npos) return s;
    for (char& c : f)
        if (c == '.') c = '5';
    return s.substr(0, p + 1) + f;
}

bool CheckAmount(const std::string& text) { return scan::CheckAmountText(text.c_str()) == 1; }

}  // namespace

int CipherCharValue(char c) {
    const char* p = c != '\0' ? std::strchr(kCipherSymbols, c) : nullptr;
    return p != nullptr ? static_cast<int>(p - kCipherSymbols) : -1;
}

bool CheckCipherText(const std::string& cipher) {
    if (cipher.size() == 112) return true;
    std::uint8_t b[54];
    if (cipher.size() == 84) {
        if (!CipherBytes(cipher, 42, b)) return false;
        unsigned sum = 0;
        for (int i = 0; i < 41; ++i) sum += b[i];
        return (sum & 0xFF) == b[41];
    }
    // Shorter or other texts are refused rather than read past their end.
    if (cipher.size() < 108 || !CipherBytes(cipher, 54, b)) return false;
    unsigned sum = 0;
    // Bit 0x20 of bytes 52 and 23 selects the checksum. When it differs, the high four bits of
    // byte 53 hold the sum modulo 16, with its low four bits added in; otherwise the whole byte
    // holds the sum modulo 256.
    if (((b[52] ^ b[23]) & 0x20) != 0) {
        for (int i = 0; i < 53; ++i) sum += b[i];
        sum += b[53] % 16;
        return sum % 16 == static_cast<unsigned>(b[53] / 16);
    }
    for (int i = 0; i < 53; ++i) sum += b[i];
    return (sum & 0xFF) == b[53];
}

bool CheckInvoiceCode(const std::string& code) {
    if ((code.size() != 10 && code.size() != 12) || !Digits(code)) return false;
    bool region = false;
    for (const char* r : kRegions) region = region || code.compare(0, 4, r) == 0;
    if (!region) return false;
    // The length test makes these positions exist, and the digit test keeps a null out of strchr.
    // "1100143130" passes with 3, 1 and 0 at positions 6, 7 and 9.
    if (std::strchr("1356", code[7]) == nullptr || code[9] != '0') return false;
    return code[6] >= '0' && code[6] <= '4';
}

bool CheckInvoiceNumber(const std::string& number) { return number.size() == 8 && Digits(number); }

int CheckDateText(const std::string& d) {
    if (d.size() != 6 || !Digits(d.substr(0, 2))) return 1;
    if (!Digits(d.substr(2, 2))) return 2;
    if (!Digits(d.substr(4, 2))) return 3;
    const int y = std::stoi(d.substr(0, 2)), m = std::stoi(d.substr(2, 2)), day = std::stoi(d.substr(4, 2));
    if (m < 1 || m > 12) return 2;
    if (day < 1 || day > 31) return 3;
    if (day == 31 && (m == 2 || m == 4 || m == 6 || m == 9 || m == 11)) return 3;
    // "240229" gives 0 because 4 divides 24; "230229" gives 3.
    if (m == 2 && (day == 30 || (day == 29 && y % 4 != 0))) return 3;
    return 0;
}

std::string BuildFieldFlags(const scan::RecognitionRecord& r, const std::string& taxpayer) {
    auto yn = [](bool ok) { return ok ? 'Y' : 'N'; };
    std::string flags;
    flags += yn(CheckCipherText(r.Cipher()));
    flags += yn(CheckInvoiceCode(r.Code()));
    flags += yn(CheckInvoiceNumber(r.Number()));
    flags += yn(CheckDateText(r.Date()) == 0);
    flags += yn(scan::CheckTaxpayerIdLength(r.BuyerId().c_str()) == 1 && r.BuyerId() == taxpayer);
    flags += yn(scan::CheckTaxpayerIdLength(r.SellerId().c_str()) == 1);
    flags += yn(CheckAmount(r.Amount()));
    flags += yn(CheckAmount(r.Tax()));
    return flags;
}

bool ClassifyCipherText(const std::string& c) {
    if (c.size() < 84) return false;
    auto v = [&](std::size_t i) { return CipherCharValue(c[i]); };
    // A raw character offset, not the symbol value: of the cipher symbols only '4' to '7' give (a
    // & 12) == 4, while '0' to '3' give 0 and go to the plain test at the end.
    const int a = (static_cast<unsigned char>(c[72]) - '0') & 0xFF;
    if (c[80] == '>' && c[81] == '>' && (a & 12) != 0) {
        if ((a & 12) != 4) return false;
        std::uint8_t b[42];
        if (!CipherBytes(c, 42, b)) return false;
        // Unmasks bytes 29 to 39, which are characters 58 to 79, with bytes 0 to 21. The two
        // ranges do not overlap, so no mask byte has been changed when it is read.
        for (int i = 0; i < 11; ++i) b[29 + i] = static_cast<std::uint8_t>(b[29 + i] ^ b[i] ^ b[11 + i]);
        std::string t;
        for (std::uint8_t x : b) {
            t += kCipherSymbols[x >> 4];
            t += kCipherSymbols[x & 15];
        }
        return !(t[66] == '>' && t[67] == '>') && (CipherCharValue(t[60]) & 3) == 1 && t[61] == '-' && t[62] == '3';
    }
    // The same test as above, four characters further on. The low two bits equal 1 for '1', '5',
    // '9' and '/'; a character outside the alphabet gives -1 and fails.
    return !(c[70] == '>' && c[71] == '>') && (v(64) & 3) == 1 && c[65] == '-' && c[66] == '3';
}

namespace {
std::string StepImageFileName(const std::string& path, int step) {
    if (path.size() < 5) return path;
    const std::size_t ext = path.size() - 4;
    std::size_t first = ext;
    while (first > 0 && path[first - 1] >= '0' && path[first - 1] <= '9') --first;
    if (first == ext) return path;
    const std::size_t width = ext - first;
    // Eighteen digits fit a long long, so stoll cannot overflow. "scan0009.tif" steps to
    // "scan0010.tif", 9999 wraps to 0000, and 0000 steps back to itself.
    long long n = std::stoll(path.substr(first, std::min<std::size_t>(width, 18)));
    n = std::max(0LL, n + step) % 10000;
    char digits[32];
    std::snprintf(digits, sizeof digits, "%0*lld", width >= 10 ? 4 : static_cast<int>(width), n);
    return path.substr(0, first) + digits + path.substr(ext);
}
}  // namespace

std::string NextImageFileName(const std::string& path) { return StepImageFileName(path, 1); }
std::string PrevImageFileName(const std::string& path) { return StepImageFileName(path, -1); }

std::string CleanAmountText(const std::string& text) {
    std::string out;
    bool dot = false;
    for (std::size_t i = 0; i < text.size() && i < 24 && out.size() < 23; ++i) {
        const char c = text[i];
        if ((c >= '0' && c <= '9') || (c == '-' && i == 0)) out += c;
        else if (c == '.' && !dot) out += c, dot = true;
    }
    return out;
}

// The caller must supply 54 readable bytes. The high four bits come first: 0x3F becomes "3>".
std::string CipherBytesToText(const std::uint8_t* bytes) {
    std::string out;
    for (int i = 0; i < 54; ++i) {
        out += kCipherSymbols[bytes[i] >> 4];
        out += kCipherSymbols[bytes[i] & 15];
    }
    return out;
}

void RepairFields(scan::RecognitionRecord& r, const std::string& taxpayer, int currentYear) {
    if (ClassifyCipherText(r.Cipher())) {
        std::string seller = r.SellerId();
        if (seller.size() >= 10) {
            seller[8] = 'D';
            seller[9] = 'K';
            r.SetSellerId(seller);
        }
    }
    if (r.Tax().empty()) r.SetTax("0.00");
    r.SetAmount(FixDecimals(r.Amount()));
    r.SetTax(FixDecimals(r.Tax()));
    std::string date = r.Date();
    if (date.size() >= 4 && Digits(date.substr(0, 2))) {
        const int y = 2000 + std::stoi(date.substr(0, 2));
        int c = currentYear;
        // A year within one of the current year stands. Otherwise it is replaced, by last year for
        // December: in 2024 "190512" becomes "240512" and "191203" becomes "231203".
        if (y - c > 1 || c - y > 1) {
            if (date.substr(2, 2) == "12") c -= 1;
            char yy[8];
            std::snprintf(yy, sizeof yy, "%02d", c % 100);
            date.replace(0, 2, yy);
            r.SetDate(date);
        }
    }
    const std::string buyer = r.BuyerId();
    int same = 0;
    for (std::size_t i = 0; i < 15 && i < buyer.size() && i < taxpayer.size(); ++i) same += buyer[i] == taxpayer[i];
    // At least 13 of the first 15 positions must agree, so a taxpayer number shorter than 13
    // characters never replaces the buyer's.
    if (same > 12) r.SetBuyerId(taxpayer);
}

}  // namespace velto::runroutines
