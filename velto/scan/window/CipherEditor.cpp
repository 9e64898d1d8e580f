/*
 * Keeps one off-screen picture of the cipher rows and shows it through a label, so a change
 * reaches the screen when the picture is turned into a pixmap again. ApplyStyle makes the picture
 * and sizes the panel, Draw fills it with characters and, in style 1, glyphs, and DrawFrame moves
 * the frame over what is already there. The flag glyphLayerDrawn_ links them: while it is false
 * Draw starts from white and paints glyphs, afterwards it repaints the text lines and leaves the
 * glyphs standing. Mouse and menu input goes out through callbacks, so the owner decides what a
 * click, drag or double-click does.
 */
#include "velto/scan/window/CipherEditor.h"

#include <QFontMetrics>
#include <algorithm>
#include <QMouseEvent>
#include <QPainter>

#include "platform/recognition/RecognitionEngine.h"
#include "velto/scan/edit/CipherCells.h"

namespace velto {

namespace {

namespace edit = scan::edit;

// The frame takes 2 pixels at the left and right, which makes 4, and in height the 17-pixel title
// plus 2 pixels below the picture, which makes 19. ApplyStyle relies on these sums.
constexpr int kFrameWidth = 4, kFrameHeight = 19, kTitleHeight = 17;
const QColor kWhite(255, 255, 255);
const QColor kFrameRed(255, 0, 0);
const QColor kGlyphBackground(204, 204, 120);

// Stand-ins for the fixed fonts of the two styles: a bold 23-pixel monospace face, and a 16-pixel
// line of a plain one.
QFont StyleFont(int style) {
    // The size is set in pixels, not points, because the cells are a fixed number of pixels and
    // text scaled with the screen resolution would outgrow them. The style hint asks for another
    // fixed-width face when this one is not installed.
    QFont f(QStringLiteral("DejaVu Sans Mono"));
    f.setStyleHint(QFont::TypeWriter);
    if (style == 1) {
        f.setPixelSize(16);
    } else {
        f.setPixelSize(23);
        f.setBold(true);
    }
    return f;
}

QColor ColourOf(edit::CharColour c, const QPalette& palette) {
    switch (c) {
    case edit::CharColour::Red: return QColor(255, 0, 0);
    case edit::CharColour::Maroon: return QColor(128, 0, 0);
    case edit::CharColour::WindowText: break;
    }
    return palette.color(QPalette::WindowText);
}

// Room for a whole row: the grid starts 6 pixels in, plus the frame and a margin.
int WidthForRows(int rowLength, edit::CellSize cell) { return rowLength * cell.cw + 6 + kFrameWidth + 4; }

}  // namespace

// A new row length applies the current style again, which leaves the picture blank, so the caller
// has to redraw. With 14-pixel cells a row of 28 needs 28 * 14 + 6 + 4 + 4 = 406 pixels and widens
// the 360-pixel panel, while a row of 21 needs 308 and fits.
bool CipherEditor::FitRowLength(int rowLength) {
    if (rowLength == rowLength_) return false;
    rowLength_ = rowLength;
    const QSize before = size();
    ApplyStyle(style_);
    return size() != before;
}

CipherEditor::CipherEditor(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("mwEditor"));
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setAutoFillBackground(true);
    label6_ = new QLabel(QStringLiteral("密文编辑窗口"), this);
    label6_->setObjectName(QStringLiteral("Label6"));
    label6_->installEventFilter(this);
    fpMwPanel_ = new QWidget(this);
    fpMwPanel_->setObjectName(QStringLiteral("fpMwPanel"));
    fpMwPanel_->setAutoFillBackground(true);
    QPalette white = fpMwPanel_->palette();
    white.setColor(QPalette::Window, kWhite);
    fpMwPanel_->setPalette(white);
    mwImage_ = new QLabel(fpMwPanel_);
    mwImage_->setObjectName(QStringLiteral("mwImage"));
    mwImage_->installEventFilter(this);
    mwImage_->setContextMenuPolicy(Qt::CustomContextMenu);
    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("mwEditorMenu"));
    // The position in this list is the number handed to onMenuItem, and the owner turns that
    // number back into a character. The order must therefore stay in step with the owner's table.
    const char* items[] = {"&0", "&1", "&2", "&3", "&4", "&5", "&6", "&7", "&8", "&9", "&+", "&-", "&x", "&/", "&<", "&>"};
    for (int k = 0; k < 16; ++k) {
        QAction* a = menu_->addAction(QString::fromLatin1(items[k]));
        connect(a, &QAction::triggered, this, [this, k] {
            if (onMenuItem) onMenuItem(k);
        });
    }
    connect(mwImage_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) { menu_->popup(mwImage_->mapToGlobal(at)); });
    ApplyStyle(0);
}

// Also called by the constructor and by FitRowLength, so it must work both on a new panel and on
// one already in use. The picture is replaced by a white one of the new size; whatever was drawn
// is gone until the next Draw.
void CipherEditor::ApplyStyle(int style) {
    style_ = style;
    edit::PanelSize size = edit::EditorPanelOfStyle(style);
    const edit::CellSize cell = edit::CellSizeOfStyle(style);
    size.width = std::max(size.width, WidthForRows(rowLength_, cell));
    resize(size.width, size.height);
    glyphLayerDrawn_ = false;
    const QSize inner(size.width - kFrameWidth, size.height - kFrameHeight);
    fpMwPanel_->setGeometry(2, kTitleHeight, inner.width(), inner.height());
    mwImage_->setGeometry(0, 0, inner.width(), inner.height());
    picture_ = QImage(inner, QImage::Format_RGB32);
    picture_.fill(kWhite);
    // Rules between the rows, one cell height apart.
    int top = cell.ch - 2;
    for (int i = 0; i < 3; ++i, top += cell.ch) {
        // The rules are made on the first call and only moved on later ones. With cells 35 pixels
        // high they lie at 33, 68 and 103.
        QFrame*& bevel = bevels_[static_cast<std::size_t>(i)];
        if (bevel == nullptr) {
            bevel = new QFrame(fpMwPanel_);
            bevel->setObjectName(QStringLiteral("Bevel%1").arg(i + 1));
            bevel->setFrameStyle(QFrame::HLine | QFrame::Sunken);
        }
        bevel->setGeometry(4, top, inner.width() - 8, 2);
        bevel->raise();
    }
    label6_->adjustSize();
    label6_->move((size.width - label6_->width()) / 2, 1);
    mwImage_->setPixmap(QPixmap::fromImage(picture_));
}

void CipherEditor::Draw(const std::array<QString, 4>& rows, int rowLength, int currentCell, bool engineCells) {
    if (!glyphLayerDrawn_) picture_.fill(kWhite);
    const edit::CellSize cell = edit::CellSizeOfStyle(style_);
    platform::recognition::RecognitionEngine& engine = platform::recognition::CurrentRecognitionEngine();
    {
        QPainter p(&picture_);
        const QFont font = StyleFont(style_);
        p.setFont(font);
        // Just the text line at the top of a cell is cleared for a character. Clearing the full
        // cell height would wipe the glyph below it, which later calls do not paint again.
        const int lineHeight = std::min(QFontMetrics(font).height(), cell.ch);
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < rowLength; ++c) {
                const QString& row = rows[static_cast<std::size_t>(r)];
                const QChar ch = c < row.size() ? row.at(c) : QChar(' ');
                scan::GlyphRecord glyph;
                glyph.Prepare(r * rowLength + c);
                // Cells of an invoice the engine has not just read are drawn as unknown: its memory
                // holds another sheet.
                const bool known = engineCells && engine.Glyph(glyph.Data()) != 0;
                const int confidence = known ? glyph.Confidence() : 0;
                const int accept = known ? glyph.Flag() : 0;
                const edit::Rect box = edit::CharacterBox(r, c, cell);
                const QRect text(box.left, box.top, cell.cw, lineHeight);
                p.fillRect(text, kWhite);
                p.setPen(ColourOf(edit::ConfidenceColour(confidence, accept), palette()));
                p.drawText(QRect(box.left, box.top, cell.cw, cell.ch), Qt::AlignHCenter | Qt::AlignTop, QString(ch));
                if (known) {
                    // DrawGlyph writes pixels straight into the image, so the painter is closed
                    // around it. Beginning again resets the painter's settings, which is why the
                    // font is set once more.
                    p.end();
                    DrawGlyph(r, c, glyph);
                    p.begin(&picture_);
                    p.setFont(font);
                }
            }
        }
    }
    glyphLayerDrawn_ = true;
    DrawFrame(-1, currentCell, rowLength);
}

void CipherEditor::DrawGlyph(int row, int column, const scan::GlyphRecord& glyph) {
    // The flag is still false during the whole first Draw and is raised after its last cell, so
    // that one pass paints every known glyph.
    if (style_ != 1 || glyphLayerDrawn_) return;
    const edit::ScaledGlyph g = edit::ScaleGlyph(glyph, row, column);
    for (int y = 0; y < g.height; ++y) {
        for (int x = 0; x < g.width; ++x) {
            const int px = g.left + x, py = g.top + y;
            if (px < 0 || py < 0 || px >= picture_.width() || py >= picture_.height()) continue;
            const bool ink = g.ink[static_cast<std::size_t>(y) * static_cast<std::size_t>(g.width) + static_cast<std::size_t>(x)];
            picture_.setPixelColor(px, py, ink ? QColor(0, 0, 0) : kGlyphBackground);
        }
    }
}

void CipherEditor::DrawFrame(int previous, int current, int rowLength) {
    const edit::CellSize cell = edit::CellSizeOfStyle(style_);
    {
        QPainter p(&picture_);
        p.setBrush(Qt::NoBrush);
        auto frame = [&](int pos, const QColor& colour) {
            if (pos < 0 || pos > edit::kMaxCipherCell) return;
            const edit::Rect r = edit::CellFrame(pos, rowLength, cell);
            p.setPen(colour);
            // A one-pixel pen covers one pixel more than the width given to drawRect. For a cell
            // from 6 to 20 the width is 13 and the outline covers pixels 6 to 19, which keeps it
            // inside the cell.
            p.drawRect(r.left, r.top, r.right - r.left - 1, r.bottom - r.top - 1);
        };
        // White goes first. If the two positions are the same cell, or share an edge, the red
        // frame is drawn over the erased one and stays whole.
        frame(previous, kWhite);
        frame(current, kFrameRed);
    }
    mwImage_->setPixmap(QPixmap::fromImage(picture_));
}

// The glyph flag is left as it was: after a Clear, glyphs come back only once ResetGlyphLayer or
// ApplyStyle has lowered it.
void CipherEditor::Clear() {
    picture_.fill(kWhite);
    mwImage_->setPixmap(QPixmap::fromImage(picture_));
}

bool CipherEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == mwImage_ && event->type() == QEvent::MouseButtonPress) {
        const auto* e = static_cast<QMouseEvent*>(event);
        if (onPictureMouseDown) onPictureMouseDown(e->position().toPoint().x(), e->position().toPoint().y());
        // The press is reported but not consumed, so the label still gets it.
        return false;
    }
    // The title label covers part of the frame and would keep these events to itself. They are
    // passed to the panel's own handlers, which use global positions, so the label's offset does
    // not matter.
    if (watched == label6_) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: mousePressEvent(static_cast<QMouseEvent*>(event)); return true;
        case QEvent::MouseMove: mouseMoveEvent(static_cast<QMouseEvent*>(event)); return true;
        case QEvent::MouseButtonRelease: mouseReleaseEvent(static_cast<QMouseEvent*>(event)); return true;
        case QEvent::MouseButtonDblClick: mouseDoubleClickEvent(static_cast<QMouseEvent*>(event)); return true;
        default: break;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void CipherEditor::mousePressEvent(QMouseEvent* event) {
    dragStart_ = event->globalPosition().toPoint();
    dragging_ = true;
}

void CipherEditor::mouseMoveEvent(QMouseEvent* event) {
    // The press of a double-click must not move the panel that the double-click resizes.
    if (doubleClickGuard_ || !dragging_) return;
    if (!(event->buttons() & Qt::LeftButton)) {
        dragging_ = false;
        return;
    }
    const QPoint now = event->globalPosition().toPoint();
    const QPoint delta = now - dragStart_;
    // The start point moves along with the pointer, so the callback gets the step since the last
    // move. Going from (100, 50) to (104, 47) reports 4 and -3, and the next step counts from
    // (104, 47).
    dragStart_ = now;
    if (onDragBy) onDragBy(delta.x(), delta.y());
}

void CipherEditor::mouseReleaseEvent(QMouseEvent*) {
    dragging_ = false;
    doubleClickGuard_ = false;
}

void CipherEditor::mouseDoubleClickEvent(QMouseEvent*) {
    // The guard holds until the button is released, so a small movement during the second click is
    // not taken for a drag.
    doubleClickGuard_ = true;
    if (onStyleToggle) onStyleToggle();
}

}  // namespace velto
