// The insertion command's passes: content at listed columns, at the edges, or padding towards
// the longest line, one line at a time with whatever happens between lines.
#include "InsertionPasses.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CodePage.h"
#include "ColumnInsertion.h"
#include "EdgeMode.h"
#include "EveryCodePage.h"

namespace {

using Lines = std::vector<std::string>; // UTF-8, for readable expectations

// One run of the passes: the document lines, the content, the position list as typed, the edge
// mode's name and the lines expected afterwards, all in UTF-8 and converted to GBK on load.
struct InsertionCase {
    Lines lines;
    std::string content;
    std::string positions;
    std::string mode;
    Lines expected;
};

class InsertionPasses : public ::testing::Test {
protected:
    // The lines, and the maximum column a refresh finds in them.
    void Load(const Lines& lines) {
        document.ClearText();
        for (const std::string& line : lines)
            document.AppendLine(codepage::FromUtf8(CodePage::Gbk, line));
        Refresh();
    }
    // maxCol is one more than the longest line's length in UTF-16 units; a test that sets maxCol
    // by hand makes the passes run with that value instead.
    void Refresh() { maxCol = static_cast<std::int32_t>(document.MaxPieceUtf16Length() + 1); }
    Lines Document() const {
        Lines lines;
        for (LineIndex i = 0; i < document.LineCount(); ++i)
            lines.push_back(codepage::ToUtf8(CodePage::Gbk, document.LineAt(i)));
        return lines;
    }
    // The passes on inputs as the command reads them; false when padding stopped.
    bool Run(const std::string& content, const std::string& positions, const std::string& mode) {
        // Columns stay empty unless positions are given, so an empty positions string leaves only
        // the edge mode to act.
        text::Insertion insertion{codepage::FromUtf8(CodePage::Gbk, content),
                                  {},
                                  EdgeModeFromText(codepage::FromUtf8(CodePage::Gbk, mode)),
                                  maxCol};
        if (!positions.empty()) {
            const text::PositionList list = text::ReadPositionList(positions, maxCol);
            EXPECT_FALSE(list.aboveMaxCol) << positions;
            insertion.columns = list.columns;
        }
        // The callback runs between lines; it counts turns and runs onTurn, so a test can change
        // the document in the middle of a pass.
        return text::InsertIntoEveryLine(document, insertion, [this] {
            ++turns;
            if (onTurn)
                onTurn();
        });
    }
    void ExpectAllDone(const InsertionCase& c) {
        SCOPED_TRACE(c.positions + " " + c.mode + " on " + c.lines[0]);
        Load(c.lines);
        EXPECT_TRUE(Run(c.content, c.positions, c.mode));
        EXPECT_EQ(Document(), c.expected);
    }

    EditorModel document;
    std::int32_t maxCol = 0;
    int turns = 0;
    std::function<void()> onTurn;
};

TEST_F(InsertionPasses, ContentGoesBeforeEveryListedColumnOfTheTrimmedLine) {
    // Columns count in the trimmed line, and a duplicate column inserts once. Position 4 on "abc"
    // appends, while 5 on "abc" adds nothing. Positions 0 or below insert nothing but still leave
    // the line trimmed. Blank lines take content only at column 1. A mode given together with
    // positions adds its edge as well.
    const InsertionCase cases[] = {
        {{"abc"}, "X", "1", "", {"Xabc"}},
        {{"abc"}, "X", "4", "", {"abcX"}},
        {{"abc"}, "X", "2,2", "", {"aXbc"}},
        {{"abc"}, "X", "1,4", "", {"XabcX"}},
        {{"abc", "abcdef"}, "X", "5", "", {"abc", "abcdXef"}},
        {{"abc", "abcdef"}, "X", "1,5", "", {"Xabc", "XabcdXef"}},
        {{"  abc  "}, "X", "1", "", {"Xabc"}},
        {{"ab", "", "   "}, "X", "1", "", {"Xab", "X", "X"}},
        {{"ab", "", "   "}, "X", "2", "", {"aXb", "", ""}},
        {{"中文"}, "X", "2", "", {"中X文"}},
        {{"abc"}, "X", "1, 3", "", {"XabXc"}},
        {{"abcdefghij"}, "X", "$A", "", {"abcdefghiXj"}},
        {{" abc ", "d"}, "X", "0", "", {"abc", "d"}},
        {{" abc ", "d"}, "X", "-3", "", {"abc", "d"}},
        {{"ab"}, " x", "1", "", {" xab"}},
        {{"ab"}, "X", "1", "后面", {"XabX"}},
        {{"abc", "abcdef"}, "Y", "", "前面", {"Yabc", "Yabcdef"}},
    };
    for (const InsertionCase& c : cases)
        ExpectAllDone(c);
}

TEST_F(InsertionPasses, AFinalLineBreakStaysAndBytesTheCodePageCannotShowSurvive) {
    Load({"ab"});
    Run("X", "1", "");
    // The line break after the last line is kept.
    EXPECT_EQ(document.WholeText(), "Xab\r\n");
    // The undisplayable bytes count one column each: X goes before "1" at column 2 and at the line
    // end at column 4, and the line "z" takes it at its end.
    document.SetWholeText(std::string("\x81") + "1\xFF\r\nz");
    Refresh();
    Run("X", "2,4", "");
    EXPECT_EQ(document.WholeText(), std::string("\x81") + "X1\xFFX\r\nzX");
}

// Padding repeats the whole content maxCol - 1 - L times, L being the trimmed line's byte length.
// With "a" and "abc", maxCol is 4, so "a" takes two repeats and "abc" none; "中" in GBK has L = 2
// and takes one.
TEST_F(InsertionPasses, EdgeModesAddTheContentAtTheEdgesOrFillTowardsTheLongestLine) {
    const InsertionCase cases[] = {
        {{"a", "abc", "", "ab"}, "0", "", "前补", {"00a", "abc", "", "0ab"}},
        {{"a", "abc", "", "ab"}, "0", "", "后补", {"a00", "abc", "", "ab0"}},
        {{"a", "abc", "", "ab"}, "0", "", "前面", {"0a", "0abc", "0", "0ab"}},
        {{"a", "abc", "", "ab"}, "0", "", "后面", {"a0", "abc0", "0", "ab0"}},
        {{"a", "abc", "", "ab"}, "0", "", "前后", {"0a0", "0abc0", "0", "0ab0"}},
        {{" a ", "abc"}, "0", "", "前补", {"00a", "abc"}},
        {{"中", "abc"}, "0", "", "前补", {"0中", "abc"}}, // repeats count bytes
        {{"\t中文 ", "abcde"}, "0", "", "后面", {"中文0", "abcde0"}},
        {{"  abc  "}, "00", "", "前补", {"00000000abc"}},   // trimmed columns decide: 2 + 3 <= 8
        {{"a", "abc "}, "0", "", "后补", {"a000", "abc0"}}, // MaxCol 5 from the blank
        {{"a", "abc  "}, "ab", "", "后补", {"aabababab", "abcabab"}}, // whole pad text each time
    };
    for (const InsertionCase& c : cases)
        ExpectAllDone(c);
}

TEST_F(InsertionPasses, PaddingStopsAtTheFirstLineThatWouldOverflow) {
    // A line overflows when the content length plus its trimmed length exceeds maxCol, even if it
    // needs no repeats: "abc" with "00" gives 5 > 4, so the lines from "abc" on stay unpadded.
    const InsertionCase cases[] = {
        {{"a", "abc", "b"}, "00", "", "前补", {"0000a", "abc", "b"}},
        {{"a", "abc", "b"}, "00", "", "后补", {"a0000", "abc", "b"}},
    };
    for (const InsertionCase& c : cases) {
        SCOPED_TRACE(c.mode);
        Load(c.lines);
        EXPECT_FALSE(Run(c.content, "", c.mode));
        EXPECT_EQ(Document(), c.expected);
    }
    Load({"a"});
    // With maxCol 0 the first padded line overflows at once, while 前后 does not look at maxCol.
    maxCol = 0; // no refresh yet: padding stops at once, the edges do not care
    EXPECT_FALSE(Run("0", "", "前补"));
    EXPECT_TRUE(Run("0", "", "前后"));
    EXPECT_EQ(Document(), Lines({"0a0"}));
}

TEST_F(InsertionPasses, WhatHappensBetweenLinesIsSeenByTheNextLine) {
    Load({"a", "b", "c"});
    Run("X", "1", "前后");
    // Positions, then edges: each pass turns once per line, so three lines give six turns.
    EXPECT_EQ(turns, 6); // once per line and pass

    // Lines that vanish are left alone.
    Load({"a", "b", "c"});
    turns = 0;
    onTurn = [&] {
        // The replacement at the second turn leaves the single line "q", which stays as it is
        // because the lines the pass still had to visit are gone.
        if (turns == 2)
            document.SetWholeText("q");
    };
    Run("X", "1", "");
    EXPECT_EQ(document.WholeText(), "q");
}

class InsertionPassesInEveryCodePage : public testing::TestWithParam<CodePage> {
protected:
    // Each test runs once per code page from EveryCodePage, and the document takes that code page
    // before any text goes in.
    void SetUp() override { document.SetDocumentCodePage(GetParam()); }
    // The passes in the command's order, positions first; MaxCol as a refresh finds it.
    bool Run(std::string_view content, const std::string& positions, const char* mode) {
        const auto maxCol = static_cast<std::int32_t>(document.MaxPieceUtf16Length() + 1);
        text::Insertion insertion{InCodePage(GetParam(), content),
                                  {},
                                  EdgeModeFromText(codepage::FromUtf8(CodePage::Gbk, mode)),
                                  maxCol};
        if (!positions.empty())
            insertion.columns = text::ReadPositionList(positions, maxCol).columns;
        return text::InsertIntoEveryLine(document, insertion, [] {});
    }
    EditorModel document;
};

TEST_P(InsertionPassesInEveryCodePage, PositionsEdgesAndPaddingGiveTheExactBytes) {
    struct Case {
        std::string_view text, content;
        std::string positions;
        const char* mode;
        PerCodePage<std::string_view> after;
    };
    // PerCodePage holds one expected text per code page, indexed by GetParam(); only the first
    // case's expectations differ between code pages.
    const Case cases[] = {
        // Column 4: after the edge character in GBK, on the second unit of its pair in UTF-8.
        {"中文😀\r\nab\r\n",
         "值",
         "2,4",
         "",
         {"中值文😀值\r\na值b\r\n", "中值文值😀\r\na值b\r\n", "中值文值😀\r\na值b\r\n",
          "中值文值😀\r\na值b\r\n"}},
        {"中文\r\n😀\r\n",
         "【",
         "",
         "前后",
         {"【中文【\r\n【😀【\r\n", "【中文【\r\n【😀【\r\n", "【中文【\r\n【😀【\r\n",
          "【中文【\r\n【😀【\r\n"}},
        {"中文\r\n😀\r\n",
         "'",
         "1",
         "后面",
         {"'中文'\r\n'😀'\r\n", "'中文'\r\n'😀'\r\n", "'中文'\r\n'😀'\r\n", "'中文'\r\n'😀'\r\n"}},
        // Padding decides by columns and repeats the pad once per missing ANSI byte: 中 is two
        // in every code page.
        {"a\r\n中\r\nabc\r\n",
         "0",
         "",
         "前补",
         {"00a\r\n0中\r\nabc\r\n", "00a\r\n0中\r\nabc\r\n", "00a\r\n0中\r\nabc\r\n",
          "00a\r\n0中\r\nabc\r\n"}},
        {"a\r\n中\r\nabc\r\n",
         "0",
         "",
         "后补",
         {"a00\r\n中0\r\nabc\r\n", "a00\r\n中0\r\nabc\r\n", "a00\r\n中0\r\nabc\r\n",
          "a00\r\n中0\r\nabc\r\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + c.positions);
        document.SetWholeText(InCodePage(GetParam(), c.text));
        EXPECT_TRUE(Run(c.content, c.positions, c.mode));
        EXPECT_EQ(document.WholeText(), InCodePage(GetParam(), c.after[GetParam()]));
    }
}

TEST_P(InsertionPassesInEveryCodePage, PaddingOverflowCountsTheContentInUnits) {
    struct Outcome {
        bool completed;
        std::string_view after;
    };
    // MaxCol 5. GBK: the edge character is one unit, so "abcd" fits with it. UTF-8: two units +
    // 2 columns fit; + 4 do not.
    const PerCodePage<Outcome> expected{{true, "😀😀ab\r\nabcd\r\n"},
                                        {false, "😀😀ab\r\nabcd\r\n"},
                                        {false, "😀😀ab\r\nabcd\r\n"},
                                        {false, "😀😀ab\r\nabcd\r\n"}};
    // Every code page pads "ab" in the same way; the code pages differ only in whether "abcd" then
    // overflows, and that decides the return value.
    document.SetWholeText("ab\r\nabcd\r\n");
    EXPECT_EQ(Run("😀", "", "前补"), expected[GetParam()].completed);
    EXPECT_EQ(document.WholeText(), InCodePage(GetParam(), expected[GetParam()].after));
}

INSTANTIATE_TEST_SUITE_P(EveryCodePage, InsertionPassesInEveryCodePage, EveryCodePage(),
                         CodePageTestName);

} // namespace
