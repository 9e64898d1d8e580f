// The scan window's invoice drawing offscreen, driven by real key and mouse events: a fixture invoice
// shown with its red fields and its cipher layout, the image window over a drawn sheet, the key
// filters and the field order, typing a cipher through the rows and the cipher editor, the layout
// boxes, the confidence colours, and the confirmation with its boxes and the record it hands back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QTest>
#include <filesystem>
#include <map>

#include "platform/recognition/RecognitionEngine.h"
#include "platform/ui/MessageBox.h"
#include "tests/platform/ui/QtTestApp.h"
#include "tests/support/TempDir.h"
#include "velto/core/SysParams.h"
#include "velto/scan/edit/CipherCells.h"
#include "velto/scan/edit/ImageGeometry.h"
#include "velto/records/CheckHooks.h"
#include "velto/records/CipherText.h"
#include "velto/scan/window/InvoicePanel.h"

using namespace velto;
namespace rec = platform::recognition;

namespace {

// The taxpayer number that SetUp enters as the user's own. HandOver uses it as the buyer, and in
// typing mode the panel fills it in without a keystroke.
constexpr char kOwn[] = "91440300MA5ABCDE1X";
// IsRed and HasColour compare colours exactly, so a near shade such as the maroon of a doubtful
// character does not pass for this red.
const QColor kRed(255, 0, 0);

// An engine answering only glyph requests: per cell a confidence, an accept flag and a glyph.
class GlyphEngine : public rec::RecognitionEngine {
public:
    // The defaults describe a sure, accepted cell without a bitmap. A negative confidence makes
    // Glyph give no answer at all, which the panel has to draw differently from a low confidence.
    struct Cell {
        int confidence = 90;
        int accept = 1;
        int width = 0, height = 0;  // 0: no bitmap
    };
    int Prepare(std::uint32_t, int) override { return 0; }
    int Start() override { return 0; }
    void SetMode(int) override {}
    void Release(int) override {}
    int Recognise(std::uint8_t*) override { return rec::kEndOfRun; }
    bool DecodedCipherArea(std::uint8_t*) override { return false; }
    int Details(const std::uint8_t*, std::uint8_t*, const std::uint8_t*, int) override { return 0; }
    // Works directly on the caller's buffer, seen as a GlyphRecord. The call is counted before
    // anything else, so a request that gets no answer counts too. A cell missing from the map is
    // answered with the defaults, and the character is '5' whatever the cipher holds.
    int Glyph(std::uint8_t* record) override {
        ++calls;
        auto* g = reinterpret_cast<scan::GlyphRecord*>(record);
        const auto it = cells.find(g->CellIndex());
        const Cell c = it == cells.end() ? Cell{} : it->second;
        if (c.confidence < 0) return 0;
        g->SetCharacter('5', static_cast<std::uint8_t>(c.confidence));
        g->SetFlag(c.accept);
        if (c.width > 0) {
            // Rows are padded to whole bytes: a width of 10 takes (10 + 7) / 8 = 2 bytes, so 12
            // rows need 24. The pattern 0xAA alternates set and clear bits, which makes both
            // colours of a drawn glyph appear.
            std::vector<std::uint8_t> bits(static_cast<std::size_t>((c.width + 7) / 8 * c.height), 0xAA);
            g->SetGlyph(c.width, c.height, bits.data(), bits.size());
        }
        return 1;
    }
    void Cancel() override {}
    // Scripted answers by cell index, counted from 0 through the whole cipher and not per row. An
    // entry has to be in place before the drawing that should show it.
    std::map<int, Cell> cells;
    int calls = 0;
};

// An 84-character cipher whose check byte agrees.
std::string Good84(unsigned seed = 1) {
    // Builds 41 data bytes and a check byte holding the low byte of their sum, 42 bytes for 84
    // characters. With seed 1 the bytes start 11, 48, 85 and the sum modulo 256 is 71. Another
    // seed shifts the data bytes by a multiple of 11, which gives a different cipher that still
    // agrees.
    std::vector<std::uint8_t> bytes;
    unsigned sum = 0;
    for (unsigned i = 0; i < 41; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(i * 37 + seed * 11));
        sum += bytes.back();
    }
    bytes.push_back(static_cast<std::uint8_t>(sum & 0xFF));
    return scan::CipherBytesToText(bytes.data(), bytes.size());
}

// Steps through the sixteen cipher characters by 7, which shares no factor with 16, so all of them
// occur before the pattern repeats: "07<5" and so on. Characters one row apart differ for rows of
// 21, 27 and 28, so a wrongly cut row is noticed. There is no valid check byte on purpose built
// in; tests that confirm an invoice use Good84.
std::string Cipher(std::size_t n) {
    std::string c;
    for (std::size_t i = 0; i < n; ++i) c += "0123456789+-*/<>"[(i * 7) % 16];
    return c;
}

// Gives each test its own panel, session and engine. The settings behind Sys(), the check hooks
// and the engine pointer are global, so whatever a test or the panel changes there has to be put
// back in TearDown.
class Panel : public ::testing::Test {
protected:
    // The engine and the hooks are in place before the panel exists, so nothing it does can miss
    // them. The wait for an active window matters because QApplication::focusWidget() reports no
    // widget while no window of the application is active, and many checks depend on it.
    void SetUp() override {
        Sys().NSRSBH = kOwn;
        rec::SetRecognitionEngine(&engine);
        scan::FieldCheckHooks hooks;
        // Sends field errors through the platform's message box, where the script in `boxes`
        // records them. Without this hook ConfirmationBoxesAndFocus would have no box to inspect.
        hooks.errorBox = [](const std::string& text, const std::string& caption) {
            platform::ui::MessageBox(nullptr, QString::fromStdString(text), QString::fromStdString(caption), platform::ui::Buttons::Ok,
                                     platform::ui::Icon::Error);
        };
        scan::SetFieldCheckHooks(hooks);
        panel = std::make_unique<InvoicePanel>(session, nullptr);
        panel->resize(1300, 720);
        panel->show();
        panel->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(panel.get()));
    }
    void TearDown() override {
        // The panel goes first, while the session it was built on and the engine are still there.
        // The engine pointer is then cleared because it refers to a member of this fixture, which
        // is about to be destroyed.
        panel.reset();
        scan::SetFieldCheckHooks({});
        rec::SetRecognitionEngine(nullptr);
        Sys().NSRSBH = "";
        Sys().DuplicateState = 0;
        // Switching the layout writes these settings: the 112-character layout leaves "02" and 112
        // behind. Without the reset, later tests would start in the layout of an earlier one.
        Sys().MYTX = "01";
        Sys().CipherLength = 84;
        Sys().CipherShortForm = 1;
    }
    // A recognised invoice handed over for correction. `enginePage`: the page the engine left for the
    // sheet it has just read (a stored or typed invoice has none).
    void HandOver(const std::string& cipher, std::int32_t codes = 0, const std::string& flags = "YYYYYYYY",
                  const std::string& enginePage = {}) {
        scan::RecognitionRecord& r = session.recognition;
        // Starts from an empty record so that nothing of an earlier invoice, such as its image
        // path, survives into this one. A test that wants a source image or a machine number
        // therefore sets it after HandOver and calls ShowInvoiceRecord again.
        r.Clear();
        r.SetTempImagePath(enginePage);
        r.SetCipher(cipher);
        r.SetCode("1100192130");
        r.SetNumber("00001234");
        r.SetDate("190815");
        r.SetBuyerId(kOwn);
        r.SetSellerId("91310115MA1H7XYZ2Q");
        r.SetAmount("100.00");
        r.SetTax("13.00");
        r.SetFlags(codes);
        session.verdicts.fieldFlags = flags;
        scan::SetFieldText(session.record.bdjg, "000000000");
        panel->ShowInvoiceRecord();
        // Mode 2 keeps the text just shown and opens it for correction. Mode 1, by contrast,
        // starts an invoice to be typed, and mode 0 drops keystrokes.
        panel->ApplyInputMode(2, 0);
    }
    QWidget* Focused() const { return QApplication::focusWidget(); }
    static bool IsRed(QLineEdit* e) { return e->palette().color(QPalette::Text) == kRed; }
    void Click(QWidget* w, const QPoint& at) { QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at); }

    GlyphEngine engine;
    scan::ScanSession session;
    // Declared after the engine and the session, so it would be destroyed before them even without
    // the reset in TearDown.
    std::unique_ptr<InvoicePanel> panel;
    // Collects the message boxes shown, and supplies the answers that a test queues before the
    // question comes up.
    platform::ui::MessageBoxScript boxes;
};

TEST_F(Panel, AFixtureInvoiceIsShownWithItsRedFields) {
    // One letter per field, N meaning red. Position 0 is the cipher, so its rows stay plain; the N
    // at position 1 marks the code, and those at positions 6 and 7 the amount and the tax.
    HandOver(Good84(), 0, "YNYYYYNN");
    EXPECT_EQ(panel->fpmc->text(), QStringLiteral("北京增值税专用发票"));
    EXPECT_EQ(panel->fpdm->text(), QStringLiteral("1100192130"));
    EXPECT_EQ(panel->kprqy->text(), QStringLiteral("19"));
    EXPECT_EQ(panel->kprqm->text(), QStringLiteral("08"));
    EXPECT_EQ(panel->kprqd->text(), QStringLiteral("15"));
    EXPECT_EQ(panel->y2k->text(), QStringLiteral("20"));
    EXPECT_TRUE(IsRed(panel->fpdm));
    EXPECT_FALSE(IsRed(panel->fphm));
    EXPECT_TRUE(IsRed(panel->fpje));
    EXPECT_TRUE(IsRed(panel->fpse));
    EXPECT_FALSE(IsRed(panel->gfnsrsbh));
    for (QLineEdit* row : panel->fpmw) EXPECT_FALSE(IsRed(row));
    EXPECT_EQ(panel->fpmw[1]->text(), QString::fromStdString(Good84().substr(21, 21)));
    EXPECT_FALSE(panel->Panel4->isVisibleTo(panel.get()));
    EXPECT_FALSE(panel->fpShadow->isVisibleTo(panel.get())) << "no image path";

    // The century is derived from the two-digit year: 19 gave "20" above, 95 gives "19", and an
    // empty date leaves the box empty instead of guessing.
    session.recognition.SetDate("950704");
    panel->ShowInvoiceRecord();
    EXPECT_EQ(panel->y2k->text(), QStringLiteral("19"));
    session.recognition.SetDate("");
    panel->ShowInvoiceRecord();
    EXPECT_EQ(panel->y2k->text(), QString());
}

TEST_F(Panel, TheThreeCipherLayouts) {
    // A row is a quarter of the cipher: 21, 27 or 28 characters. For 108 characters the code flag
    // decides between the 108 box and the goods panels; for 112 the length of the machine number
    // decides whether it is red.
    struct Case {
        const char* name;
        std::size_t length;
        std::int32_t codes;
        const char* machine;
        int rowLength;
        bool box108, boxMachine, goodsShown, machineRed;
    } cases[] = {
        {"84", 84, 0, "", 21, false, false, false, false},
        {"108 without codes", 108, 0, "", 27, true, false, false, false},
        {"108 with codes", 108, 1, "", 27, false, false, true, false},
        {"112, machine number of 11", 112, 0, "49909977553", 28, false, true, false, true},
        {"112, machine number of 12", 112, 0, "499099775531", 28, false, true, false, false},
    };
    for (const auto& c : cases) {
        const std::string cipher = Cipher(c.length);
        session.recognition.SetMachineNumber("");
        HandOver(cipher, c.codes);
        // Set after HandOver, which starts by clearing the record. The second ShowInvoiceRecord
        // brings the number into the panel.
        session.recognition.SetMachineNumber(c.machine);
        panel->ShowInvoiceRecord();
        EXPECT_EQ(panel->CipherRowLength(), c.rowLength) << c.name;
        EXPECT_EQ(panel->fpmw[0]->maxLength(), c.rowLength) << c.name;
        EXPECT_EQ(panel->mwRBtn->isChecked(), c.box108) << c.name;
        EXPECT_EQ(panel->chkJQBH->isChecked(), c.boxMachine) << c.name;
        EXPECT_EQ(panel->Panel4->isVisibleTo(panel.get()), c.goodsShown) << c.name;
        EXPECT_EQ(panel->P2Image->isVisibleTo(panel.get()), c.goodsShown) << c.name;
        // Row r has to start at character r * rowLength, so the last row begins at 63, 81 or 84
        // depending on the layout.
        for (int r = 0; r < 4; ++r)
            EXPECT_EQ(panel->fpmw[static_cast<std::size_t>(r)]->text().toStdString(),
                      cipher.substr(static_cast<std::size_t>(r * c.rowLength), static_cast<std::size_t>(c.rowLength)))
                << c.name;
        if (c.boxMachine) {
            EXPECT_EQ(panel->jqbh->text().toStdString(), c.machine) << c.name;
            EXPECT_EQ(IsRed(panel->jqbh), c.machineRed) << c.name;
            // The layout is also published in the global settings, which code outside the panel
            // can read, so the boxes alone do not prove the switch.
            EXPECT_EQ(Sys().MYTX.get(), "02") << c.name;
            EXPECT_EQ(Sys().CipherLength.load(), 112) << c.name;
        }
    }
}

// A sheet of white paper with one black block where the invoice code is printed.
std::string WriteSheet(const testsupport::TempDir& dir, const std::string& name, int w, int h) {
    QImage sheet(w, h, QImage::Format_Mono);
    // In this one-bit format a pixel is an index into the colour table. Entry 1 is white, so
    // fill(1) makes blank paper.
    sheet.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    sheet.fill(1);
    {
        // The inner braces end the painter before the image is saved.
        QPainter p(&sheet);
        p.fillRect(200, 50, 100, 50, Qt::black);
    }
    const std::string path = dir.Path() + "/" + name;
    EXPECT_TRUE(sheet.save(QString::fromStdString(path), "BMP"));
    return path;
}

TEST_F(Panel, TheImageWindowShowsTheFieldOnTheSheet) {
    testsupport::TempDir dir;
    const std::string big = WriteSheet(dir, "sheet.bmp", 2480, 1700);
    HandOver(Good84());
    session.recognition.SetSourceImagePath(big);
    panel->ShowInvoiceRecord();
    ASSERT_TRUE(panel->ImageLoaded());
    EXPECT_TRUE(panel->fpShadow->isVisibleTo(panel.get()));
    EXPECT_EQ(panel->ImageLoadCount(), 1);
    panel->ShowInvoiceRecord();
    EXPECT_EQ(panel->ImageLoadCount(), 1) << "the same path is loaded once";

    // Focus goes to the amount first so that the code really gains it afterwards. Setting the
    // focus on a widget that already has it sends no focus event, and the image window would not
    // move.
    panel->fpje->setFocus();
    panel->fpdm->setFocus();
    QApplication::processEvents();
    // The origin is in sheet pixels, not window pixels. At 40 % the 360 x 144 view covers 900 x
    // 360 pixels of the sheet. View pixel (10, 5) is therefore sheet pixel (225, 62), inside the
    // black block, while (45, 25) is (312, 112), just outside it.
    EXPECT_EQ(panel->ImageOrigin(), (scan::edit::Point{200, 50}));
    const QImage view = panel->fpImage->pixmap().toImage();
    ASSERT_EQ(view.size(), QSize(360, 144));
    EXPECT_EQ(QColor(view.pixel(10, 5)), QColor(Qt::black)) << "the code's block at 40 %";
    EXPECT_EQ(QColor(view.pixel(45, 25)), QColor(Qt::white)) << "100 x 50 pixels become 40 x 20";
    EXPECT_EQ(panel->fpdm->palette().color(QPalette::Base), QColor(204, 204, 120)) << "highlight";

    panel->fpse->setFocus();
    QApplication::processEvents();
    // The view is 900 sheet pixels wide and stops at 2464, so the origin can go no further right
    // than 1564.
    EXPECT_EQ(panel->ImageOrigin(), (scan::edit::Point{2464 - 900, 1000})) << "never past the sheet's right edge";
    EXPECT_EQ(panel->fpdm->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Base));

    // Panning moves the content with the pointer and never leaves the sheet.
    QTest::mousePress(panel->fpImage, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    // Built by hand so that the left button is reported as held, as in a real drag. The pointer
    // moves by (200, 200) and the origin by the same number of sheet pixels the other way, not
    // scaled by 40 %: (1564, 1000) becomes (1364, 800).
    QMouseEvent move(QEvent::MouseMove, QPointF(300, 300), panel->fpImage->mapToGlobal(QPointF(300, 300)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(panel->fpImage, &move);
    QTest::mouseRelease(panel->fpImage, Qt::LeftButton, Qt::NoModifier, QPoint(300, 300));
    EXPECT_EQ(panel->ImageOrigin(), (scan::edit::Point{2464 - 900 - 200, 800}));

    // A sheet smaller than the window is shown from its corner.
    const std::string small = WriteSheet(dir, "small.bmp", 600, 300);
    session.recognition.SetSourceImagePath(small);
    panel->ShowInvoiceRecord();
    EXPECT_EQ(panel->ImageLoadCount(), 2);
    panel->fpje->setFocus();
    panel->fpdm->setFocus();
    QApplication::processEvents();
    // A sheet of 600 x 300 is smaller than the 900 x 360 view, so the origin stays at the corner
    // although the code is printed at (200, 50). View pixel (100, 30) then shows sheet pixel (250,
    // 75), inside the block.
    EXPECT_EQ(panel->ImageOrigin(), (scan::edit::Point{0, 0}));
    EXPECT_EQ(QColor(panel->fpImage->pixmap().toImage().pixel(100, 30)), QColor(Qt::black));

    // The title shows the sheet's title; the windows fold to their title bars and open again.
    Click(panel->fpmc, QPoint(5, 5));
    EXPECT_EQ(panel->ImageOrigin(), (scan::edit::Point{0, 0})) << "(950, 30) on the small sheet";
    QTest::mouseDClick(panel->fpShadow, Qt::LeftButton, Qt::NoModifier, QPoint(300, 5));
    // Only the title bar's 17 pixels remain. Panel2 has to fold along with the image window, or it
    // would stay visible beneath it.
    EXPECT_EQ(panel->fpShadow->height(), 17);
    EXPECT_EQ(panel->Panel2->height(), 17);
    QTest::mouseDClick(panel->fpShadow, Qt::LeftButton, Qt::NoModifier, QPoint(300, 5));
    EXPECT_EQ(panel->fpShadow->height(), 163);
    QTest::mouseDClick(panel->fpDataPnl, Qt::LeftButton, Qt::NoModifier, QPoint(300, 5));
    EXPECT_EQ(panel->fpDataPnl->height(), 17);
    QTest::mouseDClick(panel->fpDataPnl, Qt::LeftButton, Qt::NoModifier, QPoint(300, 5));
    EXPECT_EQ(panel->fpDataPnl->height(), 463);

    // The image window is dragged by its title, never out of the scroll box.
    const QPoint start = panel->fpShadow->pos();
    QTest::mousePress(panel->fpShadow, Qt::LeftButton, Qt::NoModifier, QPoint(100, 5));
    // The pointer goes 5000 left and 40 down. The horizontal move is stopped at 0 while the
    // vertical one is carried out in full, so the limit applies to each direction by itself.
    // Panel2 follows at an offset of 3 pixels both ways.
    QMouseEvent drag(QEvent::MouseMove, QPointF(100 - 5000, 5 + 40), panel->fpShadow->mapToGlobal(QPointF(100 - 5000, 5 + 40)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(panel->fpShadow, &drag);
    QTest::mouseRelease(panel->fpShadow, Qt::LeftButton, Qt::NoModifier, QPoint(100, 5));
    EXPECT_EQ(panel->fpShadow->pos(), QPoint(0, start.y() + 40));
    EXPECT_EQ(panel->Panel2->pos(), QPoint(3, start.y() + 43));

    session.recognition.SetSourceImagePath("");
    panel->ShowInvoiceRecord();
    EXPECT_FALSE(panel->fpShadow->isVisibleTo(panel.get()));

    // The data panel folds only while an image is loaded.
    const int height = panel->fpDataPnl->height();
    QTest::mouseDClick(panel->fpDataPnl, Qt::LeftButton, Qt::NoModifier, QPoint(300, 5));
    EXPECT_EQ(panel->fpDataPnl->height(), height);
}

TEST_F(Panel, KeyFiltersAndTheAmountRule) {
    HandOver(Good84());
    // Letters are filtered by case: "a1bio" turns a and b into capitals and drops i and o, yet a
    // typed "IO" stays. In the amount a minus sign is refused while the field is empty, so "-12.5"
    // arrives as "12.5".
    struct Case {
        QLineEdit* InvoicePanel::*editor;
        const char* typed;
        const char* result;
    } cases[] = {
        {&InvoicePanel::gfnsrsbh, "a1bio", "A1B"}, {&InvoicePanel::gfnsrsbh, "IO", "IO"}, {&InvoicePanel::fpdm, "12ab.3", "123"},
        {&InvoicePanel::fpje, "-", ""},            {&InvoicePanel::fpje, "-12.5", "12.5"}, {&InvoicePanel::fpse, "1x2", "12"},
        {&InvoicePanel::kprqy, "9a", "9"},
    };
    for (const auto& c : cases) {
        QLineEdit* e = panel.get()->*c.editor;
        e->clear();
        e->setFocus();
        QTest::keyClicks(e, QString::fromLatin1(c.typed));
        EXPECT_EQ(e->text(), QString::fromLatin1(c.result)) << c.typed;
    }
    // A minus sign stays only in front of digits.
    panel->fpje->setFocus();
    // Relies on the "12.5" that the loop's last amount case left behind. With digits already
    // there, a minus typed at the front is accepted.
    QTest::keyClick(panel->fpje, Qt::Key_Home);
    QTest::keyClick(panel->fpje, Qt::Key_Minus);
    EXPECT_EQ(panel->fpje->text(), QStringLiteral("-12.5"));
    // The loop's last case left the single digit 9 in the year, which already counts as a year of
    // the 1900s. Deleting it empties the century as well.
    EXPECT_EQ(panel->y2k->text(), QStringLiteral("19"));
    EXPECT_EQ(panel->kprqy->palette().color(QPalette::Text), QColor(0, 0, 255)) << "typed text is blue";
    QTest::keyClick(panel->kprqy, Qt::Key_Backspace);
    EXPECT_EQ(panel->y2k->text(), QString());

    panel->ApplyInputMode(0, 0);
    panel->fpdm->clear();
    QTest::keyClicks(panel->fpdm, QStringLiteral("12"));
    EXPECT_EQ(panel->fpdm->text(), QString()) << "no typing while nothing is handed over";
}

TEST_F(Panel, EnterSpaceAndArrowsFollowThePaperInvoice) {
    HandOver(Cipher(108));
    // A null `to` means that the key leads into the cipher, and `cell` says where. With rows of
    // 27, Enter in the buyer opens cell 0 and Up from the amount opens cell 81, the first of row
    // 4. The code and the seller show that the order wraps round at both ends.
    struct Case {
        QLineEdit* InvoicePanel::*from;
        Qt::Key key;
        QLineEdit* InvoicePanel::*to;
        int cell;
    } cases[] = {
        {&InvoicePanel::fpdm, Qt::Key_Return, &InvoicePanel::fphm, -1},
        {&InvoicePanel::fphm, Qt::Key_Space, &InvoicePanel::kprqy, -1},
        {&InvoicePanel::kprqd, Qt::Key_Down, &InvoicePanel::gfnsrsbh, -1},
        {&InvoicePanel::xfnsrsbh, Qt::Key_Return, &InvoicePanel::fpdm, -1},
        {&InvoicePanel::fpdm, Qt::Key_Up, &InvoicePanel::xfnsrsbh, -1},
        {&InvoicePanel::fpse, Qt::Key_Up, &InvoicePanel::fpje, -1},
        {&InvoicePanel::gfnsrsbh, Qt::Key_Return, nullptr, 0},
        {&InvoicePanel::fpje, Qt::Key_Up, nullptr, 81},
    };
    for (const auto& c : cases) {
        QLineEdit* from = panel.get()->*c.from;
        from->setFocus();
        QTest::keyClick(from, c.key);
        if (c.to != nullptr) {
            EXPECT_EQ(Focused(), panel.get()->*c.to) << from->objectName().toStdString();
        } else {
            EXPECT_EQ(panel->CurrentCipherCell(), c.cell) << from->objectName().toStdString();
            EXPECT_EQ(Focused(), panel->fpmw[static_cast<std::size_t>(c.cell / 27)]);
            EXPECT_EQ(panel->CurrentField(), 0);
            EXPECT_TRUE(panel->mwEditor->isVisibleTo(panel.get())) << "the cipher editor shows with the cipher field";
        }
    }
    // Row keys: Down from row 1, Up from row 1 to the buyer, Enter in a full row 4 to the amount.
    panel->SelectCipherCell(5, true, true);
    QTest::keyClick(panel->fpmw[0], Qt::Key_Down);
    EXPECT_EQ(panel->CurrentCipherCell(), 32);
    EXPECT_EQ(Focused(), panel->fpmw[1]);
    QTest::keyClick(panel->fpmw[1], Qt::Key_Up);
    EXPECT_EQ(panel->CurrentCipherCell(), 5);
    QTest::keyClick(panel->fpmw[0], Qt::Key_Up);
    EXPECT_EQ(Focused(), panel->gfnsrsbh);
    panel->SelectCipherCell(90, true, true);
    QTest::keyClick(panel->fpmw[3], Qt::Key_Return);
    EXPECT_EQ(Focused(), panel->fpje);
    EXPECT_FALSE(panel->mwEditor->isVisibleTo(panel.get()));
    panel->SelectCipherCell(60, true, true);
    QTest::keyClick(panel->fpmw[2], Qt::Key_Home);
    EXPECT_EQ(panel->CurrentCipherCell(), 54) << "the current cell follows the caret";
}

TEST_F(Panel, TypingThroughTheCipherRows) {
    HandOver(Cipher(108));
    panel->SelectCipherCell(3, true, true);
    QTest::keyClick(panel->fpmw[0], Qt::Key_7);
    EXPECT_EQ(panel->fpmw[0]->text().at(3), QChar('7')) << "replaced in a full row";
    EXPECT_EQ(panel->fpmw[0]->text().size(), 27);
    EXPECT_EQ(panel->CurrentCipherCell(), 4);
    // The next character is selected, so the following keystroke overwrites it.
    EXPECT_EQ(panel->fpmw[0]->selectedText().size(), 1);

    HandOver(Good84());
    // Cutting the row to 20 of its 21 characters makes room for one more, so the same key at the
    // same column now inserts. That fills the row again for the step after it.
    const QString before = panel->fpmw[0]->text().left(20);
    panel->fpmw[0]->setText(before);
    panel->SelectCipherCell(3, true, true);
    QTest::keyClick(panel->fpmw[0], Qt::Key_7);
    EXPECT_EQ(panel->fpmw[0]->text(), before.left(3) + QChar('7') + before.mid(3)) << "inserted in a short row";

    panel->SelectCipherCell(20, true, true);
    QTest::keyClick(panel->fpmw[0], Qt::Key_1);
    EXPECT_EQ(panel->CurrentCipherCell(), 21);
    EXPECT_EQ(Focused(), panel->fpmw[1]) << "the end of row 1 continues in row 2";

    // Keypad and neighbour keys; characters outside the alphabet are dropped.
    panel->fpmw[2]->clear();
    // Cell 42 starts row 3 of the 21-character layout. The keypad period gives '>', the equals
    // sign '+', and Enter in the unfinished row '<'; the three keys between them leave nothing.
    panel->SelectCipherCell(42, true, true);
    QTest::keyClick(panel->fpmw[2], Qt::Key_Period, Qt::KeypadModifier);
    QTest::keyClick(panel->fpmw[2], Qt::Key_Equal);
    QTest::keyClicks(panel->fpmw[2], QStringLiteral("&(a"));
    QTest::keyClick(panel->fpmw[2], Qt::Key_Return);
    EXPECT_EQ(panel->fpmw[2]->text(), QStringLiteral(">+<"));
    EXPECT_EQ(Focused(), panel->fpmw[2]) << "Enter in a short row types, it does not move";

    // Menu item "&x" writes "*" at the current cell without moving on.
    panel->SelectCipherCell(42, true, true);
    // The entry is found by its position, counted from 0, so adding or reordering menu items
    // breaks this step.
    panel->mwEditor->Menu()->actions().at(12)->trigger();
    EXPECT_EQ(panel->fpmw[2]->text().at(0), QChar('*'));
    EXPECT_EQ(panel->CurrentCipherCell(), 42);

    // A click right of the text of a row of 10 characters selects column 10.
    panel->fpmw[1]->setText(QStringLiteral("0123456789"));
    // The point is 15 columns of 14 pixels past the left margin of 6, and one row pitch of 35
    // down. Column 15 is beyond the text, so the choice falls back to the first free column: cell
    // 21 + 10 = 31.
    Click(panel->mwEditor->PictureWidget(), QPoint(6 + 15 * 14, 3 + 35 + 5));
    EXPECT_EQ(panel->CurrentCipherCell(), 21 + 10);
    EXPECT_EQ(Focused(), panel->fpmw[1]);

    HandOver(Cipher(112));
    panel->SelectCipherCell(111, true, true);
    QTest::keyClick(panel->fpmw[3], Qt::Key_5);
    EXPECT_EQ(panel->fpmw[3]->text().at(27), QChar('5'));
    EXPECT_EQ(panel->CurrentCipherCell(), 111) << "position 112 lies outside the grid";
}

TEST_F(Panel, TheLayoutBoxes) {
    HandOver(Cipher(108));
    ASSERT_TRUE(panel->mwRBtn->isChecked());
    // Clicks near the left edge at half height, where the box itself is drawn. Checking this box
    // has to uncheck the 108 box, because one row length applies at a time.
    Click(panel->chkJQBH, QPoint(5, panel->chkJQBH->height() / 2));
    EXPECT_TRUE(panel->chkJQBH->isChecked());
    EXPECT_FALSE(panel->mwRBtn->isChecked());
    EXPECT_EQ(panel->CipherRowLength(), 28);
    EXPECT_EQ(Sys().MYTX.get(), "02");
    EXPECT_EQ(Sys().CipherLength.load(), 112);
    EXPECT_TRUE(panel->jqbh->isEnabled());
    EXPECT_EQ(panel->fpmw[0]->text().size(), 27) << "characters stay where they are";
    EXPECT_GE(panel->mwEditor->width(), 6 + 28 * 14) << "the cipher editor shows whole rows of 28";

    // Gives the field some text first, so that the emptying on the next click can be seen.
    panel->jqbh->setText(QStringLiteral("499099775531"));
    Click(panel->chkJQBH, QPoint(5, panel->chkJQBH->height() / 2));
    EXPECT_EQ(panel->jqbh->text(), QString());
    EXPECT_FALSE(panel->jqbh->isEnabled());
    // Unchecking leads to the 84-character layout, not back to the 108 characters the invoice was
    // handed over with.
    EXPECT_EQ(panel->CipherRowLength(), 21);
    EXPECT_EQ(Sys().CipherLength.load(), 84);
    EXPECT_EQ(panel->mwEditor->size(), QSize(360, 158));
}

bool HasColour(const QImage& img, const QRect& r, const QColor& c) {
    // QRect's bottom and right are the last pixels inside the rectangle, hence <=. The rectangle
    // must lie within the image, as it is not clipped here.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (QColor(img.pixel(x, y)) == c) return true;
    return false;
}

TEST_F(Panel, CharactersAreColouredByConfidenceAndGlyphsDrawnInTheGlyphStyle) {
    // Each entry is confidence, then acceptance. Confidence 1 is drawn red and 3 maroon. At 6
    // acceptance decides: refused is maroon, accepted has the normal text colour. Cell 4 gets no
    // answer.
    engine.cells = {{0, {1, 1}}, {1, {3, 1}}, {2, {6, 0}}, {3, {6, 1}}, {4, {-1, 0}}};
    // The engine page path marks the sheet as just read, which is what makes the panel ask for its
    // cells. No file is put there, and none is needed for the colours.
    HandOver(std::string(84, '8'), 0, "YYYYYYYY", "/tmp/HanXinImage-read");
    panel->SelectCipherCell(30, true, true);  // shows and draws the editor
    const QImage pic = panel->mwEditor->Picture();
    // Covers cells of the first row only: column c starts at 6 + 14 * c. The current cell, 30, is
    // in the second row, so the red found in cell 0 comes from its character and not from the
    // frame.
    auto cell = [](int c) { return QRect(c * 14 + 6, 3, 14, 30); };
    const QColor maroon(128, 0, 0);
    const QColor text = QApplication::palette().color(QPalette::WindowText);
    EXPECT_TRUE(HasColour(pic, cell(0), kRed));
    EXPECT_TRUE(HasColour(pic, cell(1), maroon));
    EXPECT_TRUE(HasColour(pic, cell(2), maroon));
    EXPECT_FALSE(HasColour(pic, cell(3), maroon));
    EXPECT_TRUE(HasColour(pic, cell(3), text));
    EXPECT_TRUE(HasColour(pic, cell(4), kRed)) << "no answer from the engine: red";
    const scan::edit::Rect f = scan::edit::CellFrame(30, 21, scan::edit::CellSizeOfStyle(0));
    EXPECT_EQ(QColor(pic.pixel(f.left, f.top)), kRed) << "the frame of the current cell";

    // A double-click on the title switches to the glyph style, where the engine's glyphs appear.
    engine.cells[5] = {90, 1, 10, 12};
    const QPoint at = panel->mwEditor->pos();
    QTest::mouseDClick(panel->mwEditor->Title(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(panel->mwEditor->size(), QSize(456, 228));
    EXPECT_EQ(panel->EditorStyle(), 1);
    const QImage glyphs = panel->mwEditor->Picture();
    // In the glyph style the columns are 21 pixels apart, so cell 5 starts at 5 * 21 + 6 = 111.
    // Both colours are expected because the bitmap alternates set and clear bits.
    const QRect box(5 * 21 + 6, 16 + 3, 20, 27);
    EXPECT_TRUE(HasColour(glyphs, box, QColor(0, 0, 0)));
    EXPECT_TRUE(HasColour(glyphs, box, QColor(204, 204, 120)));
    QTest::mouseDClick(panel->mwEditor->Title(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(panel->mwEditor->size(), QSize(360, 158));
    EXPECT_EQ(panel->mwEditor->pos(), at) << "the double-click moves nothing";

    panel->ClearCipherEditor();
    const QImage cleared = panel->mwEditor->Picture();
    EXPECT_FALSE(HasColour(cleared, cleared.rect(), kRed));
}

// An invoice the engine has not just read (a stored one brought back for correction after a scan)
// is drawn without the engine's cells: those are the last scanned sheet's.
TEST_F(Panel, AStoredInvoiceIsNotDrawnWithTheLastSheetsCells) {
    const QColor text = QApplication::palette().color(QPalette::WindowText);
    auto cell = [](int c) { return QRect(c * 14 + 6, 3, 14, 30); };
    HandOver(std::string(84, '8'), 0, "YYYYYYYY", "/tmp/HanXinImage-read");
    panel->SelectCipherCell(30, true, true);
    // Proves that the counter moves for a scanned sheet. Without this the zero expected further
    // down would mean little.
    EXPECT_GT(engine.calls, 0);
    EXPECT_TRUE(HasColour(panel->mwEditor->Picture(), cell(0), text)) << "the scanned sheet's sure cell";

    engine.calls = 0;
    // No engine page this time, so the record counts as stored although the engine is still
    // installed and would answer. With nothing to judge the characters by, they are drawn red.
    HandOver(std::string(84, '3'));
    session.recognition.SetSourceImagePath("C:\\VUDIZI\\FPIMG\\0123456789abcdef.tif");
    panel->ShowInvoiceRecord();
    panel->SelectCipherCell(30, true, true);
    EXPECT_EQ(engine.calls, 0) << "the engine was asked about another sheet";
    const QImage pic = panel->mwEditor->Picture();
    EXPECT_TRUE(HasColour(pic, cell(0), kRed));
    EXPECT_FALSE(HasColour(pic, cell(0), text));
}

// A sheet from the scanner has no file of its own: the window shows the page the engine left, and
// the next sheet's page at the same place replaces it.
TEST_F(Panel, ASheetFromTheScannerShowsThePageTheEngineLeft) {
    testsupport::TempDir dir;
    const std::string page = dir.Path() + "/HanXinImage.bmp";
    std::filesystem::copy_file(WriteSheet(dir, "first.bmp", 2480, 1700), page);
    HandOver(Good84(), 0, "YYYYYYYY", page);
    ASSERT_TRUE(panel->ImageLoaded());
    EXPECT_TRUE(panel->fpShadow->isVisibleTo(panel.get()));
    panel->fpje->setFocus();
    panel->fpdm->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(QColor(panel->fpImage->pixmap().toImage().pixel(10, 5)), QColor(Qt::black)) << "the code's block";

    // The next sheet: the run shows the cleared record, then the new page at the same path.
    session.recognition.Clear();
    panel->ShowInvoiceRecord();
    EXPECT_FALSE(panel->fpShadow->isVisibleTo(panel.get()));
    QImage blank(2480, 1700, QImage::Format_Mono);
    blank.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    blank.fill(1);
    ASSERT_TRUE(blank.save(QString::fromStdString(page), "BMP"));
    // Read after the cleared record was shown, so the difference of one belongs to the new page
    // alone.
    const int loads = panel->ImageLoadCount();
    HandOver(Good84(2), 0, "YYYYYYYY", page);
    EXPECT_EQ(panel->ImageLoadCount(), loads + 1);
    panel->fpje->setFocus();
    panel->fpdm->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(QColor(panel->fpImage->pixmap().toImage().pixel(10, 5)), QColor(Qt::white)) << "the second sheet's page";
}

TEST_F(Panel, ConfirmationBoxesAndFocus) {
    HandOver(Good84());
    panel->fpdm->setText(QStringLiteral("11001921300"));
    EXPECT_FALSE(panel->ValidateAndStore());
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, QStringLiteral("'发票代码' 识别、录入错误或数据不完整，请根据发票票面进行校正。"));
    EXPECT_EQ(Focused(), panel->fpdm);

    boxes.Clear();
    panel->fpdm->setText(QStringLiteral("1100192130"));
    QString bad = panel->fpmw[3]->text();
    // Swapping the last character for a different one makes the check byte disagree. The choice
    // between '0' and '1' guarantees a change whatever stood there.
    bad[20] = bad[20] == QChar('0') ? QChar('1') : QChar('0');
    panel->fpmw[3]->setText(bad);
    // No sends the user back to the cipher, so nothing is stored and the first cell is selected.
    // Yes, queued further down, accepts the cipher as it stands.
    boxes.Queue(platform::ui::IdNo);
    EXPECT_FALSE(panel->ValidateAndStore());
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, QStringLiteral("密文数据错误"));
    EXPECT_EQ(boxes.Boxes()[0].buttons, platform::ui::Buttons::YesNo);
    EXPECT_EQ(Focused(), panel->fpmw[0]);
    // The selected character lies before the caret, so its length is subtracted to get where the
    // selection begins: 1 - 1 = 0.
    EXPECT_EQ(panel->fpmw[0]->cursorPosition() - panel->fpmw[0]->selectedText().size(), 0) << "caret on the first character";
    EXPECT_EQ(panel->CurrentCipherCell(), 0);

    boxes.Clear();
    boxes.Queue(platform::ui::IdYes);
    panel->kprqy->setText(QString::number(scan::edit::TodayNow().yy).rightJustified(2, '0'));
    const int later = scan::edit::TodayNow().mm + 1;
    // In December the next month would be 13, which is no later date but an invalid one, so the
    // check is left out then. Queueing Yes again inside the branch leaves an answer ready for the
    // final call on either path.
    if (later <= 12) {
        panel->kprqm->setText(QString::number(later).rightJustified(2, '0'));
        EXPECT_FALSE(panel->ValidateAndStore());
        EXPECT_EQ(boxes.Boxes().back().text, QStringLiteral("开票日期大于系统当前时间，数据不合法，请修改！"));
        EXPECT_EQ(Focused(), panel->kprqm);
        boxes.Clear();
        boxes.Queue(platform::ui::IdYes);
    }
    panel->kprqm->setText(QString::number(scan::edit::TodayNow().mm).rightJustified(2, '0'));
    // The first day of the current month can never lie after today, so the date passes whenever
    // the test runs.
    panel->kprqd->setText(QStringLiteral("01"));
    EXPECT_TRUE(panel->ValidateAndStore()) << (boxes.Boxes().empty() ? "" : boxes.Boxes().back().text.toStdString());
    EXPECT_EQ(session.recognition.Cipher().substr(63), bad.toStdString()) << "the cipher let through as typed";
}

// The whole invoice typed through the keyboard ends in the record exactly as an independently built
// one: cipher rows through the cipher editor's typing rule, the other fields through their filters.
TEST_F(Panel, ATypedInvoiceIsHandedBackByteForByte) {
    HandOver(std::string());
    session.recognition.SetSourceImagePath("/pages/A0007.tif");
    for (QLineEdit* row : panel->fpmw) row->clear();
    // Mode 1 empties the code that HandOver had filled in, enters the user's own number as buyer
    // and puts the focus on the code, ready for typing.
    panel->ApplyInputMode(1, 0);
    EXPECT_EQ(panel->gfnsrsbh->text(), QString::fromLatin1(kOwn));
    EXPECT_EQ(panel->fpdm->text(), QString());
    EXPECT_EQ(Focused(), panel->fpdm);

    const std::string cipher = Good84(5);
    QTest::keyClicks(panel->fpdm, QStringLiteral("3100192130"));
    QTest::keyClick(panel->fpdm, Qt::Key_Return);
    // From here the keys go to whatever has the focus, so a wrong step in the Enter order puts
    // text into the wrong field and fails the comparison at the end. The date typed is 29 February
    // 2020, valid because that is a leap year.
    QTest::keyClicks(Focused(), QStringLiteral("00004321"));
    QTest::keyClick(Focused(), Qt::Key_Return);
    QTest::keyClicks(Focused(), QStringLiteral("20"));
    QTest::keyClick(Focused(), Qt::Key_Return);
    QTest::keyClicks(Focused(), QStringLiteral("02"));
    QTest::keyClick(Focused(), Qt::Key_Return);
    QTest::keyClicks(Focused(), QStringLiteral("29"));
    QTest::keyClick(Focused(), Qt::Key_Return);
    ASSERT_EQ(Focused(), panel->gfnsrsbh);
    QTest::keyClick(Focused(), Qt::Key_Return);
    ASSERT_EQ(panel->CurrentCipherCell(), 0);
    for (char ch : cipher) QTest::keyClick(Focused(), ch);
    // The cells run from 0 to 83, so 84 means that the cipher is complete. The 112-character
    // layout differs: there the last cell, 111, stays current.
    EXPECT_EQ(panel->CurrentCipherCell(), 84) << "the frame moves past the last row; no row takes the focus";
    EXPECT_EQ(Focused(), panel->fpmw[3]);
    panel->fpje->setFocus();
    QTest::keyClicks(panel->fpje, QStringLiteral("2500.00"));
    QTest::keyClick(panel->fpje, Qt::Key_Return);
    QTest::keyClicks(Focused(), QStringLiteral("325.00"));
    QTest::keyClick(Focused(), Qt::Key_Return);
    ASSERT_EQ(Focused(), panel->xfnsrsbh);
    QTest::keyClicks(Focused(), QStringLiteral("91310115ma1h7xyz2q"));
    EXPECT_EQ(panel->xfnsrsbh->text(), QStringLiteral("91310115MA1H7XYZ2Q")) << "no i or o in it";

    ASSERT_TRUE(panel->ValidateAndStore()) << (boxes.Boxes().empty() ? "" : boxes.Boxes().back().text.toStdString());
    // Built from a fresh record, with no machine number, codes or engine page. Comparing all kSize
    // bytes also catches remains of the values HandOver had put in, which a comparison of the
    // field texts could miss.
    scan::RecognitionRecord expected;
    expected.SetSourceImagePath("/pages/A0007.tif");
    expected.SetCipher(cipher);
    expected.SetCode("3100192130");
    expected.SetNumber("00004321");
    expected.SetDate("200229");
    expected.SetBuyerId(kOwn);
    expected.SetSellerId("91310115MA1H7XYZ2Q");
    expected.SetAmount("2500.00");
    expected.SetTax("325.00");
    const std::string got(reinterpret_cast<const char*>(session.recognition.Data()), scan::RecognitionRecord::kSize);
    const std::string want(reinterpret_cast<const char*>(expected.Data()), scan::RecognitionRecord::kSize);
    EXPECT_EQ(got, want);
    EXPECT_EQ(session.verdicts.fieldFlags, "YYYYYYYY");
}

TEST_F(Panel, AnInvoiceStoredBeforeFlashesItsMark) {
    Sys().DuplicateState = 1;
    HandOver(Good84());
    EXPECT_TRUE(panel->imgRzOk->isVisibleTo(panel.get()));
    EXPECT_FALSE(panel->imgRzNo->isVisibleTo(panel.get()));
    // After 300 ms the mark has to be in the dark part of its flashing, so a change to the flash
    // interval may need a different wait here.
    QTest::qWait(300);
    EXPECT_FALSE(panel->imgRzOk->isVisibleTo(panel.get()));
    Sys().DuplicateState = 2;
    panel->ShowInvoiceRecord();
    EXPECT_TRUE(panel->imgRzNo->isVisibleTo(panel.get()));
    Sys().DuplicateState = 0;
    panel->ShowInvoiceRecord();
    EXPECT_FALSE(panel->imgRzNo->isVisibleTo(panel.get()));
}

TEST_F(Panel, ALabelClickHighlightsWithoutMovingTheFocus) {
    HandOver(Good84());
    panel->fphm->setFocus();
    // The label belongs to the date, so the year is highlighted and field 2 becomes current while
    // typing still goes to the number. The current field and the keyboard focus are therefore
    // separate states.
    Click(panel->Label15, QPoint(3, 3));
    EXPECT_EQ(Focused(), panel->fphm);
    EXPECT_EQ(panel->kprqy->palette().color(QPalette::Base), QColor(204, 204, 120));
    EXPECT_EQ(panel->CurrentField(), 2);
}

}  // namespace
