// The shape evidence that tells a taxpayer id's letters from its digits of nearly one shape (B and 8,
// D and 0 and Q, G and 6, J and 7), on glyphs printed by Qt in the monospaced faces invoices are printed in,
// and the look-alike check that rests on it: a letter read as its digit (and back) stays doubtful.
#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QPainter>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/recognition/FieldConfirmation.h"
#include "platform/recognition/GlyphMatch.h"
#include "tests/support/pages/InvoicePageMaker.h"

namespace rec = platform::recognition;

namespace {

// `text` printed one character to a slot of 3 x `pixels` in the page maker's value font `face`, each
// character's cell the box of its ink (as the engine's cells are), on a grey page.
struct PrintedGlyphs {
    platform::image::GreyImage page;
    std::vector<rec::InkBlob> cells;
};

// `text` printed in a value face, one character to a slot of three times its size; with `shifts`, each
// character shifted right by its share of a pixel, and with `cutBelow`, only what is darker kept as ink
// (a one-bit scan).
PrintedGlyphs PrintGlyphs(int face, int pixels, const std::string& text, const std::vector<double>& shifts = {},
                          int cutBelow = 0, bool oblique = false) {
    invoicepages::EnsureGuiApplication();
    const int slot = 3 * pixels;
    QImage image(slot * static_cast<int>(text.size()) + pixels, 3 * pixels, QImage::Format_Grayscale8);
    image.fill(250);
    {
        QPainter p(&image);
        QFont font(QString::fromLatin1(invoicepages::FontName(face)));
        font.setPixelSize(pixels);
        font.setBold(face == 1);
        font.setItalic(oblique);
        font.setStyleStrategy(QFont::PreferAntialias);
        p.setFont(font);
        p.setPen(QColor(10, 10, 10));
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (shifts.empty())
                p.drawText(pixels + slot * static_cast<int>(i), 2 * pixels, QString(QChar(text[i])));
            else
                p.drawText(QPointF(pixels + slot * static_cast<double>(i) + shifts[i % shifts.size()], 2.0 * pixels), QString(QChar(text[i])));
        }
    }
    PrintedGlyphs out;
    out.page.width = image.width(), out.page.height = image.height();
    out.page.pixels.resize(static_cast<std::size_t>(out.page.width) * out.page.height);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int grey = qGray(image.pixel(x, y));
            out.page.pixels[static_cast<std::size_t>(y) * out.page.width + x] =
                static_cast<std::uint8_t>(cutBelow > 0 ? (grey < cutBelow ? 0 : 255) : grey);
        }
    for (std::size_t i = 0; i < text.size(); ++i) {
        rec::InkBlob cell{1 << 30, 1 << 30, -1, -1, 0, cutBelow > 0 ? 0 : 10};
        for (int y = 0; y < out.page.height; ++y)
            for (int x = slot * static_cast<int>(i) + pixels / 2; x < slot * static_cast<int>(i + 1) + pixels / 2; ++x)
                if (out.page.pixels[static_cast<std::size_t>(y) * out.page.width + x] < 128) {
                    cell.left = std::min(cell.left, x), cell.top = std::min(cell.top, y);
                    cell.right = std::max(cell.right, x + 1), cell.bottom = std::max(cell.bottom, y + 1);
                }
        out.cells.push_back(cell);
    }
    return out;
}

struct FaceCase {
    const char* name;
    int face;  // the page maker's value font
    int pixels;
    bool dottedZero;  // the face prints its 0 with a dot inside
};

void PrintTo(const FaceCase& c, std::ostream* os) { *os << c.name; }

class GlyphShapeInFace : public ::testing::TestWithParam<FaceCase> {};

rec::GlyphShapeEvidence EvidenceOf(const PrintedGlyphs& g, std::size_t k) {
    const rec::InkBlob& c = g.cells[k];
    return rec::ShapeEvidence(g.page, rec::GlyphBox{' ', false, c.left, c.top, c.Width(), c.Height()}, 130);
}

TEST_P(GlyphShapeInFace, StemsLoopsAndCurvesAreMeasured) {
    const FaceCase& c = GetParam();
    const PrintedGlyphs g = PrintGlyphs(c.face, c.pixels, "B8D0Q6G");
    ASSERT_EQ(g.cells.size(), 7u);
    EXPECT_EQ(EvidenceOf(g, 0).left, rec::LeftSide::kStraight) << "B";
    EXPECT_EQ(EvidenceOf(g, 1).left, rec::LeftSide::kCurved) << "8";
    EXPECT_EQ(EvidenceOf(g, 2).left, rec::LeftSide::kStraight) << "D";
    EXPECT_NE(EvidenceOf(g, 3).left, rec::LeftSide::kStraight) << "0";
    EXPECT_NE(EvidenceOf(g, 4).left, rec::LeftSide::kStraight) << "Q";
    EXPECT_EQ(EvidenceOf(g, 5).loops, 1) << "6";
    EXPECT_EQ(EvidenceOf(g, 6).loops, 0) << "G";
    EXPECT_EQ(EvidenceOf(g, 3).island, c.dottedZero) << "0";
    for (const std::size_t k : {0u, 1u, 2u, 4u, 5u, 6u}) EXPECT_FALSE(EvidenceOf(g, k).island) << "B8D0Q6G"[k];
}

// A fleck of paper on a 6's thin stroke opens its loop as a G's mouth is open: a one-pixel break
// across the left side of its bowl leaves a 6 by its shape, never a G, where a G's mouth, wider than
// a pixel, bridges to no loop. Cut twice as wide the break tells nothing of a 6.
TEST_P(GlyphShapeInFace, ASixsLoopBrokenByAPixelIsStillASix) {
    const FaceCase& c = GetParam();
    const PrintedGlyphs g = PrintGlyphs(c.face, c.pixels, "6G");
    ASSERT_EQ(g.cells.size(), 2u);
    // A glyph alone read as `symbol`, confirmed by its own shape or not.
    const auto confirmedAs = [](const PrintedGlyphs& p, std::size_t k, const char* symbol) {
        return rec::LookAlikesConfirmed(p.page, rec::ValueGlyphs{{p.cells[k]}, {symbol}}, {});
    };
    EXPECT_EQ(EvidenceOf(g, 1).loopsBridged, 0) << "G";
    EXPECT_TRUE(confirmedAs(g, 1, "G"));
    EXPECT_FALSE(confirmedAs(g, 1, "6"));
    // Paper across the left side of the bowl (the first run of ink in its row), `rows` rows high.
    const rec::InkBlob& six = g.cells[0];
    const auto cutLeftSide = [&](platform::image::GreyImage& page, int rows) {
        const int top = six.top + (3 * six.Height()) / 4;
        for (int y = top; y < top + rows; ++y) {
            int x = six.left;
            while (x < six.right && page.pixels[static_cast<std::size_t>(y) * page.width + x] >= 130) ++x;
            for (; x < six.right && page.pixels[static_cast<std::size_t>(y) * page.width + x] < 130; ++x)
                page.pixels[static_cast<std::size_t>(y) * page.width + x] = 250;
        }
    };
    PrintedGlyphs once = g, twice = g;
    cutLeftSide(once.page, 1);
    cutLeftSide(twice.page, 2);
    ASSERT_EQ(EvidenceOf(once, 0).loops, 0) << "the cut opens the loop";
    EXPECT_EQ(EvidenceOf(once, 0).loopsBridged, 1);
    EXPECT_TRUE(confirmedAs(once, 0, "6"));
    EXPECT_FALSE(confirmedAs(once, 0, "G"));
    ASSERT_EQ(EvidenceOf(twice, 0).loops, 0);
    EXPECT_EQ(EvidenceOf(twice, 0).loopsBridged, 0);
    EXPECT_FALSE(confirmedAs(twice, 0, "6"));
}

TEST_P(GlyphShapeInFace, AJsHookAndASevensSlantAreMeasured) {
    const FaceCase& c = GetParam();
    const PrintedGlyphs g = PrintGlyphs(c.face, c.pixels, "J71");
    ASSERT_EQ(g.cells.size(), 3u);
    EXPECT_EQ(EvidenceOf(g, 0).descent, rec::Descent::kHook) << "J";
    EXPECT_EQ(EvidenceOf(g, 1).descent, rec::Descent::kDiagonal) << "7";
    EXPECT_EQ(EvidenceOf(g, 2).descent, rec::Descent::kUnsure) << "1";
}

// Whether the cell `cell` of `g` ("1J7T2"), read first as `first` and apart as `apart` at
// `apartConfidence`, between the sure 1 and 2, is settled as read first with the glyph's shape as a
// third reading; without that third reading it never is.
bool SettledByItsShape(const PrintedGlyphs& g, std::size_t cell, const char* first, const char* apart, int apartConfidence) {
    rec::CellsReading reading;
    reading.complete = true;
    reading.characters = {"1", apart, "2"};
    reading.confidence = {95, apartConfidence, 95};
    reading.crowded.assign(3, false);
    reading.text = std::string("1") + apart + "2";
    std::string why;
    const std::vector<rec::InkBlob> cells = {g.cells[0], g.cells[cell], g.cells[4]};
    EXPECT_FALSE(rec::ReadingsAgree(g.page, cells, {"1", first, "2"}, reading, false, why))
        << "1J7T2"[cell] << " read " << first << " and apart " << apart << " without its shape";
    return rec::ReadingsAgree(g.page, cells, {"1", first, "2"}, reading, false, why, {}, static_cast<std::size_t>(-1), nullptr, true);
}

// An id without a check character whose reading apart takes a J, a 7 or a T for another of the
// three, surely or weakly (its only J or 7, then, with no print of its symbol in the value to look
// like): the glyph's own shape is a third reading, and settles it as read first only where it confirms
// that symbol and refutes the one read apart (each a reader takes it for, where read apart weakly);
// the glyph of another symbol so read stays doubtful.
TEST_P(GlyphShapeInFace, AGlyphsShapeSettlesAContradictionOfLookAlikes) {
    const FaceCase& c = GetParam();
    const PrintedGlyphs g = PrintGlyphs(c.face, c.pixels, "1J7T2");
    ASSERT_EQ(g.cells.size(), 5u);
    struct Case {
        std::size_t cell;
        const char* first;
        const char* apart;
        int apartConfidence;
        bool settled;
    };
    for (const Case k : {Case{1, "J", "T", 95, true}, Case{2, "7", "T", 95, true}, Case{1, "J", "7", 95, true}, Case{2, "7", "J", 95, true},
                         Case{3, "J", "T", 95, false}, Case{3, "7", "T", 95, false}, Case{1, "T", "J", 95, false}, Case{2, "J", "7", 95, false},
                         Case{1, "7", "J", 95, false}, Case{1, "J", "J", 40, true}, Case{1, "J", "T", 40, true}, Case{1, "J", "7", 40, true},
                         Case{2, "J", "J", 40, false}, Case{3, "J", "7", 40, false}, Case{2, "J", "T", 40, false}})
        EXPECT_EQ(SettledByItsShape(g, k.cell, k.first, k.apart, k.apartConfidence), k.settled)
            << "1J7T2"[k.cell] << " read " << k.first << " and apart " << k.apart << " at " << k.apartConfidence;
}

// An id without a check character whose reading apart surely takes its 8 for a B, beside the print's
// own B and another 8: the 8 looks like the B as loosely as two prints of one symbol look alike, which
// tells nothing; it is a print of the other 8 and its waist and curved side refute a B, so it is
// settled as read first. A B taken for an 8 first, or an 8 taken for a B first, is not.
TEST_P(GlyphShapeInFace, AnEightReadApartAsABesideTheirPrintsIsSettledByPrintAndShape) {
    const FaceCase& c = GetParam();
    const PrintedGlyphs g = PrintGlyphs(c.face, c.pixels, "18B82");
    ASSERT_EQ(g.cells.size(), 5u);
    struct Case {
        const char* name;
        std::vector<std::size_t> cells;  // of "18B82", the second the one in question
        std::vector<std::string> first, apart;
        bool settled;
    };
    const std::vector<Case> cases = {
        {"8 read apart as B", {0, 1, 3, 2, 4}, {"1", "8", "8", "B", "2"}, {"1", "B", "8", "B", "2"}, true},
        {"B read as 8, apart as B", {0, 2, 1, 3, 4}, {"1", "8", "8", "8", "2"}, {"1", "B", "8", "8", "2"}, false},
        {"8 read as B, apart as 8", {0, 1, 3, 2, 4}, {"1", "B", "8", "B", "2"}, {"1", "8", "8", "B", "2"}, false},
    };
    for (const Case& k : cases) {
        std::vector<rec::InkBlob> cells;
        for (const std::size_t i : k.cells) cells.push_back(g.cells[i]);
        rec::CellsReading apart;
        apart.complete = true;
        apart.characters = k.apart;
        apart.confidence.assign(k.apart.size(), 95);
        apart.crowded.assign(k.apart.size(), false);
        for (const std::string& s : k.apart) apart.text += s;
        std::string why;
        EXPECT_EQ(rec::ReadingsAgree(g.page, cells, k.first, apart, false, why, {}, static_cast<std::size_t>(-1), nullptr, true), k.settled)
            << k.name << ": " << why;
    }
}

// A letter read as the digit of its shape, or the digit as the letter, by both readings: the id stays
// doubtful, fellow glyphs or not; read right, the shape alone confirms it.
TEST_P(GlyphShapeInFace, ALetterReadAsItsDigitStaysDoubtful) {
    const FaceCase& c = GetParam();
    // An id and, after it, a sum of the same print holding the digits its letters look like.
    const PrintedGlyphs g = PrintGlyphs(c.face, c.pixels, "1B2D3G48J57806");
    ASSERT_EQ(g.cells.size(), 14u);
    const std::vector<rec::InkBlob> idCells(g.cells.begin(), g.cells.begin() + 11), sumCells(g.cells.begin() + 11, g.cells.end());
    const std::vector<std::string> right = {"1", "B", "2", "D", "3", "G", "4", "8", "J", "5", "7"};
    const rec::ValueGlyphs id{idCells, right};
    const std::vector<rec::ValueGlyphs> sums = {rec::ValueGlyphs{sumCells, {"7", "8", "0", "6"}}};
    EXPECT_TRUE(rec::LookAlikesConfirmed(g.page, id, {}));
    EXPECT_TRUE(rec::LookAlikesConfirmed(g.page, id, sums));
    struct Misreading {
        std::size_t cell;
        const char* as;
    };
    for (const Misreading m : {Misreading{1, "8"}, Misreading{3, "0"}, Misreading{3, "Q"}, Misreading{5, "6"}, Misreading{7, "B"},
                               Misreading{8, "7"}, Misreading{10, "J"}}) {
        rec::ValueGlyphs wrong = id;
        wrong.symbols[m.cell] = m.as;
        EXPECT_FALSE(rec::LookAlikesConfirmed(g.page, wrong, {})) << right[m.cell] << " read as " << m.as;
        EXPECT_FALSE(rec::LookAlikesConfirmed(g.page, wrong, sums)) << right[m.cell] << " read as " << m.as << " beside the sum";
        EXPECT_FALSE(rec::LookAlikesConfirmed(g.page, wrong, {}, sums)) << right[m.cell] << " read as " << m.as << " beside the sum's digits";
    }
}

// A letter and the digit of its shape, printed small (a value of a scan at 200 dpi) where its shape
// tells little: never as close as two prints of one symbol, so that a sum's print of the digit cannot
// pass the letter read as that digit. A small Q comes that close to a 0, but its tail makes its box
// larger by two pixels or more.
TEST(GlyphShapeSmall, ALetterStaysApartFromItsDigitsPrint) {
    const std::string printed = "B8D0G6J7Q0";
    for (int face = 0; face < invoicepages::kValueFonts; ++face)
        for (const int pixels : {16, 18, 20, 22, 24, 26, 30}) {
            const std::string where = std::string(invoicepages::FontName(face)) + " " + std::to_string(pixels) + ": ";
            // An id "1", letter, "2", "3" (its line known), beside a sum holding the digit.
            const PrintedGlyphs g = PrintGlyphs(face, pixels, "1" + printed + "23");
            ASSERT_EQ(g.cells.size(), printed.size() + 3);
            for (std::size_t k = 1; k + 1 < printed.size() + 1; k += 2) {
                const char letter = printed[k - 1];
                const std::string digit(1, printed[k]);
                const rec::InkBlob &l = g.cells[k], &d = g.cells[k + 1];
                const bool sizeApart = std::abs(l.Width() - d.Width()) >= 2 || std::abs(l.Height() - d.Height()) >= 2;
                const bool close = rec::CompareFellowGlyphs(g.page, {l, d}, {digit, digit}, rec::kOneGlyph)[0] == rec::Fellows::kAlike;
                EXPECT_TRUE(sizeApart || !close) << where << letter;
                // A Q read as a 0 is left to its tail below the line (see CellsFitCharacters).
                if (letter == 'Q') continue;
                const rec::ValueGlyphs misread{{g.cells.front(), l, g.cells[printed.size() + 1], g.cells.back()}, {"1", digit, "2", "3"}};
                EXPECT_FALSE(rec::LookAlikesConfirmed(g.page, misread, {}, {rec::ValueGlyphs{{d}, {digit}}}))
                    << where << letter << " read as " << digit;
            }
        }
}

// A T shows its stem upright in the middle under its bar in every face and size values are printed
// in; a J (a serif face's wears a T's bar), a 7, a Y and a 1 never do, whichever way it was read.
TEST(GlyphShapeSmall, ATsCentredStemIsToldFromAJ) {
    for (int face = 0; face < invoicepages::kValueFonts; ++face)
        for (int pixels = 16; pixels <= 30; ++pixels) {
            const std::string where = std::string(invoicepages::FontName(face)) + " " + std::to_string(pixels) + ": ";
            const PrintedGlyphs g = PrintGlyphs(face, pixels, "TJ7Y1");
            ASSERT_EQ(g.cells.size(), 5u);
            // FreeMono's hairline stem falls between two pixel columns at these sizes, each too light to
            // be ink: that T shows no stem, and stays open.
            const bool stemLost = face == 4 && (pixels == 17 || pixels == 20);
            EXPECT_EQ(EvidenceOf(g, 0).descent == rec::Descent::kCentredStem, !stemLost) << where << "T";
            for (std::size_t k = 1; k < 5; ++k) EXPECT_NE(EvidenceOf(g, k).descent, rec::Descent::kCentredStem) << where << "TJ7Y1"[k];
            // In an id without a check character: the T sure by its shape alone, the J or the 7 read as
            // a T never.
            EXPECT_EQ(rec::LookAlikesConfirmed(g.page, rec::ValueGlyphs{{g.cells[0]}, {"T"}}, {}), !stemLost) << where << "T";
            for (const std::size_t k : {1u, 2u})
                EXPECT_FALSE(rec::LookAlikesConfirmed(g.page, rec::ValueGlyphs{{g.cells[k]}, {"T"}}, {})) << where << "TJ7Y1"[k] << " read as T";
        }
}

// A 3's middle arm tells it from a J in every face and size values are printed in: in an id without a
// check character the 3 is sure by its shape alone, a J read as a 3 and a 3 read as a J never.
TEST(GlyphShapeSmall, AThreesMiddleArmIsToldFromAJ) {
    for (int face = 0; face < invoicepages::kValueFonts; ++face)
        for (int pixels = 16; pixels <= 30; ++pixels) {
            const std::string where = std::string(invoicepages::FontName(face)) + " " + std::to_string(pixels) + ": ";
            const PrintedGlyphs g = PrintGlyphs(face, pixels, "3J");
            ASSERT_EQ(g.cells.size(), 2u);
            EXPECT_TRUE(rec::LookAlikesConfirmed(g.page, rec::ValueGlyphs{{g.cells[0]}, {"3"}}, {})) << where << "3";
            EXPECT_FALSE(rec::LookAlikesConfirmed(g.page, rec::ValueGlyphs{{g.cells[1]}, {"3"}}, {})) << where << "J read as 3";
            EXPECT_FALSE(rec::LookAlikesConfirmed(g.page, rec::ValueGlyphs{{g.cells[0]}, {"J"}}, {})) << where << "3 read as J";
        }
}

// A U's left stem tells it from a J in every face and size values are printed in: a J read as a U
// twice alike in an id without a check character passed as sure. The smallest prints of the hairline
// face lose a U's left stem to the threshold: such a U stays in doubt.
TEST(GlyphShapeSmall, AUsLeftStemIsToldFromAJ) {
    for (int face = 0; face < invoicepages::kValueFonts; ++face)
        for (int pixels = 16; pixels <= 30; ++pixels) {
            const std::string name = invoicepages::FontName(face);
            const std::string where = name + " " + std::to_string(pixels) + ": ";
            const PrintedGlyphs g = PrintGlyphs(face, pixels, "UJ");
            ASSERT_EQ(g.cells.size(), 2u);
            if (name != "FreeMono" || pixels >= 18) {
                EXPECT_TRUE(rec::LookAlikesConfirmed(g.page, rec::ValueGlyphs{{g.cells[0]}, {"U"}}, {})) << where << "U";
            }
            EXPECT_FALSE(rec::LookAlikesConfirmed(g.page, rec::ValueGlyphs{{g.cells[1]}, {"U"}}, {})) << where << "J read as U";
            EXPECT_FALSE(rec::LookAlikesConfirmed(g.page, rec::ValueGlyphs{{g.cells[0]}, {"J"}}, {})) << where << "U read as J";
        }
}

// A photocopy's third reading may leave a letter printed once on the page in question, with no print
// of it to compare: its own shape settles it only where it tells the letter from every look-alike a
// fleck could have made of it and from what that reading offered instead. A J's hook does so in every
// face and size values are printed in; a 7, a 3, a T, a U or a 1 read as a J never passes, nor does a
// J of which the reading offered a symbol its shape cannot be told from (a 1, an R). The smallest
// prints of the hairline face and of Liberation Mono keep no hook the threshold can measure: such a J
// stays in doubt.
TEST(GlyphShapeSmall, ALoneJIsToldByItsShapeFromEveryLookAlike) {
    for (int face = 0; face < invoicepages::kValueFonts; ++face)
        for (int pixels = 16; pixels <= 30; ++pixels) {
            const std::string name = invoicepages::FontName(face);
            const std::string where = name + " " + std::to_string(pixels) + ": ";
            const PrintedGlyphs g = PrintGlyphs(face, pixels, "J73TU1");
            ASSERT_EQ(g.cells.size(), 6u);
            const bool hookLost = (name == "FreeMono" && pixels < 20) || (name == "Liberation Mono" && pixels < 18);
            EXPECT_EQ(rec::OwnShapeTellsFromAll(g.page, g.cells, 0, 'J', ""), !hookLost) << where << "J";
            EXPECT_EQ(rec::OwnShapeTellsFromAll(g.page, g.cells, 0, 'J', "T7"), !hookLost) << where << "J, offered T and 7";
            for (const char* rivals : {"1", "R", "3R"})
                EXPECT_FALSE(rec::OwnShapeTellsFromAll(g.page, g.cells, 0, 'J', rivals)) << where << "J, offered " << rivals;
            for (std::size_t k = 1; k < 6; ++k)
                EXPECT_FALSE(rec::OwnShapeTellsFromAll(g.page, g.cells, k, 'J', "")) << where << "J73TU1"[k] << " read as J";
        }
}

// An L's foot runs out right from the bottom of its stem, where a serif 1's runs out as far both ways
// and a plain 1 has none: in an id without a check character a 1 read as an L twice alike passed as
// sure. In every face and size values are printed in, a 1 read as an L stays in doubt, and an L is
// sure by its shape alone but where the hairline face's thin strokes fall between pixel columns
// (FreeMono at 19 pixels): that L stays in doubt.
TEST(GlyphShapeSmall, AnLsFootIsToldFromAOnesFoot) {
    for (int face = 0; face < invoicepages::kValueFonts; ++face)
        for (int pixels = 16; pixels <= 30; ++pixels) {
            const std::string name = invoicepages::FontName(face);
            const std::string where = name + " " + std::to_string(pixels) + ": ";
            const PrintedGlyphs g = PrintGlyphs(face, pixels, "L1");
            ASSERT_EQ(g.cells.size(), 2u);
            if (name != "FreeMono" || pixels != 19) {
                EXPECT_TRUE(rec::LookAlikesConfirmed(g.page, rec::ValueGlyphs{{g.cells[0]}, {"L"}}, {})) << where << "L";
            }
            EXPECT_FALSE(rec::LookAlikesConfirmed(g.page, rec::ValueGlyphs{{g.cells[1]}, {"L"}}, {})) << where << "1 read as L";
            // Beside a sure L of the same print it is no print of that L either.
            EXPECT_FALSE(rec::LookAlikesConfirmed(g.page, rec::ValueGlyphs{g.cells, {"L", "L"}}, {})) << where << "1 read as L beside an L";
        }
}

// A character read alike twice but under the confidence bar both times is settled by a print of its
// symbol known elsewhere, never by a look-alike's: a D or a B read as the 0 or the 8 printed beside it
// stays unsettled in every face and size.
TEST(GlyphShapeSmall, AnUnderBarCharacterIsSettledOnlyByAPrintOfItsSymbol) {
    for (int face = 0; face < invoicepages::kValueFonts; ++face)
        for (const int pixels : {16, 18, 20, 22, 24, 26, 30}) {
            const std::string where = std::string(invoicepages::FontName(face)) + " " + std::to_string(pixels) + ": ";
            // A sum's "08" (the known prints), then the value "0D8B" as printed.
            const PrintedGlyphs g = PrintGlyphs(face, pixels, "080D8B");
            ASSERT_EQ(g.cells.size(), 6u);
            const std::vector<rec::ValueGlyphs> sums = {rec::ValueGlyphs{{g.cells[0], g.cells[1]}, {"0", "8"}}};
            const std::vector<rec::InkBlob> value(g.cells.begin() + 2, g.cells.end());
            struct Case {
                const char* read;  // both readings, each character under the bar
                bool settled;
            };
            for (const Case c : {Case{"0D8B", true}, Case{"008B", false}, Case{"0D88", false}, Case{"0DBB", false}}) {
                rec::CellsReading apart;
                for (const char ch : std::string(c.read)) apart.characters.emplace_back(1, ch);
                apart.confidence.assign(4, 40);
                apart.crowded.assign(4, false);
                // The letters are read above the bar, and only the digits are in question.
                std::vector<int> firstConfidence = {40, 98, 40, 98};
                for (std::size_t k = 0; k < 4; ++k)
                    if (apart.characters[k] != std::string(1, "0D8B"[k])) firstConfidence[k] = 40;
                for (std::size_t k : {1u, 3u}) apart.confidence[k] = firstConfidence[k];
                EXPECT_EQ(rec::UnderBarCharactersSettled(g.page, value, apart.characters, firstConfidence, apart, sums), c.settled)
                    << where << c.read;
                EXPECT_FALSE(rec::UnderBarCharactersSettled(g.page, value, apart.characters, firstConfidence, apart, {})) << where << c.read;
            }
        }
}

// Two prints side by side on one page, the second's cells moved along with it.
PrintedGlyphs SideBySide(const PrintedGlyphs& a, const PrintedGlyphs& b) {
    PrintedGlyphs out;
    out.page.width = a.page.width + b.page.width, out.page.height = std::max(a.page.height, b.page.height);
    out.page.pixels.assign(static_cast<std::size_t>(out.page.width) * out.page.height, 250);
    for (const PrintedGlyphs* g : {&a, &b}) {
        const int dx = g == &a ? 0 : a.page.width;
        for (int y = 0; y < g->page.height; ++y)
            for (int x = 0; x < g->page.width; ++x)
                out.page.pixels[static_cast<std::size_t>(y) * out.page.width + dx + x] = g->page.pixels[static_cast<std::size_t>(y) * g->page.width + x];
        for (rec::InkBlob c : g->cells) c.left += dx, c.right += dx, out.cells.push_back(c);
    }
    return out;
}

// A value's glyph unlike its others read as its symbol (printed otherwise) is that symbol where it is
// a print of a fellow value's glyph read so; a glyph of another symbol never is.
TEST(GlyphShapeSmall, AGlyphUnlikeItsValuesOthersIsSettledByAFellowsPrint) {
    // A 3 of one face, then a 3, an 8 and a 3 of another; a sum holds the last 3 of each.
    const PrintedGlyphs g = SideBySide(PrintGlyphs(0, 24, "33"), PrintGlyphs(4, 24, "383"));
    ASSERT_EQ(g.cells.size(), 5u);
    ASSERT_EQ(rec::CompareFellowGlyphs(g.page, {g.cells[0], g.cells[2]}, {"3", "3"})[1], rec::Fellows::kUnlike);
    struct Case {
        std::size_t second;  // the value's second cell, read as "3" both ways
        bool agree;
    };
    for (const Case c : {Case{2, true}, Case{3, false}}) {
        rec::CellsReading apart;
        apart.characters = {"3", "3"}, apart.confidence = {95, 95}, apart.crowded = {false, false};
        const std::vector<rec::InkBlob> value = {g.cells[0], g.cells[c.second]};
        const std::vector<rec::ValueGlyphs> sum = {rec::ValueGlyphs{{g.cells[1], g.cells[4]}, {"3", "3"}}};
        std::string why;
        EXPECT_EQ(rec::ReadingsAgree(g.page, value, {"3", "3"}, apart, false, why, sum), c.agree) << c.second << " " << why;
        EXPECT_FALSE(rec::ReadingsAgree(g.page, value, {"3", "3"}, apart, false, why)) << c.second;
    }
}

// A 0 without a dot in its loop is its own half turn, which a D, a Q, a 6, a 9 or an 8 read as a 0 is
// not: in an id without a check character the 0 is sure by its shape where it stands 17 rows high or
// more with its left side curved (every face at 27 and 28 pixels), and none of the others ever is.
TEST(GlyphShapeSmall, AZeroIsItsOwnHalfTurn) {
    for (int face = 0; face < invoicepages::kValueFonts; ++face)
        for (int pixels = 16; pixels <= 30; ++pixels) {
            const std::string where = std::string(invoicepages::FontName(face)) + " " + std::to_string(pixels) + ": ";
            const std::string printed = "0DQ6983";
            const PrintedGlyphs g = PrintGlyphs(face, pixels, "1" + printed + "2");
            ASSERT_EQ(g.cells.size(), printed.size() + 2);
            for (std::size_t k = 0; k < printed.size(); ++k) {
                // The glyph read as a 0 between a 1 and a 2 that place the line.
                const rec::ValueGlyphs id{{g.cells.front(), g.cells[k + 1], g.cells.back()}, {"1", "0", "2"}};
                const bool sure = rec::LookAlikesConfirmed(g.page, id, {});
                if (printed[k] != '0') {
                    EXPECT_FALSE(sure) << where << printed[k] << " read as 0";
                } else if (pixels >= 27 && pixels <= 28) {
                    EXPECT_TRUE(sure) << where << "0";
                }
            }
        }
}

// An E stands on a bar as wide as the glyph, an F on its stem or a serif: in an id without a check
// character each is sure by its foot in every face and size, and never read as the other.
TEST(GlyphShapeSmall, AnEsFootIsToldFromAnFs) {
    for (int face = 0; face < invoicepages::kValueFonts; ++face)
        for (int pixels = 16; pixels <= 30; ++pixels) {
            const std::string where = std::string(invoicepages::FontName(face)) + " " + std::to_string(pixels) + ": ";
            const PrintedGlyphs g = PrintGlyphs(face, pixels, "1EF2");
            ASSERT_EQ(g.cells.size(), 4u);
            for (const auto& [read, sure] : {std::pair{"EF", true}, std::pair{"FF", false}, std::pair{"EE", false}, std::pair{"FE", false}}) {
                const rec::ValueGlyphs id{g.cells, {"1", std::string(1, read[0]), std::string(1, read[1]), "2"}};
                EXPECT_EQ(rec::LookAlikesConfirmed(g.page, id, {}), sure) << where << "EF read as " << read;
            }
        }
}

// A B's bowls and a 9's loop close paper in, where an E and a Y close none: an E read as a B (as
// near the id's own B as two prints of a B) or a 9 read as a Y is never sure, in every face and size.
// (Under 22 pixels a thin face's loops may close too little paper to count: such a B or 9 is left in
// doubt, never taken for an E or a Y.)
TEST(GlyphShapeSmall, ClosedPaperTellsABFromAnEAndANineFromAY) {
    for (int face = 0; face < invoicepages::kValueFonts; ++face)
        for (int pixels = 16; pixels <= 30; ++pixels) {
            const std::string where = std::string(invoicepages::FontName(face)) + " " + std::to_string(pixels) + ": ";
            const PrintedGlyphs g = PrintGlyphs(face, pixels, "1EB9Y2");
            ASSERT_EQ(g.cells.size(), 6u) << where;
            EXPECT_EQ(EvidenceOf(g, 1).loops, 0) << where << "E";
            if (pixels >= 22) {
                EXPECT_GT(EvidenceOf(g, 2).loops, 0) << where << "B";
                EXPECT_GT(EvidenceOf(g, 3).loops, 0) << where << "9";
            }
            EXPECT_EQ(EvidenceOf(g, 4).loops, 0) << where << "Y";
            for (const char* read : {"1BB9Y2", "1EBYY2"}) {
                std::vector<std::string> symbols;
                for (const char* c = read; *c != 0; ++c) symbols.emplace_back(1, *c);
                EXPECT_FALSE(rec::LookAlikesConfirmed(g.page, rec::ValueGlyphs{g.cells, symbols}, {})) << where << "read as " << read;
            }
        }
}

TEST(GlyphShapeSmall, ADigitOpenByItsShapeIsSureBesideTheSumsPrint) {
    // An 8 printed 20 pixels high: its left side measures neither straight nor curved, and shows no
    // waist.
    const PrintedGlyphs g = PrintGlyphs(0, 20, "88");
    ASSERT_EQ(g.cells.size(), 2u);
    ASSERT_EQ(EvidenceOf(g, 0).left, rec::LeftSide::kUnsure);
    ASSERT_FALSE(EvidenceOf(g, 0).waisted);
    const rec::ValueGlyphs id{{g.cells[0]}, {"8"}};
    const rec::ValueGlyphs sum{{g.cells[1]}, {"8"}};
    EXPECT_FALSE(rec::LookAlikesConfirmed(g.page, id, {}));
    EXPECT_FALSE(rec::LookAlikesConfirmed(g.page, id, {sum}));
    EXPECT_TRUE(rec::LookAlikesConfirmed(g.page, id, {}, {sum}));
}

INSTANTIATE_TEST_SUITE_P(Faces, GlyphShapeInFace,
                         ::testing::Values(FaceCase{"DejaVuSansMono", 0, 38, true}, FaceCase{"DejaVuSansMonoSmall", 0, 30, true},
                                           FaceCase{"DejaVuSansMonoBold", 1, 38, true}, FaceCase{"WenQuanYiMicroHeiMono", 2, 38, false},
                                           FaceCase{"LiberationMono", 3, 38, true}, FaceCase{"FreeMono", 4, 38, false},
                                           FaceCase{"FreeMonoLarge", 4, 42, false}),
                         [](const ::testing::TestParamInfo<FaceCase>& i) { return std::string(i.param.name); });

}  // namespace

namespace {

// An 8's left side comes in at its waist between its bowls, where a B's stem runs straight: the 8 is
// sure by its shape where its waist shows, and the B never shows one, nor does either pass read as
// the other, in every face and size values are printed in (under 14 rows an 8's bowls keep as near
// a line as a stem: an 8 of 16 or 17 pixels read as a B passed for one by its side).
TEST(GlyphShapeSmall, AnEightsWaistIsToldFromABsStem) {
    for (int face = 0; face < invoicepages::kValueFonts; ++face)
        for (int pixels = 16; pixels <= 30; ++pixels) {
            const std::string where = std::string(invoicepages::FontName(face)) + " " + std::to_string(pixels) + ": ";
            const PrintedGlyphs g = PrintGlyphs(face, pixels, "18B2");
            ASSERT_EQ(g.cells.size(), 4u);
            EXPECT_FALSE(EvidenceOf(g, 2).waisted) << where << "B";
            const auto sure = [&](std::size_t cell, const char* read) {
                return rec::LookAlikesConfirmed(g.page, rec::ValueGlyphs{{g.cells[0], g.cells[cell], g.cells[3]}, {"1", read, "2"}}, {});
            };
            EXPECT_FALSE(sure(2, "8")) << where << "B read as 8";
            EXPECT_FALSE(sure(1, "B")) << where << "8 read as B";
            // From 24 pixels up the waist shows in every face but FreeMono, whose hairline strokes may
            // break a bowl's loop or its left side.
            if (face != 4 && pixels >= 24) {
                EXPECT_TRUE(sure(1, "8")) << where << "8";
            }
        }
}

}  // namespace

namespace {

// A 0 is drawn alike on both sides, where a D's straight stem faces its bowl: a small 0 whose left side
// measures neither straight nor curved is told from a D by its mirror image, and stands beside another
// 0 of the id like it; no D, in any face and size values are printed in, is so told, read as a 0
// beside a true 0 or alone.
TEST(GlyphShapeSmall, AZeroIsToldFromADByItsMirrorImage) {
    const PrintedGlyphs small = PrintGlyphs(0, 20, "1002");
    ASSERT_EQ(small.cells.size(), 4u);
    ASSERT_NE(EvidenceOf(small, 1).left, rec::LeftSide::kCurved);
    EXPECT_TRUE(rec::LookAlikesConfirmed(small.page, rec::ValueGlyphs{small.cells, {"1", "0", "0", "2"}}, {}));
    for (int face = 0; face < invoicepages::kValueFonts; ++face)
        for (int pixels = 16; pixels <= 44; pixels += 2) {
            const std::string where = std::string(invoicepages::FontName(face)) + " " + std::to_string(pixels) + ": ";
            const PrintedGlyphs g = PrintGlyphs(face, pixels, "1D02");
            ASSERT_EQ(g.cells.size(), 4u);
            const double mirrored = EvidenceOf(g, 1).mirrored;
            EXPECT_TRUE(mirrored < 0 || mirrored > 0.12) << where << "D " << mirrored;
            EXPECT_FALSE(rec::LookAlikesConfirmed(g.page, rec::ValueGlyphs{g.cells, {"1", "0", "0", "2"}}, {})) << where << "D read as 0";
            EXPECT_FALSE(rec::LookAlikesConfirmed(g.page, rec::ValueGlyphs{{g.cells[0], g.cells[1], g.cells[3]}, {"1", "0", "2"}}, {}))
                << where << "D read as 0 alone";
        }
}

// FreeMono's 0 at 29 pixels: its left side measures neither straight nor curved and its slash makes
// it unlike its mirror image, but turned half round it is itself to the pixel, as no D is (its stem
// turned half round stands where its bowl was): beside another 0 like it, it is sure; the D is not.
TEST(GlyphShapeSmall, ASlashedZeroIsToldFromADByItsHalfTurn) {
    const PrintedGlyphs zeros = PrintGlyphs(4, 29, "1002");
    ASSERT_EQ(zeros.cells.size(), 4u);
    const rec::GlyphShapeEvidence zero = EvidenceOf(zeros, 1);
    ASSERT_EQ(zero.left, rec::LeftSide::kUnsure);
    ASSERT_GT(zero.mirrored, 0.12);
    EXPECT_TRUE(rec::LookAlikesConfirmed(zeros.page, rec::ValueGlyphs{zeros.cells, {"1", "0", "0", "2"}}, {}));
    const PrintedGlyphs d = PrintGlyphs(4, 29, "1D02");
    ASSERT_EQ(d.cells.size(), 4u);
    EXPECT_GT(EvidenceOf(d, 1).unturned, 0.03);
    EXPECT_FALSE(rec::LookAlikesConfirmed(d.page, rec::ValueGlyphs{d.cells, {"1", "0", "0", "2"}}, {}));
}

}  // namespace

namespace {

// Glyphs as scanned from printed pages ("#" ink, "." paper), set side by side on one line: each stands
// on the line but for the rows `below` it that reach under it (a tail), each cell the box of its ink.
struct Scanned {
    std::vector<std::string> rows;
    int below = 0;
};

PrintedGlyphs ScannedGlyphs(const std::vector<const Scanned*>& glyphs) {
    constexpr int kLine = 50, kPitch = 30;
    PrintedGlyphs out;
    out.page.width = 20 + kPitch * static_cast<int>(glyphs.size()), out.page.height = 90;
    out.page.pixels.assign(static_cast<std::size_t>(out.page.width) * out.page.height, 245);
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const Scanned& g = *glyphs[i];
        const int left = 10 + kPitch * static_cast<int>(i), top = kLine - static_cast<int>(g.rows.size()) + g.below;
        rec::InkBlob cell{1 << 30, 1 << 30, -1, -1, 0, 20};
        for (std::size_t r = 0; r < g.rows.size(); ++r)
            for (std::size_t c = 0; c < g.rows[r].size(); ++c)
                if (g.rows[r][c] == '#') {
                    const int x = left + static_cast<int>(c), y = top + static_cast<int>(r);
                    out.page.pixels[static_cast<std::size_t>(y) * out.page.width + x] = 20;
                    cell.left = std::min(cell.left, x), cell.top = std::min(cell.top, y);
                    cell.right = std::max(cell.right, x + 1), cell.bottom = std::max(cell.bottom, y + 1);
                }
        out.cells.push_back(cell);
    }
    return out;
}

// A serif face's T, its bar's serifs hanging down beside the stem to a quarter of its height.
const Scanned kSerifT{{"##################", "##################", "##......##......##", "#.......##......##", "#.......##......##",
                       "#.......##.......#", "........##........", "........##........", "........##........", "........##........",
                       "........##........", "........##........", "........##........", "........##........", "........##........",
                       "........##........", "........##........", "........##........", "........##........", "........##........",
                       "........##........", "...############...", "...############..."}};
// A Q whose tail runs down from its ring and out to both sides under it.
const Scanned kTailedQ{{".......####.......", ".....########.....", "....##......##....", "...##........##...", "..##..........##..",
                        ".##............##.", ".##.............#.", ".#..............##", "##..............##", "##..............##",
                        "##...............#", "##...............#", "##..............##", "##..............##", ".#..............##",
                        ".##.............#.", ".##............##.", "..##..........##..", "...##........##...", "....##......##....",
                        ".....########.....", ".......###........", "......##..........", "....#########..###", "....###.....#####."},
                       4};
// The same ring with the tail's first rows gone: a 0 with a stroke of noise under it.
const Scanned kZeroOverStroke{{".......####.......", ".....########.....", "....##......##....", "...##........##...", "..##..........##..",
                               ".##............##.", ".##.............#.", ".#..............##", "##..............##", "##..............##",
                               "##...............#", "##...............#", "##..............##", "##..............##", ".#..............##",
                               ".##.............#.", ".##............##.", "..##..........##..", "...##........##...", "....##......##....",
                               ".....########.....", "..................", "..................", "....#########..###", "....###.....#####."},
                              4};
// A plain upright stroke, of the ring's height.
const Scanned kStroke{std::vector<std::string>(21, "..##..")};

// A thin 8 of a black-and-white scan: its bowls step from row to row corner to corner, rows whose
// pixels touch no neighbour but across a corner (one-bit 20001, a buyer's number without a check
// character).
const Scanned kThinEightCornerToCorner{{".....#####.....", "....##....##...", "..##........#..", "..#..........#.", ".##..........##",
        ".#............#", ".#............#", ".#............#", ".#...........##", "..#..........#.",
        "...#........#..", "....##...###...", ".....######....", "...##......##..", "..##........##.",
        ".#...........#.", ".#............#", ".#............#", "##............#", ".#............#",
        ".#............#", ".##..........##", "..##........##.", "...##......##..", "....########..."}};
// The same bowls beside a B's straight stem.
const Scanned kThinBStem{{".#########.....", ".##.......##...", ".##.........#..", ".##..........#.", ".##..........##",
        ".##...........#", ".##...........#", ".##...........#", ".##..........##", ".##..........#.",
        ".##.........#..", ".###########...", ".##########....", ".##........##..", ".##.........##.",
        ".##..........#.", ".##...........#", ".##...........#", ".##...........#", ".##...........#",
        ".##...........#", ".##..........##", ".##.........##.", ".##........##..", ".###########..."}};

// A thin 8 of a black-and-white scan shows the waist between its bowls and its curved left side
// though rows of its bowls hold only pixels that touch across a corner (read as rows without a
// stroke, its side was neither straight nor curved, and the 8 of a number without a check character
// stayed doubtful); beside a straight stem the same bowls are a B's.
TEST(GlyphShapeOneBit, AThinEightsBowlsSteppingCornerToCornerShowItsWaist) {
    struct Case {
        const char* name;
        const Scanned* glyph;
        bool eight;
    };
    for (const Case c : {Case{"8", &kThinEightCornerToCorner, true}, Case{"B", &kThinBStem, false}}) {
        const PrintedGlyphs g = ScannedGlyphs({&kStroke, c.glyph, &kStroke});
        const rec::GlyphShapeEvidence e = EvidenceOf(g, 1);
        EXPECT_EQ(e.waisted, c.eight) << c.name;
        EXPECT_EQ(e.left, c.eight ? rec::LeftSide::kCurved : rec::LeftSide::kStraight) << c.name;
        EXPECT_EQ(rec::LookAlikesConfirmed(g.page, rec::ValueGlyphs{g.cells, {"1", "8", "1"}}, {}), c.eight) << c.name;
        EXPECT_EQ(rec::LookAlikesConfirmed(g.page, rec::ValueGlyphs{g.cells, {"1", "B", "1"}}, {}), !c.eight) << c.name;
    }
}

// Scanned, the T's bar ends in serifs that hang down beside its stem: below them the stem stands
// upright in the middle, and the T of an id without a check character is sure by its shape.
TEST(GlyphShapeScanned, ATsSerifsHangingFromItsBarLeaveItsStemCentred) {
    const PrintedGlyphs g = ScannedGlyphs({&kStroke, &kSerifT, &kStroke});
    EXPECT_EQ(EvidenceOf(g, 1).descent, rec::Descent::kCentredStem);
    EXPECT_TRUE(rec::LookAlikesConfirmed(g.page, rec::ValueGlyphs{g.cells, {"1", "T", "1"}}, {}));
    EXPECT_FALSE(rec::LookAlikesConfirmed(g.page, rec::ValueGlyphs{g.cells, {"1", "J", "1"}}, {}));
    EXPECT_FALSE(rec::LookAlikesConfirmed(g.page, rec::ValueGlyphs{g.cells, {"1", "7", "1"}}, {}));
}

// Ts as scanned from pages whose print was shifted or lightened, each of which a pixel left open: a
// stem that steps aside by a pixel on its way down (fitted over a few rows, a 7's lean), a stem whose
// last row stands a pixel aside, and serif feet whose rows fill out unevenly, one side a row before
// the other. Each shows its stem centred, and the T of an id without a check character is sure by its
// shape, never a J or a 7; the serif bar over a stem that ends in a hook out to the left alone is no T.
const Scanned kTSteppedStem{{"#####################", "#####################", "#####################", "........####.........", ".........###.........",
        ".........###.........", ".........###.........", ".........###.........", ".........###.........", "........####.........",
        "........####.........", "........####.........", "........####.........", "........####.........", "........####.........",
        "........####.........", "........####.........", "........####.........", "........####.........", "........####.........",
        "........####.........", "........####.........", "........####.........", "........####.........", "........####.........",
        "........####.........", "........####........."}};
const Scanned kTLastRowAside{{"######################", "######################", "######################", ".........####.........", ".........####.........",
        ".........####.........", ".........####.........", ".........####.........", ".........####.........", ".........####.........",
        ".........####.........", ".........####.........", ".........####.........", ".........####.........", ".........####.........",
        ".........####.........", ".........####.........", ".........####.........", ".........####.........", ".........####.........",
        ".........####.........", ".........####.........", ".........####.........", ".........####.........", ".........####.........",
        ".........####.........", ".........####.........", ".........####.........", "..........####........"}};
const Scanned kSerifTFootFillingOut{{"#################", "##......##.....##", "##......#.......#", "##......#.......#", "#.......#.......#",
        "........#........", "........#........", "........#........", "........#........", "........#........",
        "........#........", "........#........", "........#........", "........#........", "........#........",
        "........#........", "........#........", "........#........", "........#........", "....#..###.......",
        "...###########..."}};
const Scanned kSerifTFootOutOnOneSideFirst{{"##################", "#.......##......##", "#.......##......##", "#.......##......##", "#.......##......##",
        "........##........", "........##........", "........#.........", "........#.........", "........#.........",
        "........#.........", "........#.........", "........#.........", "........#.........", "........#.........",
        "........#.........", "........#.........", "........#.........", "........#.........", "........#.........",
        "...#########......", "...############..."}};
// A bold serif face's T (FreeMono Bold as scanned), the serifs of its bar hanging down beside its stem
// to near half its height; and the same bar over a stem right of the middle that hooks out to the left.
const Scanned kBoldSerifT{{".################.", "##################", "##################", "##################",
                           "####...####...####", "####...####....###", "####...####....###", "###....####....###",
                           "###....####....###", ".......####.......", ".......####.......", ".......####.......",
                           ".......####.......", ".......####.......", ".......####.......", ".......####.......",
                           ".......####.......", "....##########....", "...############...", "...############...",
                           "....##########...."}};
const Scanned kBoldSerifBarOverHook{
    {".################.", "##################", "##################", "##################", "####.......####.##",
     "####.......####.##", "####.......####.##", "###........####.##", "###........####.##", "...........####...",
     "...........####...", "...........####...", "...........####...", "...........####...", "...........####...",
     "###........####...", "####.......####...", ".####.....####....", "..###########.....", "...#########......",
     ".....#####........"}};
const Scanned kSerifBarOverHook{{"##################", "#.......##......##", "#.......##......##", "#.......##......##", "#.......##......##",
        "........##........", "........##........", "........#.........", "........#.........", "........#.........",
        "........#.........", "........#.........", "........#.........", "........#.........", "........#.........",
        "........#.........", "........#.........", "........#.........", "#.......#.........", "##.....##.........",
        "..######.........."}};

TEST(GlyphShapeScanned, ATsStemStaysCentredThroughAPixelsStepAndAnUnevenFoot) {
    struct Case {
        const char* name;
        const Scanned* glyph;
        bool t;
    };
    for (const Case c : {Case{"stepped stem", &kTSteppedStem, true}, Case{"last row aside", &kTLastRowAside, true},
                         Case{"serif foot filling out", &kSerifTFootFillingOut, true},
                         Case{"serif foot out on one side first", &kSerifTFootOutOnOneSideFirst, true},
                         Case{"serif bar over a hook", &kSerifBarOverHook, false},
                         Case{"bold serifs hanging to its middle", &kBoldSerifT, true},
                         Case{"bold serif bar over a hook", &kBoldSerifBarOverHook, false}}) {
        const PrintedGlyphs g = ScannedGlyphs({&kStroke, c.glyph, &kStroke});
        EXPECT_EQ(EvidenceOf(g, 1).descent == rec::Descent::kCentredStem, c.t) << c.name;
        EXPECT_EQ(rec::LookAlikesConfirmed(g.page, rec::ValueGlyphs{g.cells, {"1", "T", "1"}}, {}), c.t) << c.name;
        if (!c.t) continue;
        EXPECT_FALSE(rec::LookAlikesConfirmed(g.page, rec::ValueGlyphs{g.cells, {"1", "J", "1"}}, {})) << c.name;
        EXPECT_FALSE(rec::LookAlikesConfirmed(g.page, rec::ValueGlyphs{g.cells, {"1", "7", "1"}}, {})) << c.name;
    }
}

// A Q's tail under the line makes its box's foot the tail's: its ring's left side, above the line,
// shows it curved, and the Q is sure by its shape where the tail is one piece of ink with the ring.
TEST(GlyphShapeScanned, AQsRingAboveTheLineShowsItsCurvedSide) {
    struct Case {
        const Scanned* glyph;
        bool sure;
    };
    for (const Case c : {Case{&kTailedQ, true}, Case{&kZeroOverStroke, false}}) {
        const PrintedGlyphs g = ScannedGlyphs({&kStroke, c.glyph, &kStroke});
        EXPECT_EQ(rec::LookAlikesConfirmed(g.page, rec::ValueGlyphs{g.cells, {"1", "Q", "1"}}, {}), c.sure) << (c.sure ? "Q" : "0 over a stroke");
    }
}

// Thin 9s of black-and-white scans whose loop the threshold broke by a pixel where the stroke steps
// sideways, its two ends a knight's move apart: at the right of the loop (one-bit 71695) and at its
// top (one-bit 71667), each the first character of a taxpayer number whose check holds.
const Scanned kNineSteppedBreakRight{
    {".....##......", "..###..##....", ".##......#...", ".#........#..", "#..........#.", "#..........#.",
     "#............", "#...........#", "#..........##", "#..........##", "##........#.#", ".##......#..#",
     "..##...##...#", "....####....#", "............#", "...........#.", "...........#.", "..........##.",
     "..........#..", ".........#...", "........#....", "......##.....", "######......."}};
const Scanned kNineSteppedBreakTop{
    {".....##.......", "..##...##.....", "..#......#....", ".#........#...", ".#.........#..", ".#.........#..",
     "##..........#.", ".#..........#.", ".#..........#.", ".#.........##.", "..#........###", "...#......#...",
     "....###.##..#.", ".......##...#.", "............#.", "............#.", "............#.", "...........#..",
     "..........##..", ".........##...", "......#.##....", ".########....."}};
// The first with its right side open two rows high: no break of a pixel.
const Scanned kNineOpenTwoRows{{".....##......", "..###..##....", ".##......#...", ".#........#..", "#..........#.",
                                "#..........#.", "#............", "#............", "#..........##", "#..........##",
                                "##........#.#", ".##......#..#", "..##...##...#", "....####....#", "............#",
                                "...........#.", "...........#.", "..........##.", "..........#..", ".........#...",
                                "........#....", "......##.....", "######......."}};

// A loop a one-pixel break opens where a thin stroke steps sideways is closed across it, as one broken
// in a straight run of the stroke is: a 9 so broken is no loop symbol without a loop. Open two rows
// high, it is.
TEST(GlyphShapeOneBit, ALoopBrokenWhereAThinStrokeStepsSidewaysIsClosedAcrossTheBreak) {
    struct Case {
        const char* name;
        const Scanned* glyph;
        bool closed;
    };
    for (const Case c :
         {Case{"stepped at the right", &kNineSteppedBreakRight, true},
          Case{"stepped at the top", &kNineSteppedBreakTop, true}, Case{"open two rows", &kNineOpenTwoRows, false}}) {
        const PrintedGlyphs g = ScannedGlyphs({&kStroke, c.glyph, &kStroke});
        const rec::GlyphShapeEvidence e = EvidenceOf(g, 1);
        ASSERT_EQ(e.loops, 0) << c.name;
        EXPECT_EQ(e.loopsBridged, c.closed ? 1 : 0) << c.name;
        EXPECT_EQ(rec::LoopSymbolWithoutLoop(g.page, rec::ValueGlyphs{g.cells, {"1", "9", "1"}}), !c.closed) << c.name;
    }
}

// Of an id whose check character holds, a cell read apart as its look-alike, its glyph like one so
// read, is left to the check where its own shape shows the first reading's symbol (an F's bare foot
// read apart as an E); where its shape shows the symbol read apart, the id stays doubtful.
TEST(GlyphShapeSmall, ALookAlikeReadOtherwiseApartIsLeftToTheCheckByItsShape) {
    for (int face : {0, 2}) {
        const PrintedGlyphs g = PrintGlyphs(face, 28, "FEE");
        ASSERT_EQ(g.cells.size(), 3u);
        struct Case {
            std::size_t cell;  // the glyph read first as "F", apart as "E"
            bool settled;
        };
        for (const Case c : {Case{0, true}, Case{1, false}}) {
            const std::vector<rec::InkBlob> value = {g.cells[c.cell], g.cells[2]};
            rec::CellsReading apart;
            apart.characters = {"E", "E"}, apart.confidence = {95, 95}, apart.crowded = {false, false};
            std::string why;
            EXPECT_EQ(rec::ReadingsAgree(g.page, value, {"F", "E"}, apart, true, why, {}, static_cast<std::size_t>(-1), nullptr, true), c.settled)
                << "face " << face << " cell " << c.cell << ": " << why;
            EXPECT_FALSE(rec::ReadingsAgree(g.page, value, {"F", "E"}, apart, true, why)) << "face " << face << " cell " << c.cell;
        }
    }
}


// `text` printed as a one-bit scan cut dark keeps it: grey drawn as PrintGlyphs does, each character
// shifted right by its share of a pixel (`shifts`), then only what is darker than 64 kept as ink. A
// thin face's strokes come out a pixel or two wide, and where each stroke fell between pixels decides
// which of them holds it.
PrintedGlyphs PrintOneBitDark(int face, int pixels, const std::string& text, const std::vector<double>& shifts) {
    return PrintGlyphs(face, pixels, text, shifts, 64);
}

// Two one-bit prints of one digit in a thin face, a half pixel apart on the line, differ along every
// stroke by where it fell between pixels: as they are they look unlike, yet grown by a pixel they are
// alike, and a value read alike twice is not refused for them. Prints of two digits stay unlike.
TEST(GlyphShapeOneBit, ThinPrintsOfOneDigitAreNotUnlikeForWhereTheirStrokesFell) {
    constexpr int kFreeMono = 4;
    struct Case {
        const char* text;
        bool oneDigit;
    };
    for (const Case c : {Case{"99", true}, Case{"33", true}, Case{"66", true}, Case{"17", false}, Case{"68", false}, Case{"08", false}}) {
        const PrintedGlyphs g = PrintOneBitDark(kFreeMono, 34, c.text, {0.0, 0.5});
        ASSERT_EQ(g.cells.size(), 2u);
        const std::vector<std::string> symbols(2, std::string(1, c.text[0]));
        const rec::Fellows verdict = rec::CompareFellowGlyphs(g.page, g.cells, symbols)[0];
        EXPECT_EQ(verdict, c.oneDigit ? rec::Fellows::kThinAlike : rec::Fellows::kUnlike) << c.text;
        rec::CellsReading apart;
        apart.characters = symbols, apart.confidence = {95, 95}, apart.crowded = {false, false};
        std::string why;
        EXPECT_EQ(rec::ReadingsAgree(g.page, g.cells, symbols, apart, false, why), c.oneDigit) << c.text << ": " << why;
    }
}
}  // namespace

namespace {

// `text` printed in the font `family` on a photocopy's grey ground, one character to a slot of three
// times its size, each cell the box of its ink. With `closed`, toner flecks (round dots two pixels
// across and more, a pixel apart) close each cell's open sides: in every row below its top and above
// its foot with ink in one half of the cell and none in the other, a dot stands at the empty half's
// edge; and with `middleDot`, a dot stands in the middle of each cell (a 0's loop parted in two).
PrintedGlyphs PrintDateGlyphs(const char* family, int pixels, const std::string& text, bool closed, bool middleDot = false) {
    invoicepages::EnsureGuiApplication();
    const int slot = 3 * pixels;
    QImage image(slot * static_cast<int>(text.size()) + pixels, 3 * pixels, QImage::Format_Grayscale8);
    image.fill(205);
    {
        QPainter p(&image);
        QFont font(QString::fromUtf8(family));
        font.setPixelSize(pixels);
        font.setStyleStrategy(QFont::PreferAntialias);
        p.setFont(font);
        p.setPen(QColor(20, 20, 20));
        for (std::size_t i = 0; i < text.size(); ++i) p.drawText(pixels + slot * static_cast<int>(i), 2 * pixels, QString(QChar(text[i])));
    }
    const auto cellsOf = [&](const QImage& im) {
        std::vector<rec::InkBlob> cells;
        for (std::size_t i = 0; i < text.size(); ++i) {
            rec::InkBlob cell{1 << 30, 1 << 30, -1, -1, 0, 20};
            for (int y = 0; y < im.height(); ++y)
                for (int x = slot * static_cast<int>(i) + pixels / 2; x < slot * static_cast<int>(i + 1) + pixels / 2; ++x)
                    if (qGray(im.pixel(x, y)) < 110) {
                        cell.left = std::min(cell.left, x), cell.top = std::min(cell.top, y);
                        cell.right = std::max(cell.right, x + 1), cell.bottom = std::max(cell.bottom, y + 1);
                    }
            cells.push_back(cell);
        }
        return cells;
    };
    if (closed || middleDot) {
        const std::vector<rec::InkBlob> before = cellsOf(image);
        const QImage printed = image.copy();
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(30, 30, 30));
        for (const rec::InkBlob& c : before) {
            if (middleDot) p.drawEllipse(QPointF((c.left + c.right) / 2.0, (c.top + c.bottom) / 2.0), 1.8, 1.8);
            if (!closed) continue;
            const int middle = (c.left + c.right) / 2;
            for (int y = c.top + 1; y + 1 < c.bottom; y += 2) {
                bool left = false, right = false;
                for (int x = c.left; x < c.right; ++x)
                    if (qGray(printed.pixel(x, y)) < 110) (x < middle ? left : right) = true;
                if (left != right) p.drawEllipse(QPointF(left ? c.right - 2.0 : c.left + 2.0, y + 0.5), 1.6, 1.6);
            }
        }
    }
    PrintedGlyphs out;
    out.page.width = image.width(), out.page.height = image.height();
    out.page.pixels.resize(static_cast<std::size_t>(out.page.width) * out.page.height);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            out.page.pixels[static_cast<std::size_t>(y) * out.page.width + x] = static_cast<std::uint8_t>(qGray(image.pixel(x, y)));
    out.cells = cellsOf(image);
    return out;
}

// A photocopy's date digit read as an 8 may be a 3, a 5, a 6 or a 9 whose open side toner flecks
// closed, or a 0 a fleck parted in two: an 8 stands by its shape only where it is drawn as one, both
// sides in at its waist and its left side one stroke down both bowls, and a 3 whose left side stands
// open between its arms is no 8. In the faces and sizes dates are printed in, no other digit, closed
// by flecks or not, passes for an 8, and no 8 stands open as a 3.
TEST(GlyphShapeDate, AnEightIsToldFromADigitFlecksClosed) {
    const char* const faces[] = {"AR PL UMing CN", "AR PL UKai CN", "WenQuanYi Zen Hei", "DejaVu Sans Mono", "Liberation Mono", "FreeMono"};
    int eights = 0, drawn = 0;
    for (const char* face : faces)
        for (int pixels = 26; pixels <= 40; pixels += 2) {
            const std::string where = std::string(face) + " " + std::to_string(pixels) + ": ";
            const auto shape = [&](const PrintedGlyphs& g, std::size_t k) {
                const rec::InkBlob& c = g.cells[k];
                return rec::ShapeEvidence(g.page, rec::GlyphBox{' ', false, c.left, c.top, c.Width(), c.Height()}, 120);
            };
            const PrintedGlyphs plain = PrintDateGlyphs(face, pixels, "835069", false);
            const PrintedGlyphs closed = PrintDateGlyphs(face, pixels, "835069", true);
            const PrintedGlyphs parted = PrintDateGlyphs(face, pixels, "0", false, true);
            ASSERT_EQ(plain.cells.size(), 6u);
            ++eights, drawn += shape(plain, 0).drawnAsEight ? 1 : 0;
            EXPECT_FALSE(shape(plain, 0).leftOpen) << where << "8";
            EXPECT_TRUE(shape(plain, 1).leftOpen) << where << "3";
            for (std::size_t k = 1; k < 6; ++k) {
                EXPECT_FALSE(shape(plain, k).drawnAsEight) << where << "835069"[k];
                EXPECT_FALSE(shape(closed, k).drawnAsEight) << where << "835069"[k] << " closed by flecks";
            }
            EXPECT_FALSE(shape(parted, 0).drawnAsEight) << where << "0 parted by a fleck";
        }
    // The shape vouches for most 8s: where a thin face's hairline or a pixel's step leaves it unsure,
    // the 8 stays doubtful.
    EXPECT_GE(2 * drawn, eights) << drawn << " of " << eights;
}

// A thin 5 whose stem a one-bit threshold broke off its bar keeps a bar over a bowl, as a 3 keeps two
// arcs, and both readings may take it for a 3: a 3's upper arc comes down its right side whole, where a
// 5, its stem whole or gone, stands open on its right between its bar and its bowl for a good share of
// its height. In the faces and sizes dates are printed in, the two stand well apart.
TEST(GlyphShapeDate, AThreeIsClosedOnItsRightWhereAFiveIsOpen) {
    const char* const faces[] = {"AR PL UMing CN", "AR PL UKai CN", "WenQuanYi Zen Hei", "DejaVu Sans Mono", "Liberation Mono", "FreeMono"};
    for (const char* face : faces)
        for (int pixels = 20; pixels <= 40; pixels += 4) {
            const std::string where = std::string(face) + " " + std::to_string(pixels) + ": ";
            PrintedGlyphs g = PrintDateGlyphs(face, pixels, "35", false);
            ASSERT_EQ(g.cells.size(), 2u);
            const auto gap = [&](std::size_t k) {
                const rec::InkBlob& c = g.cells[k];
                return rec::ShapeEvidence(g.page, rec::GlyphBox{' ', false, c.left, c.top, c.Width(), c.Height()}, 120).upperRightGap;
            };
            const double three = gap(0), five = gap(1);
            EXPECT_GE(three, 0) << where;
            EXPECT_LE(three, 0.06) << where << "3";
            EXPECT_GE(five, 0.13) << where << "5";
            // The 5's stem broken off its bar: the rows between a fifth and a third of its height
            // left as paper, its bar and its bowl apart.
            const rec::InkBlob& c = g.cells[1];
            for (int y = c.top + c.Height() / 5; y < c.top + c.Height() / 3; ++y)
                for (int x = c.left; x < c.right; ++x) g.page.pixels[static_cast<std::size_t>(y) * g.page.width + x] = 205;
            EXPECT_GE(gap(1), 0.13) << where << "5 without its stem";
        }
}

}  // namespace

// An oblique face leans its stems by a fifth of their height: set upright by the lean its value's
// straight stems share, its E stands on a bar as wide as the glyph and its T's stem in the middle of
// its bar, as in the upright faces. In an id without a check character the oblique E and T are sure
// by their shapes, and an F, a J or a 7 read as one of them never is; an upright face leans not at all.
// An upright face's 7s and 4s slant down their left side: a number of digits read as such leans
// nowhere, however many of them it holds.
TEST(GlyphShapeOblique, DigitsLendNoLeanToAnUprightFace) {
    const std::string printed = "381771765207486";
    for (int face = 0; face < invoicepages::kValueFonts; ++face)
        for (int pixels = 22; pixels <= 40; pixels += 6) {
            const PrintedGlyphs g = PrintGlyphs(face, pixels, printed, {}, 0, false);
            ASSERT_EQ(g.cells.size(), printed.size());
            std::vector<rec::GlyphBox> boxes;
            for (std::size_t k = 0; k < g.cells.size(); ++k) {
                const rec::InkBlob& c = g.cells[k];
                boxes.push_back(rec::GlyphBox{printed[k], false, c.left, c.top, c.Width(), c.Height()});
            }
            EXPECT_EQ(rec::FaceLean(g.page, boxes, 130), 0.0) << invoicepages::FontName(face) << " " << pixels;
        }
}

TEST(GlyphShapeOblique, AnObliqueFacesLettersAreMeasuredSetUpright) {
    const std::string printed = "HEFNTJ7P";
    for (int face = 0; face < invoicepages::kValueFonts; ++face)
        for (int pixels = 22; pixels <= 40; pixels += 3)
            for (const bool oblique : {false, true}) {
                const std::string where = std::string(invoicepages::FontName(face)) +
                                          (oblique ? " oblique " : " upright ") + std::to_string(pixels) + ": ";
                const PrintedGlyphs g = PrintGlyphs(face, pixels, printed, {}, 0, oblique);
                ASSERT_EQ(g.cells.size(), printed.size());
                std::vector<rec::GlyphBox> boxes;
                for (const rec::InkBlob& c : g.cells)
                    boxes.push_back(rec::GlyphBox{' ', false, c.left, c.top, c.Width(), c.Height()});
                const double lean = rec::FaceLean(g.page, boxes, 130);
                if (!oblique) {
                    EXPECT_EQ(lean, 0.0) << where;
                }
                const auto id = [&](const char* read, std::vector<std::size_t> cells) {
                    rec::ValueGlyphs v;
                    for (std::size_t k = 0; k < cells.size(); ++k)
                        v.cells.push_back(g.cells[cells[k]]), v.symbols.emplace_back(1, read[k]);
                    return rec::LookAlikesConfirmed(g.page, v, {});
                };
                // The stems of H, N and P show the lean beside each letter in question.
                if (face == 0 && oblique) {
                    EXPECT_LE(lean, -0.1) << where;
                    EXPECT_TRUE(id("HENP", {0, 1, 3, 7})) << where << "E";
                    EXPECT_TRUE(id("HTNP", {0, 4, 3, 7})) << where << "T";
                }
                EXPECT_FALSE(id("HENP", {0, 2, 3, 7})) << where << "F read as E";
                EXPECT_FALSE(id("HFNP", {0, 1, 3, 7})) << where << "E read as F";
                EXPECT_FALSE(id("HTNP", {0, 5, 3, 7})) << where << "J read as T";
                EXPECT_FALSE(id("HTNP", {0, 6, 3, 7})) << where << "7 read as T";
            }
}

namespace {

// Prints of one letter in two values, on rows far apart, fall on the pixels a share of a pixel apart
// and may differ by more along their edges than two prints on one row do: a glyph unlike the other
// value's prints of its symbol alone is still that symbol where the page's sure glyphs, matched by
// their shape, take it markedly for it. A glyph of another letter both readings took for it is taken
// for its own letter there; a print in a value itself doubtful makes no print of its symbol; and a
// glyph unlike a print of its symbol in its own value stays refused.
TEST(GlyphShapeSmall, AGlyphUnlikeAnotherValuesPrintsStandsWhereThePageTakesItForItsSymbol) {
    struct Case {
        int face;
        int pixels;
    };
    for (const Case c : {Case{0, 16}, Case{2, 18}, Case{3, 16}, Case{3, 20}, Case{4, 20}}) {
        // An id's N and K printed at one phase, the other value's 2, N, K and N half a pixel along.
        const PrintedGlyphs g =
            SideBySide(PrintGlyphs(c.face, c.pixels, "NK"), PrintGlyphs(c.face, c.pixels, "2NKN", {0.5}));
        ASSERT_EQ(g.cells.size(), 6u);
        const std::vector<rec::InkBlob> other(g.cells.begin() + 2, g.cells.end());
        const rec::ValueGlyphs fellow{other, {"2", "N", "K", "N"}};
        const std::string where = "face " + std::to_string(c.face) + " at " + std::to_string(c.pixels) + ": ";
        for (const std::size_t k : {std::size_t{0}, std::size_t{1}})
            ASSERT_EQ(rec::CompareFellowGlyphs(g.page, {g.cells[k], other[1], other[3]}, {"N", "N", "N"})[0],
                      rec::Fellows::kUnlike)
                << where << "cell " << k << " looks like none of the other value's Ns";
        const rec::ValueGlyphs n{{g.cells[0]}, {"N"}}, kAsN{{g.cells[1]}, {"N"}};
        EXPECT_TRUE(rec::LookAlikesConfirmed(g.page, n, {fellow}, {}, {}, {true})) << where << "N";
        EXPECT_FALSE(rec::LookAlikesConfirmed(g.page, kAsN, {fellow}, {}, {}, {true})) << where << "K read as N";
        EXPECT_FALSE(rec::LookAlikesConfirmed(g.page, n, {fellow}, {}, {}, {false})) << where << "doubtful fellow";
        const rec::ValueGlyphs rest{{other[0], other[2], other[3]}, {"2", "K", "N"}};
        const rec::ValueGlyphs twoNs{{g.cells[0], other[1]}, {"N", "N"}};
        EXPECT_FALSE(rec::LookAlikesConfirmed(g.page, twoNs, {rest}, {}, {}, {true})) << where << "its own unlike N";
    }
}

}  // namespace
