// Field checks of a VAT invoice and the region table of invoice codes.
#include "velto/records/FieldChecks.h"

#include <sys/stat.h>

#include <cstring>
#include <ctime>

#include "platform/text/TextCodec.h"
#include "velto/records/CheckHooks.h"
#include "velto/records/CipherText.h"

namespace velto::scan {
namespace {

// Judges the fields of an invoice, from single texts up to whole records. Small checks on codes,
// numbers, dates and amounts return a verdict, and the record and editor checks combine them and
// store flags in the caller's FieldVerdicts. Some checks also report failures through
// ShowCheckError, while the flag builder for the record shows no box. Region names come from a
// table built once in GBK, so names and lengths here are in GBK bytes, not UTF-8.
constexpr const char* kContinueCaption = "继续";
constexpr std::size_t kCleanAmountSource = 24;
constexpr std::size_t kCleanAmountMax = 23;

struct Region {
    const char* code;
    const char* name;  // UTF-8; the table keeps it in GBK
};

// Provinces in code order, then the five cities that have codes of their own.
constexpr Region kRegions[kRegionEntries] = {
    {"1100", "北京"}, {"1200", "天津"}, {"1300", "河北"},   {"1400", "山西"}, {"1500", "内蒙"}, {"2100", "辽宁"},
    {"2200", "吉林"}, {"2300", "黑龙江"}, {"3100", "上海"}, {"3200", "江苏"}, {"3300", "浙江"}, {"3400", "安徽"},
    {"3500", "福建"}, {"3600", "江西"}, {"3700", "山东"},   {"4100", "河南"}, {"4200", "湖北"}, {"4300", "湖南"},
    {"4400", "广东"}, {"4500", "广西"}, {"4600", "海南"},   {"5000", "重庆"}, {"5100", "四川"}, {"5200", "贵州"},
    {"5300", "云南"}, {"5400", "西藏"}, {"6100", "陕西"},   {"6200", "甘肃"}, {"6300", "青海"}, {"6400", "宁夏"},
    {"6500", "新疆"}, {"2102", "大连"}, {"3302", "宁波"},   {"3502", "厦门"}, {"3702", "青岛"}, {"4403", "深圳"},
};

// An empty text passes, so callers must test the length themselves.
bool AllDigits(std::string_view text) {
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Gives the local date as one number that compares in calendar order, such as 20240315. tm_year
// counts from 1900 and tm_mon from 0, hence the two additions.
int TodayYmd() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

int CheckNonEmptyName(std::u16string_view name, const char* message) {
    // The name is judged in the form it is stored and sent: GBK.
    if (!platform::text::Utf8ToGbk(platform::text::Utf16ToUtf8(name)).empty()) return 1;
    ShowCheckError(message, kContinueCaption);
    return 0;
}

char Verdict(bool passed) { return passed ? 'Y' : 'N'; }

}  // namespace

// Built on the first call and shared afterwards; C++ makes this initialisation of a local static
// thread-safe. The array starts zeroed, which supplies both the padding of names and the closing
// entry that ends a lookup.
const std::array<char, (kRegionEntries + 1) * kRegionEntrySize>& RegionTable() {
    static const auto table = [] {
        std::array<char, (kRegionEntries + 1) * kRegionEntrySize> t{};
        for (std::size_t i = 0; i < kRegionEntries; ++i) {
            char* entry = t.data() + i * kRegionEntrySize;
            std::memcpy(entry, kRegions[i].code, 4);
            // The name must fit the 8 bytes left after the code, because the copy below uses its
            // full size. A name of exactly 8 bytes has no zero after it.
            const std::string name = platform::text::CutGbk(platform::text::Utf8ToGbk(kRegions[i].name), kRegionEntrySize - 4);
            std::memcpy(entry + 4, name.data(), name.size());
        }
        return t;
    }();
    return table;
}

// Compares only the first four characters, so a longer code works too. The loop has no bound of
// its own and relies on the zero entry at the end of the table.
std::string RegionLookup(std::string_view code) {
    if (code.size() < 4) return {};
    const auto& table = RegionTable();
    for (std::size_t i = 0;; ++i) {
        const char* entry = table.data() + i * kRegionEntrySize;
        if (entry[0] == '\0') return {};  // the closing entry names nothing
        if (std::memcmp(entry, code.data(), 4) == 0) {
            // The name is measured up to its padding but at most 8 bytes, since a full slot has no
            // terminator and the next entry follows directly.
            std::size_t n = 0;
            while (n < kRegionEntrySize - 4 && entry[4 + n] != '\0') ++n;
            return std::string(entry + 4, n);
        }
    }
}

std::string RegionNameOfInvoiceCode(std::string_view invoiceCode) { return RegionLookup(invoiceCode.substr(0, 4)); }

// The length test comes first because the later tests read up to the 10th character. For example
// "1100161130" passes: 1100 is in the table, the 7th and 8th characters are 1 and the 10th is 0.
int CheckInvoiceCode(std::string_view code) {
    if (code.size() != 10 && code.size() != 12) return 0;
    if (!AllDigits(code)) return 0;
    if (RegionNameOfInvoiceCode(code).empty()) return 0;
    const char kind = code[7];
    if ((kind != '1' && kind != '3' && kind != '5' && kind != '6') || code[9] != '0') return 0;
    return code[6] >= '0' && code[6] <= '4' ? 1 : 0;
}

int CheckInvoiceNumber(std::string_view number) { return number.size() == 8 && AllDigits(number) ? 1 : 0; }

int CheckDateText(std::string_view date) {
    if (date.size() != 6) return 1;
    // The position of the first non-digit picks the result: "2a0101" gives 1, "24x101" gives 2 and
    // "2401x1" gives 3. Past this loop the characters can be converted without further tests.
    for (std::size_t i = 0; i < 6; ++i)
        if (!IsDigit(date[i])) return i < 2 ? 1 : i < 4 ? 2 : 3;
    const int year = (date[0] - '0') * 10 + (date[1] - '0');
    const int month = (date[2] - '0') * 10 + (date[3] - '0');
    const int day = (date[4] - '0') * 10 + (date[5] - '0');
    if (month < 1 || month > 12) return 2;
    if (day < 1 || day > 31) return 3;
    // February is listed with the 30-day months here, so the next two tests only deal with its
    // days 30 and 29. "230229" fails because 23 % 4 is 3, while "240229" passes.
    if (day == 31 && (month == 2 || month == 4 || month == 6 || month == 9 || month == 11)) return 3;
    if (month == 2 && day == 30) return 3;
    if (month == 2 && day == 29 && year % 4 != 0) return 3;
    return 0;
}

bool CheckInvoiceDate(std::string_view date, int todayYmd) {
    // This test must come first: the arithmetic below relies on six digits.
    if (CheckDateText(date) != 0) {
        ShowCheckError("发票开票日期识别或录入错误, 请根据发票票面进行校正。", kContinueCaption);
        return false;
    }
    // Two-digit years 90..99 are of the last century, as everywhere the system reads a short date.
    const int yy = (date[0] - '0') * 10 + (date[1] - '0');
    // "900101" becomes 19900101, while "890101" becomes 20890101 and is then refused as long as
    // today is earlier.
    const int year = yy >= 90 ? 1900 + yy : 2000 + yy;
    const int ymd = year * 10000 + ((date[2] - '0') * 10 + (date[3] - '0')) * 100 + (date[4] - '0') * 10 + (date[5] - '0');
    if (ymd > (todayYmd != 0 ? todayYmd : TodayYmd())) {
        ShowCheckError("发票开票日期大于系统当前日期，数据无效，请根据发票票面校正开票日期。", kContinueCaption);
        return false;
    }
    return true;
}

// Unwanted characters are skipped, not treated as errors: "-1-2.3.4" becomes "-12.34". The minus
// counts only at the very start of the source, so a leading space loses the sign. A zero byte ends
// the text.
std::string CleanAmountText(std::string_view source) {
    std::string out;
    bool point = false;
    const std::size_t n = std::min(source.size(), kCleanAmountSource);
    for (std::size_t i = 0; i < n && out.size() < kCleanAmountMax; ++i) {
        const char c = source[i];
        if (c == '\0') break;
        if (IsDigit(c) || (c == '-' && i == 0)) {
            out += c;
        } else if (c == '.' && !point) {
            point = true;
            out += c;
        }
    }
    return out;
}

char* CleanAmountText(const char* source, char* dest, std::size_t size) {
    if (dest == nullptr || size == 0) return dest;
    const std::string cleaned = CleanAmountText(std::string_view(source != nullptr ? source : ""));
    // One byte is kept for the terminator, so a longer result is cut to fit. A null source gives
    // an empty text, and a null dest or zero size writes nothing.
    const std::size_t n = std::min(cleaned.size(), size - 1);
    std::memcpy(dest, cleaned.data(), n);
    dest[n] = '\0';
    return dest;
}

int CheckAmountEdit(const EditField& field, FieldVerdicts& verdicts) {
    const std::string text = field.Text();
    return CheckAmountText(text.c_str(), &verdicts.redLetterAmount);
}

std::string ReadCleanAmount(const EditField& field) { return CleanAmountText(field.Text()); }

// A rule is either one of the special values or the exact length wanted, so 0, 10 and 15 cannot
// serve as plain lengths; 10 also accepts 12. The amount check runs before the message is chosen
// because it sets the red-letter mark read there.
int CheckEditField(EditField& field, std::string_view displayName, int rule, bool showMessage, FieldVerdicts& verdicts) {
    bool passed;
    if (rule == kAmountRule) {
        passed = CheckAmountEdit(field, verdicts) == 1;
    } else if (rule == kAnyTextRule) {
        passed = true;
    } else {
        const std::size_t length = platform::text::GbkByteLength(field.Text());
        passed = rule == kInvoiceCodeRule ? length == 10 || length == 12 : length == static_cast<std::size_t>(rule);
    }
    if (passed) return 1;
    if (showMessage) {
        const std::string name(displayName);
        if (rule == kAmountRule && verdicts.redLetterAmount == 1)
            ShowCheckError("'发票" + name + "' 为负数，红字发票不能认证。", kContinueCaption);
        else
            ShowCheckError("'发票" + name + "' 识别、录入错误或数据不完整，请根据发票票面进行校正。", kContinueCaption);
    }
    // The focus moves on each failure, with or without a box, and only after the box call has
    // returned.
    field.SetFocus();
    return 0;
}

// Each check runs even after a failure, so the flags show all failing fields at once.
int BuildFieldFlags(const RecognitionRecord& record, std::string_view loggedInTaxpayer, FieldVerdicts& verdicts) {
    std::string& f = verdicts.fieldFlags;
    f.assign(8, 'Y');
    const std::string buyer = record.BuyerId();
    // Although no box appears, the cipher check can write a log line through the hooks.
    f[kCipherFlag] = Verdict(CheckCipherText(record.Cipher()) == 1);
    f[kCodeFlag] = Verdict(CheckInvoiceCode(record.Code()) == 1);
    f[kNumberFlag] = Verdict(CheckInvoiceNumber(record.Number()) == 1);
    // Here 0 means valid, unlike the other checks. Only the form of the date is judged, so a
    // future date keeps its "Y".
    f[kDateFlag] = Verdict(CheckDateText(record.Date()) == 0);
    f[kBuyerIdFlag] = Verdict(CheckTaxpayerIdLength(buyer.c_str()) == 1 && buyer == loggedInTaxpayer);
    f[kSellerIdFlag] = Verdict(CheckTaxpayerIdLength(record.SellerId().c_str()) == 1);
    f[kAmountFlag] = Verdict(CheckAmountText(record.Amount().c_str(), &verdicts.redLetterAmount) == 1);
    f[kTaxFlag] = Verdict(CheckAmountText(record.Tax().c_str(), &verdicts.redLetterAmount) == 1);
    return f == "YYYYYYYY" ? 1 : 0;
}

int CheckBuyerName(std::u16string_view name) { return CheckNonEmptyName(name, "二维码密文中购方名称为空！"); }
int CheckSellerName(std::u16string_view name) { return CheckNonEmptyName(name, "二维码密文中销方名称为空！"); }
int CheckGoodsName(std::u16string_view name) { return CheckNonEmptyName(name, "二维码密文中货物名称为空！"); }

// An empty name does not stop the others, so one call can show up to three boxes in turn.
int CheckCodeNames(const InvoiceDetailRecord& detail, FieldVerdicts& verdicts) {
    std::string& f = verdicts.codeNameFlags;
    f.assign(3, 'Y');
    f[0] = Verdict(CheckBuyerName(detail.BuyerName()) == 1);
    f[1] = Verdict(CheckSellerName(detail.SellerName()) == 1);
    f[2] = Verdict(CheckGoodsName(detail.LineName(0)) == 1);
    return f == "YYY" ? 1 : 0;
}

// stat follows symbolic links, so a link to a folder counts as one. A null path or a failing stat
// gives false.
bool IsDirectory(const char* path) {
    struct stat st {};
    return path != nullptr && stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace velto::scan
