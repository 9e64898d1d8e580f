// The scan window's editing rules as tables: key filters, the field order, the cipher cells (insert,
// replace, clicks, the caret, the row keys), the layout boxes, the display plan of the three cipher
// layouts, the colours by confidence, glyph scaling and the image window's geometry.
#include <gtest/gtest.h>

#include "platform/text/TextCodec.h"
#include "velto/scan/edit/CipherCells.h"
#include "velto/scan/edit/CipherLayout.h"
#include "velto/scan/edit/FieldKeys.h"
#include "velto/scan/edit/ImageGeometry.h"
#include "velto/scan/edit/InvoiceDisplay.h"

using namespace velto::scan;
using namespace velto::scan::edit;

namespace {

TEST(FieldKeys, FiltersAcceptTheirCharactersOnly) {
    struct Case {
        const char* name;
        KeyFilter filter;
        char typed;
        char got;
    } cases[] = {
        {"digit in code", KeyFilter::Digits, '7', '7'},       {"letter in code", KeyFilter::Digits, 'a', 0},
        {"point in code", KeyFilter::Digits, '.', 0},         {"backspace in code", KeyFilter::Digits, 8, 8},
        {"space in code", KeyFilter::Digits, ' ', 0},         {"point in amount", KeyFilter::Amount, '.', '.'},
        {"minus in amount", KeyFilter::Amount, '-', '-'},     {"plus in amount", KeyFilter::Amount, '+', 0},
        {"letter in amount", KeyFilter::Amount, 'e', 0},      {"lowercase a in id", KeyFilter::TaxId, 'a', 'A'},
        {"lowercase z in id", KeyFilter::TaxId, 'z', 'Z'},    {"lowercase i in id", KeyFilter::TaxId, 'i', 0},
        {"lowercase o in id", KeyFilter::TaxId, 'o', 0},      {"uppercase I in id", KeyFilter::TaxId, 'I', 'I'},
        {"uppercase O in id", KeyFilter::TaxId, 'O', 'O'},    {"digit in id", KeyFilter::TaxId, '9', '9'},
        {"dash in id", KeyFilter::TaxId, '-', 0},             {"backspace in id", KeyFilter::TaxId, 8, 8},
        {"anything in a name", KeyFilter::Any, '&', '&'},
    };
    for (const Case& c : cases) EXPECT_EQ(FilterFieldKey(c.filter, c.typed), c.got) << c.name;
}

// Enter, Space and Down step forward, Up steps back, and the ends join: the seller id leads on to
// the code, and Up from the code returns to the seller id. Going up from the amount lands on the
// first cell of the fourth cipher row, so it depends on the row length: 3 x 27 = 81 and 3 x 28 =
// 84.
TEST(FieldKeys, EnterSpaceDownAndUpFollowThePaperInvoice) {
    struct Case {
        Editor from;
        NavKey key;
        int rowLength;
        FieldTarget to;
    } cases[] = {
        {Editor::Code, NavKey::Enter, 21, {Editor::Number}},     {Editor::Number, NavKey::Space, 21, {Editor::Year}},
        {Editor::Year, NavKey::Down, 21, {Editor::Month}},       {Editor::Month, NavKey::Enter, 21, {Editor::Day}},
        {Editor::Day, NavKey::Enter, 21, {Editor::BuyerId}},     {Editor::BuyerId, NavKey::Enter, 27, {Editor::Cipher1, 0}},
        {Editor::Amount, NavKey::Enter, 21, {Editor::Tax}},      {Editor::Tax, NavKey::Enter, 21, {Editor::SellerId}},
        {Editor::SellerId, NavKey::Enter, 21, {Editor::Code}},   {Editor::Code, NavKey::Up, 21, {Editor::SellerId}},
        {Editor::Number, NavKey::Up, 21, {Editor::Code}},        {Editor::Year, NavKey::Up, 21, {Editor::Number}},
        {Editor::Day, NavKey::Up, 21, {Editor::Month}},          {Editor::BuyerId, NavKey::Up, 21, {Editor::Day}},
        {Editor::Amount, NavKey::Up, 27, {Editor::Cipher4, 81}}, {Editor::Amount, NavKey::Up, 28, {Editor::Cipher4, 84}},
        {Editor::Tax, NavKey::Up, 21, {Editor::Amount}},         {Editor::SellerId, NavKey::Up, 21, {Editor::Tax}},
    };
    for (const Case& c : cases) {
        FieldTarget to;
        // ASSERT rather than EXPECT, since the target means nothing when the move was refused.
        ASSERT_TRUE(FieldMove(c.from, c.key, c.rowLength, to)) << EditorName(c.from);
        EXPECT_EQ(to, c.to) << EditorName(c.from);
    }
    FieldTarget to;
    EXPECT_FALSE(FieldMove(Editor::Code, NavKey::Left, 21, to));
    EXPECT_FALSE(FieldMove(Editor::Cipher2, NavKey::Enter, 21, to)) << "cipher rows have their own rules";
    EXPECT_FALSE(FieldMove(Editor::BuyerName, NavKey::Enter, 21, to));
}

// Text that isn't a number becomes empty instead of being repaired, so "1.2.3" and "-" both give
// "". Unfinished but readable forms such as "12." and ".5" stay as typed, and outer spaces are
// cut.
TEST(FieldKeys, AmountTidyingAndCentury) {
    struct Case {
        const char* in;
        const char* out;
    } amounts[] = {{"-", ""}, {"", ""}, {" 12.50 ", "12.50"}, {"12.", "12."}, {".5", ".5"}, {"-3", "-3"},
                   {"1.2.3", ""}, {"1-2", ""}, {".", ""}, {"-.", ""}};
    for (const auto& c : amounts) EXPECT_EQ(TidyAmountText(c.in), c.out) << c.in;
    // A lone "9" already gives 19, so the century is known after the first digit. An empty or
    // unreadable year gives no century at all.
    EXPECT_EQ(CenturyOfYear("9"), "19");
    EXPECT_EQ(CenturyOfYear("95"), "19");
    EXPECT_EQ(CenturyOfYear("19"), "20");
    EXPECT_EQ(CenturyOfYear(""), "");
    EXPECT_EQ(CenturyOfYear("/1"), "");
}

// The point and the brackets stand in for the cipher signs: '.' and '[' give '>', ',' and ']' give
// '<', and '=' gives '+'. Enter depends on how full the row is: at 20 of 21 it goes to the editor
// as '<', at 21 of 21 it is left for the key release, where CipherRowKeyRelease moves the focus.
TEST(CipherCells, RowKeysAndSubstitutions) {
    struct Case {
        const char* name;
        char key;
        int length, rowLength;
        RowKeyPress::Kind kind;
        char ch;
    } cases[] = {
        {"digit", '5', 3, 21, RowKeyPress::Type, '5'},           {"keypad point", '.', 3, 21, RowKeyPress::Type, '>'},
        {"bracket open", '[', 3, 21, RowKeyPress::Type, '>'},    {"comma", ',', 3, 21, RowKeyPress::Type, '<'},
        {"bracket close", ']', 3, 21, RowKeyPress::Type, '<'},   {"equals", '=', 3, 21, RowKeyPress::Type, '+'},
        {"star", '*', 3, 21, RowKeyPress::Type, '*'},            {"ampersand", '&', 3, 21, RowKeyPress::Drop, 0},
        {"parenthesis", '(', 3, 21, RowKeyPress::Drop, 0},       {"letter", 'a', 3, 21, RowKeyPress::Drop, 0},
        {"enter in a short row", 13, 20, 21, RowKeyPress::PassToEditor, '<'},
        {"enter in a full row", 13, 21, 21, RowKeyPress::LeaveForRelease, 0},
        {"backspace", 8, 21, 21, RowKeyPress::PassToEditor, 8},
    };
    for (const Case& c : cases) {
        const RowKeyPress r = CipherRowKeyPress(c.key, c.length, c.rowLength);
        EXPECT_EQ(r.kind, c.kind) << c.name;
        EXPECT_EQ(r.ch, c.ch) << c.name;
    }
    const char menu[] = "0123456789+-*/<>";
    // The menu position is the index into this string: 0 to 9 are the digits, 10 is '+', 11 is '-'
    // and 12 is '*'. The bound of 16 leaves out the terminating zero.
    for (int k = 0; k < 16; ++k) EXPECT_EQ(MenuCipherChar(k), menu[k]);
    EXPECT_EQ(MenuCipherChar(12), '*') << "the item \"&x\"";
}

TEST(CipherCells, InsertInAShortRowReplaceInAFullOne) {
    // The parentheses matter: with braces, 27 and '1' would be taken as two characters instead of
    // a count and a fill.
    const std::string full27(27, '1');
    std::string replaced = full27;
    replaced[3] = '7';
    EXPECT_EQ(PutCipherChar(full27, '7', 3, 27), replaced);
    const std::string row20 = "01234567890123456789";
    // With 20 of 21 cells filled there is room, so '7' goes in at column 3 and the rest moves
    // right. The full row above overwrites column 3 instead and keeps its length of 27.
    EXPECT_EQ(PutCipherChar(row20, '7', 3, 21), "012734567890123456789");
    EXPECT_EQ(PutCipherChar("", '+', 0, 21), "+");
    EXPECT_EQ(PutCipherChar("12", '9', 5, 21), "129") << "beyond the end appends";
    EXPECT_EQ(PutCipherChar("12", 'a', 0, 21), "12") << "outside the alphabet";
}

// A cell number is row x rowLength + column. Cell 20 of 21-character rows is row 0, column 20, and
// cell 111 of 28-character rows is row 3, because 3 x 28 = 84 and 27 remain.
TEST(CipherCells, TypingSteps) {
    EXPECT_EQ(TypeCipherStep(20, 21).row, 0);
    EXPECT_EQ(TypeCipherStep(20, 21).column, 20);
    EXPECT_EQ(TypeCipherStep(20, 21).next, 21) << "the end of row 1 continues in row 2";
    EXPECT_EQ(TypeCipherStep(111, 28).row, 3);
    EXPECT_EQ(TypeCipherStep(111, 28).next, 112) << "outside the grid; the selection ignores it";
    // -1 stands for no cell and needs its own answer, since plain integer division would turn -1 /
    // 21 into row 0.
    EXPECT_EQ(TypeCipherStep(-1, 21).row, -1);
}

TEST(CipherCells, ClicksCaretAndRowReleases) {
    // The first row is short on purpose, so that clicks to the right of its text have something to
    // be limited to.
    const int lengths[4] = {10, 21, 21, 21};
    const CellSize text = CellSizeOfStyle(0);
    EXPECT_EQ(CellAtPicturePoint(6 + 15 * 14, 3 + 5, text, 21, lengths), 10) << "right of a 10-character row: column 10";
    // The picture's cells are 14 wide and 35 high and start at (6, 3). This point lies in column 2
    // of row 1, so the cell is 21 + 2 = 23. The three points after it miss the grid on the left,
    // right and bottom and give -1.
    EXPECT_EQ(CellAtPicturePoint(6 + 2 * 14 + 1, 3 + 35 + 1, text, 21, lengths), 23);
    EXPECT_EQ(CellAtPicturePoint(5, 10, text, 21, lengths), -1);
    EXPECT_EQ(CellAtPicturePoint(6 + 21 * 14 + 1, 10, text, 21, lengths), -1);
    EXPECT_EQ(CellAtPicturePoint(10, 3 + 4 * 35 + 1, text, 21, lengths), -1);
    // Clicks in a row's editor count 9 pixels per character: 36 / 9 is column 4, and row 1 adds
    // 21. In the next line column 15 is cut back to the row's 10 characters.
    EXPECT_EQ(CellAtRowClick(1, 9 * 4, 21, 21), 21 + 4);
    EXPECT_EQ(CellAtRowClick(0, 9 * 15, 10, 21), 10);
    // Row 2 with the caret at 5 is cell 2 x 21 + 5 = 47, and the flag takes one off. A caret
    // behind the last character of a full row, 21, stays on cell 20 instead of slipping into the
    // next row.
    EXPECT_EQ(CellFollowingCaret(2, 5, false, 21), 47);
    EXPECT_EQ(CellFollowingCaret(2, 5, true, 21), 46);
    EXPECT_EQ(CellFollowingCaret(0, 21, false, 21), 20);

    struct Case {
        int row;
        RowKey key;
        RowKeyRelease::Kind kind;
        int cell;
    } cases[] = {
        {0, RowKey::Down, RowKeyRelease::Cell, 5 + 27},      {0, RowKey::Up, RowKeyRelease::FocusBuyerId, -1},
        {1, RowKey::Up, RowKeyRelease::Cell, 5 - 27},        {2, RowKey::Space, RowKeyRelease::Cell, 5 + 27},
        {3, RowKey::EnterFull, RowKeyRelease::FocusAmount, -1}, {3, RowKey::Up, RowKeyRelease::Cell, 5 - 27},
        {1, RowKey::Home, RowKeyRelease::FollowCaret, -1},   {1, RowKey::Other, RowKeyRelease::None, -1},
    };
    // Cell 5 is passed for whichever row is tested, so moves are plain steps of one row length:
    // Down gives 32 and Up gives -22. The row decides just where the grid ends, with Up in row 0
    // going to the buyer id and a full Enter in row 3 to the amount.
    for (const Case& c : cases) {
        const RowKeyRelease r = CipherRowKeyRelease(c.row, c.key, 5, 27);
        EXPECT_EQ(r.kind, c.kind) << c.row;
        if (c.kind == RowKeyRelease::Cell) {
            EXPECT_EQ(r.cell, c.cell) << c.row;
        }
    }
    // Cell 23 is column 2 of row 1. The frame therefore starts at (33, 37) and ends at (48, 65),
    // 15 wide and 28 high.
    EXPECT_EQ(CellFrame(23, 21, text), (Rect{2 * 14 + 5, 35 + 2, 2 * 14 + 5 + 15, 35 + 2 + 28}));
}

// The accept value tells the two cases of confidence 6 apart: 0 gives maroon and 1 the normal text
// colour. At 5 and below even an accept value of 1 leaves the character coloured.
TEST(CipherCells, ColourByConfidence) {
    struct Case {
        int confidence, accept;
        CharColour colour;
    } cases[] = {{0, 1, CharColour::Red},    {1, 1, CharColour::Red},       {2, 1, CharColour::Maroon},
                 {3, 0, CharColour::Maroon}, {5, 1, CharColour::Maroon},    {6, 0, CharColour::Maroon},
                 {6, 1, CharColour::WindowText}, {255, 1, CharColour::WindowText}};
    for (const Case& c : cases) EXPECT_EQ(ConfidenceColour(c.confidence, c.accept), c.colour) << c.confidence << "/" << c.accept;
}

// Builds a record holding one character and a bitmap that is either full or blank. Prepare comes
// first, then the character, then the bits.
GlyphRecord Glyph(int w, int h, char ch, bool allInk) {
    GlyphRecord g;
    g.Prepare(0);
    g.SetCharacter(ch, 90);
    // Bitmap rows are padded to whole bytes: a width of 10 needs (10 + 7) / 8 = 2 bytes, so 5 rows
    // take 10.
    std::vector<std::uint8_t> bits(static_cast<std::size_t>((w + 7) / 8 * h), allInk ? 0xFF : 0x00);
    // EXPECT is used because ASSERT returns without a value and can't stand in a function that
    // returns a record.
    EXPECT_TRUE(g.SetGlyph(w, h, bits.data(), bits.size()));
    return g;
}

// Width and height are limited separately, so proportions aren't kept: 40 x 5 becomes 20 x 5, and
// 10 x 60 becomes 10 x 27. A narrow glyph is centred, which gives (20 - 10) / 2 = 5 on the left.
TEST(CipherCells, GlyphsAreScaledIntoTheirCell) {
    struct Case {
        const char* name;
        int w, h;
        char ch;
        int left, top, width, height;
    } cases[] = {
        // Box of cell (1, 2): left 2 x 21 + 6 = 48, top 52 + 16 + 3 = 71, 20 x 27.
        {"small glyph keeps its size", 10, 5, '5', 48 + 5, 71 + 3, 10, 5},
        {"wide glyph takes the width", 40, 5, '5', 48, 71 + 3, 20, 5},
        {"tall glyph takes the height", 10, 60, '5', 48 + 5, 71, 10, 27},
        {"glyph exactly the width", 20, 5, '5', 48, 71 + 3, 20, 5},
        {"flat minus moves down", 10, 5, '-', 48 + 5, 71 + 3 + 11, 10, 5},
    };
    for (const Case& c : cases) {
        const ScaledGlyph s = ScaleGlyph(Glyph(c.w, c.h, c.ch, true), 1, 2);
        EXPECT_EQ(s.left, c.left) << c.name;
        EXPECT_EQ(s.top, c.top) << c.name;
        EXPECT_EQ(s.width, c.width) << c.name;
        EXPECT_EQ(s.height, c.height) << c.name;
        // The source is solid ink, so a gap left by scaling would lower the count below width x
        // height.
        EXPECT_EQ(std::count(s.ink.begin(), s.ink.end(), true), c.width * c.height) << c.name << ": every target pixel covered";
    }
    // A 2 x 2 checkerboard doubled to 4 x 4 keeps its pattern.
    GlyphRecord g;
    g.Prepare(0);
    // One byte per row, with the leftmost pixel in the highest bit: 0x80 sets the left pixel of
    // the top row and 0x40 the right pixel of the bottom row. The ink runs row by row, so indexes
    // 0 and 3 are set.
    const std::uint8_t board[] = {0x80, 0x40};
    ASSERT_TRUE(g.SetGlyph(2, 2, board, 2));
    const ScaledGlyph s = ScaleGlyph(g, 0, 0);
    ASSERT_EQ(s.width, 2);
    EXPECT_TRUE(s.ink[0]);
    EXPECT_FALSE(s.ink[1]);
    EXPECT_FALSE(s.ink[2]);
    EXPECT_TRUE(s.ink[3]);
    GlyphRecord none;
    none.Prepare(0);
    EXPECT_EQ(ScaleGlyph(none, 0, 0).width, 0) << "no bitmap, nothing drawn";
}

// One layout object goes through the whole sequence, so each step starts from the state the step
// before left. The total length is four rows throughout: 4 x 27 = 108, 4 x 28 = 112 and 4 x 21 =
// 84.
TEST(CipherLayoutBoxes, ATickAlwaysEndsInItsOwnLayout) {
    CipherLayout l;
    Set108Box(l, true);
    EXPECT_EQ(l.rowLength, 27);
    EXPECT_EQ(l.length, 108);
    EXPECT_EQ(l.cipher84, 0);
    EXPECT_EQ(l.typeCode, "01");
    EXPECT_TRUE(l.machineEmptied);
    EXPECT_FALSE(l.machineEnabled);

    // machineEmptied is cleared by hand before a step, because a value left from an earlier call
    // would hide whether the next one sets it.
    l.machineEmptied = false;
    SetMachineBox(l, true);
    EXPECT_FALSE(l.box108) << "only the machine-number box stays ticked";
    EXPECT_TRUE(l.boxMachine);
    EXPECT_EQ(l.rowLength, 28);
    EXPECT_EQ(l.typeCode, "02");
    EXPECT_EQ(l.length, 112);
    EXPECT_TRUE(l.machineEnabled);
    EXPECT_TRUE(l.machineHighlighted);

    l.machineEmptied = false;
    Set108Box(l, true);
    EXPECT_FALSE(l.boxMachine);
    EXPECT_EQ(l.rowLength, 27);
    EXPECT_TRUE(l.machineEmptied);

    // Ticks the box again first, since the step under test is the untick. Neither box is ticked
    // afterwards, which brings back the 84-character layout.
    SetMachineBox(l, true);
    l.machineEmptied = false;
    SetMachineBox(l, false);
    EXPECT_TRUE(l.machineEmptied) << "unticking empties the machine number";
    EXPECT_EQ(l.rowLength, 21);
    EXPECT_EQ(l.length, 84);
    EXPECT_EQ(l.cipher84, 1);

    Set108Box(l, true);
    l.machineEmptied = false;
    Set108Box(l, false);
    EXPECT_FALSE(l.machineEmptied) << "unticking 108 leaves the machine number";
    EXPECT_EQ(l.rowLength, 21);
}

// One recognised cipher and the plan expected for it. The codes field becomes the record's flag,
// and machineRed is compared just in cases that tick the machine box.
struct DisplayCase {
    const char* name;
    std::size_t cipherLength;
    bool codes;
    const char* machine;
    int rowLength;
    bool box108, boxMachine, rowsFilled, machineRed;
};

// The cipher's length picks the layout: 108 gives rows of 27, 112 rows of 28, and the others here
// rows of 21. Codes change two results: at 108 the box stays unticked, and at 84 the rows are left
// alone. A machine number of 11 characters turns red and one of 12 doesn't.
TEST(InvoiceDisplayPlan, TheThreeLayouts) {
    const DisplayCase cases[] = {
        {"84 without codes", 84, false, "", 21, false, false, true, false},
        {"short cipher", 30, false, "", 21, false, false, true, false},
        {"108 without codes", 108, false, "", 27, true, false, true, false},
        {"108 with codes", 108, true, "", 27, false, false, true, false},
        {"112 with a machine number of 12", 112, false, "499099775533", 28, false, true, true, false},
        {"112 with a machine number of 11", 112, false, "49909977553", 28, false, true, true, true},
        {"84 with codes: rows untouched", 84, true, "", 21, false, false, false, false},
        {"100: rows untouched", 100, false, "", 21, false, false, false, false},
    };
    for (const DisplayCase& c : cases) {
        RecognitionRecord r;
        InvoiceDetailRecord d;
        std::string cipher;
        // Cycling through the 16 cipher characters makes the rows differ, so a row cut at the
        // wrong offset is noticed. With rows of 21 the second one starts at 21 % 16 = 5.
        for (std::size_t i = 0; i < c.cipherLength; ++i) cipher += "0123456789+-*/<>"[i % 16];
        r.SetCipher(cipher);
        r.SetMachineNumber(c.machine);
        r.SetFlags(c.codes ? 1 : 0);
        const InvoiceDisplayPlan p = PlanInvoiceDisplay(r, d, "YYYYYYYY", "000000000");
        EXPECT_EQ(p.layout.rowLength, c.rowLength) << c.name;
        EXPECT_EQ(p.layout.box108, c.box108) << c.name;
        EXPECT_EQ(p.layout.boxMachine, c.boxMachine) << c.name;
        EXPECT_EQ(p.rowsFilled, c.rowsFilled) << c.name;
        EXPECT_EQ(p.hasCodes, c.codes) << c.name;
        if (c.rowsFilled) {
            const auto n = static_cast<std::size_t>(c.rowLength);
            EXPECT_EQ(p.rows[0], cipher.substr(0, n)) << c.name;
            // substr throws when it starts behind the end. The 30-character cipher has nothing at
            // 3 x 21 = 63, so an empty fourth row is expected without calling it.
            EXPECT_EQ(p.rows[3], cipher.size() > 3 * n ? cipher.substr(3 * n, n) : "") << c.name;
        }
        if (c.boxMachine) {
            EXPECT_EQ(p.machine.text, c.machine) << c.name;
            EXPECT_EQ(p.machine.red, c.machineRed) << c.name;
        }
    }
}

// Fills one record with a value for each rule, then plans a second, almost empty record to see the
// defaults.
TEST(InvoiceDisplayPlan, RedFieldsTitleAndDate) {
    RecognitionRecord r;
    InvoiceDetailRecord d;
    r.SetCode("3100192130");
    r.SetNumber("12345678");
    r.SetDate("950704");
    r.SetCipher(std::string(84, '1'));
    r.SetFlags(1);
    // The names go in as UTF-16 and are compared with UTF-8 texts in the plan, so the conversion
    // is checked along with the field.
    d.SetBuyerName(u"买方");
    d.SetSellerName(u"卖方");
    d.SetLineName(0, u"办公用品");
    d.SetLineUnit(0, u"批");
    d.SetLineQuantity(0, "2");
    // The letters mark the main fields and the digits the names and goods lines, counted from 0.
    // The 1s at positions 0 and 3 turn the seller name and the second goods line red, while their
    // neighbours stay plain.
    const InvoiceDisplayPlan p = PlanInvoiceDisplay(r, d, "YNYYYYNN", "100100000");
    EXPECT_EQ(p.title, "上海增值税专用发票");
    EXPECT_FALSE(p.rowsRed);
    EXPECT_TRUE(p.code.red);
    EXPECT_FALSE(p.number.red);
    EXPECT_TRUE(p.amount.red);
    EXPECT_TRUE(p.tax.red);
    EXPECT_FALSE(p.buyerId.red);
    EXPECT_TRUE(p.sellerName.red) << "mark 0 is the seller";
    EXPECT_FALSE(p.buyerName.red);
    EXPECT_FALSE(p.goods[0].red);
    EXPECT_TRUE(p.goods[1].red) << "mark 3 is the second line";
    EXPECT_EQ(p.goods[0].name, "办公用品");
    EXPECT_EQ(p.goods[0].quantity, "2");
    // "950704" splits into two characters each for year, month and day, and the year 95 then gives
    // the century 19.
    EXPECT_EQ(p.year.text, "95");
    EXPECT_EQ(p.month.text, "07");
    EXPECT_EQ(p.day.text, "04");
    EXPECT_EQ(p.century, "19");

    RecognitionRecord none;
    // A code starting with 9999 gets the title without a region name, where 3100 above gave 上海. No
    // date was set, so the century stays empty.
    none.SetCode("9999000000");
    const InvoiceDisplayPlan q = PlanInvoiceDisplay(none, d, "YYYYYYYY", "000000000");
    EXPECT_EQ(q.title, "增值税专用发票");
    EXPECT_EQ(q.century, "");
    EXPECT_FALSE(q.hasImagePath);
}

// The window is 900 x 360. The sheet's width is first cut to a multiple of 32, so 2480 becomes
// 2464 and the largest x is 1564, while the largest y is 1700 - 360 = 1340. On a smaller sheet
// that limit would be negative, and 0 wins.
TEST(ImageGeometry, TheWindowStaysInsideTheSheet) {
    struct Case {
        const char* name;
        int x, y, w, h;
        Point origin;
    } cases[] = {
        {"inside", 200, 50, 2480, 1700, {200, 50}},
        {"negative spot", -40, -7, 2480, 1700, {0, 0}},
        {"past the right edge (width rounded to 32)", 2200, 1000, 2480, 1700, {2464 - 900, 1000}},
        {"past the bottom", 400, 1500, 2480, 1700, {400, 1700 - 360}},
        {"sheet smaller than the window", 1528, 330, 600, 300, {0, 0}},
        {"sheet narrower than the window only", 1528, 330, 640, 1700, {0, 330}},
    };
    for (const Case& c : cases) EXPECT_EQ(ClampImageOrigin(c.x, c.y, c.w, c.h), c.origin) << c.name;
    EXPECT_EQ(ImageSpots()[0], (Point{1528, 330}));
    EXPECT_EQ(ImageSpots()[7], (Point{400, 1158}));
    EXPECT_EQ(ClampPanelPosition(-3, -4, 364, 1000, 5), (Point{0, 0}));
    // The right limit is the space minus the panel and its margin: 1000 - 364 - 5 = 631.
    EXPECT_EQ(ClampPanelPosition(900, 10, 364, 1000, 5), (Point{1000 - 364 - 5, 10}));
    // Folding is a toggle on the current height: 163 goes to 17 and 17 back to 163. The data panel
    // works alike but takes its full height as the last argument, since a folded panel no longer
    // shows it.
    EXPECT_EQ(ImageWindowFoldHeight(163), 17);
    EXPECT_EQ(ImageWindowFoldHeight(17), 163);
    EXPECT_EQ(DataPanelFoldHeight(463, true, 463), 17);
    EXPECT_EQ(DataPanelFoldHeight(463, false, 463), 463) << "without an image the panel is never folded";
    EXPECT_EQ(DataPanelFoldHeight(17, true, 463), 463);
    // The drag distance is added to the old position and then limited: 100 - 500 stops at 0, and
    // 100 + 5000 stops at 1000 - 360 - 12 = 628.
    EXPECT_EQ(DragEditorPanel({100, 100}, -500, -500, 360, 1000), (Point{0, 0}));
    EXPECT_EQ(DragEditorPanel({100, 100}, 5000, 20, 360, 1000), (Point{1000 - 360 - 12, 120}));
    // For style 1 the panel counts as 456 x 228, and the scroll bars and a gap of 12 are taken off
    // as well, which gives (515, 443).
    EXPECT_EQ(FitEditorPanel({700, 500}, 1, 1000, 700, 17, 17), (Point{1000 - 17 - 456 - 12, 700 - 17 - 228 - 12}));
    EXPECT_EQ(FitEditorPanel({700, 500}, 0, 1000, 700, 17, 17), (Point{1000 - 360 - 12, 500})) << "fits below without the scroll-bar margin";
}

TEST(ImageGeometry, PanelsCentredOverTheScrollBox) {
    FormLayoutInput in;
    in.sw = 1400;
    in.sh = 800;
    in.vs = in.hs = 17;
    in.dataWidth = 760;
    in.dataHeight = 463;
    in.bevel6Top = 70;
    in.panel1Top = 19;
    in.label12Left = 520;
    in.label1Left = 424;
    in.buyerIdBottom = 120;
    in.editorWidth = 360;
    in.editorHeight = 158;
    const FormLayout wide = ComputeFormLayout(in);
    // Integer division drops the half: 623 / 2 is 311. The other positions build on the data
    // panel's, so the editor's x is 311 + 424 + 3 = 738 and an error here would carry through.
    const int cx = (1400 - 760 - 17) / 2;
    EXPECT_EQ(wide.data, (Point{cx, (800 - 463 - 17) / 2}));
    EXPECT_EQ(wide.editor, (Point{cx + 424 + 3, wide.data.y + 70 + 19 + 2}));
    EXPECT_EQ(wide.editorShadow, (Point{wide.editor.x + 4, wide.editor.y + 4}));
    EXPECT_EQ(wide.image.y, 120 + wide.data.y + 19);
    // The image window's x is checked as a range, from 5 to where its 364 pixels and a gap of 12
    // still end before the editor.
    EXPECT_GE(wide.image.x, 5);
    EXPECT_LE(wide.image.x + 364 + 12, wide.editor.x) << "the image window keeps clear of the cipher editor";

    // The "￥" label too close to the left edge for the image window: the data panel moves right.
    in.sw = 900;
    in.label12Left = 300;
    const FormLayout narrow = ComputeFormLayout(in);
    // This gives (420 - 36) / 4 = 96, where plain centring would give (900 - 760 - 17) / 2 = 61.
    EXPECT_EQ(narrow.data.x, ((900 - 760) * 3 - 36) / 4);
    EXPECT_EQ(narrow.image.x, 5);

    // The same input object goes on with a width of 900, so just the height is checked. The taller
    // editor now sets the height to centre, 70 + 19 + 228 + 7 = 324, in place of the panel's 463,
    // and y becomes 229.
    in.label12Left = 520;
    in.editorStyle = 1;
    in.editorHeight = 228;
    EXPECT_EQ(ComputeFormLayout(in).data.y, (800 - (70 + 19 + 228 + 7) - 17) / 2);
}

}  // namespace
