#include "platform/recognition/FieldWindows.h"

#include <algorithm>

namespace platform::recognition {

sheet::Box ViewOf(sheet::Spot spot) {
    // The window's image width is taken in whole 32-pixel words.
    const int width = sheet::kWidth / 32 * 32, height = sheet::kHeight;
    int x = std::max(0, spot.x), y = std::max(0, spot.y);
    if (x + sheet::kViewWidth > width) x = std::max(0, width - sheet::kViewWidth);
    if (y + sheet::kViewHeight > height) y = std::max(0, height - sheet::kViewHeight);
    return sheet::Box{x, y, sheet::kViewWidth, sheet::kViewHeight};
}

Zone FieldWindow(const PageText& text, sheet::Spot spot, const sheet::Box& box) {
    const sheet::Box view = ViewOf(spot);
    const double play = sheet::kPrintPlay;
    // Along the line the value may stand anywhere in the view; across it, no farther from its line
    // than the print layer's play (the rest of the view holds other fields' lines).
    const double top = std::max<double>(view.y, box.y) - play, bottom = std::min<double>(view.Bottom(), box.Bottom()) + play;
    const int x0 = static_cast<int>(text.X(view.x - play)), y0 = static_cast<int>(text.Y(top));
    const int x1 = static_cast<int>(text.X(view.Right() + play)), y1 = static_cast<int>(text.Y(bottom));
    return text.Clipped(x0, y0, x1 - x0, y1 - y0, text.X(box.x), text.Y(box.y + box.height / 2.0));
}

Zone FieldViewWindow(const PageText& text, sheet::Spot spot, const sheet::Box& box) {
    const Zone line = FieldWindow(text, spot, box);
    const sheet::Box view = ViewOf(spot);
    // The view's rows on the form, without the print layer's offset.
    const double offset = text.Form().printOffsetY * text.Form().scaleY;
    const int top = std::min(line.top, static_cast<int>(text.Y(view.y) - offset));
    const int bottom = std::max(line.Bottom(), static_cast<int>(text.Y(view.Bottom()) - offset));
    return text.Clipped(line.left, top, line.width, bottom - top, line.centreX, line.centreY);
}

}  // namespace platform::recognition
