// The kinds of invoice pages the recognition engine is judged on, each a seeded drawing: the values
// (codes of real regions, dates within the year before today, taxpayer numbers of 15, 18 or 20
// characters, amounts of one to seven integer digits with their tax), the fonts and sizes, the places
// and the damage all come from the seed, so an engine tuned to one drawing meets another on the next
// seed. Each page comes with its truth: what a perfect reading puts into the recognition record.
// The truth travels beside a page image as a text file ("key=value" lines), so pages drawn by any
// other drawer can be judged the same way.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/pages/InvoicePageMaker.h"

namespace invoicepages {

struct PageKind {
    const char* name;
    const char* what;  // one line for listings
};

// Every kind, in the order the score lists them.
const std::vector<PageKind>& PageKinds();
bool IsPageKind(std::string_view name);

struct KindOptions {
    std::chrono::year_month_day today{};  // dates are drawn from the 365 days up to it
    bool codes = true;  // anti-counterfeit pages (four Han Xin codes, drawn by zint) among the others
};

// The page of `kind` for `seed` (an unknown kind draws a clean page).
InvoicePage MakeKindPage(std::string_view kind, unsigned seed, const KindOptions& options);

// What a page carries, as the recognition record holds it (date "yymmdd", amounts without the
// currency sign, the cipher as printed or, on an anti-counterfeit page, the 108 characters of its
// codes' area).
struct PageTruth {
    std::string kind;
    std::string cipher, code, number, date, buyerId, sellerId, amount, tax, machine;
    bool antiCounterfeit = false;
    CipherAreaBytes cipherArea{};
};

PageTruth TruthOf(const InvoicePage& page, std::string_view kind);

// The truth file of a page image: its path with the extension replaced by ".truth".
std::string TruthPathOf(const std::string& imagePath);
std::string FormatTruth(const PageTruth& truth);
// Reads a truth file's text: "key=value" lines (kind, cipher, code, number, date, buyer_id,
// seller_id, amount, tax, machine, cipher_area as 880 hexadecimal digits), blank lines and lines
// starting with "#" ignored. False with a message on an unknown key, a line without "=", a
// repeated key, a missing field (code, number, date, buyer_id, seller_id, amount, tax) or a bad
// cipher area.
bool ParseTruth(std::string_view text, PageTruth& truth, std::string& error);

// Draws the page and writes its truth file beside it.
bool WriteKindPage(const InvoicePage& page, std::string_view kind, const std::string& imagePath, std::string& error);

}  // namespace invoicepages
