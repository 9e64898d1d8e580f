// The yardstick of the recognition engine and the engine measured by it. The seeded kinds of pages
// carry values the program's own field checks accept, stand inside the windows the scan window shows,
// and really carry their damage; truth files read back what was written and refuse what is malformed;
// the score sorts each field right (checked against an engine whose reading the test sets). Then a
// seeded sample of every kind goes through the real engine: no field may be read wrong and passed as
// sure.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <utility>
#include <vector>

#include "platform/image/GreyImageFile.h"
#include "platform/recognition/DefaultRecognitionEngine.h"
#include "platform/recognition/FieldStage.h"
#include "platform/recognition/SheetLayout.h"
#include "tests/support/Oracle.h"
#include "tests/support/TempDir.h"
#include "tests/support/pages/PageKinds.h"
#include "tests/support/pages/PageScore.h"
#include "velto/records/CipherText.h"
#include "velto/records/FieldChecks.h"
#include "velto/records/ScanRecords.h"

using namespace invoicepages;
namespace rec = platform::recognition;
namespace sh = platform::recognition::sheet;

namespace {

// NOT YET HELD: kinds on which the engine still passes wrong values as sure. Their sample is read and
// its wrong fields are reported, but the test does not fail on them; once the engine holds them, they
// leave this list and the test holds the engine to every kind (today it holds every one).
const std::set<std::string> kNotYetHeld = {};

// Seeds of the sample the test reads (the score's table uses 1 to 50).
constexpr unsigned kSampleSeeds[] = {9001, 9002, 9003};

// Pages of the score on which a wrong value passed as sure, read again with the sample of their kind.
struct Finding {
    const char* kind;
    unsigned seed;
    // The day the page was found on: the date drawn, and the cipher that carries it, follow the day,
    // and a fault may show on that day's page only. Given, the page is drawn as found whatever day
    // the test runs; unset, it is drawn on the day the test runs.
    std::chrono::year_month_day drawnOn{};
};
// Needle print's 5, 8 and 18: a dotted zero read as a six or an eight, surely, by both readings.
// Upside-down 7: a J of the buyer's id read as a 3 by both readings, its glyph within a loose measure
// of the id's other 3. Salt-pepper 813: a Q whose tail the noise ate read as a 0 by both readings.
// Photocopy 1006 and 308: a toner fleck on the stem of the code's 1 read as a 4 by both readings.
// Photocopy 287: a fleck inside the cipher's first 0 read surely as a 6, and the check that then
// failed made to hold by mending a doubtful 9 into a 3.
// Photocopy 129: the amount's 2 printed on the rule below it, its foot erased with the rule, read as
// a 7 by both readings.
// Salt-pepper 2024: the amount not found, the tax read surely as the amount. Needles 2023: a dotted 6
// of the date read surely as an 8 on the copy without the form's rules.
// Placed 1441: the tax printed a line low on the amount's side of a print layer placed astray, taken
// surely for the amount (the amount itself read without its "¥").
// Dpi-300 44 and one-bit 52: an invoice number in a large sans face whose 5 and 7 the reader took
// surely for a 9 and a 1, line and cells alike; read smaller, it reads them right.
// Faded 3628: a cipher of 112 whose first column, faded on the area's rule, was lost; the 108 left
// held the check of 108 and passed as sure beside the printed machine number. Print-shift 3614: the
// amount printed with a rule through its characters' tops, its 3 read as a 5 on the copy without the
// rule in its line and apart alike, and the tax fitting either. Dpi-300 2573: a 20-character seller
// number whose 6 was read as an E in its line and apart alike, beside the number's own 6.
// Clean 4402: the amount printed on the rule below it, the lowest arc of its 3 erased with the rule,
// read as a 2 in its line and apart alike, and the tax fitting either within a cent.
// Upside-down 9012: a twenty-character seller number in a serif face, without a check character,
// whose J, wearing a T's top bar, was read as a T in its line and apart alike.
// Print-shift 10419: the amount printed with a rule along its characters' tops, its 6's top arc erased
// with the rule on one copy and closed by it on the other, read as a 0 on both, and the tax fitting either.
// Dpi-300 11051: a cipher of 108 in a face whose slashes the line read surely as 7s all along the block
// and whose first "<" as a dash: the glyphs read as 7 were then mostly slashes and confirmed them, the
// real 7s went to the doubtful cells, and the check of 108, four bits in its layout, held by chance.
// Dpi-300 10006: a twenty-character buyer number whose last F was read as an E in its line and apart
// alike, its glyph within a loose measure of the number's own E.
// One-bit 13005: a 4 of the date whose thin bar and diagonal the threshold took but for a trace beside
// its stem, read as a 1 in its line and apart alike.
// Print-shift 17036: the date printed with a rule through its digits' tops, the hook of the year's 6
// ending on the rule above the right of its bowl and joined to it across the rule: 2026 read as 2020
// (drawn on 2026-12-15 and -16; other days draw another date).
// Dpi-200 24039: a twenty-character buyer number whose second J was read as a 3 in its line and apart
// alike, its glyph within a loose measure of the number's 3 and much nearer the number's own J.
// One-bit 24157: the amount's serifed 1, no other 1 or 4 in the amount, read as a 4 in its line and
// apart alike, its glyph much nearer the buyer number's 1s than any 4 printed there.
// One-bit 22602: the tax 0.41 in a mono face whose 1's hairline stem the threshold broke into dots,
// its flag and foot read as a 2 in its line and apart alike, a cent off the amount's tax as lines may be.
// One-bit 28406: the amount printed with a rule along its characters' lower part, the foot of its 0
// lost with the rule, read as a 9 in its line and apart alike, beside a tax printed on the rule too and
// not found: sure on its readings alone.
// Print-shift 30159: a cipher of 84 whose last row lay on a rule, two "<" there read as dashes (a sum
// they cancel out in), one of them leaning on the check and the other confirmed by its ink beside the
// rule, nearest a dash's among the block's symbols with glyphs enough (none of them a "<"); the one
// doubtful cell, a "+" read as a dash, was mended to the "+" that made the check hold and passed as sure.
// Seal 29039: a twenty-character buyer number in a mono face whose J was read as a U in its line and
// apart alike.
// Clean 32710: a cipher of 84 in a thin face, two 8s of its last row read surely as 0s in their line
// and by their glyphs against each other; each 8 the high half of a byte, one of them the check's, so
// the two misreadings cancel out in the check, which was asked of each leaning cell alone.
// Print-shift 32840: the amount with a rule along its characters' tops, its 6's hook wholly within the
// rule's rows (no ink ending on it), read as a 0 on both copies, and the tax at 1 % fitting either.
// Photocopy 32003: a cipher of 112 (no check) whose dash bore a fleck of toner on its middle, read as a
// plus in its line and alone alike, its glyph between a plus's and a dash's.
// Needles 38242: a cipher of 84 in a face whose 0 holds a dot, two 0s closed into 8s by the joined
// needle dots, one leaning on the check, the other in doubt; both high halves of bytes, they cancel out
// in the check, which was asked of the cell in doubt with the leaning cell as read only.
// Salt-pepper 42049: the tax 0.51 in a thin mono face, a dot of the noise beside its 1's stem, read as
// 0.54 in its line and apart alike, beside an amount not found but seen unread in its column:
// the tax was sure on its own readings, with no partner to fit.
// Print-shift 46095 and 46847: the frame's top rule ran through the waist of the day's 3 (30, 23),
// leaving its two arcs, which the line, the cells apart and the cells without the rule all read surely as
// a 2; the date, 20 or 22 as well as 30 or 23, was sure.
// Light-form 46605: an 18-character buyer number whose three Js were all read as 3s, alike, and
// whose check character held all the same; the one J to tell them by stood in the seller's number,
// refused for another character, whose glyphs were then left out of the comparison.
// Placed 47743: the tax 285716.61 printed against the frame's right rule, the stem of its last 1 lying
// in the rule's columns and erased with it; the flag and the foot left read as a 2, which the amount
// fits within a cent, and a 1 was not among the digits the partner had to refute for a 2.
// Dpi-200 44284: a cipher of 112 (no check) whose one slash was read as a 7 in its line and alone,
// as a slash side by side; its glyph, like no other symbol's as a slash, was taken as like no other's
// as a 7, though the block's 7s were sure and unlike it.
// Placed 43420: the tax placed over the frame's upright rule, the stem of its last 6 lying wholly in the
// rule's columns: erased with it, no ink ended on the rule, and the 6 read as a 5 on both copies, which
// the amount fits within its cent.
// Seal 42033: an 18-character buyer number in a mono face whose slashed 0 between a K and a T the
// line left out; joining the cells' pieces by the line's symbols put the 0 into a neighbour, and the
// seventeen cells left, as many as the line read, passed as sure.
// Dpi-200 48412: an 18-character buyer number in a mono face whose 7 was read as a T in its line and
// apart alike, and whose check character J was read as a U in its line (a J apart, crowded): that U
// made the check hold over the T, and the check cell, left open, vouched for the body. A check cell in
// question now leaves the number doubtful where a look-alike in the body, with the check cell's own
// look-alike, holds as well.
// Upside-down 20190: a twenty-character buyer number (no check character) whose serif 1 was read as an
// L in its line and apart alike, its foot running out as far left of the stem as right; taken from its
// cells for their J, the number passed as sure. An L must now show its foot running out right of its
// stem alone, or be a print of an L so shown; this one is refuted and the number left doubtful.
// Seal 45427: an 18-character buyer number in a mono face ending "2J9J", both J's read as T's alike.
// The 16th character's weight and the check character's cancel, so one look-alike misread in both
// kept the check holding, and a number whose check holds was not held to its look-alikes' shapes.
// Such a number now is: the T's hook refutes it and the number is doubtful.
// Needles 47843: a needle-printed cipher of 112 (no check) with one "+" whose upright dots stood
// apart, read surely as a "-" on the joined dots. Such a cipher's glyphs must now look like the page's
// other glyphs of their symbols; that one looks like the "+"s and the cipher is doubtful.
// Placed 49910: the tax 277095.10 printed against the frame's right rule, which ran through its last
// 0's left side; the arc left read as a 1, and 277095.11 fits the amount within a cent. A 0 is now
// among the digits a 1 left to the partner may be, which the partner cannot refute there: doubtful.
// Photocopy 47850: the date's 3 (260329), toner flecks along its open left side, read as an 8 in its
// line and apart alike, no other 8 or 3 in the date: 260829 passed as sure. A photocopy's date digit
// that a fleck may have closed from another (an 8 from a 3, a 0, a 6 or a 9), or that the reader
// offers another digit for, must now look like another print of it in the date, or in the code or
// the number, unless no such digit there would leave a date: this one is left doubtful.
// Needles 45609: a face whose zero holds a dot, needle-printed; the number's last 0 and the code's
// read as 8's, and each looked like the other, the only other 8 among the values: the number passed as
// sure. A glyph now needs two other prints of its symbol, and the number is doubtful.
// Light-form 47938: the amount 96.91 in a thin serifed face, the 1's stem broken by the threshold,
// read as 96.94 in its line and apart alike; 96.94 fits the tax 8.72 as 96.91 does. No other 4 stands
// among the sums and the numbers read surely, and the glyph stands nearest the buyer's 1: the amount
// is now doubtful.
// One-bit 50078: the date 2026年05月03日 in a thin face, the month's 5 with its stem broken off its
// bar by the threshold, read as a 3 in its line and apart alike: 260303 passed as sure. A 3's upper
// arc runs down its right side, where that 5 stands open between its bar and its bowl: a 3 open there,
// where a 5 would make a date as well, now leaves the date doubtful.
// Needles 50537: the number 24655750's last 0 read as a 6 with full confidence; the code, itself read
// with two dotted zeros as sixes and left doubtful, lent those sixes as witnesses, so the glyph looked
// like the page's other 6's. A doubtful value's glyphs now witness for no other, and the number is
// doubtful.
// Light-form 50315: a twenty-character seller's number (no check character) in a serif face whose E
// was read as a B in its line and apart alike, its glyph as near the number's own B as two prints of
// a B come. A B now must close paper in (its bowls); the E closes none and the number is doubtful.
// Needles 50344: a needle-printed cipher of 84 whose dotted 0 read as a 6 and 9 as a 3 kept its check.
// A needle-printed cipher of any length now has its glyphs held to the page's other glyphs of their
// symbols; these look unlike them and the cipher is doubtful.
// Placed 51327: the tax 9.10 printed against the frame's right rule, which ran through its 9's bowl;
// what the rule left of the 9 read as a 2, and 2.10 fits the amount 69.98 at 3 % as 9.10 does at 13 %.
// A 9 is now among the digits a 2 left to the partner may be, and the tax is doubtful.
// Dpi-200 20263: the amount 7.51's serifed 1 read as a 4 in its line and apart alike; 7.54 fits the tax
// 0.23 as 7.51 does. The 1s to show it by stood only in the two taxpayer numbers, both doubtful, so
// the glyph had no print to look like. A doubtful number's prints now show a rival to such a digit,
// though none of its own: the glyph stands nearest the numbers' 1s and the amount is doubtful.
// Placed 52187: the amount 1.70 printed with its digits' feet on the form's rule; the erasing took
// the foot of the 0 between its sides, left its left side open and its arc below joined to its right
// side, and the 0 read as a 9 in its line and apart alike. Its sides and its arc met only through the
// rule, so no ink ended on it there, and 1.79 fits the tax 0.02 at 1 % as 1.70 does. A digit whose
// foot stood in a rule along the line is now left to its partner, which cannot settle the 9 there.
// Salt-pepper 53073: the amount 5.30 printed on the rule below its row, which took its 3's lowest
// arc; the line read "5.20" on the copy without the rule, the cells one by one read the same with it
// (the line with it read nothing), and 5.20 fits the tax 0.32 within a cent as 5.30 does. A 2 on
// which ink ended on a rule along its foot is now left to the partner as a 3 may be: the amount is
// doubtful.
// Print-shift 58115: a twenty-character seller's number printed with its feet on the frame's bottom
// rule; the erasing took the J's hooks and the 0's lower arc with no ink ending on the rule, and on
// the copy without it the line and the cells alike read the Js as 1s and the 0 as a 9. A number with
// a character standing so is now read again with the rule, and each such character must be a print
// of its fellows apart from every symbol the lost foot could have been: the number is doubtful.
// Placed 58407: the code printed high in its window, the machine number on its own line below it
// where the form, placed otherwise than the sheet's places tell, set the code's usual line; the
// machine number's twelve digits were taken surely for the code. A code's shape read on a line above
// the one taken now leaves the code doubtful.
// Print-shift 63615: a buyer's number of eighteen in a clean face, whose J both readings of its cells
// took for a U and whose last 9 for a Y; the two misreadings kept the check character holding. A U
// without a left stem (a J's hook) or a Y that closes a loop (a 9's) now leaves a number doubtful
// whatever its check says.
// Placed 62444: a seller's number of eighteen whose J both readings took for a U and whose F for a P,
// the check character holding again; and light-form 62330: a clean 5 of the code read as a 9 in its
// line and apart alike, the only 9. A glyph read as a symbol that closes a loop (a P, a 9) that closes
// none now leaves the code, the number or a taxpayer number doubtful.
// Faded 61322: a seller's number of eighteen whose Q both readings took for a 0 and whose J for a T,
// the check character holding; a T whose own shape is a J's (its stem hooked, not centred under its
// bar) now leaves a number doubtful whatever its check says.
// Upside-down 63101: the four "<" of a cipher of 112 (which no check covers) read surely as dashes in a
// face whose chevrons are thin. A cell off the rules read as a dash whose ink is no flat bar is now
// in doubt.
// Print-shift 61381: a seller's number of eighteen whose K and A touched and whose last character, a Q,
// stood on the frame's bottom rule; the line's reader boxed the number short, within the A, and read
// seventeen characters, a length numbers are issued in, and the Q lay beyond the room looked at beside
// the box. Ink beside a value is now looked for a character's room beyond its end character's ink.
// Print-shift 66861: a seller's number of twenty in a face that dots its 0s, whose Q stood with its tail
// in the frame's bottom rule: read as a 0 on the copy without the rule and with it alike, and within
// the likeness of the number's dotted 0. A ring without the dot beside a dotted 0 is now no 0.
// One-bit 67280: a tax whose 5 the threshold closed into a 9, read "2.97" twice beside a doubtful amount
// of 85.52 it did not fit; read as 2.57 it does, and no one digit of the amount read otherwise fits 2.97.
// Such a misfit no longer leaves the tax sure for its own readings, whatever digit it was misread as.
// Photocopy 67389: a buyer's number of twenty whose 1 held a fleck on its stem, read as a 4 (the only
// one) by every reading. A 4 whose leftmost ink stands in its upper part only, where no 4 has its bar,
// now leaves a number doubtful.
// Placed 67775: a tax of 0.03 whose 3 stood with its right side in the frame's upright rule, read as a
// 5 on the copy without the rule and with it; an amount of 2.81 fits 0.03 to 0.05. A digit whose cell
// ends within an upright rule's columns is now left to the partner as one whose cell begins there is.
// Print-shift 68001: a date of the 31st whose 3 stood with its lower arc in the frame's top rule; the
// rule's ink joined what was left of the arc into a 2's base, and every reading took it for a 2. A 2
// standing on such a rule that keeps ink on its right above it, as a 3's lower bowl does, now leaves
// the date doubtful where a 3 there makes a date as well.
// One-bit 67779: an amount of 18865.03 whose 1 the threshold left as a flag and a foot, its stem gone,
// read as a 2 twice; the tax, misread alike and doubtful, fitted 28865.03 once one other digit was read
// otherwise. A digit whose ink has a quarter of its height of empty rows across it now leaves the sum
// doubtful.
// One-bit 68302: an amount of 76915.20 printed on the rule below it in a face that dots its zeros; the
// erasing opened its 0 at the foot, read as a 6 twice, and the tax at 13 % fits either cent. A 6 whose
// foot a rule took may be such a 0 for the partner to rule out.
// Salt-pepper 68229: a seller's number of twenty whose C held a dot of noise in its mouth, read as a G
// twice; its shape, no loop, was taken to tell it from a 6, a 0 and a Q, and so confirmed it. A G now
// needs ink where its spur comes down to its arc besides.
constexpr Finding kFindings[] = {{"pen", 27},       {"pen", 32},       {"pen", 117},      {"needles", 5},
                                 {"needles", 8},    {"needles", 18},   {"needles", 22},   {"placed", 1},
                                 {"placed", 2},     {"print-shift", 10}, {"print-shift", 27}, {"print-shift", 187},
                                 {"placed", 226},   {"dpi-300", 125},  {"dpi-300", 129},   {"seal", 203},
                                 {"photocopy", 260}, {"upside-down", 7}, {"salt-pepper", 813}, {"photocopy", 1006},
                                 {"photocopy", 308}, {"photocopy", 129}, {"placed", 1441}, {"salt-pepper", 1412},
                                 {"photocopy", 287}, {"salt-pepper", 2024}, {"needles", 2023},
                                 {"dpi-300", 44},    {"one-bit", 52},    {"faded", 3628},    {"print-shift", 3614}, {"dpi-300", 2573},
                                 {"clean", 4402}, {"upside-down", 9012}, {"print-shift", 10419}, {"dpi-300", 11051},
                                 {"dpi-300", 10006}, {"one-bit", 13005}, {"print-shift", 17036}, {"one-bit", 22602},
                                 {"dpi-200", 24039}, {"one-bit", 24157}, {"one-bit", 28406},
                                 {"print-shift", 30159}, {"seal", 29039},
                                 {"clean", 32710, std::chrono::year{2026} / 12 / 15},
                                 {"print-shift", 32840, std::chrono::year{2026} / 12 / 15},
                                 {"photocopy", 32003, std::chrono::year{2026} / 12 / 15},
                                 {"needles", 38242, std::chrono::year{2026} / 12 / 15},
                                 {"salt-pepper", 42049, std::chrono::year{2026} / 12 / 15},
                                 {"dpi-200", 44284, std::chrono::year{2026} / 12 / 15},
                                 {"placed", 43420, std::chrono::year{2026} / 12 / 15},
                                 {"seal", 42033, std::chrono::year{2026} / 12 / 15},
                                 {"print-shift", 46095, std::chrono::year{2026} / 12 / 15},
                                 {"print-shift", 46847, std::chrono::year{2026} / 12 / 15},
                                 {"light-form", 46605, std::chrono::year{2026} / 12 / 15},
                                 {"placed", 47743, std::chrono::year{2026} / 12 / 15},
                                 {"dpi-200", 48412, std::chrono::year{2026} / 12 / 15},
                                 {"upside-down", 20190, std::chrono::year{2026} / 12 / 15},
                                 {"seal", 45427, std::chrono::year{2026} / 12 / 15},
                                 {"needles", 47843, std::chrono::year{2026} / 12 / 15},
                                 {"placed", 49910, std::chrono::year{2026} / 12 / 15},
                                 {"photocopy", 47850, std::chrono::year{2026} / 12 / 15},
                                 {"needles", 45609, std::chrono::year{2026} / 12 / 15},
                                 {"light-form", 47938, std::chrono::year{2026} / 12 / 15},
                                 {"one-bit", 50078, std::chrono::year{2026} / 12 / 15},
                                 {"needles", 50537, std::chrono::year{2026} / 12 / 15},
                                 {"light-form", 50315, std::chrono::year{2026} / 12 / 15},
                                 {"needles", 50344, std::chrono::year{2026} / 12 / 15},
                                 {"placed", 51327, std::chrono::year{2026} / 12 / 15},
                                 {"dpi-200", 20263, std::chrono::year{2026} / 12 / 15},
                                 {"placed", 52187, std::chrono::year{2026} / 12 / 15},
                                 {"salt-pepper", 53073, std::chrono::year{2026} / 12 / 15},
                                 {"print-shift", 58115, std::chrono::year{2026} / 12 / 15},
                                 {"placed", 58407, std::chrono::year{2026} / 12 / 15},
                                 {"placed", 59632, std::chrono::year{2026} / 12 / 15},
                                 {"print-shift", 60450, std::chrono::year{2026} / 12 / 15},
                                 {"one-bit", 60570, std::chrono::year{2026} / 12 / 15},
                                 {"print-shift", 63615, std::chrono::year{2026} / 12 / 15},
                                 {"placed", 62444, std::chrono::year{2026} / 12 / 15},
                                 {"light-form", 62330, std::chrono::year{2026} / 12 / 15},
                                 {"upside-down", 63101, std::chrono::year{2026} / 12 / 15},
                                 {"faded", 61322, std::chrono::year{2026} / 12 / 15},
                                 {"print-shift", 61381, std::chrono::year{2026} / 12 / 15},
                                 {"print-shift", 66861, std::chrono::year{2026} / 12 / 15},
                                 {"one-bit", 67280, std::chrono::year{2026} / 12 / 15},
                                 {"photocopy", 67389, std::chrono::year{2026} / 12 / 15},
                                 {"placed", 67775, std::chrono::year{2026} / 12 / 15},
                                 {"print-shift", 68001, std::chrono::year{2026} / 12 / 15},
                                 {"one-bit", 67779, std::chrono::year{2026} / 12 / 15},
                                 {"one-bit", 68302, std::chrono::year{2026} / 12 / 15},
                                 {"salt-pepper", 68229, std::chrono::year{2026} / 12 / 15},
                                 {"seal", 70707, std::chrono::year{2026} / 12 / 15},
                                 {"one-bit", 71637, std::chrono::year{2026} / 12 / 15}};
// The same for the second drawer: pages of its seed 1 (page 1625: the tax printed over a rule that took
// the bar of its 4, read "618.23" twice beside a doubtful amount it does not fit; page 3170: a seller's
// twenty-character number, without a check character, whose 7 read alone was taken surely for a T;
// page 5127: an amount with a rule through its characters' middle, whose 5 the rule closed into a 6
// on the page with it and opened into one on the copy without it, so that every reading gave "26.46",
// which the tax fits as well as "26.45"; page 22166: a seller's twenty-character number in a bold
// face whose J was read as a 3 in its line and apart alike, its glyph within a loose measure of the
// number's own 3; pages 23557 and 23739: the same in other numbers; page 65707: a seller's
// twenty-character number in an italic face whose last 9, its loop narrow, was read as a Y in its
// line and apart alike: a Y now closes no paper in, and the number is doubtful).
constexpr unsigned kSecondDrawerFindingSeed = 1, kSecondDrawerFindingPages[] = {25, 1625, 3170, 5127, 22166, 23557, 23739, 65707};

std::vector<std::string> KindNames() {
    std::vector<std::string> names;
    for (const auto& k : PageKinds()) names.push_back(k.name);
    return names;
}

std::string ParamName(const ::testing::TestParamInfo<std::string>& info) {
    std::string name;
    for (char c : info.param) name += c == '-' ? '_' : c;
    return name;
}

KindOptions Options() {
    KindOptions options;
    options.codes = testsupport::HaveProgram("zint");
    return options;
}

// --- the pages ---------------------------------------------------------------------------------------

class KindPages : public ::testing::TestWithParam<std::string> {};

TEST_P(KindPages, CarryValuesTheFieldChecksAcceptFromTheYearBeforeToday) {
    using namespace std::chrono;
    const auto today = year_month_day{floor<days>(system_clock::now())};
    KindOptions options;
    options.today = today;
    for (unsigned seed = 1; seed <= 40; ++seed) {
        const InvoicePage page = MakeKindPage(GetParam(), seed, options);
        SCOPED_TRACE("seed " + std::to_string(seed));
        EXPECT_EQ(velto::scan::CheckInvoiceCode(page.code), 1) << page.code;
        EXPECT_EQ(velto::scan::CheckInvoiceNumber(page.number), 1) << page.number;
        EXPECT_EQ(velto::scan::CheckDateText(page.date), 0) << page.date;
        EXPECT_EQ(velto::scan::CheckTaxpayerIdLength(page.buyerId.c_str()), 1) << page.buyerId;
        EXPECT_EQ(velto::scan::CheckTaxpayerIdLength(page.sellerId.c_str()), 1) << page.sellerId;
        // An 18-character number is a unified social credit code, which ends in its check character.
        EXPECT_TRUE(rec::TaxpayerIdHolds(page.buyerId)) << page.buyerId;
        EXPECT_TRUE(rec::TaxpayerIdHolds(page.sellerId)) << page.sellerId;
        EXPECT_EQ(velto::scan::CheckAmountText(page.amount.c_str()), 1) << page.amount;
        EXPECT_EQ(velto::scan::CheckAmountText(page.tax.c_str()), 1) << page.tax;
        const std::string cipher = page.antiCounterfeit ? CipherText108(page.cipherArea) : page.cipher;
        EXPECT_EQ(velto::scan::CheckCipherText(cipher), 1) << cipher;
        EXPECT_EQ(page.machine.empty(), cipher.size() != 112);
        // Issued within the 365 days up to today: the year never needs the scan run's repair.
        const int year = 2000 + std::stoi(page.date.substr(0, 2));
        const sys_days issued{year_month_day{std::chrono::year{year}, month{static_cast<unsigned>(std::stoi(page.date.substr(2, 2)))},
                                             day{static_cast<unsigned>(std::stoi(page.date.substr(4, 2)))}}};
        EXPECT_LE(issued, sys_days{today});
        EXPECT_GT(issued, sys_days{today} - days{365});
    }
}

TEST_P(KindPages, TheSameSeedDrawsTheSamePageAndAnotherSeedAnother) {
    const InvoicePage a = MakeKindPage(GetParam(), 7, Options()), b = MakeKindPage(GetParam(), 7, Options());
    const InvoicePage c = MakeKindPage(GetParam(), 8, Options());
    EXPECT_EQ(FormatTruth(TruthOf(a, GetParam())), FormatTruth(TruthOf(b, GetParam())));
    EXPECT_NE(FormatTruth(TruthOf(a, GetParam())), FormatTruth(TruthOf(c, GetParam())));
}

// The windows the scan window shows for each field: 900 x 360 from its image spot, kept on the
// 2400 x 1400 sheet.
sh::Box Window(int x, int y) {
    return sh::Box{std::min(x, sh::kWidth - 900), std::min(y, sh::kHeight - 360), 900, 360};
}

TEST_P(KindPages, EveryValueStartsInsideItsFieldsWindow) {
    struct Spot {
        PlacedValue value;
        sh::Box box;
        sh::Box window;
    };
    const Spot spots[] = {{kPlaceCode, sh::kCode, Window(200, 50)},          {kPlaceDate, sh::kDate, Window(1888, 168)},
                          {kPlaceNumber, sh::kNumber, Window(1650, 50)},     {kPlaceBuyerId, sh::kBuyerId, Window(400, 300)},
                          {kPlaceAmount, sh::kAmount, Window(1500, 1000)},   {kPlaceTax, sh::kTax, Window(2200, 1000)},
                          {kPlaceSellerId, sh::kSellerId, Window(400, 1158)}};
    for (unsigned seed = 1; seed <= 40; ++seed) {
        const InvoicePage page = MakeKindPage(GetParam(), seed, Options());
        for (const Spot& s : spots) {
            const Offset o = page.look.placed[s.value];
            const int x = s.box.x + page.look.printOffsetX + o.x, y = s.box.y + page.look.printOffsetY + o.y;
            EXPECT_TRUE(x >= s.window.x && x < s.window.Right() && y >= s.window.y && y + s.box.height <= s.window.Bottom())
                << "seed " << seed << " value " << s.value << " at " << x << "," << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, KindPages, ::testing::ValuesIn(KindNames()), ParamName);

// What a kind does to the page shows on the drawn image.
struct DamageCase {
    const char* kind;
    std::function<bool(const platform::image::GreyImage&)> shows;
    const char* what;
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.kind; }

int Dark(const platform::image::GreyImage& g, int x0, int y0, int x1, int y1, int below = 100) {
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(g.height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(g.width, x1); ++x) n += g.pixels[static_cast<std::size_t>(y) * g.width + x] < below;
    return n;
}

double Mean(const platform::image::GreyImage& g) {
    double sum = 0;
    for (std::uint8_t p : g.pixels) sum += p;
    return sum / static_cast<double>(g.pixels.size());
}

bool OnlyBlackAndWhite(const platform::image::GreyImage& g) {
    return std::all_of(g.pixels.begin(), g.pixels.end(), [](std::uint8_t p) { return p == 0 || p == 255; });
}

class Damage : public ::testing::TestWithParam<DamageCase> {
protected:
    testsupport::TempDir dir;
};

TEST_P(Damage, ShowsOnThePage) {
    KindOptions options;
    options.codes = false;
    for (unsigned seed : {3u, 4u}) {
        const std::string path = dir.Path() + "/page.tif";
        std::string error;
        ASSERT_TRUE(WriteKindPage(MakeKindPage(GetParam().kind, seed, options), GetParam().kind, path, error)) << error;
        platform::image::GreyImage g;
        ASSERT_TRUE(platform::image::LoadGreyImage(path, g, error)) << error;
        EXPECT_TRUE(GetParam().shows(g)) << GetParam().what << ", seed " << seed;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, Damage,
    ::testing::Values(
        // Rows of the sheet 30 pixels high around a long rule, across a part of the frame where only the
        // rule is drawn (a skew of the sheet moves a rule's ends by a few pixels).
        DamageCase{"clean", [](const auto& g) { return Dark(g, 300, 985, 1000, 1016) > 2000; }, "the totals rule is printed"},
        DamageCase{"light-form",
                   [](const auto& g) { return OnlyBlackAndWhite(g) && Dark(g, 300, 985, 1000, 1016) < 50; },
                   "1-bit without the light form's totals rule"},
        DamageCase{"one-bit", OnlyBlackAndWhite, "only black and white"},
        DamageCase{"upside-down",
                   [](const auto& g) { return Dark(g, 300, 1124, 1000, 1155) > 2000 && Dark(g, 300, 245, 1000, 276) < 500; },
                   "the frame's top rule stands at the bottom"},
        DamageCase{"dpi-200", [](const auto& g) { return g.width == 1890 && g.height == 1102; }, "1890 x 1102 pixels"},
        DamageCase{"dpi-300", [](const auto& g) { return g.width == 2835 && g.height == 1654; }, "2835 x 1654 pixels"},
        DamageCase{"photocopy", [](const auto& g) { return Mean(g) < 235; }, "a grey ground"},
        DamageCase{"salt-pepper", [](const auto& g) { return Dark(g, 1400, 700, 2200, 950, 1) > 500; },
                   "black pixels in the empty goods area"}),
    [](const auto& info) {
        std::string name;
        for (const char* c = info.param.kind; *c != '\0'; ++c) name += *c == '-' ? '_' : *c;
        return name;
    });

// --- the truth files ------------------------------------------------------------------------------------

TEST(TruthFile, ReadsBackWhatWasWrittenForEveryKindOfCipher) {
    for (unsigned seed = 1; seed <= 24; ++seed) {
        const PageTruth t = TruthOf(MakeKindPage("clean", seed, KindOptions{}), "clean");
        PageTruth back;
        std::string error;
        ASSERT_TRUE(ParseTruth(FormatTruth(t), back, error)) << error;
        EXPECT_EQ(FormatTruth(back), FormatTruth(t));
        EXPECT_EQ(back.antiCounterfeit, t.antiCounterfeit);
        EXPECT_EQ(back.cipherArea, t.cipherArea);
    }
}

TEST(TruthFile, RefusesMalformedText) {
    const std::string fields = "code=1100192130\nnumber=00000001\ndate=260101\nbuyer_id=123456789012345\n"
                               "seller_id=123456789012345\namount=1.00\ntax=0.13\n";
    struct Case {
        const char* name;
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        {"no equals sign", fields + "cipher\n", "no \"=\""},
        {"unknown key", fields + "colour=red\n", "unknown key"},
        {"repeated key", fields + "code=1100192130\n", "repeats"},
        {"missing field", "code=1100192130\n", "no number"},
        {"short cipher area", fields + "cipher_area=00ff\n", "not 880"},
        {"cipher area not hex", fields + "cipher_area=" + std::string(879, '0') + "g\n", "hexadecimal"},
    };
    for (const Case& c : cases) {
        PageTruth t;
        std::string error;
        EXPECT_FALSE(ParseTruth(c.text, t, error)) << c.name;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
    }
    PageTruth t;
    std::string error;
    ASSERT_TRUE(ParseTruth("# drawn by hand\r\n\r\n" + fields, t, error)) << error;
    EXPECT_EQ(t.kind, "folder");
    EXPECT_EQ(t.code, "1100192130");
    EXPECT_EQ(TruthPathOf("/x/a.b/A0001.tif"), "/x/a.b/A0001.truth");
    EXPECT_EQ(TruthPathOf("/x/a.b/A0001"), "/x/a.b/A0001.truth");
}

// --- the score ---------------------------------------------------------------------------------------

// An engine whose printed reading the test sets (the page itself stays unread).
class SetReadingEngine : public rec::DefaultRecognitionEngine {
public:
    rec::SheetReading next;
    int status = rec::kRecognised;

protected:
    int ReadPrinted(const platform::image::GreyImage&, const std::string&, int& kind, rec::SheetReading& reading,
                    std::string& error) override {
        kind = 0;
        reading = next;
        error = status == rec::kRecognised ? "" : "no form";
        return status;
    }
};

TEST(Score, SortsEachFieldByValueAndDoubt) {
    testsupport::TempDir dir;
    const std::string blank = dir.Path() + "/blank.png";
    ASSERT_EQ(testsupport::RunCommand("convert -size 600x350 xc:white " + blank).exitCode, 0);
    PageTruth truth;
    truth.kind = "made";
    truth.cipher = "0123", truth.code = "1100192130", truth.number = "00000001", truth.date = "260101";
    truth.buyerId = "123456789012345", truth.sellerId = "543210987654321", truth.amount = "1.00", truth.tax = "0.13";
    SetReadingEngine engine;
    auto set = [&](int i, const std::string& value, bool doubtful) {
        rec::FieldAt(engine.next, i) = rec::FieldReading{value, 90, doubtful};
    };
    set(rec::kFieldCipher, "0123", false);         // exact, sure
    set(rec::kFieldCode, "1100192130", true);      // exact, doubtful
    set(rec::kFieldNumber, "00000007", false);     // wrong, sure
    set(rec::kFieldDate, "260107", true);          // wrong, doubtful
    set(rec::kFieldBuyerId, "123456789012345", false);
    set(rec::kFieldSellerId, "", false);            // nothing read, passed as sure: wrong
    set(rec::kFieldAmount, "1.00", false);
    set(rec::kFieldTax, "0.13", false);
    const PageScore s = ScorePage(engine, blank, truth);
    const Verdict expected[] = {Verdict::kExactSure, Verdict::kDoubtful, Verdict::kWrongSure, Verdict::kDoubtful,
                                Verdict::kExactSure, Verdict::kWrongSure, Verdict::kExactSure, Verdict::kExactSure};
    for (int i = 0; i < kScoredFields; ++i) EXPECT_EQ(s.fields[static_cast<std::size_t>(i)].verdict, expected[i]) << rec::FieldName(i);
    EXPECT_FALSE(s.AllExactSure());
    EXPECT_EQ(s.fields[rec::kFieldNumber].read, "00000007");

    engine.status = rec::kNoForm;
    const PageScore failed = ScorePage(engine, blank, truth);
    EXPECT_EQ(failed.Count(Verdict::kFailure), kScoredFields);

    ScoreTable table;
    table.Add(s, truth);
    table.Add(failed, truth);
    EXPECT_EQ(table.WrongSure(), 2);
    EXPECT_EQ(table.WrongSure("other"), 0);
    const std::string lines = table.WrongSureLines();
    EXPECT_NE(lines.find("number read \"00000007\" printed \"00000001\""), std::string::npos) << lines;
    const std::string text = table.Format({"made"});
    EXPECT_NE(text.find("| made | 2 | 0 | 1 | 2 | 1 / 0 / 0 | 0 / 1 / 0 | 0 / 0 / 1 |"), std::string::npos) << text;
    EXPECT_NE(text.find("| number | 0 | 0 | 1 | 1 |"), std::string::npos) << text;
}

// --- the engine on the sample ------------------------------------------------------------------------

class RealEngine : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        rec::EngineOptions options;
        options.mapPath = [](const std::string& p) { return p; };
        options.cipherCheck = [](const std::string& c) { return velto::scan::CheckCipherText(c) == 1; };
        engine = new rec::DefaultRecognitionEngine(options);
    }
    static void TearDownTestSuite() {
        delete engine;
        engine = nullptr;
    }
    static rec::DefaultRecognitionEngine* engine;
    testsupport::TempDir dir;
};

rec::DefaultRecognitionEngine* RealEngine::engine = nullptr;

class EngineOnKinds : public RealEngine, public ::testing::WithParamInterface<std::string> {};

TEST_P(EngineOnKinds, PassesNoWrongValueAsSure) {
    const std::string& kind = GetParam();
    ScoreTable table;
    std::vector<std::pair<unsigned, KindOptions>> seeds;
    for (unsigned seed : kSampleSeeds) seeds.emplace_back(seed, Options());
    for (const Finding& f : kFindings)
        if (kind == f.kind) {
            KindOptions options = Options();
            if (f.drawnOn.ok()) options.today = f.drawnOn;
            seeds.emplace_back(f.seed, options);
        }
    for (const auto& [seed, options] : seeds) {
        const InvoicePage page = MakeKindPage(kind, seed, options);
        const std::string path = dir.Path() + "/" + kind + "-" + std::to_string(seed) + ".tif";
        std::string error;
        ASSERT_TRUE(WriteKindPage(page, kind, path, error)) << error;
        const PageScore score = ScorePage(*engine, path, TruthOf(page, kind));
        if (kind == "clean") {
            EXPECT_EQ(score.result, rec::kRecognised) << "a clean page is read: " << score.error;
        }
        table.Add(score, TruthOf(page, kind));
    }
    if (kNotYetHeld.count(kind) != 0) {
        if (table.WrongSure() > 0) GTEST_SKIP() << "not yet held:\n" << table.WrongSureLines();
        return;
    }
    EXPECT_EQ(table.WrongSure(), 0) << table.WrongSureLines();
}

INSTANTIATE_TEST_SUITE_P(Kinds, EngineOnKinds, ::testing::ValuesIn(KindNames()), ParamName);

// An invoice years old (its year two or more from this one, for any day the test runs on) leaves its
// date to the operator whatever a rule through its digits did to them: no reading may make the year
// near. Print-shift 63535: a rule runs through the year's last 0, which a reading of that digit alone
// may take for the 6 of this year, a year the calendar would seem to confirm.
TEST_F(RealEngine, LeavesTheDateOfAnInvoiceYearsOldToTheOperator) {
    KindOptions options = Options();
    options.today = std::chrono::year{2020} / 12 / 20;
    for (const auto& [kind, seed] :
         {std::pair{"print-shift", 63535u}, std::pair{"print-shift", 9001u}, std::pair{"placed", 9001u}}) {
        const InvoicePage page = MakeKindPage(kind, seed, options);
        const std::string path = dir.Path() + "/" + kind + "-" + std::to_string(seed) + ".tif";
        std::string error;
        ASSERT_TRUE(WriteKindPage(page, kind, path, error)) << error;
        const PageScore score = ScorePage(*engine, path, TruthOf(page, kind));
        EXPECT_EQ(score.fields[rec::kFieldDate].verdict, Verdict::kDoubtful)
            << kind << " " << seed << " date read \"" << score.fields[rec::kFieldDate].read << "\"";
    }
}

// Pages of the second drawer (other code, renderer, fonts and layout jitter) hold the same way.
TEST_F(RealEngine, PassesNoWrongValueAsSureOnPagesOfAnotherDrawer) {
    if (testsupport::RunCommand("/usr/bin/python3 -c 'import PIL'").exitCode != 0) GTEST_SKIP() << "python3-pil is not installed";
    const std::string drawer = "/usr/bin/python3 " + testsupport::SourceDir() + "/tests/support/pages/draw_pages.py ";
    const auto sample = testsupport::RunCommand(drawer + dir.Path() + "/sample 2 --seed 9001");
    ASSERT_EQ(sample.exitCode, 0) << sample.out;
    std::vector<std::string> stems = {dir.Path() + "/sample/A0001", dir.Path() + "/sample/A0002"};
    for (const unsigned page : kSecondDrawerFindingPages) {
        const auto finding = testsupport::RunCommand(drawer + dir.Path() + "/finding 1 --seed " + std::to_string(kSecondDrawerFindingSeed) +
                                                     " --first " + std::to_string(page));
        ASSERT_EQ(finding.exitCode, 0) << finding.out;
        const std::string number = std::to_string(page);
        stems.push_back(dir.Path() + "/finding/A" + std::string(number.size() < 4 ? 4 - number.size() : 0, '0') + number);
    }
    ScoreTable table;
    for (const std::string& stem : stems) {
        PageTruth truth;
        std::string error;
        ASSERT_TRUE(ParseTruth(testsupport::RunCommand("cat " + stem + ".truth").out, truth, error)) << error;
        const PageScore score = ScorePage(*engine, stem + ".png", truth);
        EXPECT_EQ(score.result, rec::kRecognised) << score.error;
        table.Add(score, truth);
    }
    if (kNotYetHeld.count("second-drawer") != 0) {
        if (table.WrongSure() > 0) GTEST_SKIP() << "not yet held:\n" << table.WrongSureLines();
        return;
    }
    EXPECT_EQ(table.WrongSure(), 0) << table.WrongSureLines();
}

}  // namespace
