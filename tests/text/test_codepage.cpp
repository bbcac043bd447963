#include "CodePage.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace codepage;

namespace {

std::string Bytes(std::initializer_list<unsigned char> list) {
    return std::string(list.begin(), list.end());
}

} // namespace

TEST(CodePage, EveryDefinedDoubleByteCharacterRoundTrips) {
    int defined = 0;
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
        for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F)
                continue;
            const std::string pair =
                Bytes({static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)});
            const std::u16string units = ToUtf16(pair);
            ASSERT_EQ(units.size(), 1u);
            const DecodedChar decoded = DecodeChar(pair, 0, 2);
            EXPECT_EQ(decoded.unit, units[0]);
            if (!decoded.valid) {
                EXPECT_EQ(units[0], 0xFFFD);
                continue;
            }
            ++defined;
            EXPECT_EQ(FromUtf16(units), pair) << std::hex << lead << ' ' << trail;
        }
    }
    EXPECT_GT(defined, 21000); // GBK defines about 21,800 double-byte characters
}

TEST(CodePage, AsciiAndEuroAreSingleBytes) {
    for (unsigned b = 0; b < 0x80; ++b) {
        const std::string byte(1, static_cast<char>(b));
        EXPECT_EQ(ToUtf16(byte), std::u16string(1, static_cast<char16_t>(b)));
        EXPECT_EQ(FromUtf16(ToUtf16(byte)), byte);
    }
    EXPECT_EQ(ToUtf16("\x80"), u"\u20AC");
    EXPECT_EQ(FromUtf16(u"\u20AC"), "\x80");
    EXPECT_TRUE(DecodeChar("\x80", 0, 1).valid);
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
        {Bytes({0xFF}), u"\uFFFD"},                   // 0xFF is no character
        {Bytes({0xFF, 0xB0, 0xA1}), u"\uFFFD\u554A"}, // and starts no pair: B0A1 is 啊
        {Bytes({0xB0, 0xB0, 0xB0}), u"\u978D\uFFFD"}, // pair B0B0, then a lone lead
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToUtf16(c.bytes), c.units);
        EXPECT_EQ(Utf16Length(c.bytes), c.units.size());
    }
    EXPECT_FALSE(DecodeChar(Bytes({0xFF}), 0, 1).valid);
    EXPECT_FALSE(DecodeChar(Bytes({0x81}), 0, 1).valid);
}

TEST(CodePage, UnitsTheCodePageCannotShowBecomeOneQuestionMark) {
    EXPECT_EQ(FromUtf16(u"a\u30FBb"), "a?b");             // katakana middle dot: not in GBK
    EXPECT_EQ(FromUtf16(u"\uFFFD"), "?");                 // the replacement itself
    EXPECT_EQ(FromUtf16(u"\U0001F600"), "??");            // one "?" per surrogate
    EXPECT_EQ(FromUtf16(u"\u00E9"), Bytes({0xA8, 0xA6})); // GBK does have é
    EXPECT_EQ(FromUtf16(std::u16string(1, u'\0')), std::string(1, '\0'));
    for (const char16_t unit : {u'a', u'\u20AC', u'\u30FB', u'\uFFFD', u'\xFF'})
        EXPECT_EQ(EncodedLength(unit), 1u) << static_cast<int>(unit);
    EXPECT_EQ(EncodedLength(u'\u4E2D'), 2u);
}

TEST(CodePage, Utf16LengthCountsCharactersOfAnyBytes) {
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 200; ++round) {
        std::string text(round * 7 % 300, '\0');
        for (char& c : text)
            c = static_cast<char>(round % 3 == 0 ? 0x80 + byte(random) % 0x80 : byte(random));
        EXPECT_EQ(Utf16Length(text), ToUtf16(text).size());
    }
}

TEST(CodePage, CharStartFindsTheFirstByteOfTheCharacter) {
    const std::string text = Bytes({'a', 0xB0, 0xA1, 'b', 0xB0, 0xB0, 0xB0});
    const std::size_t expected[] = {0, 1, 1, 3, 4, 4, 6, 7};
    for (std::size_t pos = 0; pos <= text.size(); ++pos)
        EXPECT_EQ(CharStart(text, pos), expected[pos]) << pos;
}

TEST(CodePage, Utf8ForMessages) {
    const std::string gbk = Bytes({0xD6, 0xD0, 0xCE, 0xC4, 'x'}); // 中文x
    EXPECT_EQ(ToUtf8(gbk), "中文x");
    EXPECT_EQ(FromUtf8("中文x"), gbk);
    EXPECT_EQ(ToUtf8(Bytes({0x80, 0xFF})), "€\uFFFD");
    EXPECT_EQ(FromUtf8("\xE4\xB8"), "??"); // a cut sequence: one "?" per byte
    EXPECT_EQ(FromUtf8("\xC0\xAF"), "??"); // an overlong form is no character
    EXPECT_EQ(FromUtf8("a😀b"), "a??b");
}
