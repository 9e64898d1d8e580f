/*
 * Calculates corners and heights for the floating panels as plain arithmetic on the caller's
 * numbers. The functions keep no state and move nothing themselves, so the caller has to apply
 * each result. ComputeFormLayout places all the panels at once, using ClampPanelPosition for the
 * image window, while the fit and drag functions adjust the cipher editor alone.
 */
#include "velto/scan/edit/ImageGeometry.h"

#include <algorithm>

namespace velto::scan::edit {

const std::array<Point, 8>& ImageSpots() {
    static const std::array<Point, 8> spots{{{1528, 330}, {200, 50}, {1888, 168}, {1650, 50}, {400, 300}, {1500, 1000}, {2200, 1000},
                                             {400, 1158}}};
    return spots;
}

Point ClampImageOrigin(int x, int y, int imageWidth, int imageHeight) {
    x = std::max(x, 0);
    y = std::max(y, 0);
    // On a sheet 1000 wide, w is 992, so a requested x of 200 reaches 200 + 900 = 1100, past the
    // edge, and becomes 92.
    const int w = imageWidth / 32 * 32;
    if (x + kSpotWidth > w) x = w - kSpotWidth;
    if (y + kSpotHeight > imageHeight) y = imageHeight - kSpotHeight;
    // A sheet smaller than the window: show it from its corner rather than from outside it.
    return {std::max(x, 0), std::max(y, 0)};
}

Point ClampPanelPosition(int x, int y, int panelWidth, int scrollBoxWidth, int margin) {
    if (x < 0) x = 0;
    else if (x + panelWidth + margin > scrollBoxWidth) x = std::max(0, scrollBoxWidth - panelWidth - margin);
    return {x, std::max(y, 0)};
}

int ImageWindowFoldHeight(int currentHeight) { return currentHeight > kFoldedHeight ? kFoldedHeight : kImageWindowHeight; }

int DataPanelFoldHeight(int currentHeight, bool imageLoaded, int savedHeight) {
    // 18 is one more than the folded height, so a folded panel gets savedHeight back, and so does
    // a panel of any height while no image is loaded.
    return imageLoaded && currentHeight >= 18 ? kFoldedHeight : savedHeight;
}

FormLayout ComputeFormLayout(const FormLayoutInput& in) {
    FormLayout out;
    const int cx = (in.sw - in.dataWidth - in.vs) / 2;
    int dataTop = 0;
    if (in.editorStyle == 0) dataTop = (in.sh - in.dataHeight - in.hs) / 2;
    else dataTop = (in.sh - (in.bevel6Top + in.panel1Top + in.editorHeight + 7) - in.hs) / 2;
    int dataLeft = 0, imageLeft = 0;
    const int editorLeftWanted = std::min(cx + in.label1Left + 3, in.sw - in.editorWidth - 12);
    if (cx + in.label12Left > in.imageWidth + 5) {
        dataLeft = cx;
        imageLeft = cx + in.label12Left - in.imageWidth - 10;
        // Keeps 12 pixels between the image window and the editor; the minimum of 5 on the next
        // line comes last and wins over that gap.
        if (imageLeft + in.imageWidth + 12 > editorLeftWanted) imageLeft = editorLeftWanted - in.imageWidth - 12;
        imageLeft = std::max(imageLeft, 5);
    } else {
        // With too little room on the left, the data panel moves to about three quarters of the
        // spare width: 400 spare pixels give (400 * 3 - 36) / 4 = 291.
        dataLeft = ((in.sw - in.dataWidth) * 3 - 36) / 4;
        imageLeft = 5;
    }
    out.data = {dataLeft, dataTop};
    out.image = ClampPanelPosition(imageLeft, in.buyerIdBottom + dataTop + in.panel1Top, in.imageWidth, in.sw, 5);
    int editorLeft = dataLeft + in.label1Left + 3;
    if (editorLeft > in.sw - in.editorWidth - 12) editorLeft = in.sw - in.editorWidth - 12;
    out.editor = {editorLeft, dataTop + in.bevel6Top + in.panel1Top + 2};
    out.editorShadow = {out.editor.x + 4, out.editor.y + 4};
    out.dataShadow = {dataLeft + 4, dataTop + 4};
    out.tipsShadow = {in.sw - in.tipsWidth - 10, in.sh - in.tipsHeight - 10};
    out.tips = {out.tipsShadow.x - 3, out.tipsShadow.y - 3};
    return out;
}

Point FitEditorPanel(Point at, int style, int sw, int sh, int vs, int hs) {
    const bool glyph = style == 1;
    // These sizes equal those of EditorPanelOfStyle and must change with them.
    const int w = glyph ? 456 : 360, h = glyph ? 228 : 158;
    const int right = glyph ? sw - vs : sw, bottom = glyph ? sh - hs : sh;
    if (at.x + w + 12 > right) at.x = right - w - 12;
    if (at.y + h + 12 > bottom) at.y = bottom - h - 12;
    return at;
}

Point DragEditorPanel(Point at, int dx, int dy, int width, int sw) {
    int x = at.x + dx;
    x = std::min(x, sw - width - 12);
    // Applied after the right limit, so 0 wins when the box is too narrow for the panel.
    x = std::max(x, 0);
    return {x, std::max(at.y + dy, 0)};
}

}  // namespace velto::scan::edit
