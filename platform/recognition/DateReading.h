// The issue date as invoices print it, "yyyy年mm月dd日" (年月日 in a CJK font, the digits in a CJK or
// a monospaced font, the characters a little apart or close), kept as "yymmdd", wherever it stands in
// its window. Read whole as a line by the Chinese model (the window's runs of ink read line by line,
// nearest the usual place first; the window as a block where no run holds it), and again as its digit
// groups: the cells between 年, 月 and 日 cut out by our own components and read apart by the Latin
// model. Sure only when both agree.
#pragma once

#include <tesseract/baseapi.h>

#include "platform/recognition/FieldConfirmation.h"
#include "platform/recognition/ForeignInk.h"
#include "platform/recognition/PageText.h"
#include "platform/recognition/SheetReading.h"

namespace platform::recognition {

// `text` is the page with the form's `rules` erased (a print layer shifted onto a rule has it across
// the date's characters), `original` the page as it was. On a photocopy a digit of the date printed
// there once may look like a print of it among `prints` (values read surely) to stand.
FieldReading ReadDate(tesseract::TessBaseAPI& chinese, tesseract::TessBaseAPI& latin, const PageText& original, const PageText& text,
                      const Zone& zone, const std::vector<ErasedRule>& rules, std::string& why,
                      const std::vector<ValueGlyphs>& prints = {});

// Whether the date "yymmdd" (years 2000 to 2099) lies more than a day after `today` ("yyyymmdd"): no
// invoice is issued then, so a date read so was misread (a 6 of 2026 taken for an 8), whatever its
// readings say. The day's play is for a clock a day behind.
bool DateStillToCome(const std::string& yymmdd, const std::string& today);

// Whether the year of the date "yymmdd" (2000 to 2099) lies more than one year from the year of
// `today` ("yyyymmdd"). The scan run takes such a year for a misread one and rewrites it, so a date
// read so cannot be sure: a 6 of 2026 whose hook ended on a rule was joined into a 0 across it.
bool YearFarFromToday(const std::string& yymmdd, const std::string& today);

// Whether the digit at place `k` of the date "yymmdd" (years 2000 to 2099) is the only one there
// that leaves a date this one could be, its other digits as read: a day that exists, in a year
// within one of today's ("yyyymmdd") and not still to come. The decade is always so; a month's tens
// where the other would make no month (a 0 before 3 to 9, a 1 before 0).
bool OnlyDigitThere(const std::string& yymmdd, std::size_t k, const std::string& today);

// Whether none of the digits `candidates` at place `k` of the date "yymmdd" (years 2000 to 2099),
// its other digits as read, leaves a date this one could be: a day that exists, in a year within one
// of today's ("yyyymmdd") and not still to come. A 1 whose stroke may have gone with a rule could
// have been a 7 or a 4: in a month's or a day's tens neither makes a date.
bool NoDateWithEither(const std::string& yymmdd, std::size_t k, const std::string& candidates, const std::string& today);

// Whether one of the rules erased ran across one of the date's eight digit cells (its Han
// characters' cells are not among them), wherever in the date the digit stands.
bool RuleAcrossDigits(const std::vector<ErasedRule>& rules, const std::vector<InkBlob>& digitCells);

}  // namespace platform::recognition
