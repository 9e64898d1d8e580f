// The floating cipher editor of the scan window (mwEditor): a picture of the four cipher rows, one
// character per cell coloured by how sure the recognition engine was of it and, in the glyph style,
// the scanned glyph under it; a red frame on the current cell; a context menu of the sixteen cipher
// characters. It draws and reports clicks; the invoice panel owns the rows and the current cell.
#pragma once

#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <array>
#include <functional>

#include "velto/records/ScanRecords.h"

namespace velto {

class CipherEditor : public QFrame {
    Q_OBJECT
public:
    explicit CipherEditor(QWidget* parent);

    // Style 0 (text, 360 x 158, cells 14 x 35) or 1 (glyph, 456 x 228, cells 21 x 52). Resizes the
    // panel and marks the glyph layer not drawn; the caller places and redraws it.
    void ApplyStyle(int style);
    int EditorStyle() const { return style_; }
    // Rows of 27 or 28 characters do not fit the style's width: the panel grows to show whole rows
    // (and shrinks back for rows of 21). True when the size changed.
    bool FitRowLength(int rowLength);

    // DrawCipherEditor: every cell of the four rows, confidences (and glyphs) from the engine.
    // `engineCells`: the recognition engine's glyphs and confidences belong to these rows (the sheet
    // it has just read); otherwise every cell is drawn as unknown.
    void Draw(const std::array<QString, 4>& rows, int rowLength, int currentCell, bool engineCells);
    // The red frame moved from `previous` (erased when >= 0) to `current`.
    void DrawFrame(int previous, int current, int rowLength);
    // Marks the glyph layer not drawn (a new image or style).
    void ResetGlyphLayer() { glyphLayerDrawn_ = false; }
    bool GlyphLayerDrawn() const { return glyphLayerDrawn_; }
    // Fills the picture white so that nothing of the confirmed invoice stays in it.
    void Clear();

    const QImage& Picture() const { return picture_; }
    QWidget* PictureWidget() const { return mwImage_; }
    QMenu* Menu() const { return menu_; }
    QLabel* Title() const { return label6_; }

    // Raised on a press in the picture (picture coordinates), on a menu item (0..15) and on a
    // double-click of the title or frame.
    std::function<void(int x, int y)> onPictureMouseDown;
    std::function<void(int item)> onMenuItem;
    std::function<void()> onStyleToggle;
    // Raised while the panel is dragged by its title or frame (the new top-left corner wanted).
    std::function<void(int dx, int dy)> onDragBy;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void DrawGlyph(int row, int column, const scan::GlyphRecord& glyph);

    int style_ = -1;
    int rowLength_ = 21;
    bool glyphLayerDrawn_ = false;
    bool dragging_ = false;
    bool doubleClickGuard_ = false;
    QPoint dragStart_;
    QImage picture_;
    QLabel* label6_;
    QWidget* fpMwPanel_;
    QLabel* mwImage_;
    std::array<QFrame*, 3> bevels_{};
    QMenu* menu_;
};

}  // namespace velto
