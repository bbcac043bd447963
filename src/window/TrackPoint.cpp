#include "TrackPoint.h"

namespace hint {
namespace {

// Two's complement wrapping, as the window system's 32-bit integers behave, without the
// undefined behaviour of signed overflow.
std::int32_t Add(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

std::int32_t Subtract(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

// The centre between `from` and `to`; C++ division truncates toward zero.
std::int32_t Centre(std::int32_t from, std::int32_t to) {
    return Add(from, Subtract(to, from) / 2);
}

} // namespace

std::uint32_t TrackPoint(const ScreenRect& target, std::int32_t horizontalShift,
                         std::int32_t verticalShift) {
    const std::int32_t left = Subtract(target.left, horizontalShift);
    const std::int32_t top = Subtract(target.top, verticalShift);
    const auto x = static_cast<std::uint16_t>(Centre(left, target.right));
    const auto y = static_cast<std::uint16_t>(Centre(top, target.bottom));
    return static_cast<std::uint32_t>(x) | (static_cast<std::uint32_t>(y) << 16);
}

Point16 UnpackTrackPoint(std::uint32_t packed) {
    return {static_cast<std::int16_t>(packed & 0xFFFFu), static_cast<std::int16_t>(packed >> 16)};
}

Rgb ColourGenerator::NextColour() {
    const std::uint8_t red = NextPart();
    const std::uint8_t green = NextPart();
    const std::uint8_t blue = NextPart();
    return {red, green, blue};
}

// Rejection keeps every part equally likely; the engine's own range is not a multiple of 255.
std::uint8_t ColourGenerator::NextPart() {
    constexpr std::uint32_t parts = 255;
    constexpr std::uint32_t span = std::minstd_rand::max() - std::minstd_rand::min() + 1;
    constexpr std::uint32_t limit = span - span % parts;
    std::uint32_t drawn;
    do
        drawn = engine_() - std::minstd_rand::min();
    while (drawn >= limit);
    return static_cast<std::uint8_t>(drawn % parts);
}

} // namespace hint
