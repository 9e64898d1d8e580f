// The cipher editor's cells: the sixteen-character alphabet, what a key typed into a cipher row
// becomes, inserting into a short row and replacing in a full one, the cell grid of the two editor
// styles, which cell a click or the caret names, where the row keys move, the colour of a character
// by the engine's confidence, and the scaling of a scanned glyph into its cell.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "velto/records/ScanRecords.h"

namespace velto::scan::edit {

inline constexpr int kCipherRows = 4;
inline constexpr int kMaxCipherCell = 111;  // four rows of at most 28

bool IsCipherChar(char c);
// The character of context-menu item k (0..15): digits, then + - * / < >.
char MenuCipherChar(int k);

// What a key pressed in a cipher row does.
struct RowKeyPress {
    enum Kind { Drop, Type, PassToEditor, LeaveForRelease } kind = Drop;
    char ch = 0;  // the character typed (Type) or passed on (PassToEditor)
};
// `key` is the typed character (13 for Enter, 8 for Backspace). Enter in a short row becomes "<"
// inserted at the caret by the editor; in a full row it is left to the key-release rule. The keypad's
// "." and "[" give ">", "," and "]" give "<", "=" gives "+"; other characters outside the alphabet
// are dropped.
RowKeyPress CipherRowKeyPress(char key, int rowTextLength, int rowLength);

// The row after putting ch at column k: inserted when the row is shorter than rowLength, else the
// character at k replaced. A character outside the alphabet leaves the row as it is.
std::string PutCipherChar(std::string_view row, char ch, int k, int rowLength);

struct CellSize {
    int cw;
    int ch;
};
// Style 0 (text) 14 x 35, style 1 (glyph) 21 x 52.
CellSize CellSizeOfStyle(int style);
struct PanelSize {
    int width;
    int height;
};
// Style 0: 360 x 158, style 1: 456 x 228.
PanelSize EditorPanelOfStyle(int style);

struct Rect {
    int left, top, right, bottom;
    bool operator==(const Rect&) const = default;
};
// The red frame of cell p.
Rect CellFrame(int p, int rowLength, CellSize cell);
// The rectangle a character is drawn in (left c x cw + 6, top r x ch + 3, cw x ch).
Rect CharacterBox(int row, int column, CellSize cell);

// The cell under a point of the editor picture, -1 outside the grid; a column beyond the row's text
// is lowered to the text length.
int CellAtPicturePoint(int x, int y, CellSize cell, int rowLength, const int rowTextLengths[kCipherRows]);
// The cell of a click at X inside row `row` (characters 9 pixels wide).
int CellAtRowClick(int row, int x, int rowTextLength, int rowLength);
// The cell following the caret after Backspace, Home, End, Left or Right.
int CellFollowingCaret(int row, int caret, bool hasSelection, int rowLength);

// Where a key released in a cipher row goes.
struct RowKeyRelease {
    enum Kind { None, Cell, FocusBuyerId, FocusAmount, FollowCaret } kind = None;
    int cell = -1;
};
enum class RowKey { Other, EnterFull, Down, Space, Up, Backspace, Home, End, Left, Right };
RowKeyRelease CipherRowKeyRelease(int row, RowKey key, int currentCell, int rowLength);

// The cell that typing at `current` writes (row and column) and the one it moves to after.
struct TypeStep {
    int row = -1, column = -1;  // row -1: nothing to write
    int next = -1;
};
TypeStep TypeCipherStep(int current, int rowLength);

enum class CharColour { Red, Maroon, WindowText };
// At most 1 red, 2 to 5 maroon, above 5 window text when the engine accepted the character, else maroon.
CharColour ConfidenceColour(int confidence, int acceptFlag);

// A glyph scaled into its cell of the glyph style: width x height pixels (row-major, true = ink) to
// be drawn at (left, top) of the picture; everything inside the box not ink is the glyph background.
struct ScaledGlyph {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<bool> ink;
};
inline constexpr int kGlyphLineHeight = 16;
// Nothing (width 0) when the record's bitmap does not fit its 2048 bytes.
ScaledGlyph ScaleGlyph(const GlyphRecord& glyph, int row, int column);

}  // namespace velto::scan::edit
