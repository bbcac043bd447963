#include <gtest/gtest.h>

#include "AppError.h"
#include "CodePage.h"
#include "ColumnInsertion.h"
#include "EveryCodePage.h"

namespace {

using Items = std::vector<std::string>;
using Columns = std::vector<std::int64_t>;

std::string Gbk(const char* utf8) {
    return codepage::FromUtf8(CodePage::Gbk, utf8);
}

TEST(SplitAtCommas, OnlyAsciiCommasSeparateAndBlanksStayInsideItems) {
    EXPECT_EQ(text::SplitAtCommas("1"), Items({"1"}));
    EXPECT_EQ(text::SplitAtCommas("1 ,3"), Items({"1 ", "3"}));
    EXPECT_EQ(text::SplitAtCommas("1, 3"), Items({"1", " 3"}));
    EXPECT_EQ(text::SplitAtCommas("1,,3"), Items({"1", "", "3"}));
    EXPECT_EQ(text::SplitAtCommas("1,3,"), Items({"1", "3", ""}));
    EXPECT_EQ(text::SplitAtCommas(",1"), Items({"", "1"}));
    EXPECT_EQ(text::SplitAtCommas(Gbk("1，3")), Items({Gbk("1，3")}));
}

struct CommaListCase {
    std::string list;
    Items items;
};

TEST(ReadCommaList, FollowsTheCommaListRule) {
    const CommaListCase cases[] = {
        {"", {}},
        {"   ", {}},
        {"1", {"1"}},
        {"1,3", {"1", "3"}},
        {"  1 , 3 ", {"1", "3"}},
        {"1\t,\t3", {"1", "3"}},
        {"1 3", {"1", "3"}}, // a blank run separates too
        {"1,,3", {"1", "", "3"}},
        {"1, ,3", {"1", "", "3"}},
        {",1", {"", "1"}},
        {"1,", {"1", ""}},
        {"1,3,", {"1", "3", ""}},
        {"2,2", {"2", "2"}},
        {"\"a b\",c", {"a b", "c"}},
        {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
        {"\"\",1", {"", "1"}},
        {"\"a\"b", {"a", "b"}},
        {"\"open", {"open"}},
        {std::string{'1', '\0', '2'}, {"1"}}, // a NUL ends the list
    };
    for (const CommaListCase& c : cases) {
        SCOPED_TRACE(c.list);
        EXPECT_EQ(text::ReadCommaList(c.list), c.items);
    }
}

TEST(ReadCommaList, DoubleByteCharactersStayWhole) {
    EXPECT_EQ(text::ReadCommaList(Gbk("中,文")), Items({Gbk("中"), Gbk("文")}));
    EXPECT_EQ(text::ReadCommaList(Gbk("1，3")), Items({Gbk("1，3")}));
}

TEST(ListedColumns, ReadsEachItemAsAWholeNumber) {
    EXPECT_EQ(text::ListedColumns("1, 3"), Columns({1, 3}));
    EXPECT_EQ(text::ListedColumns("$A,-3,0"), Columns({10, -3, 0}));
    EXPECT_THROW(text::ListedColumns("1,,3"), AppError);
}

struct InsertCase {
    std::string line; // already trimmed
    Columns columns;
    std::string content;
    std::string expected;
};

TEST(InsertAtColumns, PlacesTheContentBeforeEveryListedColumnOnce) {
    const InsertCase cases[] = {
        {"abc", {1}, "X", "Xabc"},
        {"abc", {4}, "X", "abcX"},
        {"abc", {2, 2}, "X", "aXbc"},
        {"abc", {1, 4}, "X", "XabcX"},
        {"abc", {4, 1}, "X", "XabcX"},
        {"abc", {3, 1, 3, 2}, "X", "XaXbXc"},
        {"abc", {5}, "X", "abc"},
        {"abc", {0, -3}, "X", "abc"},
        {"abc", {-1, 2, 99}, "X", "aXbc"},
        {"abc", {}, "X", "abc"},
        {"", {1}, "X", "X"},
        {"", {1, 1}, "X", "X"},
        {"", {2}, "X", ""},
        {"ab", {1}, " x", " xab"},
        {Gbk("中文"), {2}, "X", Gbk("中X文")},
        {Gbk("中文ab"), {3, 5}, Gbk("数"), Gbk("中文数ab数")},
    };
    for (const InsertCase& c : cases) {
        SCOPED_TRACE(codepage::ToUtf8(CodePage::Gbk, c.line));
        EXPECT_EQ(text::InsertAtColumns(CodePage::Gbk, c.line, c.columns, c.content), c.expected);
    }
}

TEST(InsertAtColumns, ATrailByteWithALetterValueIsNoColumnOfItsOwn) {
    const std::string line = std::string("\x81") + "ab"; // 0x81 0x61 is one character
    ASSERT_EQ(codepage::Utf16Length(CodePage::Gbk, line), 2u);
    EXPECT_EQ(text::InsertAtColumns(CodePage::Gbk, line, Columns({2}), "X"),
              std::string("\x81") + "aXb");
}

// GB18030's four-byte characters: 𠀀 beyond the BMP is two columns, 㐀 one; their digit bytes
// are no columns of their own.
TEST(InsertAtColumns, FourByteCharactersAreNeverCut) {
    const std::string line = Gbk("9𠀀㐀0");
    ASSERT_EQ(line, "9\x95"
                    "2\x82"
                    "6\x81"
                    "9\xEE"
                    "90");
    const char* const expected[] = {"|9𠀀㐀0", "9|𠀀㐀0", "9|𠀀㐀0",
                                    "9𠀀|㐀0", "9𠀀㐀|0", "9𠀀㐀0|"};
    for (std::int64_t column = 1; column <= 6; ++column)
        EXPECT_EQ(text::InsertAtColumns(CodePage::Gbk, line, Columns({column}), "|"),
                  Gbk(expected[column - 1]))
            << column;
}

class InsertAtColumnsInEveryCodePage : public testing::TestWithParam<CodePage> {};

struct ColumnCase {
    Columns columns;
    std::string_view expected;
};

// Where the edge character is a surrogate pair: columns 1 2 3-4 5 6, 7 after the end.
std::vector<ColumnCase> PairColumnCases() {
    return {
        {{1, 2, 3, 5, 6, 7}, "|中|文|😀|a|b|"},
        {{4}, "中文|😀ab"},    // the second unit of the pair: before the character
        {{3, 4}, "中文|😀ab"}, // and the place gets the content once
        {{5}, "中文😀|ab"},
        {{8}, "中文😀ab"}, // beyond the end
    };
}

// Columns count UTF-16 units: the edge character is one in GBK, a surrogate pair in the others.
TEST_P(InsertAtColumnsInEveryCodePage, CountsUnitsAndNeverCutsACharacter) {
    using Case = ColumnCase;
    const PerCodePage<std::vector<Case>> cases{
        // GBK: columns 1 2 3 4 5, 6 after the end.
        {{{1, 2, 3, 4, 5, 6}, "|中|文|😀|a|b|"}, {{4}, "中文😀|ab"}, {{7}, "中文😀ab"}},
        PairColumnCases(),
        PairColumnCases(),
        PairColumnCases(),
    };
    const CodePage cp = GetParam();
    const std::string line = InCodePage(cp, "中文😀ab");
    for (const Case& c : cases[cp])
        EXPECT_EQ(text::InsertAtColumns(cp, line, c.columns, "|"), InCodePage(cp, c.expected))
            << c.columns[0];
}

struct UndecodableCase {
    std::string line;
    std::size_t units;
    Columns columns;
    std::string content, expected;
};

// A lone surrogate and a file's odd last byte: one column each.
UndecodableCase UndecodableInUtf16() {
    return {"a\xED\xA0\x80"
            "b\xF8\x8A",
            4,
            {2, 3, 4, 5},
            "|",
            "a|\xED\xA0\x80|b|\xF8\x8A|"};
}

TEST_P(InsertAtColumnsInEveryCodePage, UndecodableBytesSurviveAndCountOneColumnEach) {
    using Case = UndecodableCase;
    const PerCodePage<Case> cases{
        // A lone lead byte, a pair the code page does not define, and 0xFF.
        {std::string("a\x81") + "1\xA2\xA0" + "c\xFF",
         6,
         {2, 3, 4, 5, 6, 7},
         "|",
         "a|\x81|1|\xA2\xA0|c|\xFF|"},
        // A sequence cut short: one character per byte.
        {"\xE4\xB8"
         "a",
         3,
         {2, 3},
         "中",
         "\xE4中\xB8中a"},
        UndecodableInUtf16(),
        UndecodableInUtf16(),
    };
    const Case& c = cases[GetParam()];
    ASSERT_EQ(codepage::Utf16Length(GetParam(), c.line), c.units);
    EXPECT_EQ(text::InsertAtColumns(GetParam(), c.line, c.columns, c.content), c.expected);
}

INSTANTIATE_TEST_SUITE_P(EveryCodePage, InsertAtColumnsInEveryCodePage, EveryCodePage(),
                         CodePageTestName);

} // namespace
