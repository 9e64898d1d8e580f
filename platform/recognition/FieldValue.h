// A printed value as the field stage reads it, and the form's rules erased from under it: what the
// stage's files (FieldStage.cpp, SumReading.cpp) share.
#pragma once

#include <tesseract/baseapi.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/recognition/FieldConfirmation.h"
#include "platform/recognition/ForeignInk.h"
#include "platform/recognition/PageText.h"

namespace platform::recognition {

// The form's rules erased from the page the values are read on, and the page as it was.
struct ErasedRules {
    const PageText* original = nullptr;
    std::vector<ErasedRule> rules;

    // The rules erased across the word's box.
    std::vector<ErasedRule> Crossing(const Word& word) const {
        std::vector<ErasedRule> out;
        for (const ErasedRule& r : rules)
            if (r.left < word.right && r.right > word.left && r.top < word.bottom && r.bottom > word.top) out.push_back(r);
        return out;
    }
};

// A field's value as read, with what its readings left for its partner or its glyphs to settle.
struct Value {
    FieldReading reading;
    Word word;
    bool found = false;
    std::string why;  // why it is doubtful
    // A sum's reading on the page with its rules where it differs from the value, though its cells read
    // apart with the rules agree with the value: its partner must tell them apart (see SumsSettled).
    std::string contested;
    // A sum's characters (indices into `word.symbols`) whose glyphs look like none of the value's others
    // read as their digits though both readings agree on them: its partner must settle them.
    std::vector<std::size_t> partnerBound;
    // Its cells as read apart, and how: a taxpayer number looked at again once the sums are known
    // has the same cells, and reading them apart again would cost a tenth of a page for the same answer.
    struct Apart {
        std::vector<InkBlob> cells;
        const char* whitelist = nullptr;
        bool smaller = false;
        CellsReading reading;
    };
    std::optional<Apart> apart;
    // Read from its cells where its line was wrong (TaxpayerIdFromItsCells): some of its characters
    // were settled by their likeness to the page's glyphs.
    bool fromCells = false;
    // So read, its line's confident symbol for each cell ("" where the line read none confidently).
    std::vector<std::string> lineRead;
    // A sum offered from its cells read apart (`apart`), its line having read other digits.
    bool offeredFromCells = false;
    // Of such a sum's cells, those its line read as the cells did: prints of their digits by both
    // readings, fit to witness for its other glyphs.
    std::vector<std::size_t> agreedCells;
    // Such a sum whose point a rule of the form took with it (OfferWherePointLostToRule): its cells
    // hold its "¥" and its digits only.
    bool pointOnRule = false;
    // Such a sum offered where its line and its cells read as many characters (OfferWhereReadingsDiffer):
    // `agreedCells` are then all the cells both readings gave alike, its other cells taken from one of them.
    bool agreedOneToOne = false;
    // A taxpayer number confirmed with cells left to its check character (one, or two no pair of
    // look-alikes misread in them would keep it holding): the check settles no other.
    std::vector<std::size_t> checkSettled;
    // A sum whose value is its line's other reading (`contested` before), the one its partner singled
    // out (ContestedReadingChosenByPartner): the glyphs of the digits the two differ in show the digit
    // a rule's erasing made of them, no print of the digit they are.
    bool partnerChose = false;
    // Of the digits left to the partner for the rules crossing the sum, those the rules took no ink of
    // but along their foot (FootAloneLostToRules): each may have been printed only as kDigitWithoutFoot tells.
    std::vector<std::size_t> footBound;
    // Of the digits left to the partner, those an upright rule of the form runs along the side of
    // (LeftToPartnerWhereUprightRuleAlongSide): its erasing may have taken a whole side of the digit
    // (the left arc of a 0, whose right arc reads as a 2), so each may have been printed as any digit.
    std::vector<std::size_t> sideBound;
};

// The cells read apart as a word, one symbol to a cell.
Word CellsAsWord(const std::vector<InkBlob>& cells, const CellsReading& apart);

// Whether a rule across runs through the characters' bodies, above their feet: every character lost
// a stretch of its strokes with it, and a stroke that only touched the rule there (the arc of a 3
// left as a 5's flag) leaves no end on it to tell.
bool RuleThroughCharacters(const std::vector<ErasedRule>& crossing, const Word& word);

// The digits of a sum (indices into `word.symbols`) whose strokes a rule crossing it may have taken
// with it: those an upright rule passes through, those a rule across runs through above their feet,
// and, of a rule along their feet, those with ink ending on it (with `endsOnly`, of any rule across).
// The "¥" is no part of the sum and the point no stroke a rule could take. None where a sign other
// than those is among them.
std::optional<std::vector<std::size_t>> DigitsRulesMayHaveChanged(const std::vector<ErasedRule>& crossing, const Word& word, bool endsOnly = false);

// The characters of `word` (one cell of `cells` each, on the page without the rules) read apart on
// the page with its rules: each cell as wide as its place on the line and as high as the rules that
// cross it there, so that a stroke lost with a rule is back in it (the bar of a 7 over a 1). The
// characters read, one to a cell, where every cell read one confidently; empty otherwise. With
// `pointAsShaped`, a point-shaped cell where the word has its point reads as the point.
std::vector<std::string> ReadApartWithRules(tesseract::TessBaseAPI& latin, const PageText& original, const std::vector<ErasedRule>& crossing,
                                            const Word& word, const std::vector<InkBlob>& cells, const char* whitelist, bool pointAsShaped);

}  // namespace platform::recognition
