// Key filters, focus chains and the image view of the entry windows as tables.
#include <gtest/gtest.h>

#include "velto/transport/EntryKeys.h"

namespace velto::transport {
namespace {

TEST(FilterKey, WhatEachEditorKindTypes) {
    struct Case {
        KeyFilter filter;
        char typed;
        char typedAs;  // 0: refused
    } cases[] = {
        {KeyFilter::Digits, '7', '7'},      {KeyFilter::Digits, 'a', 0},        {KeyFilter::Digits, '.', 0},
        {KeyFilter::Amount, '.', '.'},      {KeyFilter::Amount, '-', '-'},      {KeyFilter::Amount, 'a', 0},
        {KeyFilter::Amount, '+', 0},        {KeyFilter::Identifier, 'a', 'A'},  {KeyFilter::Identifier, 'z', 'Z'},
        {KeyFilter::Identifier, 'i', 0},    {KeyFilter::Identifier, 'o', 0},    {KeyFilter::Identifier, 'I', 'I'},
        {KeyFilter::Identifier, 'O', 'O'},  {KeyFilter::Identifier, '+', '+'},  {KeyFilter::Identifier, '-', 0},
        {KeyFilter::Identifier, '&', 0},    {KeyFilter::Cipher, '.', '>'},      {KeyFilter::Cipher, '[', '>'},
        {KeyFilter::Cipher, ',', '<'},      {KeyFilter::Cipher, ']', '<'},      {KeyFilter::Cipher, '=', '+'},
        {KeyFilter::Cipher, '*', '*'},      {KeyFilter::Cipher, '/', '/'},      {KeyFilter::Cipher, '-', '-'},
        {KeyFilter::Cipher, '&', 0},        {KeyFilter::Cipher, '(', 0},        {KeyFilter::Cipher, 'a', 0},
        {KeyFilter::None, '&', '&'},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FilterKey(c.filter, c.typed), c.typedAs) << static_cast<int>(c.filter) << " " << c.typed;
    // 20 and 21 are the two sides of the boundary, so an off-by-one in the comparison fails here.
    EXPECT_TRUE(CipherEnterTypesLess(20));
    EXPECT_FALSE(CipherEnterTypesLess(21));
}

// Checks how the three chains differ at their ends: the freight chain has no step before the year
// but wraps after the tax, whereas the other two stop with a null next.
TEST(FocusChains, WrapEndAndSkip) {
    const auto& freight = FreightFocusChain();
    EXPECT_EQ(FindFocusStep(freight, "kprqy")->previous, nullptr);
    EXPECT_STREQ(FindFocusStep(freight, "TaxEdt")->next, "kprqy");  // wraps to the year
    EXPECT_STREQ(FindFocusStep(freight, "MwEdt5")->next, "BIDEdt");
    const auto& vat = FreightVatFocusChain();
    EXPECT_EQ(FindFocusStep(vat, "edtSWJGEdt")->next, nullptr);     // ends
    EXPECT_STREQ(FindFocusStep(vat, "edtSIDEdt")->next, "edtYFEdt");
    EXPECT_STREQ(FindFocusStep(vat, "edtYFEdt")->previous, "edtSIDEdt");
    EXPECT_EQ(FindFocusStep(vat, "edtDMEdt")->viewIndex, -1);
    const auto& motor = MotorVehicleFocusChain();
    EXPECT_STREQ(FindFocusStep(motor, "edtJdhm")->next, "edtMw1");  // skips the machine number
    // Back is not the mirror of forward here: edtJdhm leads on to edtMw1, but edtMw1 goes back to
    // edtJqbh, the editor that the forward step passes over.
    EXPECT_STREQ(FindFocusStep(motor, "edtMw1")->previous, "edtJqbh");
    EXPECT_EQ(FindFocusStep(motor, "edtClsbh")->next, nullptr);
    // Every step names editors of its own chain.
    for (const auto* chain : {&freight, &vat, &motor})
        for (const FocusStep& step : *chain) {
            // A null next or previous is a legal chain end and is skipped. A misspelled editor
            // name would make FindFocusStep return null and fail with that name printed.
            if (step.next) {
                EXPECT_NE(FindFocusStep(*chain, step.next), nullptr) << step.next;
            }
            if (step.previous) {
                EXPECT_NE(FindFocusStep(*chain, step.previous), nullptr) << step.previous;
            }
        }
}

// The origin may go no further than image size minus view size, and never below zero. For the
// right edge, a width of 2410 counts as 75 * 32 = 2400, so x stops at 2400 - 775 = 1625 instead of
// the wished 2000. In the bottom row y stops at 1340 while x 1320 is still within 1625 and stays.
TEST(ClampViewOrigin, StaysInsideTheImage) {
    struct Case {
        const char* name;
        ViewPoint wished;
        int width, height;
        ViewGeometry view;
        ViewPoint expected;
    } cases[] = {
        {"inside", {200, 50}, 2400, 1700, kFreightView, {200, 50}},
        {"negative", {-5, -9}, 2400, 1700, kFreightView, {0, 0}},
        {"right edge, width in 32s", {2000, 50}, 2410, 1700, kFreightView, {2400 - 775, 50}},
        {"bottom edge", {1320, 1730}, 2400, 1700, kFreightView, {1320, 1700 - 360}},
        {"tax of the motor-vehicle page", {400, 1500}, 2400, 1700, kWideView, {400, 1264}},
        {"buyer of the motor-vehicle page", {1300, 570}, 2400, 1700, kWideView, {1300, 570}},
        {"image smaller than the region", {300, 750}, 500, 200, kFreightView, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ViewPoint p = ClampViewOrigin(c.wished, c.width, c.height, c.view);
        EXPECT_EQ(p.x, c.expected.x);
        EXPECT_EQ(p.y, c.expected.y);
    }
}

TEST(PanelPositions, PageCentredAndPanelInsideTheScrollArea) {
    // Centred: (1000 - 654) / 2 = 173. In the next call the same sum gives only 23, and the result
    // falls back to the last argument, 8.
    EXPECT_EQ(PageFrameLeft(1000, 654, 364, 8), 173);
    EXPECT_EQ(PageFrameLeft(700, 654, 364, 8), 8);  // gap 23: no room
    ViewPoint p = ClampPanelPosition({900, -3}, 1000, 364);
    // The right limit keeps 5 pixels free, so x 900 becomes 631, while the left and top limits are
    // 0.
    EXPECT_EQ(p.x, 1000 - 364 - 5);
    EXPECT_EQ(p.y, 0);
    EXPECT_EQ(ClampPanelPosition({-10, 40}, 1000, 364).x, 0);
}

}  // namespace
}  // namespace velto::transport
