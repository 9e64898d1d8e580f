/*
 * Holds the rules of the cipher text editor as functions without state: which keys a row accepts,
 * how a character enters its text, and how cells, pixels and caret positions map to each other. A
 * cell is a single number, row times row length plus column, and the functions that split or build
 * it need the same positive row length. Key presses yield an action for the caller to carry out,
 * key releases the next cell or focus target. Colouring and scaling of recognised glyphs complete
 * the picture side.
 */
#include "velto/scan/edit/CipherCells.h"

#include <algorithm>

namespace velto::scan::edit {

namespace {
constexpr char kAlphabet[] = "0123456789+-*/<>";
constexpr char kEnter = 13, kBackspace = 8;
}  // namespace

bool IsCipherChar(char c) { return c != 0 && std::string_view(kAlphabet).find(c) != std::string_view::npos; }

// The 0 returned for an index outside 0 to 15 is refused by IsCipherChar, so PutCipherChar leaves
// the row unchanged for it.
char MenuCipherChar(int k) { return k >= 0 && k < 16 ? kAlphabet[k] : 0; }

// Enter in an unfinished row turns into '<'; only in a full row is it left to the key release,
// which moves on. Look-alike keys are replaced before the alphabet check, so '.' is typed as '>'
// while a letter is dropped.
RowKeyPress CipherRowKeyPress(char key, int rowTextLength, int rowLength) {
    if (key == kEnter) {
        if (rowTextLength < rowLength) return {RowKeyPress::PassToEditor, '<'};
        return {RowKeyPress::LeaveForRelease, 0};
    }
    if (key == kBackspace) return {RowKeyPress::PassToEditor, key};
    switch (key) {
    case '.':
    case '[': key = '>'; break;
    case ',':
    case ']': key = '<'; break;
    case '=': key = '+'; break;
    default: break;
    }
    if (!IsCipherChar(key)) return {RowKeyPress::Drop, 0};
    return {RowKeyPress::Type, key};
}

// A short row grows and a full one is overwritten, so the text never gets longer than the row.
// With room left, '+' at 1 turns "12" into "1+2"; a position past the end appends. In a full row
// such a position changes nothing.
std::string PutCipherChar(std::string_view row, char ch, int k, int rowLength) {
    std::string text(row);
    if (!IsCipherChar(ch) || k < 0) return text;
    const auto at = static_cast<std::size_t>(k);
    if (static_cast<int>(text.size()) < rowLength) {
        text.insert(std::min(at, text.size()), 1, ch);
    } else if (at < text.size()) {
        text[at] = ch;
    }
    return text;
}

CellSize CellSizeOfStyle(int style) { return style == 1 ? CellSize{21, 52} : CellSize{14, 35}; }
PanelSize EditorPanelOfStyle(int style) { return style == 1 ? PanelSize{456, 228} : PanelSize{360, 158}; }

// With 21 characters a row and 14 by 35 cells, cell 23 is row 1, column 2, framed from (33, 37) to
// (48, 65).
Rect CellFrame(int p, int rowLength, CellSize cell) {
    const int r = p / rowLength, k = p % rowLength;
    const int left = k * cell.cw + 5, top = r * cell.ch + 2;
    return {left, top, left + cell.cw + 1, top + cell.ch - 7};
}

Rect CharacterBox(int row, int column, CellSize cell) {
    const int left = column * cell.cw + 6, top = row * cell.ch + 3;
    return {left, top, left + cell.cw, top + cell.ch};
}

// Takes off the same 6 and 3 pixel margins that CharacterBox adds. The far edges count as inside,
// so row and column are clamped afterwards. A click beyond the text lands on the first free cell,
// or on the last cell of a full row.
int CellAtPicturePoint(int x, int y, CellSize cell, int rowLength, const int rowTextLengths[kCipherRows]) {
    x -= 6;
    y -= 3;
    if (x < 0 || x > cell.cw * rowLength || y < 0 || y > kCipherRows * cell.ch) return -1;
    int column = x / cell.cw;
    const int row = std::min(y / cell.ch, kCipherRows - 1);
    column = std::min({column, rowTextLengths[row], rowLength - 1});
    return row * rowLength + column;
}

// Nine pixels make one column: x = 20 gives 23 / 9 = column 2. The result stops at the first free
// cell.
int CellAtRowClick(int row, int x, int rowTextLength, int rowLength) {
    int column = std::max(0, (x + 3) / 9);
    column = std::min({column, rowTextLength, rowLength - 1});
    return row * rowLength + column;
}

// The caret stands between characters, so at the end of a full row, or with a selection, the cell
// before it is meant. With 21 a row, caret 21 in row 1 gives 20 + 21 = 41.
int CellFollowingCaret(int row, int caret, bool hasSelection, int rowLength) {
    int p = caret;
    if (p >= rowLength || hasSelection) --p;
    if (p < 0) p = 0;
    return p + row * rowLength;
}

// Vertical moves add or subtract one row length, keeping the column; the first and last rows hand
// the focus to the neighbouring fields instead. Other keys return the default result.
RowKeyRelease CipherRowKeyRelease(int row, RowKey key, int currentCell, int rowLength) {
    switch (key) {
    case RowKey::EnterFull:
    case RowKey::Down:
    case RowKey::Space:
        if (row == 3) return {RowKeyRelease::FocusAmount, -1};
        return {RowKeyRelease::Cell, currentCell + rowLength};
    case RowKey::Up:
        if (row == 0) return {RowKeyRelease::FocusBuyerId, -1};
        return {RowKeyRelease::Cell, currentCell - rowLength};
    case RowKey::Backspace:
    case RowKey::Home:
    case RowKey::End:
    case RowKey::Left:
    case RowKey::Right: return {RowKeyRelease::FollowCaret, -1};
    case RowKey::Other: break;
    }
    return {};
}

TypeStep TypeCipherStep(int current, int rowLength) {
    TypeStep s;
    if (current < 0) return s;
    const int r = current / rowLength, k = current % rowLength;
    if (r >= 0 && r < kCipherRows) {
        s.row = r;
        s.column = k;
    }
    s.next = current + 1;
    return s;
}

// A confidence above 5 is shown in the normal colour only when the accept flag is set too.
CharColour ConfidenceColour(int confidence, int acceptFlag) {
    if (confidence <= 1) return CharColour::Red;
    if (confidence <= 5) return CharColour::Maroon;
    return acceptFlag != 0 ? CharColour::WindowText : CharColour::Maroon;
}

// The 21 by 52 steps are the cell size of style 1, so the position fits only that style. A bitmap
// that does not fit gives the default, empty result.
ScaledGlyph ScaleGlyph(const GlyphRecord& glyph, int row, int column) {
    ScaledGlyph out;
    if (!glyph.BitmapFits()) return out;
    const int gw = glyph.Width(), gh = glyph.Height();
    const int LH = kGlyphLineHeight;
    const int L = column * 21 + 6, T = row * 52 + LH + 3;
    const int w = 20, h = 52 - 9 - LH;
    // A glyph at least two pixels narrower than the box keeps its width and is centred: width 10
    // gives an offset of 5. Others are scaled to the full 20, so 19 is stretched and 30 shrunk.
    int dx = (w - gw) / 2, tw = w;
    if (dx < 0) dx = 0;
    else if (dx > 0) tw = gw;
    int dy = (h - LH - gh) / 2, th = h;
    if (dy < 0) dy = 0;
    else if (dy > 0) th = gh;
    // A minus sign is a short stroke; it sits in the middle of the cell, not at its top.
    if (glyph.Character() == '-' && gh < h / 2) dy += (h - gh) / 2;
    out.left = L + dx;
    out.top = T + dy;
    out.width = tw;
    out.height = th;
    out.ink.assign(static_cast<std::size_t>(tw) * static_cast<std::size_t>(th), false);
    // Nearest-neighbour accumulation: each source row emits target rows while the accumulator holds
    // at least one source height; within a row the same along the width.
    int ty = 0, accY = 0;
    // Every target pixel is written once. Shrinking 30 columns to 20, the accumulator runs 20, 40,
    // 30, so the second and third of each three source columns are kept.
    for (int sy = 0; sy < gh && ty < th; ++sy) {
        accY += th;
        while (accY >= gh && ty < th) {
            accY -= gh;
            int tx = 0, accX = 0;
            for (int sx = 0; sx < gw && tx < tw; ++sx) {
                accX += tw;
                const bool ink = glyph.Ink(sx, sy);
                while (accX >= gw && tx < tw) {
                    accX -= gw;
                    out.ink[static_cast<std::size_t>(ty) * static_cast<std::size_t>(tw) + static_cast<std::size_t>(tx)] = ink;
                    ++tx;
                }
            }
            ++ty;
        }
    }
    return out;
}

}  // namespace velto::scan::edit
