/*
 * Runs each text command of TStringFunction against an EditorModel, mostly with GBK bytes, and
 * checks the resulting bytes, the selection, the undo history and how many change events fired.
 * The Editor fixture loads text and counts OnChange calls, TempDir gives the file commands a
 * scratch folder, and CodePageDocument reruns the menu commands once per code page from
 * EveryCodePage. Expected texts are written as byte strings so that double-byte characters, lone
 * lead bytes and four-byte sequences can be placed exactly. Most tables hold before and after
 * pairs, and one loop applies each command through a member pointer.
 */
#include "StringFunctions.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <vector>

#include "AppError.h"
#include "Ascii.h"
#include "CodePage.h"
#include "EveryCodePage.h"
#include "TestFiles.h"
#include "TextRules.h"

namespace {

const std::string kTrailA = "\x81\x61"; // a double-byte character whose second byte is 'a'
const std::string kZhongWen = "\xD6\xD0\xCE\xC4"; // 中文
// DeleteSpaces removes this character, but a line holding only it is not blank to
// DeleteBlankLines, and CapitalizeWords and TrimLineEnd do not treat it as a space.
const std::string kFullWidthSpace = "\xA1\xA1";

// An editor holding text, counting its change events.
class Editor : public ::testing::Test {
protected:
    // The handler is installed after SetWholeText and the counter is zeroed, so loading never
    // shows up in changes.
    void Load(std::string_view text) {
        editor.SetWholeText(text);
        changes = 0;
        editor.OnChange = [this] { ++changes; };
    }
    // Leaves an undo entry that brings back "before" and the text, so a test can see whether a
    // command kept or emptied the history.
    void LoadWithUndoEntry(std::string_view text) {
        Load(text);
        editor.SetSelection(0, 0);
        editor.ReplaceSelectedText("#", true);
        editor.UndoLastChange();
        // The insert and the undo fired OnChange, so the count restarts here, leaving only the
        // command under test to be counted.
        changes = 0;
        ASSERT_TRUE(editor.CanUndo());
    }

    EditorModel editor;
    TStringFunction functions;
    // Number of OnChange calls since the last Load.
    int changes = 0;
};

// Each command rewrites the whole text as one undoable change and leaves an empty caret at the
// end, so a single UndoLastChange must bring back the exact input.
TEST_F(Editor, WholeTextCommandsAreOneUndoStep) {
    struct Case {
        void (TStringFunction::*command)(EditorModel&);
        std::string before, after;
    };
    // Every output line ends in CR LF, the last one included, except with JoinLines, which drops
    // the breaks without adding a space. NumberLines counts from 0, and a text of only blank lines
    // becomes empty.
    const Case cases[] = {
        {&TStringFunction::DeleteBlankLines, "a\r\n \r\n\t\r\nb", "a\r\nb\r\n"},
        {&TStringFunction::DeleteBlankLines, kFullWidthSpace + "\r\n\t", kFullWidthSpace + "\r\n"},
        {&TStringFunction::DeleteBlankLines, " \r\n\r\n", ""},
        {&TStringFunction::DeleteSpaces, "a b" + kFullWidthSpace + "c\t\r\n", "abc\t\r\n"},
        {&TStringFunction::DeleteSpaces, "abc", "abc"}, // replaced all the same
        // A1 A1 made of the second byte of one character and the first of the next stays.
        {&TStringFunction::DeleteSpaces, "\xB0\xA1\xA1\xB0", "\xB0\xA1\xA1\xB0"},
        {&TStringFunction::CapitalizeLines, "hello world\r\nHELLO wORLD",
         "Hello World\r\nHello World\r\n"},
        {&TStringFunction::CapitalizeLines, "\tab\r\n  two words", "\tab\r\n  Two Words\r\n"},
        {&TStringFunction::NumberLines, "a\r\nb", "0 a\r\n1 b\r\n"},
        {&TStringFunction::NumberLines, std::string("\0x\r\n", 4), std::string("0 \0x\r\n", 6)},
        {&TStringFunction::JoinLines, "a\r\nb\r\n", "ab"},
        {&TStringFunction::JoinLines, " a \r\n\r\n b", " a  b"},
        {&TStringFunction::SelectionToUpper, "abc" + kTrailA + "z", "ABC" + kTrailA + "Z"},
        {&TStringFunction::SelectionToLower, "ABC" + kTrailA + "Z", "abc" + kTrailA + "z"},
    };
    for (const Case& c : cases) {
        Load(c.before);
        (functions.*c.command)(editor);
        EXPECT_EQ(editor.WholeText(), c.after) << c.before;
        // The caret goes to the end of the new text. For "a\r\nb" after DeleteBlankLines that is
        // offset 6, the length of "a\r\nb\r\n".
        EXPECT_EQ(editor.SelectionStart(), static_cast<Offset>(c.after.size()));
        EXPECT_EQ(editor.SelectionLength(), 0);
        editor.UndoLastChange();
        EXPECT_EQ(editor.WholeText(), c.before);
    }
}

// With nothing to delete, the command fires no change event and leaves the earlier undo entry in
// place.
TEST_F(Editor, DeleteBlankLinesOnAnEmptyDocumentDoesNothing) {
    LoadWithUndoEntry("");
    functions.DeleteBlankLines(editor);
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(editor.CanUndo());
}

// These two commands replace the text without an undo step: the history is emptied, the selection
// collapses to 0, and exactly one change event fires.
TEST_F(Editor, DeletingDigitsAndLettersCannotBeUndone) {
    struct Case {
        void (TStringFunction::*command)(EditorModel&);
        std::string before, after;
    };
    const Case cases[] = {
        {&TStringFunction::DeleteDigits, "a1b22c", "abc"},
        {&TStringFunction::DeleteDigits, kZhongWen + "1234567890" + kTrailA, kZhongWen + kTrailA},
        {&TStringFunction::DeleteLetters, "SELECT 1 FROM t", " 1  "},
        {&TStringFunction::DeleteLetters, "a" + kTrailA + "Zb", kTrailA},
        // After the pair B0 B0 the letter stands alone and goes.
        {&TStringFunction::DeleteLetters,
         "\xB0\xB0\xB0"
         "a"
         "b",
         "\xB0\xB0\xB0"
         "a"},
    };
    for (const Case& c : cases) {
        LoadWithUndoEntry(c.before);
        // A nonempty selection is set first, so the test can see that the command resets it rather
        // than keeping it.
        editor.SetSelection(2, 1);
        (functions.*c.command)(editor);
        EXPECT_EQ(editor.WholeText(), c.after) << c.before;
        EXPECT_FALSE(editor.CanUndo());
        EXPECT_EQ(editor.SelectionStart(), 0);
        EXPECT_EQ(editor.SelectionLength(), 0);
        EXPECT_EQ(changes, 1);
    }
}

// The text holds no ASCII digit or letter that stands alone, since the 'a' is a trail byte, so
// both commands must leave the text, history and selection (4, 3) untouched.
TEST_F(Editor, DeletingWhatIsNotThereLeavesTheEditorAlone) {
    LoadWithUndoEntry(kZhongWen + kTrailA + " .");
    editor.SetSelection(4, 3);
    functions.DeleteDigits(editor);
    functions.DeleteLetters(editor);
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(editor.CanUndo());
    EXPECT_EQ(editor.SelectionStart(), 4);
    EXPECT_EQ(editor.SelectionLength(), 3);
}

// Where a pass may leave a four-byte character that the text did not have, or cut one.
bool LeadByteBeforeDigit(std::string_view text) {
    // Returns true at the first GBK lead byte directly followed by an ASCII digit. That is the
    // pairing the random test below skips, because removing bytes one pass at a time there can
    // form or split a four-byte character differently from one sweep.
    for (std::size_t i = 0; i + 1 < text.size(); ++i)
        if (codepage::Gbk::IsLeadByte(static_cast<unsigned char>(text[i])) &&
            ascii::IsDigit(static_cast<unsigned char>(text[i + 1])))
            return true;
    return false;
}

// A digit that is a character of its own goes, whatever removing it joins; a four-byte
// character stays whole.
TEST_F(Editor, DigitsOfTheirOwnGoAndFourByteCharactersStay) {
    // In the first piece, 81 35 30 81 does not form a four-byte character because its third byte
    // is a digit, so 35, 30 and the 30 after the next 81 all go, leaving 81 81. Each 81 30 81 30
    // is kept whole, and the lone 5 after the second bar goes.
    Load("\x81"
         "50\x81"
         "0|\x81"
         "0\x81"
         "0|5\x81"
         "0\x81"
         "0");
    functions.DeleteDigits(editor);
    EXPECT_EQ(editor.WholeText(), "\x81\x81|\x81"
                                  "0\x81"
                                  "0|\x81"
                                  "0\x81"
                                  "0");
}

// One pass per character (digits 1-9 then 0; letters a-z then A-Z) must give the same text as the
// single sweep, where no pass joins a lead byte and digits into a four-byte character.
TEST_F(Editor, DigitsAndLettersGoAsIfRemovedOnePassPerCharacter) {
    // A fixed seed keeps the 300 random texts the same on every run.
    std::mt19937 random(7);
    // A small mix of ASCII letters and digits, a space, line-break bytes and bytes that can lead
    // or trail a double-byte character, so random texts often straddle character edges.
    const std::string alphabet = std::string("aZ9 0\x81\xB0\xA1\xFF\x7F\x40\r\n", 13);
    for (int round = 0; round < 300; ++round) {
        // Lengths cycle through 0 to 39, so the empty text is covered too.
        std::string text(static_cast<std::size_t>(round % 40), ' ');
        for (char& c : text)
            c = alphabet[random() % alphabet.size()];
        for (const auto& [command, characters] :
             {std::pair{&TStringFunction::DeleteDigits, std::string("1234567890")},
              std::pair{&TStringFunction::DeleteLetters,
                        std::string("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ")}}) {
            std::string expected = text;
            bool leadBeforeDigit = false;
            for (const char c : characters) {
                // ReplaceAll is given the GBK code page, so a byte inside a double-byte character
                // is not matched. For "\x81" "a", the 'a' trail byte survives the 'a' pass.
                expected = text::ReplaceAll(CodePage::Gbk, expected, std::string(1, c), "");
                leadBeforeDigit = leadBeforeDigit || LeadByteBeforeDigit(expected);
            }
            // If any intermediate text paired a lead byte with a digit, the per-pass result may
            // legitimately differ from the sweep, so the round is skipped for this command.
            if (leadBeforeDigit)
                continue;
            Load(text);
            (functions.*command)(editor);
            ASSERT_EQ(editor.WholeText(), expected);
        }
    }
}

// The case commands change only the selection, keep it selected over the same bytes, and can be
// undone one step at a time.
TEST_F(Editor, ChangingTheCaseOfASelectionKeepsItSelected) {
    Load("abc def");
    editor.SetSelection(0, 3);
    functions.SelectionToUpper(editor);
    EXPECT_EQ(editor.WholeText(), "ABC def");
    EXPECT_EQ(editor.SelectionStart(), 0);
    EXPECT_EQ(editor.SelectionLength(), 3);
    functions.SelectionToLower(editor);
    EXPECT_EQ(editor.WholeText(), "abc def");
    editor.UndoLastChange();
    EXPECT_EQ(editor.WholeText(), "ABC def");
}

// With an empty selection nothing happens. With "def" selected, "//" goes in front, the selection
// grows from 3 to 5 to cover the marker, and the undo history is cleared.
TEST_F(Editor, CommentSelectionMarksTheSelectionAndEmptiesTheHistory) {
    LoadWithUndoEntry("abc def");
    functions.CommentSelection(editor);
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(editor.CanUndo());

    editor.SetSelection(4, 3);
    functions.CommentSelection(editor);
    EXPECT_EQ(editor.WholeText(), "abc //def");
    EXPECT_EQ(editor.SelectionStart(), 4);
    EXPECT_EQ(editor.SelectionLength(), 5);
    EXPECT_FALSE(editor.CanUndo());
}

// The selection (4, 3) lies in "abc def", so the line from 0 to 7 is selected without its CR LF.
// Offset 10 is inside "xyz", which starts at 9.
TEST_F(Editor, SelectCaretLineSelectsTheWholeLineWithoutItsBreak) {
    Load("abc def\r\nxyz\r\n");
    editor.SetSelection(4, 3);
    functions.SelectCaretLine(editor);
    EXPECT_EQ(editor.SelectionStart(), 0);
    EXPECT_EQ(editor.SelectionLength(), 7);

    editor.SetSelection(10, 0);
    functions.SelectCaretLine(editor);
    EXPECT_EQ(editor.SelectedText(), "xyz");

    editor.SetSelection(14, 0); // the empty piece after the final line break
    functions.SelectCaretLine(editor);
    // Offset 14 is the text's length. The line there is empty, so the selection stays (14, 0).
    EXPECT_EQ(editor.SelectionStart(), 14);
    EXPECT_EQ(editor.SelectionLength(), 0);
    EXPECT_EQ(changes, 0);
}

// The report starts with CR LF and gives three numbered counts. For "abc " plus two Chinese
// characters they are 3 visible ASCII bytes, 4 high bytes and 2 characters; the space is not
// counted. Building the report must not touch the document or fire a change.
TEST_F(Editor, StatisticsReportCountsTheTrimmedTextOnALineEach) {
    const std::pair<std::string, std::string> cases[] = {
        {"", "\r\n1.非汉字字符个数：0\r\n2.汉字字符个数：0\r\n3.汉字个数：0"},
        {" \t\r\n", "\r\n1.非汉字字符个数：0\r\n2.汉字字符个数：0\r\n3.汉字个数：0"},
        {"abc " + kZhongWen, "\r\n1.非汉字字符个数：3\r\n2.汉字字符个数：4\r\n3.汉字个数：2"},
        {"\xA3\xAC", "\r\n1.非汉字字符个数：0\r\n2.汉字字符个数：2\r\n3.汉字个数：1"},
    };
    for (const auto& [document, report] : cases) {
        Load(document);
        EXPECT_EQ(functions.StatisticsReport(editor), report) << document;
        EXPECT_EQ(editor.WholeText(), document);
        EXPECT_EQ(changes, 0);
    }
}

// Only an ASCII space begins a word: a tab or a full-width space does not, and a comma does not
// either ("x,y z" gives "X,y Z"). The rest of each word is lowercased. In "1a" the word starts
// with a digit, so 'a' stays lower, and the 'a' trail byte of kTrailA is never changed.
TEST(StringFunctions, CapitalizeWordsStartsWordsAfterAsciiSpacesOnly) {
    TStringFunction functions;
    const std::pair<std::string, std::string> cases[] = {
        {"hello world", "Hello World"},
        {"HELLO wORLD", "Hello World"},
        {"\tabc", "\tabc"},
        {"  two words", "  Two Words"},
        {"x,y z", "X,y Z"},
        {kFullWidthSpace + "ab", kFullWidthSpace + "ab"},
        {"1a " + kTrailA + "b", "1a " + kTrailA + "b"},
        {"", ""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(functions.CapitalizeWords(CodePage::Gbk, in), out) << in;
}

TEST(StringFunctions, TrimLineEnd) {
    TStringFunction functions;
    // Trailing spaces, tabs and CR go, but a trailing full-width space is kept.
    EXPECT_EQ(functions.TrimLineEnd(" a b \t\r"), " a b");
    EXPECT_EQ(functions.TrimLineEnd("a" + kFullWidthSpace), "a" + kFullWidthSpace);
}

// The mode strings are GBK bytes. A mode matching neither pads at the end, as "ab" becoming "ab0"
// shows.
TEST(StringFunctions, PadLineRepeatsThePadForEveryMissingByte) {
    TStringFunction functions;
    const std::string front = codepage::FromUtf8(CodePage::Gbk, "前补");
    const std::string behind = codepage::FromUtf8(CodePage::Gbk, "后补");
    struct Case {
        std::string line, pad, mode;
        std::int32_t target;
        std::string result;
    };
    // The whole pad is added once per missing byte, not cut to fit. For "a" with pad "00" and
    // target 3, two bytes are missing, so two copies give "0000a". A target of zero or below, or
    // an empty pad, returns the line unchanged.
    const Case cases[] = {
        {"a", "0", front, 3, "00a"},
        {"a", "0", behind, 3, "a00"},
        {"ab", "0", "", 3, "ab0"},
        {"abc", "0", front, 3, "abc"},
        {"abcd", "0", front, 3, "abcd"},
        {"a", "00", front, 3, "0000a"},
        {"\xD6\xD0", "0", front, 3, "0\xD6\xD0"}, // two bytes, one column: one repeat
        {"", "0", front, 2, "00"},
        {"a", "0", front, 0, "a"},
        {"a", "0", front, -5, "a"},
        {"a", "", front, 3, "a"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(functions.PadLine(CodePage::Gbk, c.line, c.pad, c.mode, c.target), c.result)
            << c.line << " " << c.target;
}

class TempDir : public ::testing::Test {
protected:
    // Returns the AppError message, or "no error" if the action finished. Exceptions of other
    // types pass through.
    std::string ErrorOf(const std::function<void()>& action) {
        try {
            action();
        } catch (const AppError& e) {
            return e.what();
        }
        return "no error";
    }

    ScratchFolder scratch{"string_functions"};
    // This reference is bound after scratch is built, since members initialize in declaration
    // order. Moving it above scratch would bind it to an unbuilt object.
    const std::filesystem::path& dir = scratch.Path();
    TStringFunction functions;
};

// Every line becomes its bytes plus "<br>\r\n" between a fixed head and tail, and "<" and "&" are
// not escaped. CR, LF and CR LF each end a line, so LF CR ends two. An empty source writes no
// lines. In the NUL case, nothing from the NUL on, "d" included, reaches the output.
TEST_F(TempDir, TextToHtmlWritesOneBrLinePerSourceLine) {
    const std::string head = "<html>\r\n<body>\r\n";
    const std::string tail = "</body>\r\n</html>\r\n";
    const std::pair<std::string, std::string> cases[] = {
        {"a<b & d\r\nx", "a<b & d<br>\r\nx<br>\r\n"},
        {"", ""},
        {"a\r\n", "a<br>\r\n"},
        {"a\r\n\r\n", "a<br>\r\n<br>\r\n"},
        {"a\rb\nc\r\n", "a<br>\r\nb<br>\r\nc<br>\r\n"},
        {"a\n\rb", "a<br>\r\n<br>\r\nb<br>\r\n"},
        {"x\r", "x<br>\r\n"},
        {std::string("a\r\nb\0c\r\nd", 9), "a<br>\r\nb<br>\r\n"},
        {kZhongWen + "\xFF", kZhongWen + "\xFF<br>\r\n"},
    };
    for (const auto& [source, lines] : cases) {
        WriteBytes(dir / "in.txt", source);
        functions.TextToHtml(dir / "in.txt", dir / "out.htm", CodePage::Gbk);
        EXPECT_EQ(ReadBytes(dir / "out.htm"), head + lines + tail) << source;
    }
}

// The input is given as a relative path, yet the message names the absolute one. When the input
// cannot be opened, no output file is created.
TEST_F(TempDir, FileErrorsNameTheAbsolutePathAndTheReason) {
    const std::filesystem::path missing = std::filesystem::relative(dir / "missing.txt");
    EXPECT_EQ(ErrorOf([&] { functions.TextToHtml(missing, dir / "out.htm", CodePage::Gbk); }),
              "Cannot open file \"" + (dir / "missing.txt").string() +
                  "\". No such file or directory");
    EXPECT_FALSE(std::filesystem::exists(dir / "out.htm"));

    WriteBytes(dir / "in.txt", "a");
    EXPECT_EQ(ErrorOf([&] {
                  functions.TextToHtml(dir / "in.txt", dir / "no" / "out.htm", CodePage::Gbk);
              }),
              "Cannot create file \"" + (dir / "no" / "out.htm").string() +
                  "\". No such file or directory");
    EXPECT_EQ(ErrorOf([&] { functions.TextToHtml(dir / "in.txt", dir, CodePage::Gbk); }),
              "Cannot create file \"" + dir.string() + "\". Is a directory");
    EXPECT_EQ(ErrorOf([&] { functions.TextToHtml(dir, dir / "out.htm", CodePage::Gbk); }),
              "Cannot open file \"" + dir.string() + "\". Is a directory");
}

// ---- Every code page ----------------------------------------------------------------------

class CodePageDocument : public testing::TestWithParam<CodePage> {
protected:
    // The code page is set before the text, and the text is converted into that page.
    void SetUp() override {
        document.SetDocumentCodePage(GetParam());
        document.SetWholeText(InCodePage(GetParam(), kMixedDocument));
    }
    EditorModel document;
    TStringFunction functions;
};

// Characters of more than one byte are never cut, and every byte comes out exactly.
TEST_P(CodePageDocument, EveryMenuCommandGivesTheExactBytes) {
    struct Case {
        void (TStringFunction::*command)(EditorModel&);
        std::string_view after;
    };
    const Case cases[] = {
        {&TStringFunction::DeleteBlankLines, "values('中文', 12);\r\n  😀x　y  \r\nDéjà Vu 3\r\n"},
        // Full-width spaces too.
        {&TStringFunction::DeleteSpaces, "values('中文',12);\r\n😀xy\r\n\r\nDéjàVu3\r\n"},
        {&TStringFunction::DeleteDigits, "values('中文', );\r\n  😀x　y  \r\n \r\nDéjà Vu \r\n"},
        {&TStringFunction::DeleteLetters, "('中文', 12);\r\n  😀　  \r\n \r\néà  3\r\n"},
        {&TStringFunction::SelectionToUpper,
         "VALUES('中文', 12);\r\n  😀X　Y  \r\n \r\nDéJà VU 3\r\n"},
        {&TStringFunction::SelectionToLower,
         "values('中文', 12);\r\n  😀x　y  \r\n \r\ndéjà vu 3\r\n"},
        {&TStringFunction::CapitalizeLines,
         "Values('中文', 12);\r\n  😀x　y  \r\n \r\nDéjà Vu 3\r\n"},
        {&TStringFunction::NumberLines,
         "0 values('中文', 12);\r\n1   😀x　y  \r\n2  \r\n3 Déjà Vu 3\r\n"},
        {&TStringFunction::JoinLines, "values('中文', 12);  😀x　y   Déjà Vu 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.after);
        document.SetWholeText(InCodePage(GetParam(), kMixedDocument));
        document.SetSelection(0, 0);
        (functions.*c.command)(document);
        EXPECT_EQ(document.WholeText(), InCodePage(GetParam(), c.after));
        EXPECT_EQ(document.DocumentCodePage(), GetParam());
    }
}

// The loop visits each byte offset after 中's first byte. For a three-byte encoding that means
// zhong+1 and zhong+2, and each time the selection end moves back to zhong, so only "values('" is
// uppercased.
TEST_P(CodePageDocument, ASelectionEndsOnlyBetweenCharacters) {
    const std::string text = document.WholeText();
    const std::size_t zhong = text.find(InCodePage(GetParam(), "中"));
    for (std::size_t inside = zhong + 1;
         inside < zhong + codepage::CharLength(GetParam(), text, zhong); ++inside) {
        document.SetWholeText(text);
        document.SetSelection(0, static_cast<Offset>(inside)); // the end moves to 中's start
        functions.SelectionToUpper(document);
        EXPECT_EQ(document.WholeText(),
                  InCodePage(GetParam(), "VALUES('中文', 12);\r\n  😀x　y  \r\n \r\nDéjà Vu 3\r\n"));
        EXPECT_EQ(document.SelectionStart(), 0);
        EXPECT_EQ(document.SelectionLength(), static_cast<Offset>(zhong));
    }
}

// The line's ANSI length is its length in GBK: 中 two bytes, € one, the four-byte 𠀀 four.
TEST_P(CodePageDocument, PadLineRepeatsThePadForEveryMissingAnsiByte) {
    const std::string front = codepage::FromUtf8(CodePage::Gbk, "前补");
    struct Case {
        std::string_view line, pad;
        std::int32_t target;
        std::string_view result;
    };
    const Case cases[] = {
        {"中", "0", 3, "0中"},    {"€", "0", 3, "00€"},   {"𠀀", "0", 3, "𠀀"},
        {"a中€", "0", 3, "a中€"}, {"€€€", "0", 3, "€€€"}, {"𠀀", "中", 6, "中中𠀀"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(functions.PadLine(GetParam(), codepage::FromUtf8(GetParam(), c.line),
                                    codepage::FromUtf8(GetParam(), c.pad), front, c.target),
                  codepage::FromUtf8(GetParam(), c.result))
            << c.line;
    }
}

// A trail byte in the ASCII range counts as a visible ASCII byte, so kTrailA adds to all three
// counters. The counts are made on raw bytes with GBK rules.
TEST(StringFunctions, CountersLookAtAnsiBytesAndAtCharacters) {
    TStringFunction functions;
    struct Case {
        std::string text;
        std::int32_t visibleAscii, highBytes, multiByteChars;
    };
    const Case cases[] = {
        {"", 0, 0, 0},
        {"abc " + kZhongWen, 3, 4, 2},
        {"\xA3\xAC", 0, 2, 1}, // full-width comma
        {" \t\r\n\x01", 0, 0, 0},
        {kTrailA, 1, 1, 1},
        {"\x80\xFF\x7F~!", 2, 3, 0}, // the euro sign and 0xFF are one byte each
        {"\xA1\x40", 1, 1, 1},       // a user-defined character
        // 中文 and é: 6 high bytes, 3 characters; 81 61 one high byte, one visible letter and a
        // character; DEL counts with the high bytes, 0xFF is one.
        {codepage::FromUtf8(CodePage::Gbk, "a中文 ") + kTrailA +
             codepage::FromUtf8(CodePage::Gbk, "é") + "\x7F\xFF",
         2, 9, 4},
        // A four-byte character: two high bytes, two digits, no character of CP936.
        {"\x81\x30\x81\x30", 2, 2, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(functions.CountVisibleAscii(c.text), c.visibleAscii) << c.text;
        EXPECT_EQ(functions.CountHighBytes(c.text), c.highBytes) << c.text;
        EXPECT_EQ(functions.CountMultiByteChars(c.text), c.multiByteChars) << c.text;
    }
}

// The report counts the text as GBK holds it, whatever the document's code page.
TEST_P(CodePageDocument, StatisticsCountTheTextInTheAnsiCodePage) {
    struct Case {
        std::string text;
        PerCodePage<std::string_view> report;
    };
    // 中文 4 high bytes, 2 characters; 😀 is 94 39 FC 36: 2 high bytes and 2 digits; é 2 and 1;
    // € one high byte; DEL one high byte.
    const std::string_view same = "\r\n1.非汉字字符个数：3\r\n2.汉字字符个数：10\r\n3.汉字个数：3";
    // An undecodable byte: GBK's own 0xFF is a high byte, elsewhere it is written as "?".
    const std::string_view gbkFF = "\r\n1.非汉字字符个数：0\r\n2.汉字字符个数：1\r\n3.汉字个数：0";
    const std::string_view question =
        "\r\n1.非汉字字符个数：1\r\n2.汉字字符个数：0\r\n3.汉字个数：0";
    const Case cases[] = {
        {codepage::FromUtf8(GetParam(), " a中文 😀é€\x7F\r\n"), {same, same, same, same}},
        {"\xFF", {gbkFF, question, question, question}},
    };
    for (const Case& c : cases) {
        document.SetWholeText(c.text);
        EXPECT_EQ(functions.StatisticsReport(document), c.report[GetParam()]) << c.text;
    }
}

// Each code page from EveryCodePage gets its own instance, named by CodePageTestName.
INSTANTIATE_TEST_SUITE_P(EveryCodePage, CodePageDocument, EveryCodePage(), CodePageTestName);

} // namespace
