// Where on the upright page each printed value may stand: the view the scan window shows for its
// field (the spot's 900 x 360 view of the sheet, held inside the sheet) along the value's line,
// placed through the form, grown by the play of the print layer; and where the value usually stands.
#pragma once

#include "platform/recognition/PageText.h"
#include "platform/recognition/SheetLayout.h"

namespace platform::recognition {

// The view of a spot on the sheet, held inside the 2400 x 1400 sheet (in sheet pixels).
sheet::Box ViewOf(sheet::Spot spot);

// The page zone where the value of `box`'s field may stand when the scan window shows `spot` for it:
// the view's width and the box's line, grown by the print play; its usual place is where the box
// starts, on its middle line.
Zone FieldWindow(const PageText& text, sheet::Spot spot, const sheet::Box& box);

// The same, across the whole height of the view as it lies on the form as well: for the values that
// the tax printer may set on any free line of their view (the amount and the tax).
Zone FieldViewWindow(const PageText& text, sheet::Spot spot, const sheet::Box& box);

}  // namespace platform::recognition
