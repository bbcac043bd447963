#pragma once

#include <cstdint>
#include <random>

// The balloon hint's track point and the maker labels' colours: plain arithmetic without the
// toolkit, so that it can be checked case by case.
namespace hint {

// A window rectangle in screen pixels; right and bottom are exclusive (left + width).
struct ScreenRect {
    std::int32_t left, top, right, bottom;
};

struct Point16 {
    std::int16_t x, y;
};

// The point the balloon's stem points at: the shifts are taken off the left and top edges, then
// the centre of what is left is taken with divisions truncating toward zero. The result is
// packed with x in the low and y in the high 16 bits, each reduced to 16 bits. The arithmetic
// wraps at 32 bits, so no input is out of range.
std::uint32_t TrackPoint(const ScreenRect& target, std::int32_t horizontalShift,
                         std::int32_t verticalShift);

// The packed point read back as two signed 16-bit coordinates.
Point16 UnpackTrackPoint(std::uint32_t packed);

struct Rgb {
    std::uint8_t red, green, blue;
};

// The labels' colour source: never seeded, so every window shows the same sequence of colours.
// Each part is uniform in 0-254; 255 never comes.
class ColourGenerator {
public:
    Rgb NextColour();

private:
    std::uint8_t NextPart();

    std::minstd_rand engine_;
};

} // namespace hint
