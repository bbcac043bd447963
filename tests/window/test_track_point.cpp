// The balloon hint's track point and the maker labels' colours, case by case.
#include <gtest/gtest.h>

#include <set>

#include "TrackPoint.h"

namespace {

using hint::ScreenRect;

struct TrackCase {
    const char* name;
    ScreenRect target;
    std::int32_t horizontalShift, verticalShift;
    std::int16_t x, y;
};

TEST(TrackPoint, CentreOfTheShiftedRectangle) {
    const TrackCase cases[] = {
        {"no shift: the centre", {10, 20, 110, 41}, 0, 0, 60, 30},
        // The position list, 100 x 21 at client 0,117 of a window whose client starts at 300,200:
        // the stem is at the box's centre, 27 pixels below its top.
        {"position list", {300, 317, 400, 338}, 0, -33, 350, 317 + 27},
        // The shift widens the rectangle, so the point moves by half of it.
        {"positive shifts move up and left", {100, 100, 200, 150}, 40, 60, 130, 95},
        {"negative shifts move down and right", {100, 100, 200, 150}, -40, -60, 170, 155},
        // 12 + (1 - 12) / 2 = 12 - 5 and 14 + (1 - 14) / 2 = 14 - 6, not 12 - 6 and 14 - 7.
        {"odd negative span truncates toward zero", {0, 0, 1, 1}, -12, -14, 7, 8},
        {"odd positive span truncates toward zero", {0, 0, 7, 5}, 0, 0, 3, 2},
        {"left of the screen", {-300, -50, -200, -29}, 0, 0, -250, -40},
    };
    for (const TrackCase& c : cases) {
        SCOPED_TRACE(c.name);
        const hint::Point16 point =
            hint::UnpackTrackPoint(hint::TrackPoint(c.target, c.horizontalShift, c.verticalShift));
        EXPECT_EQ(point.x, c.x);
        EXPECT_EQ(point.y, c.y);
    }
}

TEST(TrackPoint, PacksXLowAndYHighEachReducedTo16Bits) {
    EXPECT_EQ(hint::TrackPoint({0, 0, 2, 4}, 0, 0), 0x00020001u);
    EXPECT_EQ(hint::TrackPoint({-4, -8, 0, 0}, 0, 0), 0xFFFCFFFEu);
    // 70000 = 0x11170: only 0x1170 is kept; 40000 = 0x9C40 reads back negative.
    EXPECT_EQ(hint::TrackPoint({70000, 40000, 70000, 40000}, 0, 0), 0x9C401170u);
    const hint::Point16 point = hint::UnpackTrackPoint(0x9C401170u);
    EXPECT_EQ(point.x, 0x1170);
    EXPECT_EQ(point.y, 40000 - 65536);
}

TEST(TrackPoint, ExtremeValuesWrapInsteadOfOverflowing) {
    const std::int32_t max = INT32_MAX, min = INT32_MIN;
    // left' = min - 1 wraps to max; (right - left') = 0 - max; centre = max + (-max / 2).
    const hint::Point16 point = hint::UnpackTrackPoint(hint::TrackPoint({min, min, 0, 0}, 1, max));
    EXPECT_EQ(point.x, static_cast<std::int16_t>(max - max / 2));
    // top' = min - max wraps to 1; centre = 1 + (0 - 1) / 2 = 1.
    EXPECT_EQ(point.y, 1);
}

TEST(ColourGenerator, SameSequenceFromEveryFreshGeneratorAndNoPartIs255) {
    hint::ColourGenerator first, second;
    std::set<int> seen;
    for (int i = 0; i < 20000; ++i) {
        const hint::Rgb a = first.NextColour();
        const hint::Rgb b = second.NextColour();
        ASSERT_EQ(a.red, b.red);
        ASSERT_EQ(a.green, b.green);
        ASSERT_EQ(a.blue, b.blue);
        for (int part : {a.red, a.green, a.blue}) {
            ASSERT_LT(part, 255);
            seen.insert(part);
        }
    }
    EXPECT_EQ(seen.size(), 255u); // every value from 0 to 254 comes
}

} // namespace
