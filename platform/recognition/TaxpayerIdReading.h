// A taxpayer number read wrong in its line: the line's reader weighs each glyph by its neighbours and
// can drop a narrow character between two wide ones, read one twice, or take a letter for a digit of
// nearly its shape (a Q for a 0). Its cells (connected components, one per printed character) read
// apart give the number by another method; that reading replaces the line's only where every
// character of it is confirmed a second time, independently: by the line's reading of the same cell,
// or by the cell's glyph matching the glyphs of its symbol read surely on the same page (the number's
// own agreed characters, the other number and the sums, printed in the same face and size).
#pragma once

#include <string>
#include <vector>

#include "platform/recognition/FieldConfirmation.h"

namespace platform::recognition {

// The line's symbols placed in the cells (left to right): each cell's symbol where exactly one symbol
// of the line has its middle in it, and that symbol's confidence; "" and 0 elsewhere (a character the
// line dropped, or read as two).
struct SymbolsInCells {
    std::vector<std::string> symbols;
    std::vector<int> confidence;
};
SymbolsInCells PlaceSymbols(const std::vector<InkBlob>& cells, const std::vector<Symbol>& line);

// A character that noise broke in two (white flecks across a stroke: an M's last stem apart from the
// rest, a K's arms from its stem) leaves its number one cell more than the line read characters. The
// cells with the two parts joined, where exactly one pair of neighbouring cells could be one
// character: both of the characters' height, touching, together no wider than the widest other cell,
// and every symbol of the line then standing alone in its own cell. Empty where there is no such
// pair or more than one.
std::vector<InkBlob> BrokenCharacterJoined(const std::vector<InkBlob>& cells, const std::vector<Symbol>& line);

// A toner fleck or a clump of noise between two characters, too large to pass for dust, leaves its
// number one cell more than the line read characters as well. The cells without it, where exactly
// one cell is no taller and no wider than a third of the characters' height and every symbol of the
// line then stands alone in its own cell. Empty otherwise.
std::vector<InkBlob> StrayFleckDropped(const std::vector<InkBlob>& cells, const std::vector<Symbol>& line);

// The cells without the one blob among them no taller and no wider than a third of the characters'
// height (a dot of noise: no character of a taxpayer number is that small), whatever the line read;
// as they are where there is no such blob or more than one.
std::vector<InkBlob> DotLeftOut(const std::vector<InkBlob>& cells);

// A thin face that a threshold broke into many pieces (a W's strokes apart, a T's bar ends apart from
// its stem, a P's bowl from its stem) leaves its number more cells than the line read characters. The
// pieces under each of the line's symbols (each piece's middle within the symbol's box) joined into
// one cell, where each join is a character's fragments and never two characters: each symbol holds
// ink; a symbol's pieces touch one another in a chain (their boxes a pixel apart at most), but
// for dots of noise (no taller and no wider than a third of the characters' height), which are left
// out; at most one of them is a character by itself (of the characters' height and near a whole
// character's width); and the joined cell is of the characters' height and no wider than the widest
// character standing whole in a cell of its own. A dot of noise under no symbol is left out, a larger
// blob there refuses the join. Empty where any of that fails, or no piece was joined.
std::vector<InkBlob> FragmentsJoined(const std::vector<InkBlob>& cells, const std::vector<Symbol>& line);

// The cells the reading apart left unsure (none read there, more than one, or one under the bar) read
// once more each alone on clean paper, at most `most` of them: a cell so read above the bar takes that
// reading in `apart`. A value with more unsure cells stays as it is.
void ReadUnsureCellsAgain(tesseract::TessBaseAPI& api, const PageText& text, const std::vector<InkBlob>& cells, const char* whitelist,
                          CellsReading& apart, std::size_t most = 4);

// The one cell of an 18-character number that its line read confidently as another symbol than its
// cells read apart, where the reading apart holds the check and every other cell stands alone under
// one symbol of the line read alike by both, confidently: the line's reading differs from the cells'
// in that character alone and so fails the check, which catches any one character changed. Its
// index; `cells.size()` where there is no such cell, or more than one.
std::size_t LineRefutedByTheCheckIn(const std::vector<InkBlob>& cells, const std::vector<Symbol>& line, const CellsReading& apart);

// A number taken from its cells against its line (TaxpayerIdFromCells) and read once more on its line
// by the same reader (a photocopy's third reading) may read there again as its line did: in the cells
// taken against the line, settled by their glyphs or a Q's tail, the reader's leaning is no new
// witness. Whether `again` (one symbol per cell) is `id` but in cells where it is the line's confident
// first reading (`lineRead`, "" where the line read none confidently) and `id` was taken against it;
// those cells are then out of the third reading's question (`inQuestion` cleared there).
bool AgainAsItsLineRead(const std::string& again, const std::string& id, const std::vector<std::string>& lineRead,
                        std::vector<bool>& inQuestion);

// A photocopy's third reading of a number whose check character holds (`id`, 18 characters) may read
// one character otherwise where the fleck that misled it lies beside or inside that character alone
// (a Q's tail taken for noise, a J's hook closed into a 3): the two readings that agreed, and the check
// over them, stand against it, and a fleck that changed the character for them would have broken the
// check but for one change in 31. Whether `again` is `id` but in exactly one character; that character
// is then put in question (`inQuestion` set there, one flag per character), so that its glyph must look
// like the page's others read as its symbol, or be the one character the check leaves open.
bool OneCharacterReadOtherwise(const std::string& again, const std::string& id, std::vector<bool>& inQuestion);

// A photocopy's third reading of a number may take a 0 for a Q where a fleck of toner clings to the
// ring's foot or lies inside it, though both readings that agreed gave the 0 and the ring reaches no
// lower than the number's other characters: a Q's tail there would reach below the line. Whether
// `again` is `id` (one character per cell of `cells`) but in cells where `id` reads 0 and `again` Q,
// at least one and at most two, and `id` fits its cells (no cell read as neither Q nor J reaches below
// the line); those cells are then put in question (`inQuestion` set there, one flag per character),
// so that each glyph must be a print of the page's 0s as close as only prints of one 0 come
// (`kSameZero`), or be the one character the check leaves open. A number whose check holds, read
// otherwise in one character alone, is OneCharacterReadOtherwise's.
bool ZerosReadAsQ(const std::vector<InkBlob>& cells, const std::string& again, const std::string& id, std::vector<bool>& inQuestion);

// A photocopy's third reading of a number that read another count of characters than the number has
// (a Q's tail read as a 0 of its own, a stroke of an L read as a second L, a 0 with a fleck on it
// dropped) placed in the number's cells: a cell holding exactly one of its symbols, `id`'s symbol
// there, keeps that symbol's question (`againInQuestion`, one flag per symbol of `again`); a cell
// holding none of them or several is put in question, so that its glyph must settle it as any
// character in question is settled. Whether every symbol of `again` stands in a cell, no cell reads
// another symbol than `id`'s, and at most two cells are so put in question; `inQuestion` (one flag
// per cell) is set only then.
bool AgainPlacedInCells(const std::vector<InkBlob>& cells, const std::vector<Symbol>& again, const std::vector<bool>& againInQuestion,
                        const std::string& id, std::vector<bool>& inQuestion);

// On a photocopy a fleck of toner clinging to a character's foot makes its cell reach below the line
// as a Q's or a J's tail does. The one cell of a number (`id`, one character per cell) that reaches
// below the line its others stand on while read as neither a Q nor a J, where its line (`line`) and
// its cells read apart (`apart`) both give it that symbol confidently, alone in its cell: where the
// check holds, it is the one cell the check settles. `cells.size()` where no cell or more than one so
// reaches, or the readings leave it in question.
std::size_t FootBelowLineAlone(const std::vector<InkBlob>& cells, const std::string& id, const std::vector<Symbol>& line,
                               const CellsReading& apart);

// The taxpayer number the cells read apart (`apart`) give instead of the line's reading (`line`):
// only an 18-character number whose check character holds, or one of 20, both with the six digits of
// a division near their start (an 18-character number may mix the two readings: in the few cells
// where the line read another symbol confidently, the line's symbol, and in one the line did not
// read, the symbol the check names; each cell so taken against the reading apart matched by its
// glyph to that symbol or, where the check alone names it and the glyph is matched to none, told by
// its own shape from the symbol read apart, as the page's only Q is by its tail joined to its ring
// below the line; and only one such mix confirmed), each character read apart above the bar, standing on the line as its
// symbol does and looking like the number's other glyphs of its symbol; and each character either
// read alike by the line (above the bar, or under it where its glyph matches no other symbol), or matched by its glyph to that symbol among the page's sure
// glyphs (`fellows` and the agreed characters) and not to the line's symbol there, or, a Q, reaching
// below the line with its tail as nothing else of the alphabet but a J does. Of an 18-character
// number one character the line did not read (dropped, or read under the bar) may stay unmatched: the
// check character, over the other seventeen confirmed twice, leaves it the one symbol read apart. So
// may one the line read confidently as its look-alike (a J as a 3 or a U), where the glyph's shape
// confirms the symbol read apart and refutes the line's and the glyph looks like the number's other
// glyphs of its symbol (one such cell at most). So may two, where no pair of look-alikes misread in
// them (nor the symbols the readings saw there) keeps the check holding (CheckSettlesTwo): both
// cells' glyphs then matched to no other symbol.
// A number of 20, without a check, takes no character against one the line read above the bar, but
// for at most two whose glyphs are a third witness: a print of the page's sure glyphs of their symbol
// (the number's agreed characters among them), or a shape that tells them from the line's symbol,
// where no stroke lost or dot of noise gained could have made the line's symbol look so (a Q's tail lost
// into a 0, an E's foot into an F, a J's hook closed into a U). A glyph the only one of its symbol on
// the page, which looks like no other symbol's glyphs, has no print to match: its shape alone does.
// Both readings may take a 0 of a face that marks its zeros (a dot or a slash inside the ring) for a Q:
// a cell read Q by either, with ink at its centre (a Q's ring is hollow in every face) and no tail
// below the line, may be a 0 in the number, against both readings where its glyph matches the
// page's 0s and, without a check character, looks like the number's other zeros or is a print of a
// sure one.
// "" where it is not so confirmed, or where it is the line's reading itself. `leftToTheCheck`, where
// given, takes the cells of the number taken that stand on its check character alone (none where the
// check settled none).
std::string TaxpayerIdFromCells(const platform::image::GreyImage& page, const std::vector<InkBlob>& cells, const std::vector<Symbol>& line,
                                const CellsReading& apart, const std::vector<ValueGlyphs>& fellows,
                                std::vector<std::size_t>* leftToTheCheck = nullptr);

// A copy of the page with the noise in a number's cells cleaned away: within each cell's box, a dot
// of ink apart from the glyph, no more than a hundredth of the characters' height squared (far smaller
// than any stroke, or a 0's inner dot), is made paper, and a pinhole of paper that small in a stroke
// made ink: so that a fleck of salt and pepper noise, or of a photocopy's toner, is not taken for a
// mark of the glyph itself.
platform::image::GreyImage CellsWithoutFlecks(const platform::image::GreyImage& page, const std::vector<InkBlob>& cells);

// A number still unconfirmed from its cells (TaxpayerIdFromCells gave nothing) whose reading apart
// left cells unsure is read apart once more on a copy of the page with the flecks in its cells
// cleaned away (CellsWithoutFlecks), its cells left unsure there read alone, and taken from that
// reading only as TaxpayerIdFromCells confirms it, its glyphs matched on the page itself; `again`
// takes that reading, and `leftToTheCheck` (where given) the cells left to the check character as
// TaxpayerIdFromCells gives them. "" where the reading apart was sure in every cell, or nothing is so
// confirmed.
std::string TaxpayerIdFromFleckFreeCells(tesseract::TessBaseAPI& api, const PageText& text, const std::vector<InkBlob>& cells,
                                         const std::vector<Symbol>& line, const CellsReading& apart, const char* whitelist,
                                         const std::vector<ValueGlyphs>& fellows, CellsReading& again,
                                         std::vector<std::size_t>* leftToTheCheck = nullptr);

}  // namespace platform::recognition
