// The field stage of the reader: on the upright page placed by the form, each printed value found by
// its content inside its window, read, and confirmed by a second, independent reading; a value is
// sure only when both readings agree, every character passes the bar, its own checks hold and
// nothing foreign crosses it.
#pragma once

#include <tesseract/baseapi.h>

#include <cstddef>
#include <string>
#include <vector>

#include "platform/recognition/SheetReader.h"
#include "platform/recognition/SheetReading.h"

namespace platform::recognition {

struct TextModels {
    tesseract::TessBaseAPI& latin;
    tesseract::TessBaseAPI& chinese;
    tesseract::ETEXT_DESC* monitor = nullptr;  // cancels the readings once the page's budget is spent
};

// Fills the printed fields of `reading` (and, when `printedCipher`, the cipher cells; when `names`,
// the names and goods lines) from `reading.page`, the upright page on which `form` lies; `before`, where
// given, is the page as it lay before it was turned upright.
void ReadFields(const TextModels& models, const FormPlacement& form, bool printedCipher, bool names,
                const CipherCheck& check, SheetReading& reading, const PageBeforeTurn* before = nullptr);

// An 18-character taxpayer number whose check character holds (a unified social credit code or a
// citizen's identity number); numbers of other lengths carry no check and hold.
bool TaxpayerIdHolds(const std::string& id);

// The places of a unified social credit code where its check character, holding, may hide one
// character misread the same way twice: two places whose weights cancel (the 1st and 16th, the 2nd
// and 17th, the 16th and the check itself) holding the same character, so that a look-alike read for
// it in both (a J read as a T) changes the sum by nothing. Empty where there are none.
std::vector<std::size_t> TaxpayerIdTwinsTheCheckMisses(const std::string& id);

// Whether the check character of an 18-character taxpayer number, holding, refutes every reading of
// it with some of its characters taken for the look-alikes `like` names (one per character, "" where
// none): no change of one or more of them to their look-alikes keeps the check holding (a change of
// one never does; two alike of twin places, or several, may by chance). False where the check fails,
// or more than six characters have look-alikes.
bool CheckRefutesLookAlikes(const std::string& id, const std::vector<std::string>& like);

// An 18-character taxpayer number read with a check character that fails was misread in a character
// at least: the number it gives where one character, changed for one of nearly its shape (0, Q, D and
// 9; 1, J, T and 7; 8 and B; 6 and G), makes the check hold and keeps the six digits of the division
// in a unified social credit code; "" where no such change or more than one does.
std::string TaxpayerIdMended(const std::string& id);

}  // namespace platform::recognition
