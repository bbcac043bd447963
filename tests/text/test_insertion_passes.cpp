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

namespace {

using Lines = std::vector<std::string>; // UTF-8, for readable expectations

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
    void Refresh() { maxCol = static_cast<std::int32_t>(document.MaxPieceUtf16Length() + 1); }
    Lines Document() const {
        Lines lines;
        for (LineIndex i = 0; i < document.LineCount(); ++i)
            lines.push_back(codepage::ToUtf8(CodePage::Gbk, document.LineAt(i)));
        return lines;
    }
    // The passes on inputs as the command reads them; false when padding stopped.
    bool Run(const std::string& content, const std::string& positions, const std::string& mode) {
        text::Insertion insertion{codepage::FromUtf8(CodePage::Gbk, content),
                                  {},
                                  EdgeModeFromText(codepage::FromUtf8(CodePage::Gbk, mode)),
                                  maxCol};
        if (!positions.empty()) {
            const text::PositionList list = text::ReadPositionList(positions, maxCol);
            EXPECT_FALSE(list.aboveMaxCol) << positions;
            insertion.columns = list.columns;
        }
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
    EXPECT_EQ(document.WholeText(), "Xab\r\n");
    document.SetWholeText(std::string("\x81") + "1\xFF\r\nz");
    Refresh();
    Run("X", "2,4", "");
    EXPECT_EQ(document.WholeText(), std::string("\x81") + "X1\xFFX\r\nzX");
}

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
    maxCol = 0; // no refresh yet: padding stops at once, the edges do not care
    EXPECT_FALSE(Run("0", "", "前补"));
    EXPECT_TRUE(Run("0", "", "前后"));
    EXPECT_EQ(Document(), Lines({"0a0"}));
}

TEST_F(InsertionPasses, WhatHappensBetweenLinesIsSeenByTheNextLine) {
    Load({"a", "b", "c"});
    Run("X", "1", "前后");
    EXPECT_EQ(turns, 6); // once per line and pass

    // Lines that vanish are left alone.
    Load({"a", "b", "c"});
    turns = 0;
    onTurn = [&] {
        if (turns == 2)
            document.SetWholeText("q");
    };
    Run("X", "1", "");
    EXPECT_EQ(document.WholeText(), "q");
}

} // namespace
