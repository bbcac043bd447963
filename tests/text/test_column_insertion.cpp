#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "AppError.h"
#include "CodePage.h"
#include "ColumnInsertion.h"
#include "EveryCodePage.h"

namespace {

using Columns = std::vector<std::int64_t>;

std::string Gbk(const char* utf8) {
    return codepage::FromUtf8(CodePage::Gbk, utf8);
}

struct PositionListCase {
    std::string list; // GBK, trimmed as the command reads it
    std::int32_t maxCol;
    Columns columns;                            // when accepted
    std::optional<std::string> above;           // when refused: the item named in the message
    std::optional<std::string> notANumber = {}; // when it throws: the item named
};

TEST(ReadPositionList, SplitsAtAsciiCommasAndChecksEachItemInOrder) {
    const PositionListCase cases[] = {
        {"1", 10, {1}, {}},
        {"1,4", 10, {1, 4}, {}},
        {"2,2", 10, {2, 2}, {}},
        {"1, 3", 10, {1, 3}, {}}, // a leading space is passed over by the number rule
        {"$A,-3,0", 10, {10, -3, 0}, {}},
        {"10", 10, {10}, {}},       // equal to MaxCol passes
        {"0,-3", 0, {0, -3}, {}},   // so do zero and negatives, even before any refresh
        {"3,11,99", 10, {}, "11"},  // the first above MaxCol; 99 is never looked at
        {"1, 11", 10, {}, " 11"},   // named as it stood between the commas
        {"3,11,x", 10, {}, "11"},   // refused before the item that is no number is read
        {"1", 0, {}, "1"},          // MaxCol 0: every column from 1 up
        {"1 ,3", 10, {}, {}, "1 "}, // blanks stay inside the items
        {"1,,3", 10, {}, {}, ""},
        {"1,3,", 10, {}, {}, ""}, // a closing comma gives an empty item
        {",1", 10, {}, {}, ""},
        {"a,11", 10, {}, {}, "a"},         // read in order: the number fails before 11 is checked
        {"1 3", 10, {}, {}, "1 3"},        // a blank does not separate
        {Gbk("1，3"), 10, {}, {}, "1，3"}, // nor does a full-width comma
        {"\"1\"", 10, {}, {}, "\"1\""},    // nor do quotes group
    };
    for (const PositionListCase& c : cases) {
        SCOPED_TRACE(c.list);
        if (c.notANumber) {
            try {
                text::ReadPositionList(c.list, c.maxCol);
                ADD_FAILURE() << "accepted";
            } catch (const AppError& e) {
                EXPECT_EQ(e.what(), "'" + *c.notANumber + "' is not a valid integer value");
            }
            continue;
        }
        const text::PositionList read = text::ReadPositionList(c.list, c.maxCol);
        EXPECT_EQ(read.aboveMaxCol, c.above);
        EXPECT_EQ(read.columns, c.columns);
    }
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

class InsertAtColumnsInEveryCodePage : public testing::TestWithParam<CodePage> {};

// Columns count UTF-16 units: the edge character is one in GBK, a surrogate pair in UTF-8.
TEST_P(InsertAtColumnsInEveryCodePage, CountsUnitsAndNeverCutsACharacter) {
    struct Case {
        Columns columns;
        std::string_view expected;
    };
    const PerCodePage<std::vector<Case>> cases{
        // GBK: columns 1 2 3 4 5, 6 after the end.
        {{{1, 2, 3, 4, 5, 6}, "|中|文|😀|a|b|"}, {{4}, "中文😀|ab"}, {{7}, "中文😀ab"}},
        // UTF-8: columns 1 2 3-4 5 6, 7 after the end.
        {
            {{1, 2, 3, 5, 6, 7}, "|中|文|😀|a|b|"},
            {{4}, "中文|😀ab"},    // the second unit of the pair: before the character
            {{3, 4}, "中文|😀ab"}, // and the place gets the content once
            {{5}, "中文😀|ab"},
            {{8}, "中文😀ab"}, // beyond the end
        },
    };
    const CodePage cp = GetParam();
    const std::string line = InCodePage(cp, "中文😀ab");
    for (const Case& c : cases[cp])
        EXPECT_EQ(text::InsertAtColumns(cp, line, c.columns, "|"), InCodePage(cp, c.expected))
            << c.columns[0];
}

TEST_P(InsertAtColumnsInEveryCodePage, UndecodableBytesSurviveAndCountOneColumnEach) {
    struct Case {
        std::string line;
        std::size_t units;
        Columns columns;
        std::string content, expected;
    };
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
    };
    const Case& c = cases[GetParam()];
    ASSERT_EQ(codepage::Utf16Length(GetParam(), c.line), c.units);
    EXPECT_EQ(text::InsertAtColumns(GetParam(), c.line, c.columns, c.content), c.expected);
}

INSTANTIATE_TEST_SUITE_P(EveryCodePage, InsertAtColumnsInEveryCodePage, EveryCodePage(),
                         CodePageTestName);

} // namespace
