/*
 * Tests the byte-string helpers of TextRules against tables of expected results. It covers
 * trimming and blank checks, ASCII case changes and ReplaceAll that leave GBK double-byte
 * characters whole, and one-based Find, CutOut and DeleteRange. It also checks NumberToText, and
 * TextToInt64 parsing that throws AppError on bad text. ReplaceAll is checked again in each code
 * page that EveryCodePage yields.
 */
#include "TextRules.h"

#include <gtest/gtest.h>

#include <limits>

#include "AppError.h"
#include "EveryCodePage.h"

using namespace text;

namespace {

const std::string kZhong = "\xD6\xD0";  // 中
const std::string kTrailA = "\x81\x61"; // a double-byte character whose second byte is 'a'
const std::string kTrailZ = "\x81\x5A"; // and one whose second byte is 'Z'
// Trim and TrimEnd leave these two bytes in place at either end, as the third trimming case shows.
const std::string kFullWidthSpace = "\xA1\xA1";

} // namespace

TEST(TextRules, TrimmingRemovesControlBytesAndBlanksOnly) {
    struct Case {
        std::string in, both, end;
    };
    // Only bytes 0x00 to 0x20 count as trimmable. In the second case the six bytes "\0\x1F" "a
    // b\x20" trim to "a b", while TrimEnd keeps the leading "\0\x1F". 0x7F and 0x21 stay.
    const Case cases[] = {
        {" \tabc\r\n", "abc", " \tabc"},
        {std::string("\0\x1F"
                     "a b\x20",
                     6),
         "a b",
         std::string("\0\x1F"
                     "a b",
                     5)},
        {kFullWidthSpace + "abc" + kFullWidthSpace, kFullWidthSpace + "abc" + kFullWidthSpace,
         kFullWidthSpace + "abc" + kFullWidthSpace},
        {" \r\n \t\r\n", "", ""},
        {"", "", ""},
        {"\x7F"
         "a\x21",
         "\x7F"
         "a\x21",
         "\x7F"
         "a\x21"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Trim(c.in), c.both);
        EXPECT_EQ(TrimEnd(c.in), c.end);
        // IsBlank is true exactly when Trim leaves nothing, so the empty string and all-whitespace
        // lines count as blank.
        EXPECT_EQ(IsBlank(c.in), c.both.empty());
    }
}

TEST(TextRules, CaseChangesAsciiLettersOfSingleByteCharactersOnly) {
    // The 'a' in kTrailA and the 'Z' in kTrailZ are second bytes of pairs, so case changes skip
    // them. 0xFF is no letter and stays too.
    const std::string mixed = "abc" + kZhong + kTrailA + kTrailZ + "xyZ\xFF" + "a";
    EXPECT_EQ(UpperCase(CodePage::Gbk, mixed),
              "ABC" + kZhong + kTrailA + kTrailZ + "XYZ\xFF" + "A");
    EXPECT_EQ(LowerCase(CodePage::Gbk, mixed),
              "abc" + kZhong + kTrailA + kTrailZ + "xyz\xFF" + "a");
    // A lead byte before a byte below 0x40 stands alone; the letter after that is a letter.
    EXPECT_EQ(UpperCase(CodePage::Gbk, "\x81"
                                       "1a"),
              "\x81"
              "1A");
    // Each of these bytes sits just outside A-Z or a-z, so neither case change touches them.
    EXPECT_EQ(UpperCase(CodePage::Gbk, "[`{@]"), "[`{@]");
    EXPECT_EQ(LowerCase(CodePage::Gbk, "[`{@]"), "[`{@]");
}

TEST(TextRules, ReplaceAllScansLeftToRightOnCharacterStarts) {
    struct Case {
        std::string s, pattern, replacement, result;
    };
    // Scanning resumes after each replacement, so "aaa" with "aa" gives "ba", and an inserted "aa"
    // is not searched again. Matching is case-sensitive, and an empty pattern changes nothing.
    const Case cases[] = {
        {"aaaa", "aa", "b", "bb"},
        {"aaa", "aa", "b", "ba"},
        {"ab", "a", "aa", "aab"},
        {"aAa", "a", "b", "bAb"},
        {"abc", "", "x", "abc"},
        {"abc", "d", "x", "abc"},
        {"", "a", "x", ""},
        {"a b", " ", "", "ab"},
        {"a" + kTrailA + "a", "a", "", kTrailA},
        {kTrailA + kTrailA, "a", "x", kTrailA + kTrailA},
        // The occurrence after a skipped second byte is still found.
        {kTrailA + "a" + kTrailA + "aa", "a", "-", kTrailA + "-" + kTrailA + "--"},
        {kZhong + kFullWidthSpace + "x" + kFullWidthSpace, kFullWidthSpace, "", kZhong + "x"},
        // A1 A1 inside "\xB0\xA1\xA1\xB0": the pair A1 A1 starts on a second byte.
        {"\xB0\xA1\xA1\xB0", kFullWidthSpace, "", "\xB0\xA1\xA1\xB0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReplaceAll(CodePage::Gbk, c.s, c.pattern, c.replacement), c.result)
            << c.s << " / " << c.pattern;
}

class TextRulesInEveryCodePage : public testing::TestWithParam<CodePage> {};

// The expected text is spelled out in full, so every byte outside the replaced words must come
// back unchanged in each code page.
TEST_P(TextRulesInEveryCodePage, ReplaceAllKeepsEveryOtherByte) {
    const CodePage cp = GetParam();
    EXPECT_EQ(ReplaceAll(cp, InCodePage(cp, kMixedDocument), InCodePage(cp, "中文"),
                         InCodePage(cp, "汉字😀")),
              InCodePage(cp, "values('汉字😀', 12);\r\n  😀x　y  \r\n \r\nDéjà Vu 3\r\n"));
}

INSTANTIATE_TEST_SUITE_P(EveryCodePage, TextRulesInEveryCodePage, EveryCodePage(),
                         CodePageTestName);

TEST(TextRules, FindCutOutAndDelete) {
    // Find returns the one-based position of the first match, and 0 when there is none or the
    // pattern is empty.
    EXPECT_EQ(Find("(", "ab(c("), 3u);
    EXPECT_EQ(Find("x", "abc"), 0u);
    EXPECT_EQ(Find("", "abc"), 0u);
    EXPECT_EQ(Find("a", "a"), 1u);

    // CutOut takes a one-based start and a count. A start below 1 begins at the first byte, so
    // (-5, 2) gives "ab". A count past the end stops at the end, even int64 max. A start past the
    // end or a count of zero or less gives "".
    EXPECT_EQ(CutOut("abcdef", 2, 3), "bcd");
    EXPECT_EQ(CutOut("abcdef", -5, 2), "ab");
    EXPECT_EQ(CutOut("abcdef", 5, 100), "ef");
    EXPECT_EQ(CutOut("abcdef", 7, 1), "");
    EXPECT_EQ(CutOut("abcdef", 1, 0), "");
    EXPECT_EQ(CutOut("abcdef", 1, -1), "");
    EXPECT_EQ(CutOut("abc", 1, std::numeric_limits<std::int64_t>::max()), "abc");

    struct Case {
        std::int64_t pos, count;
        std::string result;
    };
    // DeleteRange differs from CutOut: position 0 deletes nothing, and (6, 5) removes only the
    // last byte.
    const Case deletions[] = {
        {2, 3, "aef"},    {0, 2, "abcdef"},  {7, 1, "abcdef"}, {6, 5, "abcde"},
        {1, 0, "abcdef"}, {1, -2, "abcdef"}, {1, 6, ""},
    };
    for (const Case& c : deletions) {
        std::string s = "abcdef";
        DeleteRange(s, c.pos, c.count);
        EXPECT_EQ(s, c.result) << c.pos << ' ' << c.count;
    }
}

TEST(TextRules, NumberToText) {
    EXPECT_EQ(NumberToText(0), "0");
    EXPECT_EQ(NumberToText(-42), "-42");
    EXPECT_EQ(NumberToText(1234567), "1234567");
    // The minimum, whose magnitude no int64 can hold, still prints every digit.
    EXPECT_EQ(NumberToText(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
}

TEST(TextRules, TextToInt64Readings) {
    struct Case {
        std::string text;
        std::int64_t value;
    };
    // Leading spaces and one sign are allowed. $, x, X, 0x and 0X mark hex. Sixteen significant
    // hex digits wrap in two's complement, so all F's read as -1.
    const Case cases[] = {
        {" 12", 12},
        {"   +7", 7},
        {"-0", 0},
        {"007", 7},
        {"$1F", 31},
        {"x1F", 31},
        {"X1f", 31},
        {"0x1F", 31},
        {"0X1F", 31},
        {"-$10", -16},
        {"$FFFFFFFFFFFFFFFF", -1},
        {"$00000000FFFFFFFFFFFFFFFF", -1}, // leading zeros do not count towards 16
        {"$8000000000000000", std::numeric_limits<std::int64_t>::min()},
        {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
        {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
        {"0000000000000000000000001", 1},
        {"$0", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextToInt64(c.text), c.value) << c.text;
}

TEST(TextRules, TextToInt64Failures) {
    // Trailing or inner spaces, a leading tab, a sign after a hex prefix, 17 significant hex
    // digits and decimals outside int64 all throw.
    const std::string failures[] = {
        "12 ",
        "1,2",
        "",
        " ",
        "-",
        "+",
        "0x",
        "$",
        "x",
        "1e3",
        "9223372036854775808",
        "-9223372036854775809",
        "$1FFFFFFFFFFFFFFFF",
        "\t1",
        "- 1",
        "+-1",
        "$G",
        "0x-1",
        "1 2",
        "１", // a full-width digit
    };
    for (const std::string& text : failures)
        EXPECT_THROW(TextToInt64(text), AppError) << text;
}

// The message quotes the whole input converted to UTF-8, so the two GBK bytes of kZhong show as 中.
TEST(TextRules, TextToInt64FailureNamesTheWholeTextAsUtf8) {
    try {
        TextToInt64("12 ");
        FAIL();
    } catch (const AppError& e) {
        EXPECT_STREQ(e.what(), "'12 ' is not a valid integer value");
    }
    try {
        TextToInt64(kZhong);
        FAIL();
    } catch (const AppError& e) {
        EXPECT_STREQ(e.what(), "'中' is not a valid integer value");
    }
}
