// The keyboard and image-view rules of the transport entry windows: which characters each kind of
// editor accepts (and what some become), where Enter, Space and the arrows move the focus, which
// part of the stored page image each field shows, and where the page and image panels may stand.
#pragma once

#include <string>
#include <vector>

namespace velto::transport {

enum class KeyFilter { None, Digits, Cipher, Identifier, Amount };

// The character an accepted key types, or 0 when the key is refused. Backspace is not filtered.
//  Digits: 0-9. Amount: 0-9 . -. Identifier: 0-9 A-Z +, lower-case letters other than i and o
//  become upper case. Cipher: . [ become >, , ] become <, = becomes +; then 0-9 + - * / < >.
char FilterKey(KeyFilter filter, char typed);

// Enter in a cipher line of at most 20 characters types "<" before the focus moves on.
bool CipherEnterTypesLess(int lineLength);

// One editor of a window's focus chain.
struct FocusStep {
    const char* editor;
    const char* next;      // Enter, Space, Down; nullptr: none
    const char* previous;  // Up; nullptr: none
    int viewIndex;         // image position it shows; -1: none
};

const std::vector<FocusStep>& FreightFocusChain();
const std::vector<FocusStep>& FreightVatFocusChain();
const std::vector<FocusStep>& MotorVehicleFocusChain();
const FocusStep* FindFocusStep(const std::vector<FocusStep>& chain, const std::string& editor);

struct ViewPoint {
    int x = 0;
    int y = 0;
};

// Image positions by view index.
const std::vector<ViewPoint>& FreightViewPositions();      // indexes 1..8 (0 unused)
const std::vector<ViewPoint>& FreightVatViewPositions();   // 0..9
const std::vector<ViewPoint>& MotorVehicleViewPositions(); // 0..9

// The region of the page image a view shows: 775 x 360 image pixels at 40 percent (the freight
// window), 1090 x 436 at 33 percent (the other two).
struct ViewGeometry {
    int regionWidth;
    int regionHeight;
    int pictureWidth;
    int pictureHeight;
};
inline constexpr ViewGeometry kFreightView{775, 360, 310, 144};
inline constexpr ViewGeometry kWideView{1090, 436, 360, 144};

// The view origin for a wished origin: inside the image (its width counted in whole 32-pixel
// units), never negative even when the image is smaller than the region.
ViewPoint ClampViewOrigin(ViewPoint wished, int imageWidth, int imageHeight, const ViewGeometry& view);

// The left edge of the page frame after a resize: centred when there is room beside the image panel.
int PageFrameLeft(int scrollWidth, int frameWidth, int imagePanelWidth, int currentLeft);

// Where a dragged image panel may stand.
ViewPoint ClampPanelPosition(ViewPoint wished, int scrollWidth, int panelWidth);

}  // namespace velto::transport
