#pragma once

// Classification and case of single ASCII bytes; bytes of 0x80 and above are neither letters
// nor digits.
namespace ascii {

constexpr bool IsDigit(unsigned char b) {
    return b >= '0' && b <= '9';
}
constexpr bool IsLower(unsigned char b) {
    return b >= 'a' && b <= 'z';
}
constexpr bool IsUpper(unsigned char b) {
    return b >= 'A' && b <= 'Z';
}
constexpr bool IsLetter(unsigned char b) {
    return IsLower(b) || IsUpper(b);
}
constexpr unsigned char ToUpper(unsigned char b) {
    return IsLower(b) ? static_cast<unsigned char>(b - 0x20) : b;
}
constexpr unsigned char ToLower(unsigned char b) {
    return IsUpper(b) ? static_cast<unsigned char>(b + 0x20) : b;
}

} // namespace ascii
