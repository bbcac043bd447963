#include <gtest/gtest.h>

#include "AppError.h"
#include "CodePage.h"
#include "ColumnInsertion.h"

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

TEST(InsertAtColumns, UndecodableBytesSurviveAndCountOneColumnEach) {
    // A lone lead byte, a pair the code page does not define, and 0xFF: one character each.
    const std::string line = std::string("a\x81") + "1\xA2\xA0" + "c\xFF";
    ASSERT_EQ(codepage::Utf16Length(CodePage::Gbk, line), 6u);
    EXPECT_EQ(text::InsertAtColumns(CodePage::Gbk, line, Columns({2, 3, 4, 5, 6, 7}), "|"),
              "a|\x81|1|\xA2\xA0|c|\xFF|");
}

TEST(InsertAtColumns, ATrailByteWithALetterValueIsNoColumnOfItsOwn) {
    const std::string line = std::string("\x81") + "ab"; // 0x81 0x61 is one character
    ASSERT_EQ(codepage::Utf16Length(CodePage::Gbk, line), 2u);
    EXPECT_EQ(text::InsertAtColumns(CodePage::Gbk, line, Columns({2}), "X"),
              std::string("\x81") + "aXb");
}

} // namespace
