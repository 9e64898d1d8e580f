// The sums (the amount and the tax) as the field stage reads them: a sum found with flecks beside it or
// its point lost, its cells read apart where its line read otherwise and offered for its glyphs to read a
// third time, the digits a rule may have changed left to its partner, and the two weighed together
// through the rate.
#pragma once

#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "platform/image/GreyImageFile.h"
#include "platform/recognition/FieldValue.h"
#include "platform/recognition/GlyphMatch.h"

namespace platform::recognition {

// The cells of a sum whose readings agree on every character, confidently and one to a cell, that
// only the glyph comparison within the value questions: the glyphs unlike the value's others read as
// their digits (a threshold or noise changes one print of a digit more than another). Empty where the
// readings differ anywhere, or where a glyph looks like another read as another symbol.
std::vector<std::size_t> OnlyUnlikeGlyphs(const platform::image::GreyImage& page, const std::vector<InkBlob>& cells,
                                          const std::vector<std::string>& first, const CellsReading& apart);

// A sum whose line the rules left unreadable (nothing read with them at all, no other value) and
// whose cells read with the rules differ, if at all, only in digits a rule may have changed: those
// digits are left to its partner (`Value::partnerBound`), which settles them only where no other digit
// there would fit it. A rule that took the bar of a 7 leaves the 1 read twice alike; the tax must then
// fit the 1 and not the 7. A digit standing with its foot in a rule along the line counts among those:
// read with the rule, the rule's ink run into its foot makes it another (an 8 with a flat foot read as
// a 2), whether or not any ink of it ended on the rule.
bool LeftToPartnerWhereRulesCross(const std::vector<ErasedRule>& crossing, const std::vector<std::string>& first,
                                  const std::vector<std::string>& withRules, const FieldReading& ruled, bool isSum, Value& v);

// A sum whose line read with the rules gave another sum of as many characters, differing from the
// value (its line and its cells without the rules agreeing) only in digits a rule crossing it may have
// changed, its cells read with the rules, if at all, differing nowhere else either: a rule closes on
// its page what its erasing opened on the copy without it (a 0 the rule ran along read as a 9 with
// it), so neither reading is the witness. The other reading is kept as the one its partner must not fit
// (`Value::contested`), and the digits the rules may have changed are left to the partner
// (`Value::partnerBound`), which settles them only where no other digit there would fit it.
bool LeftToPartnerWhereRuledLineDiffers(const std::vector<ErasedRule>& crossing, const std::vector<std::string>& first,
                                        const std::vector<std::string>& withRules, const FieldReading& ruled, bool isSum, Value& v);

// A sum crossed by a rule whose cells read apart, confidently and one to a cell, give another sum of
// as many characters as its line, differing only in digits the rule may have changed (a 2 whose foot
// went with the rule along the line read as a 7 there, and as a 2 apart, where its ink still shows more
// of it): neither reading is the witness. The cells' sum is kept as the one its partner must not fit
// (`Value::contested`) and the digits the rules may have changed are left to the partner
// (LeftToPartnerWhereRuledLineDiffers), which settles them only where no other digit there would fit
// it, or chooses the cells' sum where it fits that one alone (ContestedReadingChosenByPartner).
bool LeftToPartnerWhereCellsDifferOnRule(const std::vector<ErasedRule>& crossing, const std::vector<std::string>& first,
                                         const CellsReading& apart, const std::regex& pattern, Value& v);

// The digits of a sum closed at their top (0, 8, 9) whose ink ended on a rule across it, or that an
// upright rule passes through, added to those its partner must settle (`Value::partnerBound`): a rule
// along the tops closes a digit open there (a 6's hook, a 4's open top) into one of those, on its page
// and on the copy its erasing left alike. False where a sign other than the "¥" and the point is
// among the characters it touched.
bool LeftToPartnerWhereInkEndsOnRules(const std::vector<ErasedRule>& crossing, Value& v);

// The digits of a sum closed at their top (0, 8, 9) along whose top a rule across runs, added to those
// its partner must settle (`Value::partnerBound`): a 6's hook that lies wholly within the rule's rows
// leaves no ink ending on it, its arc showing on both sides of the rule, and the rule closes it into a
// 0 on its page as its erasing does on the copy without it.
void LeftToPartnerWhereRuleAlongTops(const std::vector<ErasedRule>& crossing, Value& v);

// A sum whose two readings leave digits unsettled, its "¥" and its point where both put them: where its
// cells read apart, confidently and one to a cell, give other digits than its line (a fleck or a gap
// in a stroke led the line astray, which the cells set apart on clean paper need not share), the
// cells' digits; where the cells' reading is unsure or wrong with the line's sure, the line's. That
// sum is offered, doubtful, for its glyphs to read it a third time beside the print's other values
// (ConfirmOfferedSum), the other reading kept as the one its partner must not fit. Not for a sum a
// rule crossed: its glyphs on the page without the rule may have lost the very stroke the readings
// disagree on.
void OfferWhereReadingsDiffer(const std::vector<InkBlob>& cells, const std::vector<std::string>& first, const std::vector<int>& firstConfidence,
                              const CellsReading& apart, const std::regex& pattern, const char* whitelist, Value& v);

// A sum whose line read another number of characters than it has cells (a glyph split into two
// digits, a "¥" read as a digit beside it), the cells read apart confidently, one digit to a cell,
// the "¥" first and the point a dot by its shape: the cells' sum is offered, doubtful, for its glyphs
// to read it a third time (ConfirmOfferedSum), the line's reading kept as the one its partner must
// not fit. A sum a rule crossed (`erased`) may have lost to it the very stroke the readings disagree
// on: its cells must read the same apart on the page with the rule, whatever the line's count.
void OfferCellsWhereLineCountDiffers(const std::vector<InkBlob>& cells, const std::vector<std::string>& first, const CellsReading& apart,
                                     const std::regex& pattern, const char* whitelist, Value& v, tesseract::TessBaseAPI* latin = nullptr,
                                     const ErasedRules* erased = nullptr);

// A sum read alike twice but for cells its reading apart found crowded beside the line's digit (a 6
// of some faces set alone on the strip read as a 6 and a second character) or read there weakly:
// each such cell read once more by itself, with nothing beside it (ReadUnsureCellsAlone). Where that
// reading gives the line's digit surely, the readings are weighed again, every check as before;
// `apart` takes the cells so read only where they then agree. At most two cells are read so.
bool SumAgreesWithCellsReadAlone(tesseract::TessBaseAPI& latin, const PageText& text, const std::vector<InkBlob>& cells,
                                 const std::vector<std::string>& first, const std::vector<int>& firstConfidence, const char* whitelist,
                                 CellsReading& apart, std::string& why);

// Sums the reader ran into flecks of noise beside them: a dot before the "¥", right after it or past the
// second decimal read as a "." or a "-" leaves the word no sum's shape. A sum begins with its "¥" and
// ends with its second decimal, so those signs are none of it; a "-" before the "¥" goes only where it is narrower
// than half the word's narrowest digit (a minus printed there would be no fleck). Each such word is
// given without them where what is left is a sum by `pattern`; its ink and readings are weighed after
// as any sum's.
std::vector<Word> SumsWithoutFlecks(const std::vector<Word>& words, const std::regex& pattern);

// Each line of print in a sum's window (PrintLines: three character blobs at least) read alone from
// its column's side, nearest the sum's usual place first, its words given to `found` until it tells
// that they held the sum: where the window's reading found none, a line read alone may show it with a
// fleck beside it or its point lost, as the window's words may.
void SumLinesReadUntilFound(tesseract::TessBaseAPI& latin, const PageText& text, const Zone& window, const char* whitelist, int columnLeft,
                            int columnRight, const std::function<bool(const std::vector<Word>&)>& found);

// A sum's cells with the flecks below their line taken off: no character of a sum reaches below the
// digits' feet, yet noise there (the grains a rule's erasing left along the line the sum was printed
// on) stands in the word's box as a cell of its own, or joined to a digit's foot. A cell wholly below
// the feet is left out, and a character reaching below them is cut at its foot, so that its reading
// apart sees the digit as printed. The line follows a page scanned askew: the median slope between
// the characters' feet, through their median foot. False where nothing was below the line.
bool SumCellsCutToTheirLine(std::vector<InkBlob>& cells);

// A sum's "¥" whose arm a rule across its top was erased over: the erasing leaves the arm's tip a
// small piece of its own beside the rest of the sign, over the sign's right edge (read apart as a "7"
// between the "¥" and the first digit). No digit's cell reaches over the "¥" (they stand a pitch
// apart): a cell under half the characters' height in the upper half of the first cell's rows that
// reaches over that cell is joined to it, where the cells are one more than the characters read
// (`count`). False, and the cells as they were, otherwise.
bool YuanArmJoined(std::vector<InkBlob>& cells, std::size_t count);

// A sum's cells with the flecks between its characters left out: a sum holds one point, before its last
// two digits, and a dot of noise at the digits' feet elsewhere (beside the "¥", between two digits)
// is a cell of the shape of a point where no character stands. The cells keep one point-shaped cell,
// the one that then stands before their last two, where exactly one choice leaves them `count` cells
// (a point printed flat, as a faded one is, still a point's shape). A sum ends with its second decimal:
// a dot past it (above the line or on it) is left out first. False, and the cells as they were, where
// no such choice leaves them `count` cells.
bool SumFlecksBetweenCharactersLeftOut(std::vector<InkBlob>& cells, std::size_t count);

// A word the block's reading ran over a column's edge is cut to its characters on this column's side;
// false where it stood wholly on one side or nothing of it is left.
bool CutToColumn(Word& word, int columnLeft, int columnRight);

// The digits of a sum whose cell begins or ends where an upright rule runs (its left or right edge
// within the rule's columns or just past them), added to those its partner must settle
// (`Value::partnerBound`): a side of the digit that lay wholly within the rule's columns went with its
// erasing and leaves no ink ending on it (a 6 whose stem lay on the frame's rule read as a 5 on both
// copies, an 8 left a 3, a 3 whose right side lay in the rule a 5), so nothing else tells that the
// digit lost a stroke; a cell that only touches a rule with its right edge is held to it as well, as
// nothing tells the two apart.
void LeftToPartnerWhereUprightRuleAlongSide(const std::vector<ErasedRule>& crossing, const std::vector<InkBlob>& cells, Value& v);

// A sum whose characters under the bar are digits a rule crossing it may have changed (the bar of a 7
// erased with the rule along its top leaves a bare stroke, read as a 7 unsurely), each read as the same
// digit again in its cell: those digits are left to its partner (`Value::partnerBound`), which settles
// them only where no other digit there would fit it. Returns the reading apart with those cells as the
// line read them, for the checks that follow to weigh the rest as any sum's;
// nothing where a character under the bar is not such a digit so read.
std::optional<CellsReading> UnderBarLeftToPartner(const std::vector<ErasedRule>& crossing, const std::vector<std::string>& first,
                                                 const std::vector<int>& firstConfidence, const CellsReading& apart, Value& v);

// A sum whose point a rule of the form took with it (SumWithPointLostToRule) is offered, doubtful, for
// its partner to settle (OfferedSumSettledByPartner). False where its cells show no such sum.
bool OfferWherePointLostToRule(const std::vector<InkBlob>& cells, const CellsReading& apart, const std::vector<ErasedRule>& crossing,
                               const char* whitelist, const Word& near, Value& offered);

// A sum its line read otherwise than its cells (a point read as digits, a "¥" as a "2") is read a
// third time, by its glyphs: printed in the face and size of the other sum and of the taxpayer numbers,
// each of its digits must look markedly more like those glyphs read surely as that digit (`fellows`)
// than like any other's, each cell read apart confidently, the "¥" first and the point a dot by its
// shape. Then it stands on its cells and its glyphs, and its partner must still fit it. A digit one of
// its glyphs could be taken for that no fellow prints cannot be voted down: its partner (`partner`, sure
// by its own readings; `isAmount` tells which of the two this sum is) must refute it instead. The
// line's other reading (`Value::contested`) differing from it in digits the fellows print, each voted
// down so, is no longer one its partner must not fit.
void ConfirmOfferedSum(const platform::image::GreyImage& page, Value& v, const std::vector<ValueGlyphs>& fellows,
                       const FieldReading* partner = nullptr, bool isAmount = false);

// A sum whose line read with the rules it was printed over gave another sum (`Value::contested`) that
// its partner, sure by its own readings and owing nothing to it, fits while it does not fit the value:
// the rule's erasing may have taken the very stroke that tells the two apart (the tail of a 9 along
// it, leaving a 0 to both readings without it). The other reading becomes the value where it differs
// from it only in digits, all of one sum's length, and the partner fits no look-alike of those digits
// nor of the digits already left to it (PartnerSinglesOut); the value the glyphs show is kept as the
// one the partner must not fit, and the digits the two differ in are left to it (SumsSettled weighs
// them again). Nothing for a sum offered from its cells or doubtful already.
void ContestedReadingChosenByPartner(Value& v, const Value& partner, bool isAmount);

// A sum offered from its cells (`Value::offeredFromCells`) that its glyphs left doubtful, beside a
// partner sure by its own readings and owing nothing to it: its cells read apart confidently, one to a
// cell, the "¥" first and the point a dot by its shape (or lost to a rule, `Value::pointOnRule`), the
// partner fitting that sum and not its line's other reading, nor the sum with any digit the two
// readings did not agree on, or a rule crossing it may have changed, read as one it may be taken for
// (kDigitTakenFor; one both read alike whose ink the rules took along its foot alone, as one a stroke
// lost there makes it read, kDigitWithoutFoot: an 8 on the rule that took the point is no 9 a cent
// off). The arithmetic then singles out the cells' reading: it stands on its cells, and
// the checks of the pair that follow still weigh it. The digits the two readings agreed on stand there
// on their glyphs as well: none may be voted another digit beside the prints of its own and the
// `fellows`' read surely (two readings of one page agree on a 1 that the page's turning kinked into a 4).
void OfferedSumSettledByPartner(const platform::image::GreyImage& page, Value& v, const Value& partner, bool isAmount, const ErasedRules& erased,
                                const std::vector<ValueGlyphs>& fellows);

// The amount and the tax both offered from their cells (see ConfirmOfferedSum): neither is sure by its
// own readings, so neither witnesses for the other's glyphs. Each is read by its glyphs beside the
// taxpayer numbers' read surely (`ids`) alone, every digit a glyph of it could be taken for printed
// there, and the two stand only together, each so confirmed and fitting the other.
void ConfirmOfferedSumsTogether(const platform::image::GreyImage& page, Value& amount, Value& tax, const std::vector<ValueGlyphs>& ids);

// Whether a sum found stands on its own readings alone: sure by them, no rule of the form erased across
// its box (whose erasing may have taken a stroke both readings then miss alike), no digit or other
// reading left to its partner, and read as its line and its cells gave it (not offered from its cells,
// nor chosen by its partner).
bool SumStandsOnItsReadings(const Value& v, const ErasedRules& erased);

// Each sum is printed after its "¥"; no rate of the tax is above 17 %, so a tax above that share of
// the amount (or of the other sign) shows that one of the two was misread, and so does a tax that is
// not the amount's at any rate in use. `amountUnread` (`taxUnread`) tells that the amount was not
// found though its column holds a sum that could not be read (crossed by a pen or a seal), beside a
// tax (an amount) found wholly in its own column. `amountStands` (`taxStands`) tells that the amount
// stands on its own readings (SumStandsOnItsReadings) on a print where two readings alike are a
// witness (no loose dots to cling to a digit): beside a tax doubtful by its own readings that does not
// fit it, the misreading is the tax's, found doubtful already, and the amount stays as sure as its
// readings make it, as it would beside a tax unread; unless the amount fits it once one of its digits
// is read otherwise while no one misread digit of the tax would tell the misfit (two readings alike may
// both take a clean 1 for a 4, or a one-bit 5 for a 9). The same holds with the two exchanged.
void MoneyChecks(const Value& amountValue, const Value& taxValue, bool amountUnread, bool taxUnread, FieldReading& amount,
                 FieldReading& tax, bool amountStands = false, bool taxStands = false);

// A sum printed over a rule of the form may have lost ink to the rule's erasing in a way none of its
// own checks tells (a 0 whose foot went with a rule along the line's foot, read as a 9 twice alike):
// its partner is the one witness left against it. Where the partner was not found, such a sum stays
// doubtful however surely its readings agree.
void RuledSumWithoutPartnerDoubted(const ErasedRules& erased, const Value& value, const Value& partner, FieldReading& field);

// Two readings alike of a clean print may both take a digit for another (a 6 read as a 0 twice), and a
// sum whose partner was not found has no fit to tell it: such a sum stays sure only where each of its
// digits is a print of one read surely as that digit on another value of the print (`prints`: values
// in the same face and size, PrintOfFellow), or where `prints` hold that digit and every digit it may
// be taken for (kDigitTakenFor) and its glyph among theirs is voted its digit (MatchGlyphs).
void UnprintedSumWithoutPartnerDoubted(const platform::image::GreyImage& page, const PageText& text, const Value& value,
                                       const Value& partner, const std::vector<ValueGlyphs>& prints,
                                       FieldReading& field);

// The digits of a sum left to its partner (`Value::partnerBound`) whose glyph, on the page without the
// rules, is a print of one read surely as that digit on another value of the print (`prints`: values in
// the same face and size): a stroke a rule took, or noise that made it another digit, would leave it a
// print of no whole digit, and its box another size. They need their partner no more. Beside the rules'
// rows, the print must stand clearly apart from the prints of each digit a stroke lost or added makes
// of it, or, where the rules took its ink along its foot alone (`Value::footBound`), of each digit
// kDigitWithoutFoot names for it.
void BoundDigitsSettledByPrints(const platform::image::GreyImage& page, const PageText& text, Value& v, const std::vector<ValueGlyphs>& prints,
                                const ErasedRules& erased);

// The digits of a sum still left to its partner read a third time, by their glyphs (MatchGlyphs):
// beside the value's other digits and the glyphs read surely in the other values of the print
// (`prints`, in the same face and size), each must look markedly more like the prints of its own
// digit than like any other symbol's. A glyph unlike its fellows by the noise along its edges stays
// a print of its digit; one that lost or gained a stroke looks like the digit it became, or like
// none. Only where every digit it could be taken for has prints there to choose from, and never for a
// digit whose strokes a rule of the form may have changed (DigitsRulesMayHaveChanged): a stroke the
// rule added or took makes its glyph the other digit's to the pixel (a 5 the rule through its middle
// closed into a 6 looks like the page's 6s).
void BoundDigitsVotedByGlyphs(const platform::image::GreyImage& page, const PageText& text, Value& v, const std::vector<ValueGlyphs>& prints,
                              const ErasedRules& erased);

// A sum sure with its partner sure and fitting it holds digits the partner cannot tell from others
// (a digit of the amount's cents changes the tax by less than a cent): both readings of a thin serifed
// 1 may take it for a 4, and 96.94 fits a tax of 8.72 as 96.91 does. Such a digit whose glyph is its
// digit's only print among the sum's own, its partner's and the taxpayer numbers' read surely
// (`prints`, in the same face and size), and as like a print there of a digit it may be taken for
// that would fit as well as two prints of one digit are, leaves the sum doubtful. The taxpayer numbers
// left doubtful (`doubtfulPrints`) show their prints of a rival too, and nothing else: their reading
// may be wrong, so a glyph there read as the digit or as another symbol vouches for nothing (a 1 read
// as a 4 beside a doubtful buyer's 1s and a 4 in it, or nearest a doubtful seller's 1 read as an L).
void UntoldDigitsLikeARival(const platform::image::GreyImage& page, const ValueGlyphs& print, FieldReading& field, const FieldReading& partner,
                            bool isAmount, const std::vector<ValueGlyphs>& prints, const std::vector<ValueGlyphs>& doubtfulPrints = {});

// The digits of a sum still left to its partner that the partner, sure (`other`) and with no other
// reading of its line, cannot settle alone: it fits the sum as read, and fits it too with such a digit
// read as one it may be taken for (kDigitTakenFor), though only as a tax a cent off the amount's due
// (a digit of the amount's cents, a tax's last digit) or at another rate. The partner's own digits
// left to this sum (three at most) are taken as any digit there. The arithmetic refutes that digit's
// other look-alikes; its glyph must refute the ones left: a print, beside the rows the rules took, of
// a glyph read surely as its digit in another value of the print (`prints`), standing clearly apart
// from a print of each such look-alike there (PrintOfFellowBesideRules, every rival shown). Settled
// so, it needs its partner no more; every other digit still does. A sum whose line read with the
// rules gave another sum (`Value::contested`) goes on only where the partner fits no such sum either.
void BoundDigitsSettledBesidePartner(const platform::image::GreyImage& page, const PageText& text, Value& v, const FieldReading& field,
                                     const Value& partner, const FieldReading& other, bool isAmount,
                                     const std::vector<ValueGlyphs>& prints, const ErasedRules& erased);

// A sum not found in its column (`column`, the words read there), or found only doubtful, because an
// upright rule of the form ran through one of its digits, whose ink went with the rule's erasing (a
// stem along the rule, or the whole digit within its columns, leaving "¥39..28" or "¥56.9"): a word of
// the column from its "¥", crossed by one upright rule, whose characters clear of the rule's cut stand
// one to a pitch, read confidently as digits and the point (a point weakly too, where it is a dot by
// its shape), with the room of one character left between those either side of the cut (or of two,
// the point one of them, or a digit where the cut reaches over more than a character's room). The
// cut is the rule with the characters it touches and those read over them: what the erasing left of
// a digit, read as a character of its own or joined to the digit beside it ("¥86.24" for 860.24).
// The digits there are the ones the partner (standing on its own readings) fits, where exactly one
// filling of the room does and no other digit in the place of one read beside the rule would fit
// with any digits there, unless that one's glyph is a print of a glyph read surely as it in another
// value of the print (`prints`, in the same face and size): the tax's last digit, the amount's cents,
// which the partner tells from no other. The arithmetic then singles out the whole sum, the digits a
// rule took and the ones read beside it. The sum then stands on its other digits, its lost ones left
// to the partner (`Value::partnerBound`) for the checks of the pair that follow. False where the
// column shows no such sum.
bool DigitLostToUprightRule(const platform::image::GreyImage& page, const std::vector<Word>& column, const ErasedRules& erased,
                            const Value& partner, bool isAmount, const std::vector<ValueGlyphs>& prints, Value& v);

// A sum left to its partner (`Value::contested`, `Value::partnerBound`) holds only where the partner,
// sure and owing nothing to this one, fits it and would fit neither the line's other reading nor the
// value with a questioned digit read as one it may be taken for (PartnerSinglesOut: a digit of the
// amount's cents changes the tax by less than a cent, there the partner settles nothing). A digit the
// rules took ink of along its foot alone (`Value::footBound`) is weighed against the digits
// kDigitWithoutFoot names for it instead.
void SumsSettled(const Value& amountValue, const Value& taxValue, FieldReading& amount, FieldReading& tax);

}  // namespace platform::recognition
