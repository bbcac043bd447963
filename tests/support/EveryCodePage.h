#pragma once

// Tests of what depends on the code page take it as their parameter and run over every one:
//   INSTANTIATE_TEST_SUITE_P(EveryCodePage, Suite, EveryCodePage(), CodePageTestName);
// so a new code page is tested by adding it to codepage::kCodePages.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

#include "CodePage.h"

inline auto EveryCodePage() {
    return testing::ValuesIn(codepage::kCodePages);
}

inline std::string CodePageTestName(const testing::TestParamInfo<CodePage>& info) {
    std::string name;
    for (const char c : codepage::Name(info.param))
        if (std::isalnum(static_cast<unsigned char>(c)))
            name += c;
    return name;
}

inline void PrintTo(CodePage cp, std::ostream* out) {
    *out << codepage::Name(cp);
}

// What a test expects in each code page, one value for each in the order of
// codepage::kCodePages: a code page added to the list without its value does not compile.
template <typename T, typename = std::make_index_sequence<codepage::kCodePages.size()>>
class PerCodePage;
template <typename T, std::size_t... I> class PerCodePage<T, std::index_sequence<I...>> {
    template <std::size_t, typename U> using One = U;

public:
    PerCodePage(One<I, T>... values) : values_{std::move(values)...} {}
    const T& operator[](CodePage cp) const { return values_[static_cast<std::size_t>(cp)]; }

private:
    std::array<T, sizeof...(I)> values_;
};

// A character at the edge of what the code page holds: in GBK a pair whose second byte is the
// letter 'a', in UTF-8 and UTF-16 one outside the BMP (four bytes, two UTF-16 units).
inline const std::string& EdgeChar(CodePage cp) {
    static const PerCodePage<std::string> chars{"\x81\x61", "😀", "😀", "😀"};
    return chars[cp];
}

// Text written in UTF-8 in a test, as bytes of the code page; each 😀 stands for EdgeChar.
inline std::string InCodePage(CodePage cp, std::string_view utf8) {
    constexpr std::string_view kEdge = "😀";
    std::string result;
    for (std::size_t from = 0;;) {
        const std::size_t edge = std::min(utf8.find(kEdge, from), utf8.size());
        result += codepage::FromUtf8(cp, utf8.substr(from, edge - from));
        if (edge == utf8.size())
            return result;
        result += EdgeChar(cp);
        from = edge + kEdge.size();
    }
}

// Chinese SQL values, the edge character, a full-width space, a blank line and letters with
// accents, whose bytes are never ASCII: a document for InCodePage.
constexpr std::string_view kMixedDocument = "values('中文', 12);\r\n"
                                            "  😀x　y  \r\n"
                                            " \r\n"
                                            "Déjà Vu 3\r\n";
