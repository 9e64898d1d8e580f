// Key, focus and image-view rules of the transport entry windows.
#include "velto/transport/EntryKeys.h"

#include <algorithm>
#include <cstring>

namespace velto::transport {

// Works out key filtering, focus moves and view positions for the entry windows without touching a
// window itself. FindFocusStep looks an editor up in one of the three chains; the step found names
// its neighbours and a view index, which picks a point from the same window's position table, and
// ClampViewOrigin fits such a point to the actual image. Chains and position tables therefore have
// to be edited together. The tables are built on first use and returned by reference, and the
// other functions depend on their arguments alone.
char FilterKey(KeyFilter filter, char c) {
    auto digit = [](char ch) { return ch >= '0' && ch <= '9'; };
    switch (filter) {
    case KeyFilter::None: return c;
    case KeyFilter::Digits: return digit(c) ? c : 0;
    case KeyFilter::Amount: return digit(c) || c == '.' || c == '-' ? c : 0;
    case KeyFilter::Identifier:
        if (c >= 'a' && c <= 'z' && c != 'i' && c != 'o') c = static_cast<char>(c - 'a' + 'A');
        return digit(c) || (c >= 'A' && c <= 'Z') || c == '+' ? c : 0;
    case KeyFilter::Cipher:
        // Substitution comes before the accept test because the keys it replaces are not in the
        // accepted set: "[" is taken only because it has become ">" by then.
        if (c == '.' || c == '[') c = '>';
        else if (c == ',' || c == ']') c = '<';
        else if (c == '=') c = '+';
        return digit(c) || std::strchr("+-*/<>", c) != nullptr ? c : 0;
    }
    return 0;
}

bool CipherEnterTypesLess(int lineLength) { return lineLength <= 20; }

// The chain is a ring going forward, since TaxEdt leads back to kprqy, but not going back: kprqy
// has no previous editor. A caller has to test both links for nullptr.
const std::vector<FocusStep>& FreightFocusChain() {
    static const std::vector<FocusStep> chain = {
        {"kprqy", "kprqm", nullptr, 1},       {"kprqm", "kprqd", "kprqy", 1},    {"kprqd", "DMEdt", "kprqm", 1},
        {"DMEdt", "HMEdt", "kprqd", 3},       {"HMEdt", "BHEdt", "DMEdt", 3},    {"BHEdt", "MwEdt1", "HMEdt", 3},
        {"MwEdt1", "MwEdt2", "BHEdt", 4},     {"MwEdt2", "MwEdt3", "MwEdt1", 4}, {"MwEdt3", "MwEdt4", "MwEdt2", 4},
        {"MwEdt4", "MwEdt5", "MwEdt3", 4},    {"MwEdt5", "BIDEdt", "MwEdt4", 4}, {"BIDEdt", "CYREdt", "MwEdt5", 2},
        {"CYREdt", "SIDEdt", "BIDEdt", 5},    {"SIDEdt", "SWJGEdt", "CYREdt", 2}, {"SWJGEdt", "YFEdt", "SIDEdt", 5},
        {"YFEdt", "dkdmEdt", "SWJGEdt", 7},   {"dkdmEdt", "TaxEdt", "YFEdt", 6}, {"TaxEdt", "kprqy", "dkdmEdt", 8},
    };
    return chain;
}

// Unlike the freight chain this one stops at its last editor. edtDMEdt carries view index -1, so
// the index must be tested before it is used on the position table.
const std::vector<FocusStep>& FreightVatFocusChain() {
    static const std::vector<FocusStep> chain = {
        {"edtFpdm", "edtFphm", nullptr, 0},          {"edtFphm", "edtkprqy", "edtFpdm", 1},
        {"edtkprqy", "edtkprqm", "edtFphm", 1},      {"edtkprqm", "edtkprqd", "edtkprqy", 1},
        {"edtkprqd", "edtCYREdt", "edtkprqm", 1},    {"edtCYREdt", "edtDMEdt", "edtkprqd", 2},
        {"edtDMEdt", "edtMwEdt1", "edtCYREdt", -1},  {"edtMwEdt1", "edtMwEdt2", "edtDMEdt", 3},
        {"edtMwEdt2", "edtMwEdt3", "edtMwEdt1", 3},  {"edtMwEdt3", "edtMwEdt4", "edtMwEdt2", 3},
        {"edtMwEdt4", "edtBIDEdt", "edtMwEdt3", 3},  {"edtBIDEdt", "edtSIDEdt", "edtMwEdt4", 4},
        {"edtSIDEdt", "edtYFEdt", "edtBIDEdt", 5},   {"edtYFEdt", "edtTaxEdt", "edtSIDEdt", 6},
        {"edtTaxEdt", "edtBHEdt", "edtYFEdt", 7},    {"edtBHEdt", "edtSWJGEdt", "edtTaxEdt", 8},
        {"edtSWJGEdt", nullptr, "edtBHEdt", 9},
    };
    return chain;
}

// edtJqbh keeps its own step although no editor names it as next; without it FindFocusStep would
// return nullptr once the focus is there, and Enter could not lead on to edtMw1.
const std::vector<FocusStep>& MotorVehicleFocusChain() {
    // 机器编号 is left out going forward: it is reached with the Up arrow from the first cipher line.
    static const std::vector<FocusStep> chain = {
        {"edtkprqy", "edtkprqm", nullptr, 0},     {"edtkprqm", "edtkprqd", "edtkprqy", 0},
        {"edtkprqd", "edtJddm", "edtkprqm", 0},   {"edtJddm", "edtJdhm", "edtkprqd", 1},
        {"edtJdhm", "edtMw1", "edtJdhm", 1},      {"edtJqbh", "edtMw1", "edtJdhm", 1},
        {"edtMw1", "edtMw2", "edtJqbh", 2},       {"edtMw2", "edtMw3", "edtMw1", 2},
        {"edtMw3", "edtMw4", "edtMw2", 2},        {"edtMw4", "edtMw5", "edtMw3", 2},
        {"edtMw5", "edtZzjgdm", "edtMw4", 2},     {"edtZzjgdm", "edtNsrsbh", "edtMw5", 3},
        {"edtNsrsbh", "edtJshj", "edtZzjgdm", 4}, {"edtJshj", "edtTax", "edtNsrsbh", 5},
        {"edtTax", "edtZsl", "edtJshj", 6},       {"edtZsl", "edtZgswjg", "edtTax", 7},
        {"edtZgswjg", "edtClsbh", "edtZsl", 8},   {"edtClsbh", nullptr, "edtZgswjg", 9},
    };
    return chain;
}

// Returns a pointer into the given chain, so it is valid only as long as that vector; the three
// static chains last until the program ends. The match is exact and case-sensitive, and an unknown
// name gives nullptr.
const FocusStep* FindFocusStep(const std::vector<FocusStep>& chain, const std::string& editor) {
    for (const FocusStep& step : chain)
        if (editor == step.editor) return &step;
    return nullptr;
}

const std::vector<ViewPoint>& FreightViewPositions() {
    // The first point is a placeholder that keeps the indexes starting at 1. Removing it would
    // make index 1 of kprqy show {300, 750} instead of {200, 50}.
    static const std::vector<ViewPoint> points = {{0, 0},     {200, 50},   {300, 750},  {280, 350}, {1320, 350},
                                                  {1520, 750}, {220, 1730}, {220, 1500}, {1320, 1730}};
    return points;
}

const std::vector<ViewPoint>& FreightVatViewPositions() {
    static const std::vector<ViewPoint> points = {{200, 30},   {1600, 30},   {250, 320},  {1450, 320}, {250, 540},
                                                  {1300, 600}, {230, 1300},  {1000, 1300}, {1550, 1300}, {230, 1600}};
    return points;
}

const std::vector<ViewPoint>& MotorVehicleViewPositions() {
    static const std::vector<ViewPoint> points = {{180, 50},    {230, 320},  {1360, 370}, {1300, 570}, {200, 1250},
                                                  {1400, 1100}, {400, 1500}, {200, 1500}, {1400, 1550}, {1500, 1000}};
    return points;
}

ViewPoint ClampViewOrigin(ViewPoint p, int imageWidth, int imageHeight, const ViewGeometry& view) {
    p.x = std::max(p.x, 0);
    p.y = std::max(p.y, 0);
    // Integer division drops the part-filled unit: a width of 1700 counts as 1696. With a region
    // 1090 wide, a wished x of 1400 then moves back to 606.
    int w = imageWidth / 32 * 32;
    if (p.x + view.regionWidth > w) p.x = w - view.regionWidth;
    if (p.y + view.regionHeight > imageHeight) p.y = imageHeight - view.regionHeight;
    // An image smaller than the region is shown from its corner, never from outside it.
    p.x = std::max(p.x, 0);
    // Repeated because the two limits above can turn negative: an image 300 high with a region of
    // 360 gives y = -60, which becomes 0 here.
    p.y = std::max(p.y, 0);
    return p;
}

// With a scroll width of 1400 and a frame of 800 the gap is 300. An image panel of 500 lets the
// frame move there (620 > 505); one of 700 does not (620 > 705 fails), and the frame stays where
// it was.
int PageFrameLeft(int scrollWidth, int frameWidth, int imagePanelWidth, int currentLeft) {
    int gap = (scrollWidth - frameWidth) / 2;
    return gap + 320 > imagePanelWidth + 5 ? gap : currentLeft;
}

ViewPoint ClampPanelPosition(ViewPoint p, int scrollWidth, int panelWidth) {
    // The lower limit is applied last so that it wins: a panel wider than the scroll area yields a
    // negative right limit and still lands at 0. With widths 1000 and 400 the largest x is 595.
    p.x = std::max(0, std::min(p.x, scrollWidth - panelWidth - 5));
    // Only the top is limited; y has no lower edge here, so the panel may be dragged down freely.
    p.y = std::max(p.y, 0);
    return p;
}

}  // namespace velto::transport
