// The second, independent reading of a value: its characters cut out by our own connected components
// (not tesseract's segmentation), set apart from each other on a clean strip so that no character
// leans on its neighbours, and read again. A value is sure only when this reading gives the same
// characters, as many as the cells, each confident.
#pragma once

#include <tesseract/baseapi.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/recognition/ForeignInk.h"
#include "platform/recognition/PageText.h"

namespace platform::recognition {

struct CellsReading {
    std::string text;
    int lowest = 0;       // the least confident character
    bool complete = false;  // one character read for each cell
    std::vector<std::string> characters;  // each cell's character ("" where none was read)
    std::vector<int> confidence;          // and its confidence
    std::vector<bool> crowded;            // whether more than one character fell in the cell
    bool strayOutside = false;            // a character read beyond the cells
    // Each cell's other letters and digits among the reader's choices at `kPhotocopyRivalBar` or
    // above (read with `rivals` only; empty otherwise).
    std::vector<std::string> rivals;

    // Sets `text`, `lowest` and `complete` again from the cells' characters after some were changed;
    // `complete` is not cleared for `strayOutside`, which its callers weigh apart.
    void Recount();
};

// A photocopy's character read again is put in question below this confidence, or with another
// letter or digit among the reader's choices at this confidence or above (a clean digit's choices stay
// near 0; a fleck's or a lost stroke's wrong digit had its right one there at 8 to 12).
inline constexpr int kPhotocopyDigitBar = 95, kPhotocopyRivalBar = 5;

// Reads the cells set apart; leaves `api` on the page of `text` again. With `rivals`, each cell's
// other choices of the reader are kept too (see CellsReading::rivals). With `againSmaller`, large
// characters are read a second time made smaller, and a cell read otherwise there takes that reading
// with no confidence: for a value that no check of its own (a check character, a partner it must fit)
// would catch a misread glyph.
CellsReading ReadCellsApart(tesseract::TessBaseAPI& api, const PageText& text, const std::vector<InkBlob>& cells,
                            const char* whitelist, bool againSmaller = false, bool rivals = false);

// The cells the reading apart left unsure (it gave the first reading's symbol there under the bar,
// or none, or another one under the bar), read once more each alone: its cell by itself on clean paper, with
// no neighbour for the reader to lean on or be misled by (the reading apart is still one line, and
// the reader there weighs each glyph by the ones beside it). A cell so read as the first reading's
// symbol above the confidence bar takes that reading in `apart`; no other cell changes. So is a cell
// where the reading apart found a second character beside the symbol the first reading gave (above
// the bar or under it): read alone as that one symbol above the bar, it is no longer crowded. At most `most` cells
// are read alone: a value with more unsure cells stays as it is.
void ReadUnsureCellsAlone(tesseract::TessBaseAPI& api, const PageText& text, const std::vector<InkBlob>& cells,
                          const std::vector<std::string>& first, const std::vector<int>& firstConfidence, const char* whitelist,
                          CellsReading& apart, std::size_t most = 4);

// Whether each cell's place on the line fits the character read for it: only a character with a
// descender ("Q", "J") reaches below the line of the others (a "Q" read as "0" does, and is caught).
bool CellsFitCharacters(const std::vector<InkBlob>& cells, const std::string& characters);

// Whether the tax is the amount's tax at one of the rates in use (17, 16, 13, 11, 10, 9, 6, 5, 3, 1.5,
// 1 or 0 %), to the cent it rounds to give or take one (at 0 % exactly nothing), both of one sign.
// Sums as printed ("-1234.56").
// A digit misread in either breaks it, unless it is one of the amount's last.
bool TaxFitsAmount(const std::string& amount, const std::string& tax);

// A pair of sums with digits in question in both (`amountPlaces`, `taxPlaces`: offsets of digits in
// the sums as printed), each settled by the other only where every pair that fits, whatever digits
// stand in all those places at once, has its digits there as read: a tax whose questioned digit is
// one of its last, or an amount's cents, fit with any digit, and a digit of the amount changed may fit
// a tax changed in its own questioned place. Neither where the pair as read does not fit, nor where
// the amount's places in question leave more than a hundred thousand amounts to weigh (five places of
// any digit). Where `amountRivals` and `taxRivals` are given (one string to a place in question), a
// place holds its digit as read or one of those only: the digits a stroke a rule or noise took or
// added makes of it (kDigitTakenFor), as a sum weighed against a partner owing it nothing is.
struct SumsHeld {
    bool amount = false, tax = false;
};
SumsHeld SumsHeldTogether(const std::string& amount, const std::vector<std::size_t>& amountPlaces, const std::string& tax,
                          const std::vector<std::size_t>& taxPlaces, const std::vector<std::string>& amountRivals = {},
                          const std::vector<std::string>& taxRivals = {});

// The digits each digit may be taken for where a stroke of it is lost or added (or a gap closed). A
// 1 whose stem an upright rule took keeps its flag and its foot, the two ends of a 2; a 0 whose left
// side an upright rule took keeps its right arc, which reads as a 1; a 9 whose bowl's left side an
// upright rule took keeps its top, its right side and its tail, which read as a 2.
inline constexpr const char* kDigitTakenFor[10] = {"689", "0247", "1379", "2589", "19", "36", "058", "12", "0369", "0348"};

// The digits a digit read as the index may have been printed as where the erasing of a rule it stood on
// took ink of it along its foot alone, a band over its lowest fifth at most (FootAloneLostToRules): a 2
// without its base reads as a 7 or a 1, a 3 without its lowest arc as a 2, an 8 opened at its foot as
// a 3 or a 9, a 0 as a 9, a 6 as a 5. A 0 of a face that dots its zeros, opened at its foot, reads as a
// 6: the dot stands where a 6's bowl closes. No other stroke two digits differ by lies there.
inline constexpr const char* kDigitWithoutFoot[10] = {"", "2", "3", "8", "", "6", "0", "2", "", "08"};

// Whether a sum's partner settles its digits in question (`places`: offsets of digits in the sum as
// printed): the partner fits the sum as read (`fits`) and no sum with one of those digits read as a
// digit it may be taken for (kDigitTakenFor), which is what a stroke a rule or noise took or added
// makes of it. The partner fits to a cent either way: a tax's last digit that may be taken for its
// neighbour (a 2 for a 3, an 8 for a 9), or a digit of the amount's cents, stays in question.
bool PartnerSinglesOut(const std::string& sum, const std::vector<std::size_t>& places,
                       const std::function<bool(const std::string&)>& fits);
// The same for given rivals (`rivals`: a place in the sum and another digit there): the partner fits
// the sum as read and the sum with none of them.
bool PartnerRefutesRivals(const std::string& sum, const std::vector<std::pair<std::size_t, char>>& rivals,
                          const std::function<bool(const std::string&)>& fits);

// A sum whose point a rule of the form took with it: erased along the digits' feet, or upright through
// the point's place, the rule leaves no dot there, and neither the line nor the cells read a sum (the
// point is the one sign of a sum a rule can take whole). Where the cells read apart confidently as the
// "¥" and digits only, one to a cell, and the space between the third and the second last digits is
// wider than those between the others by about a point's place (less than a digit's: no digit was
// lost there with it), with a rule erased (`crossing`) across that space at the digits' feet: the sum
// with its point there ("1234.56"). Empty otherwise.
std::string SumWithPointLostToRule(const std::vector<InkBlob>& cells, const CellsReading& apart, const std::vector<ErasedRule>& crossing);

// How a cell's glyph compares with the value's other glyphs read as the same symbol: printed in one
// font at one size, one symbol leaves the same ink wherever it stands in the value.
enum class Fellows {
    kNone,    // no other cell is read as its symbol
    kAlike,   // it looks like at least one of them
    kUnlike,  // it looks like none of them (another glyph read as that symbol)
    // It looks like none of them as they are, but its strokes and theirs are a pixel or two thin (a
    // one-bit scan cut dark), and with their strokes grown by a pixel it looks like one of them: where a
    // stroke that thin fell between two pixels decided which of them holds it, along every stroke, so
    // its likeness tells nothing either way.
    kThinAlike,
};

// Two prints of one symbol differ by the noise along their edges (a fifth of their ink at most on
// the pages measured); two symbols by a stroke (a J and a 3 of one common face by 0.27 of it).
inline constexpr double kAlikeGlyphs = 0.25;

// For each cell, its glyph against the other cells read as the same symbol (`symbols`, one per cell);
// alike within `alikeAt` of their ink differing (two prints of one symbol stay within a fifth). A glyph
// unlike them all as they are is `kThinAlike` instead where it and one of them are thin (strokes a pixel
// or two wide) and within a tenth of each other once their strokes are grown by a pixel (with `alikeAt`
// at `kAlikeGlyphs` or above): that withdraws a refusal only, it vouches for nothing.
std::vector<Fellows> CompareFellowGlyphs(const platform::image::GreyImage& page, const std::vector<InkBlob>& cells,
                                         const std::vector<std::string>& symbols, double alikeAt = kAlikeGlyphs);

// A Q whose tail the noise ate stands within a quarter of a 0; most prints of one 0 within a sixth.
inline constexpr double kSameZero = 0.15;

// Two glyphs this close are prints of one symbol: no two symbols of the faces measured came within
// it, while two prints of one symbol often differ by more (up to `kAlikeGlyphs`).
inline constexpr double kOneGlyph = 0.08;

// For each cell, whether its glyph is so like another cell's read as another symbol (within
// `kOneGlyph`, or markedly nearer it than any print read as its own symbol) that one of the two was
// misread. Cells marked in `witnessOnly` (of values already doubtful) are looked at only as prints of
// another symbol: their readings may be wrong, so they never vouch for a glyph read as theirs.
// `likeWitness`, where given, takes for each cell marked only for standing near prints of one symbol
// among the witnesses that symbol; "" for the others (unmarked, or marked for a print of a sure value).
std::vector<bool> AlikeAnotherSymbol(const platform::image::GreyImage& page, const std::vector<InkBlob>& cells,
                                     const std::vector<std::string>& symbols, const std::vector<bool>& witnessOnly = {},
                                     std::vector<std::string>* likeWitness = nullptr);

// Whether the glyph `at` of `cells` (each read as its `symbols`) is its symbol's only print there and
// stands nearest a print read as one of `rivals`, within `kLikeARival` and markedly nearer than any
// print of another symbol: a glyph with no print of its own to look like, looking like another
// digit's print, may be that digit misread (a thin 1 whose stem the threshold broke read as a 4,
// 0.28 from a 1 and 0.61 from the nearest print of any other symbol).
inline constexpr double kLikeARival = 0.35, kMarkedlyNearer = 0.5;
bool AloneAndLikeARival(const platform::image::GreyImage& page, const std::vector<InkBlob>& cells, const std::vector<std::string>& symbols,
                        std::size_t at, const std::string& rivals);

// Ink is what is nearer the print's core grey (the cells' middle one) than the paper: the grey between.
int InkThreshold(const std::vector<InkBlob>& cells);

// A value's character cells and the symbols read for them, one per cell.
struct ValueGlyphs {
    std::vector<InkBlob> cells;
    std::vector<std::string> symbols;
};

// A glyph no other of its value's is read as, against the glyphs of `witnesses` read as its symbol
// (other values read surely, printed in the same face and size).
Fellows ComparedWithWitnesses(const platform::image::GreyImage& page, const InkBlob& cell, const std::string& symbol,
                              const std::vector<ValueGlyphs>& witnesses);

// Whether the glyph of `cell` stands within `kOneGlyph` of a glyph of `fellows` read as `symbol`, in a
// box of its size to the pixel: only two prints of one symbol come that close.
bool PrintOfFellow(const platform::image::GreyImage& page, const InkBlob& cell, const std::string& symbol,
                   const std::vector<ValueGlyphs>& fellows);

// Whether the glyph of a digit that rules across it were erased from (`rules`, on `page`) is a print of
// a glyph of `fellows` read as `digit`, the rows the rules lay on (where `withRules`, the page before the erasing, held ink there) left out of both: the erasing took
// the digit's ink there, and with a rule along its top or foot its box's edge too, so it is set on the
// fellow's by its other edge. Only where each digit a lost stroke or a closed gap could have made it
// (`rivals`) has a print among the fellows that it stands clearly apart from, the same rows left out:
// a gap the rule closed or opened lies in those rows, where nothing tells the two apart. A rule along
// the digit's foot alone, over a fifth of it at most, took no stroke two digits differ by alone: there
// a rival without a print among the fellows does not stand in the way, and a glyph the noise set further
// from its fellows' (within `kAlikeGlyphs`) is still their print where every rival has prints more than
// twice as far. Fellows that rules cross are no witnesses. With `everyRivalShown` (a letter, which a
// stroke along its foot alone may tell from another: an E from an F) every rival must have prints,
// wherever the rule ran.
bool PrintOfFellowBesideRules(const platform::image::GreyImage& page, const platform::image::GreyImage& withRules, const InkBlob& cell,
                              char digit, const char* rivals, const std::vector<ValueGlyphs>& fellows, const std::vector<ErasedRule>& rules,
                              bool everyRivalShown = false);

// The same for a digit an upright rule of the form ran through or beside (one rule, and no rule across
// that took ink of the cell outside the upright one's columns: a rule across ending at it, the frame's
// corner, took nothing of the digit): its glyph and the fellows' are compared outside the columns the
// erasing took, and where the rule took the cell's left or right edge the two are set on each other by
// the other edge. Where it took none of the digit's ink, the whole glyphs are compared. Every rival
// must have prints among the fellows, each clearly apart from it.
bool PrintOfFellowBesideUprightRule(const platform::image::GreyImage& page, const platform::image::GreyImage& withRules, const InkBlob& cell,
                                    char digit, const char* rivals, const std::vector<ValueGlyphs>& fellows, const std::vector<ErasedRule>& rules);

// Whether the rules across the glyph of `cell` erased from it (`rules`, on `page`; `withRules`, the page
// before the erasing) no ink but along its foot: no rule upright through it, and the rows they took
// from it one band along its foot, over a fifth of the printed character at most (or none, or only
// below it). Such a band takes a stroke lying there (a 2's base, the foot of an arc), none of a 4's bar
// or of a stem above it.
bool FootAloneLostToRules(const platform::image::GreyImage& page, const platform::image::GreyImage& withRules, const InkBlob& cell,
                          const std::vector<ErasedRule>& rules);

// The second reading's verdict on the first (`first`, one symbol per cell): sure where every cell's
// reading apart agrees with it confidently, or, where the two readings differ or the apart one is
// unsure, the cell's glyph looks like another glyph read as its symbol on which both readings agree
// confidently: a cell of the value, or one of `fellows` (the same print's values read surely, in the
// same face and size). Any cell whose glyph looks unlike the value's others read as its symbol makes
// the value doubtful. A value that carries a check character that holds (`checked`) needs only the
// readings to agree, and one of its cells may stay unsettled (read otherwise apart, or unlike its
// fellows): with every other character confirmed the check leaves that cell one symbol, the one read
// first, unless its glyph looks like one read as the symbol read apart. Of prints of one symbol that
// look unlike each other (one misread, or changed by noise), each read alike by both readings, those
// like a print of their symbol in `fellows` are taken for prints of it where one alone is left: that
// one is the cell the check settles. `why` says which check
// refused it. Cell `leftToCheck` (where it is one of the value's, and the check holds) is that one
// cell, whatever its readings: a character its readings left unsettled under the bar.
// `leftToTheCheck`, where given, takes the cells so left to the check (none where it settled
// nothing). With `printSettles`, a cell of a value without a check that the reading apart surely
// takes for another symbol is settled as read first where its glyph looks like none read as the
// symbol read apart and is a print (within `kOneGlyph`, in a box of its size to the pixel) of a
// witness read as that symbol, or, of two
// look-alikes of a taxpayer id (a J, a 7 and a T), shows by its own shape the symbol read first and
// not the other.
bool ReadingsAgree(const platform::image::GreyImage& page, const std::vector<InkBlob>& cells,
                   const std::vector<std::string>& first, const CellsReading& apart, bool checked, std::string& why,
                   const std::vector<ValueGlyphs>& fellows = {}, std::size_t leftToCheck = static_cast<std::size_t>(-1),
                   std::vector<std::size_t>* leftToTheCheck = nullptr, bool printSettles = false);

// Whether the check character of an 18-character taxpayer id (`first`, one symbol per cell, the check
// holding) leaves each of two cells (`a`, `b`) the symbol read first, every other cell confirmed: no
// other symbol in either cell alone keeps it holding (the check catches any one misread character),
// nor any pair of symbols the two glyphs may be taken for (letters and digits of one shape, a stroke
// lost or added, and each cell's reading in `apart`, and what another reading offered for each,
// `offeredA` and `offeredB`): two misread characters keep it by chance. A cell every reading gave
// alike, in question only for a fleck of toner that may have changed it in all of them (`fleckA`,
// `fleckB`), may have been only what a fleck makes look like its symbol, or what was offered there.
bool CheckSettlesTwo(const std::vector<std::string>& first, const CellsReading& apart, std::size_t a, std::size_t b,
                     const std::string& offeredA = "", const std::string& offeredB = "", bool fleckA = false,
                     bool fleckB = false);

// A value whose first reading (`first`, one symbol per cell) left characters under the confidence bar
// (`firstConfidence`): each of those must be read apart as the same symbol, alone in its cell, and
// itself above that bar.
bool UnderBarCharactersConfirmed(const std::vector<std::string>& first, const std::vector<int>& firstConfidence, const CellsReading& apart);

// The same, where a character under the bar read apart as the same symbol, alone in its cell, though
// under the bar again, may be settled by its glyph instead: it stands within `kOneGlyph` of a print
// known as that symbol, in a box of its size to the pixel (only two prints of one symbol come that
// close). Known prints are the value's own characters both readings give above the bar and the
// glyphs of `prints` (the same print's values read surely, in the same face and size). A character
// under the bar read apart as none, or unsurely as another symbol (under the bar, or beside a second
// character), is settled the same way, where its glyph is besides a print of no known glyph of the
// symbol read apart. Given
// `leftToCheck` (a value whose check character holds), one such character may stay unsettled: its
// cell is written there (the number of cells where none is), for ReadingsAgree to leave to the check,
// which names the one symbol that cell can hold once every other character is confirmed.
bool UnderBarCharactersSettled(const platform::image::GreyImage& page, const std::vector<InkBlob>& cells,
                               const std::vector<std::string>& first, const std::vector<int>& firstConfidence, const CellsReading& apart,
                               const std::vector<ValueGlyphs>& prints, std::size_t* leftToCheck = nullptr);

// Whether a glyph read as a symbol that closes a loop about paper in every face (a 0, a 6, an 8, a 9,
// a B, a D, a P, a Q, an R; an A's may be too small to count) closes none, not even across a one-pixel
// break in its stroke. Both readings may take a glyph for another alike where nothing else catches it:
// a clean 5 of a code read as a 9 twice (a code has no check character, no partner), an F of a taxpayer
// number read as a P beside a J read as a U, the two misreadings keeping its check character holding.
bool LoopSymbolWithoutLoop(const platform::image::GreyImage& page, const ValueGlyphs& glyphs);

// Whether the glyph of a U, a Y, a T or a 4 of `id` refutes its reading by its own shape (a J's hook read
// as a U or a T, a 9's loop read as a Y, a 1 with a fleck on its stem read as a 4), whatever its check
// character says: two look-alikes misread together may keep a check holding.
bool OwnShapeRefutesUYT4(const platform::image::GreyImage& page, const ValueGlyphs& id);

// Without a check character nothing catches a letter and a digit of nearly one shape (B and 8, D and
// Q and 0, G and 6, J and 7 of a taxpayer id's alphabet) that both readings take for each other: each
// such character of `id` is sure only where its glyph's own shape tells it from its look-alikes (a
// straight stem, a curved side, a closed loop, a dot inside a 0, a J's hook, a 7's slant, a T's centred stem, a tail
// below the line), or, for the pairs a glyph's likeness tells apart, where it looks like another
// glyph read as it in `id` or in `fellows` (the same print's other values, in the same face and size;
// a Q only with its tail below the line). Shape evidence against it refutes it, and so does a ring
// without the dot beside a 0 of the print that holds one. A digit read for one
// of them is sure besides where its glyph stands within `kOneGlyph` of a glyph of `sums` read as that
// digit (values read in digits alone, surely; a sum cannot hold a letter, and no letter of the faces
// measured comes that near a digit of one shape with it). The sums' glyphs are fellows as well.
// `only`, where not empty, names the places of `id` in question; the others are taken as read.
// A glyph unlike every other print of its symbol refutes it, but where those prints are all another
// value's: there it stands where the page's sure glyphs (the id's others, the sums', and the fellows
// marked in `fellowsSure`, one flag per fellow) take it markedly for its symbol by their shape.
bool LookAlikesConfirmed(const platform::image::GreyImage& page, const ValueGlyphs& id, const std::vector<ValueGlyphs>& fellows,
                         const std::vector<ValueGlyphs>& sums = {}, const std::vector<std::size_t>& only = {},
                         const std::vector<bool>& fellowsSure = {});

// How a glyph's ink falls apart: into how many pieces (8-connected) once gaps of up to two pixels
// between them are closed, and the most rows without ink between two rows of it.
struct GlyphBreaks {
    int pieces = 0;
    int emptyRows = 0;
};

// Each cell's glyph's breaks.
std::vector<GlyphBreaks> GlyphPieces(const platform::image::GreyImage& page, const std::vector<InkBlob>& cells);

// Whether the glyph of cell `k` of `cells`, by its own shape alone, is `symbol` and is not `other`, two
// look-alikes of a taxpayer id's alphabet (a J's hook against a U's left stem, an E's foot against an
// F's bare stem): false where the shape leaves either open.
bool OwnShapeTellsApart(const platform::image::GreyImage& page, const std::vector<InkBlob>& cells, std::size_t k,
                        const std::string& symbol, const std::string& other);

// Whether the glyph of cell `k` of `cells`, by its own shape alone, is `symbol` and none of the
// look-alikes a reader may take it for (a J's hook against a 7's slant, a T's centred stem, a 3's
// middle arm and a U's left stem), nor any of `rivals` (symbols a reading offered for it): false where
// the shape leaves any of them open, or a rival is no look-alike whose shape can be told.
bool OwnShapeTellsFromAll(const platform::image::GreyImage& page, const std::vector<InkBlob>& cells, std::size_t k,
                          char symbol, const std::string& rivals);

// Whether `symbol` is of a taxpayer id's alphabet and no fleck of toner on a print of another symbol
// makes it look like `symbol` (a fleck closes a gap, a hook or a loop, or stubs a stroke a little
// longer: a C into a G, a J into a U, a 1 into a 7; it takes no ink away): what tells an X, a W, an H
// or an R from every other symbol is a whole stroke no fleck is as large as, or the lack of ink.
bool FleckCannotMake(char symbol);

// Whether the glyph of cell `k` of `cells` is a Q by its own shape: a ring curved on its left whose
// tail, one piece of ink with it, reaches below the line the others stand on. A 0 with a fleck
// apart below it is not; one with a fleck run into its foot may be, so that a number without a check
// character takes no Q on this alone.
bool TailedRing(const platform::image::GreyImage& page, const std::vector<InkBlob>& cells, std::size_t k);

// Whether the ink of the glyph of cell `k` below the line the others stand on runs out to the right, as
// a Q's tail leaves its ring at its lower right: it reaches into the right three tenths of the cell
// and lies more right of the middle than left of it. A fleck run into a 0's foot stays a blob under
// the middle of the ring.
bool TailRunsOutRight(const platform::image::GreyImage& page, const std::vector<InkBlob>& cells, std::size_t k);

}  // namespace platform::recognition
