// The image window at each field's spot shows that field where the recognition engine and the page
// maker put it on the sheet: every value box lies inside the 900 x 360 window the spot opens on a
// 2400 x 1400 sheet (the printed cipher, wider than the window, at least three quarters of it).
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/recognition/SheetLayout.h"
#include "velto/scan/edit/ImageGeometry.h"

namespace {

namespace sh = platform::recognition::sheet;
using namespace velto::scan::edit;

struct SpotCase {
    const char* name;
    int field;  // index of the image spots
    sh::Box value;
    double shownShare;  // of the box's width the window must show
};

class SheetSpots : public ::testing::TestWithParam<SpotCase> {};

TEST_P(SheetSpots, ShowTheFieldsValue) {
    const SpotCase& c = GetParam();
    const Point spot = ImageSpots()[static_cast<std::size_t>(c.field)];
    const Point origin = ClampImageOrigin(spot.x, spot.y, sh::kWidth, sh::kHeight);
    EXPECT_GE(c.value.y, origin.y);
    EXPECT_LE(c.value.Bottom(), origin.y + kSpotHeight);
    const int shown = std::min(c.value.Right(), origin.x + kSpotWidth) - std::max(c.value.x, origin.x);
    EXPECT_GE(shown, c.value.width * c.shownShare) << "window from x " << origin.x;
}

const sh::Box kCipherRows{sh::kCipherArea.x, sh::kCipherFirstRow, sh::kCipherArea.width, 3 * sh::kCipherRowPitch + sh::kCipherRowHeight};

INSTANTIATE_TEST_SUITE_P(Fields, SheetSpots,
                         ::testing::Values(SpotCase{"Cipher", 0, kCipherRows, 0.75}, SpotCase{"Code", 1, sh::kCode, 1.0},
                                           SpotCase{"Date", 2, sh::kDate, 1.0}, SpotCase{"Number", 3, sh::kNumber, 1.0},
                                           SpotCase{"BuyerName", 4, sh::kBuyerName, 1.0}, SpotCase{"BuyerId", 4, sh::kBuyerId, 1.0},
                                           SpotCase{"Amount", 5, sh::kAmount, 1.0}, SpotCase{"Tax", 6, sh::kTax, 1.0},
                                           SpotCase{"SellerName", 7, sh::kSellerName, 1.0},
                                           SpotCase{"SellerId", 7, sh::kSellerId, 1.0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
