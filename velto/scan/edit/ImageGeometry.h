// Geometry of the scan window's floating panels: where each field lies on the scanned sheet, the
// 40 % image window's origin kept inside the sheet, moving and folding the image window and the data
// panel inside the scroll box, and the layout of the panels when the window is resized.
#pragma once

#include <array>

namespace velto::scan::edit {

struct Point {
    int x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

// Image position of each field (indexed by CurrentField: 0 cipher, 1 code, 2 date, 3 number, 4 buyer,
// 5 amount, 6 tax, 7 seller), in pixels of the scanned sheet.
const std::array<Point, 8>& ImageSpots();
inline constexpr Point kTitleSpot{950, 30};

inline constexpr int kImageZoom = 40;  // percent
inline constexpr int kSpotWidth = 36000 / kImageZoom;   // 900 pixels of the sheet
inline constexpr int kSpotHeight = 14400 / kImageZoom;  // 360
inline constexpr int kImageViewWidth = 360, kImageViewHeight = 144;
inline constexpr int kImageWindowWidth = 364, kImageWindowHeight = 163, kFoldedHeight = 17;

// The window origin for a requested spot on a sheet of width x height pixels (the width rounded down
// to a multiple of 32): never left of or above the sheet, never past its right or bottom edge; a sheet
// narrower or lower than the window keeps the origin at 0.
Point ClampImageOrigin(int x, int y, int imageWidth, int imageHeight);

// The top-left corner a panel moves to inside the scroll box: left and top at least 0, the right edge
// `margin` pixels inside the box's width.
Point ClampPanelPosition(int x, int y, int panelWidth, int scrollBoxWidth, int margin);

// Double-click on the image window's title: folded to its title when taller than 17, else opened.
int ImageWindowFoldHeight(int currentHeight);
// Double-click on the data panel's title: folded only while an image is loaded and the panel is open.
int DataPanelFoldHeight(int currentHeight, bool imageLoaded, int savedHeight);

// The inputs of the panel layout, in pixels.
struct FormLayoutInput {
    int sw = 0, sh = 0;  // scroll box
    int vs = 0, hs = 0;  // scroll-bar width and height
    int editorStyle = 0;
    int dataWidth = 0, dataHeight = 0;
    int bevel6Top = 0, panel1Top = 0;  // the cipher area inside the data panel
    int label12Left = 0;               // the "￥" label
    int label1Left = 0;                // the "密" label
    int buyerIdBottom = 0;             // bottom of gfnsrsbh inside Panel1
    int imageWidth = kImageWindowWidth;
    int editorWidth = 0, editorHeight = 0;
    int tipsWidth = 0, tipsHeight = 0;
};
struct FormLayout {
    Point data, dataShadow, image, editor, editorShadow, tips, tipsShadow;
};
FormLayout ComputeFormLayout(const FormLayoutInput& in);

// The cipher editor's place when its style changes size: pulled back so that it stays inside the box
// (with the scroll-bar margins in the glyph style).
Point FitEditorPanel(Point at, int style, int sw, int sh, int vs, int hs);
// The cipher editor dragged by (dx, dy): left kept between 0 and sw - width - 12, top at least 0.
Point DragEditorPanel(Point at, int dx, int dy, int width, int sw);

}  // namespace velto::scan::edit
