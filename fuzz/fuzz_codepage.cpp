// The code page: any bytes convert without harm; text of defined characters comes back as it was.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "CodePage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::u16string units = codepage::ToUtf16(CodePage::Gbk, bytes);
    bool defined = true;
    std::size_t characters = 0;
    for (std::size_t i = 0; i < size; ++characters) {
        const std::size_t length = codepage::CharLength(CodePage::Gbk, bytes, i);
        defined = defined && codepage::DecodeChar(CodePage::Gbk, bytes, i, length).valid;
        i += length;
    }
    const bool sameLength =
        units.size() == codepage::Utf16Length(CodePage::Gbk, bytes) && units.size() == characters;
    const bool roundTrip = !defined || codepage::FromUtf16(CodePage::Gbk, units) == bytes;
    if (!sameLength || !roundTrip) {
        std::fprintf(stderr, "code page: %s\n",
                     sameLength ? "round trip lost bytes" : "lengths differ");
        std::abort();
    }
    (void)codepage::FromUtf8(CodePage::Gbk, codepage::ToUtf8(CodePage::Gbk, bytes));
    return 0;
}
