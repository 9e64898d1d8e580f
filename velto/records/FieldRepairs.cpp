// Repairs of recognised invoice fields and numbered image file names.
#include "velto/records/FieldRepairs.h"

#include <ctime>

#include "velto/records/CipherText.h"

namespace velto::scan {
namespace {

// Corrects typical misreads in a recognised invoice record and moves numbered image names one step
// on or back. RepairRecognisedFields drives the field repairs: each helper takes a field's text
// and returns either the same text or a corrected copy, which goes back through the record's
// setters. The helpers share no state; the seller mark hangs on how the cipher is classified, the
// buyer number on the logged-in taxpayer. Image names take a separate path through
// StepImageNumber, called with +1 or -1.
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// The tax a recognised invoice without one is stored with.
constexpr const char* kNoTax = "0.00";

// More equal characters than this among the first 15 mean a misread of the enterprise's own number.
constexpr int kBuyerIdCompared = 15;
// With 15 positions compared, up to two may differ and the number still counts as the enterprise's
// own.
constexpr int kBuyerIdMinEqual = 13;

// The dot is counted, as in ".tif".
constexpr std::size_t kExtensionLength = 4;
constexpr int kImageNumberModulus = 10000;
constexpr std::size_t kWideRunWidth = 4;
constexpr std::size_t kWideRun = 10;

int LocalYear() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_year + 1900;
}

void StepImageNumber(std::string& path, int step) {
    if (path.size() <= kExtensionLength) return;
    const std::size_t end = path.size() - kExtensionLength;
    if (!IsAsciiDigit(path[end - 1])) return;
    std::size_t begin = end;
    while (begin > 0 && IsAsciiDigit(path[begin - 1])) --begin;
    // Only the number modulo 10000 matters, and whether it is 0 (which does not step back).
    int low = 0;
    bool zero = true;
    for (std::size_t i = begin; i < end; ++i) {
        // Reducing after each digit keeps the value below 10000, so a run of any length cannot
        // overflow the int.
        low = (low * 10 + (path[i] - '0')) % kImageNumberModulus;
        zero = zero && path[i] == '0';
    }
    // Stepping back tests the whole run for zero, not just its last four digits: A10000.tif has
    // low 0 but is not zero, so it becomes A09999.tif, while A0000.tif stays.
    int next;
    if (step > 0)
        next = (low + 1) % kImageNumberModulus;
    else
        next = zero ? 0 : (low + kImageNumberModulus - 1) % kImageNumberModulus;
    const std::size_t run = end - begin;
    const std::size_t width = run >= kWideRun ? kWideRunWidth : run;
    std::string digits = std::to_string(next);
    // Padding only lengthens the text: 0009 steps to 0010, but A99.tif grows to A100.tif.
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    path = path.substr(0, begin) + digits + path.substr(end);
}

}  // namespace

std::string MarkAgentIssuedSeller(std::string_view sellerId) {
    std::string id(sellerId);
    if (id.size() >= 10) {
        id[8] = 'D';
        id[9] = 'K';
    }
    return id;
}

std::string RepairAmountDecimals(std::string_view amount) {
    const std::size_t point = amount.find('.');
    if (point == std::string_view::npos) return std::string(amount);
    // substr stops at the end of the text, so "12." yields no decimals and returns unchanged. For
    // "123..5" the decimals are ".5", which become "55" and give 123.55.
    std::string decimals(amount.substr(point + 1, 2));
    if (decimals.find('.') == std::string::npos) return std::string(amount);
    for (char& c : decimals)
        if (c == '.') c = '5';
    return std::string(amount.substr(0, point + 1)) + decimals;
}

std::string RepairDateYear(std::string_view yymmdd, int currentYear) {
    if (yymmdd.size() < 2 || !IsAsciiDigit(yymmdd[0]) || !IsAsciiDigit(yymmdd[1])) return std::string(yymmdd);
    const int year = 2000 + (yymmdd[0] - '0') * 10 + (yymmdd[1] - '0');
    int current = currentYear;
    // With 2024 as the current year, 23 to 25 stay; 190512 becomes 240512 and 191203 becomes
    // 231203.
    if (year - current <= 1 && current - year <= 1) return std::string(yymmdd);
    // A December invoice read in January belongs to the year before.
    if (yymmdd.substr(2, 2) == "12") --current;
    std::string date(yymmdd);
    const int yy = ((current % 100) + 100) % 100;
    date[0] = static_cast<char>('0' + yy / 10);
    date[1] = static_cast<char>('0' + yy % 10);
    return date;
}

std::string SnapBuyerId(std::string_view buyerId, std::string_view loggedInTaxpayer) {
    int equal = 0;
    // Positions missing from either number count as different, so a number shorter than 13
    // characters never snaps.
    for (std::size_t i = 0; i < static_cast<std::size_t>(kBuyerIdCompared); ++i)
        if (i < buyerId.size() && i < loggedInTaxpayer.size() && buyerId[i] == loggedInTaxpayer[i]) ++equal;
    return equal >= kBuyerIdMinEqual ? std::string(loggedInTaxpayer) : std::string(buyerId);
}

void RepairRecognisedFields(RecognitionRecord& record, std::string_view loggedInTaxpayer, int currentYear) {
    if (ClassifyCipherText(record.Cipher())) record.SetSellerId(MarkAgentIssuedSeller(record.SellerId()));
    if (record.Tax().empty()) record.SetTax(kNoTax);
    record.SetAmount(RepairAmountDecimals(record.Amount()));
    record.SetTax(RepairAmountDecimals(record.Tax()));
    record.SetDate(RepairDateYear(record.Date(), currentYear != 0 ? currentYear : LocalYear()));
    record.SetBuyerId(SnapBuyerId(record.BuyerId(), loggedInTaxpayer));
}

void NextImageFileName(std::string& path) { StepImageNumber(path, +1); }
void PrevImageFileName(std::string& path) { StepImageNumber(path, -1); }

}  // namespace velto::scan
