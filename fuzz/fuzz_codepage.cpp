// The code pages: any bytes convert without harm; text of defined characters comes back as it
// was; counts, steps and detection agree with decoding character by character.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "CodePage.h"

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "code page: %s\n", what);
    std::abort();
}

void Check(CodePage cp, std::string_view bytes) {
    const std::u16string units = codepage::ToUtf16(cp, bytes);
    bool defined = true;
    std::size_t counted = 0;
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t length = codepage::CharLength(cp, bytes, i);
        defined = defined && codepage::DecodeChar(cp, bytes, i, length).valid;
        for (std::size_t k = 0; k < length; ++k)
            if (codepage::CharStart(cp, bytes, i + k) != i)
                Fail("a byte does not find its character's start");
        counted += codepage::CharUnits(cp, bytes, i, length);
        i += length;
    }
    if (units.size() != codepage::Utf16Length(cp, bytes) || units.size() != counted)
        Fail("lengths differ");
    if (defined && codepage::FromUtf16(cp, units) != bytes)
        Fail("round trip lost bytes");
    (void)codepage::FromUtf8(cp, codepage::ToUtf8(cp, bytes));
    // Counted in two parts cut anywhere, as around the text storage's gap: the same units.
    for (const std::size_t cut : {std::size_t{0}, bytes.size() / 3, bytes.size() / 2, bytes.size()})
        if (codepage::Utf16LengthOfParts(cp, bytes.substr(0, cut), bytes.substr(cut)) != counted)
            Fail("two parts count other units");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (const CodePage cp : codepage::kCodePages)
        Check(cp, bytes);
    codepage::CodePageDetector parts;
    parts.Feed(bytes.substr(0, size / 2));
    parts.Feed(bytes.substr(size / 2));
    if (parts.Result() != codepage::DetectCodePage(bytes))
        Fail("detection depends on where the text was cut");
    return 0;
}
