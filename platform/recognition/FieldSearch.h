// Finding a value by its content inside its window: of the words read there, the ones whose text
// fits the field, the one nearest the field's usual place when several fit.
#pragma once

#include <tesseract/baseapi.h>

#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "platform/recognition/PageText.h"
#include "platform/recognition/SheetReading.h"

namespace platform::recognition {

// The height of a printed value's characters (sheet pixels): the digits of its 38 to 46 pixel font.
inline constexpr double kValueCharacterHeight = 28;

// The word nearest the zone's usual place whose text the pattern takes whole (its first group is the
// value), leaving out the words in `taken`; sure so far when every character is confident, and unless
// it stands off its usual line while another word in the zone fits too (`rivalled`).
FieldReading NearestMatch(const std::vector<Word>& words, const Zone& zone, const std::regex& pattern,
                          Word* chosen = nullptr, const std::vector<Word>& taken = {}, bool* rivalled = nullptr);

// A line of print found from its ink: blobs about the height of a value's characters standing side
// by side (page pixels, right and bottom exclusive), and how many.
struct PrintLine {
    int left = 0, top = 0, right = 0, bottom = 0, blobs = 0;
};

// The window's lines of print from `columnLeft` to `columnRight`, nearest the usual place first.
std::vector<PrintLine> PrintLines(const PageText& text, const Zone& window, int columnLeft, int columnRight);

// Where the window's reading found no word that fits (tesseract's layout of a block may take a
// line of print between the form's rules for no text at all): the window's lines of print, found
// from their ink (blobs about the height of a value's characters, standing side by side), each read alone from `columnLeft` to `columnRight`, nearest the usual place first; the
// first word that fits, leaving out the words in `taken`.
FieldReading MatchOnInkLines(tesseract::TessBaseAPI& api, const PageText& text, const Zone& window, const char* whitelist,
                             const std::regex& pattern, int columnLeft, int columnRight,
                             const std::vector<Word>& taken, Word& chosen);

// The word's characters whose middle stands left of `x`, and the others, each as a word of its own
// (either may be empty): a block's reading may join two columns' values into one word.
std::pair<Word, Word> SplitAt(const Word& word, int x);

// The two sums' columns meet at `middle`. A word across it that is a whole sum (`sum` takes it whole:
// a value placed towards the other column, read in one piece) is no two values' parts: it belongs to
// the column that holds no whole sum wholly on its side while the other does (a sum there read without
// its "¥", the window's edge having cut the sign off, holds its column as well). That column's edge,
// moved past it: `taxLeft` down to its left, or `amountRight` up to its right; the word is returned
// then (empty otherwise, the edges left at `middle`).
struct SumColumns {
    int amountRight = 0, taxLeft = 0;
    Word across;     // the whole sum across the middle, where one column takes it
    bool toTax = false;
};
SumColumns ColumnsAroundSumAcross(const std::vector<Word>& words, int middle, const std::regex& sum);

// The text of the line nearest the zone's usual line, and its least word confidence.
std::string NearestLine(const std::vector<Word>& words, const Zone& zone, int& confidence);

}  // namespace platform::recognition
