// A UTF-8 document through the column work and every text command: characters of two to four
// bytes are never cut, counted by their UTF-16 units, and every byte comes out exactly.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CodePage.h"
#include "ColumnInsertion.h"
#include "InsertionPasses.h"
#include "LineRepairs.h"
#include "StringFunctions.h"
#include "TextRules.h"

namespace {

constexpr CodePage kUtf8 = CodePage::Utf8;

// Chinese SQL values, a character outside the BMP, a full-width space (E3 80 80), a blank
// line and letters with accents, whose bytes are never ASCII in UTF-8.
const std::string kFixture = "values('中文', 12);\r\n"
                             "  😀x　y  \r\n"
                             " \r\n"
                             "Déjà Vu 3\r\n";

class Utf8Document : public ::testing::Test {
protected:
    void SetUp() override {
        document.SetDocumentCodePage(kUtf8);
        document.SetWholeText(kFixture);
    }
    EditorModel document;
    TStringFunction functions;
};

TEST_F(Utf8Document, EveryMenuCommandGivesTheExactBytes) {
    struct Case {
        const char* what;
        std::function<void(EditorModel&)> command;
        std::string after;
    };
    TStringFunction& f = functions;
    const Case cases[] = {
        {"delete blank lines", [&f](EditorModel& e) { f.DeleteBlankLines(e); },
         "values('中文', 12);\r\n  😀x　y  \r\nDéjà Vu 3\r\n"},
        {"delete spaces, full-width ones too", [&f](EditorModel& e) { f.DeleteSpaces(e); },
         "values('中文',12);\r\n😀xy\r\n\r\nDéjàVu3\r\n"},
        {"delete digits", [&f](EditorModel& e) { f.DeleteDigits(e); },
         "values('中文', );\r\n  😀x　y  \r\n \r\nDéjà Vu \r\n"},
        {"delete letters", [&f](EditorModel& e) { f.DeleteLetters(e); },
         "('中文', 12);\r\n  😀　  \r\n \r\néà  3\r\n"},
        {"upper case", [&f](EditorModel& e) { f.SelectionToUpper(e); },
         "VALUES('中文', 12);\r\n  😀X　Y  \r\n \r\nDéJà VU 3\r\n"},
        {"lower case", [&f](EditorModel& e) { f.SelectionToLower(e); },
         "values('中文', 12);\r\n  😀x　y  \r\n \r\ndéjà vu 3\r\n"},
        {"capitalize lines", [&f](EditorModel& e) { f.CapitalizeLines(e); },
         "Values('中文', 12);\r\n  😀x　y  \r\n \r\nDéjà Vu 3\r\n"},
        {"number lines", [&f](EditorModel& e) { f.NumberLines(e); },
         "0 values('中文', 12);\r\n1   😀x　y  \r\n2  \r\n3 Déjà Vu 3\r\n"},
        {"join lines", [&f](EditorModel& e) { f.JoinLines(e); },
         "values('中文', 12);  😀x　y   Déjà Vu 3"},
        {"remove the last character, all four bytes",
         [](EditorModel& e) {
             e.SetWholeText("中文\r\nab😀");
             text::RemoveLastCharacter(e);
         },
         "中文\r\nab"},
        {"brackets", [](EditorModel& e) { text::BracketContent(e); },
         "values('中文', 12);\r\n  😀x　y  \r\n \r\nDéjà Vu 3)\r\n"},
        {"replace all",
         [](EditorModel& e) {
             e.SetWholeText(text::ReplaceAll(kUtf8, e.WholeText(), "中文", "汉字😀"));
         },
         "values('汉字😀', 12);\r\n  😀x　y  \r\n \r\nDéjà Vu 3\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        document.SetWholeText(kFixture);
        document.SetSelection(0, 0);
        c.command(document);
        EXPECT_EQ(document.WholeText(), c.after);
        EXPECT_EQ(document.DocumentCodePage(), kUtf8);
    }
}

TEST_F(Utf8Document, ASelectionEndsOnlyBetweenCharacters) {
    document.SetSelection(0, 10); // ends inside 中: the end moves to its start
    functions.SelectionToUpper(document);
    EXPECT_EQ(document.WholeText(), "VALUES('中文', 12);\r\n  😀x　y  \r\n \r\nDéjà Vu 3\r\n");
    EXPECT_EQ(document.SelectionStart(), 0);
    EXPECT_EQ(document.SelectionLength(), 8);
}

TEST_F(Utf8Document, StatisticsCountHighBytesAndCharactersOfMoreThanOneByte) {
    // 中文 and 😀: 10 high bytes, 3 characters; é: 2 and 1; DEL and the undecodable FF: one
    // high byte (FF), no character.
    const std::string text = "a中文 😀é\x7F\xFF";
    EXPECT_EQ(functions.CountVisibleAscii(text), 1);
    EXPECT_EQ(functions.CountHighBytes(kUtf8, text), 13);
    EXPECT_EQ(functions.CountMultiByteChars(kUtf8, text), 4);
}

TEST(Utf8Columns, InsertionCountsUnitsAndNeverCutsACharacter) {
    const std::string line = "中文😀ab"; // columns 1 2 3-4 5 6, 7 after the end
    struct Case {
        std::vector<std::int64_t> columns;
        std::string expected;
    };
    const Case cases[] = {
        {{1, 2, 3, 5, 6, 7}, "|中|文|😀|a|b|"},
        {{4}, "中文|😀ab"},    // the second unit of the pair: before the character
        {{3, 4}, "中文|😀ab"}, // and the place gets the content once
        {{5}, "中文😀|ab"},
        {{8}, "中文😀ab"}, // beyond the end
    };
    for (const Case& c : cases)
        EXPECT_EQ(text::InsertAtColumns(kUtf8, line, c.columns, "|"), c.expected) << c.columns[0];
    // Undecodable bytes are one column each and stay as they are.
    EXPECT_EQ(text::InsertAtColumns(kUtf8,
                                    "\xE4\xB8"
                                    "a",
                                    std::vector<std::int64_t>{2, 3}, "中"),
              "\xE4中\xB8中a");
}

class Utf8Passes : public Utf8Document {
protected:
    // The passes in the command's order, positions first; MaxCol as a refresh finds it.
    bool Run(const std::string& content, const std::string& positions, const char* mode) {
        const std::int32_t maxCol = static_cast<std::int32_t>(document.MaxPieceUtf16Length() + 1);
        text::Insertion insertion{
            content, {}, EdgeModeFromText(codepage::FromUtf8(CodePage::Gbk, mode)), maxCol};
        if (!positions.empty())
            insertion.columns = text::ReadPositionList(positions, maxCol).columns;
        return text::InsertIntoEveryLine(document, insertion, [] {});
    }
};

TEST_F(Utf8Passes, PositionsEdgesAndPaddingGiveTheExactBytes) {
    struct Case {
        std::string text;
        std::string content;
        std::string positions;
        const char* mode;
        std::string after;
    };
    const Case cases[] = {
        {"中文😀\r\nab\r\n", "值", "2,4", "", "中值文值😀\r\na值b\r\n"},
        {"中文\r\n😀\r\n", "【", "", "前后", "【中文【\r\n【😀【\r\n"},
        {"中文\r\n😀\r\n", "'", "1", "后面", "'中文'\r\n'😀'\r\n"},
        // Padding decides by columns and repeats the pad once per missing byte.
        {"a\r\n中\r\nabc\r\n", "0", "", "前补", "00a\r\n中\r\nabc\r\n"},
        {"a\r\n中\r\nabc\r\n", "0", "", "后补", "a00\r\n中\r\nabc\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " " + c.positions);
        document.SetWholeText(c.text);
        EXPECT_TRUE(Run(c.content, c.positions, c.mode));
        EXPECT_EQ(document.WholeText(), c.after);
    }
}

TEST_F(Utf8Passes, PaddingOverflowCountsTheContentInUnits) {
    document.SetWholeText("ab\r\nabcd\r\n"); // MaxCol 5
    EXPECT_FALSE(Run("😀", "", "前补"));      // two units + 2 columns fit; + 4 do not
    EXPECT_EQ(document.WholeText(), "😀😀ab\r\nabcd\r\n");
}

} // namespace
