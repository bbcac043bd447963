#include "CodePage.h"

#include <gtest/gtest.h>
#include <unicode/ucnv.h>

#include <random>
#include <string>

using namespace codepage;

namespace {

std::string Bytes(std::initializer_list<unsigned char> list) {
    return std::string(list.begin(), list.end());
}

} // namespace

// ICU's converter for Windows' CP936, the reference the tables are checked against; it reports
// what it cannot convert instead of substituting.
class Reference {
public:
    Reference() {
        UErrorCode status = U_ZERO_ERROR;
        cnv_ = ucnv_open("windows-936-2000", &status);
        ucnv_setToUCallBack(cnv_, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
        ucnv_setFromUCallBack(cnv_, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
        EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    }
    ~Reference() { ucnv_close(cnv_); }

    std::u16string Decode(const std::string& bytes) const {
        UErrorCode status = U_ZERO_ERROR;
        UChar out[8];
        const int32_t n =
            ucnv_toUChars(cnv_, out, 8, bytes.data(), static_cast<int32_t>(bytes.size()), &status);
        return U_SUCCESS(status) ? std::u16string(out, out + n) : u"\uFFFD";
    }
    std::string Encode(char16_t unit) const {
        UErrorCode status = U_ZERO_ERROR;
        char out[8];
        const UChar in[1] = {unit};
        const int32_t n = ucnv_fromUChars(cnv_, out, 8, in, 1, &status);
        // ICU silently drops a default-ignorable character it cannot map (U+00AD); the code
        // page's rule for any unit it cannot show is "?".
        return U_SUCCESS(status) && n > 0 ? std::string(out, n) : "?";
    }

private:
    UConverter* cnv_ = nullptr;
};

TEST(CodePage, EveryDoubleByteCodeDecodesAndRoundTripsAsIcuDoes) {
    const Reference icu;
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
        for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F)
                continue;
            const std::string pair =
                Bytes({static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)});
            SCOPED_TRACE(testing::Message() << std::hex << lead << ' ' << trail);
            const std::u16string units = ToUtf16(CodePage::Gbk, pair);
            ASSERT_EQ(units, icu.Decode(pair));
            const DecodedChar decoded = DecodeChar(CodePage::Gbk, pair, 0, 2);
            EXPECT_EQ(decoded.codePoint, units[0]);
            EXPECT_TRUE(decoded.valid);
            EXPECT_EQ(FromUtf16(CodePage::Gbk, units), pair);
        }
    }
}

TEST(CodePage, EveryUnitEncodesAsIcuDoes) {
    const Reference icu;
    for (unsigned unit = 0x80; unit <= 0xFFFF; ++unit) {
        const auto u = static_cast<char16_t>(unit);
        if (unit >= 0xD800 && unit <= 0xDFFF)
            continue; // a lone surrogate is no character
        const std::string expected = icu.Encode(u);
        ASSERT_EQ(FromUtf16(CodePage::Gbk, std::u16string(1, u)), expected) << std::hex << unit;
        EXPECT_EQ(GbkEncodedLength(u), expected.size()) << std::hex << unit;
    }
}

// The three user-defined areas map to private-use characters, in order.
TEST(CodePage, UserDefinedAreasAreThePrivateUseCharacters) {
    const struct {
        std::string bytes;
        char16_t unit;
    } cases[] = {
        {Bytes({0xAA, 0xA1}), 0xE000}, {Bytes({0xAF, 0xFE}), 0xE233}, {Bytes({0xF8, 0xA1}), 0xE234},
        {Bytes({0xFE, 0xFE}), 0xE4C5}, {Bytes({0xA1, 0x40}), 0xE4C6}, {Bytes({0xA7, 0xA0}), 0xE765},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToUtf16(CodePage::Gbk, c.bytes), std::u16string(1, c.unit));
        EXPECT_EQ(FromUtf16(CodePage::Gbk, std::u16string(1, c.unit)), c.bytes);
        EXPECT_EQ(Utf16Length(CodePage::Gbk, c.bytes), 1u);
    }
}

TEST(CodePage, AsciiAndEuroAreSingleBytes) {
    for (unsigned b = 0; b < 0x80; ++b) {
        const std::string byte(1, static_cast<char>(b));
        EXPECT_EQ(ToUtf16(CodePage::Gbk, byte), std::u16string(1, static_cast<char16_t>(b)));
        EXPECT_EQ(FromUtf16(CodePage::Gbk, ToUtf16(CodePage::Gbk, byte)), byte);
    }
    EXPECT_EQ(ToUtf16(CodePage::Gbk, "\x80"), u"\u20AC");
    EXPECT_EQ(FromUtf16(CodePage::Gbk, u"\u20AC"), "\x80");
    EXPECT_TRUE(DecodeChar(CodePage::Gbk, "\x80", 0, 1).valid);
}

TEST(CodePage, BytesOutsideACharacterDecodeToOneReplacementEach) {
    struct Case {
        std::string bytes;
        std::u16string units;
    };
    const Case cases[] = {
        {Bytes({0x81}), u"\uFFFD"},                   // lone lead byte at the end
        {Bytes({'a', 0xB0}), u"a\uFFFD"},             // lead byte at the end after ASCII
        {Bytes({0xB0, 0x31}), u"\uFFFD1"},            // lead byte before a byte below 0x40
        {Bytes({0xB0, 0x7F}), u"\uFFFD\u007F"},       // 0x7F is never a trail byte
        {Bytes({0xFF, 0xB0, 0xA1}), u"\uF8F5\u554A"}, // 0xFF starts no pair: B0A1 is 啊
        {Bytes({0xB0, 0xB0, 0xB0}), u"\u978D\uFFFD"}, // pair B0B0, then a lone lead
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToUtf16(CodePage::Gbk, c.bytes), c.units);
        EXPECT_EQ(Utf16Length(CodePage::Gbk, c.bytes), c.units.size());
    }
    EXPECT_FALSE(DecodeChar(CodePage::Gbk, Bytes({0x81}), 0, 1).valid);
}

TEST(CodePage, UnitsTheCodePageCannotShowBecomeOneQuestionMark) {
    EXPECT_EQ(FromUtf16(CodePage::Gbk, u"a\u30FBb"), "a?b");  // katakana middle dot: not in GBK
    EXPECT_EQ(FromUtf16(CodePage::Gbk, u"\uFFFD"), "?");      // the replacement itself
    EXPECT_EQ(FromUtf16(CodePage::Gbk, u"\U0001F600"), "??"); // one "?" per surrogate
    EXPECT_EQ(FromUtf16(CodePage::Gbk, u"\u00E9"), Bytes({0xA8, 0xA6})); // GBK does have é
    EXPECT_EQ(FromUtf16(CodePage::Gbk, std::u16string(1, u'\0')), std::string(1, '\0'));
    for (const char16_t unit : {u'a', u'\u20AC', u'\u30FB', u'\uFFFD', u'\xFF'})
        EXPECT_EQ(GbkEncodedLength(unit), 1u) << static_cast<int>(unit);
    EXPECT_EQ(GbkEncodedLength(u'\u4E2D'), 2u);
}

TEST(CodePage, Utf16LengthCountsCharactersOfAnyBytes) {
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 200; ++round) {
        std::string text(round * 7 % 300, '\0');
        for (char& c : text)
            c = static_cast<char>(round % 3 == 0 ? 0x80 + byte(random) % 0x80 : byte(random));
        EXPECT_EQ(Utf16Length(CodePage::Gbk, text), ToUtf16(CodePage::Gbk, text).size());
    }
}

TEST(CodePage, CharStartFindsTheFirstByteOfTheCharacter) {
    const std::string text = Bytes({'a', 0xB0, 0xA1, 'b', 0xB0, 0xB0, 0xB0});
    const std::size_t expected[] = {0, 1, 1, 3, 4, 4, 6, 7};
    for (std::size_t pos = 0; pos <= text.size(); ++pos)
        EXPECT_EQ(CharStart(CodePage::Gbk, text, pos), expected[pos]) << pos;
}

TEST(CodePage, Utf8ForMessages) {
    const std::string gbk = Bytes({0xD6, 0xD0, 0xCE, 0xC4, 'x'}); // 中文x
    EXPECT_EQ(ToUtf8(CodePage::Gbk, gbk), "中文x");
    EXPECT_EQ(FromUtf8(CodePage::Gbk, "中文x"), gbk);
    EXPECT_EQ(ToUtf8(CodePage::Gbk, Bytes({0x80, 0xFF, 0x81})), "€\uF8F5\uFFFD");
    EXPECT_EQ(FromUtf8(CodePage::Gbk, "\xE4\xB8"), "??"); // a cut sequence: one "?" per byte
    EXPECT_EQ(FromUtf8(CodePage::Gbk, "\xC0\xAF"), "??"); // an overlong form is no character
    EXPECT_EQ(FromUtf8(CodePage::Gbk, "a😀b"), "a??b");
}
