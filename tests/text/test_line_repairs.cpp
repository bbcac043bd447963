// The line repairs: rewriting the lines that match a selected line, and the repairs at the
// document's edges.
#include "LineRepairs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>

#include "CodePage.h"
#include "EveryCodePage.h"
#include "StringFunctions.h"

namespace {

// Test text is written readably in UTF-8 and converted to the GBK bytes the document holds.
std::string Gbk(const char* utf8) {
    return codepage::FromUtf8(CodePage::Gbk, utf8);
}

using Rewrite = std::function<std::string(const std::string&)>;

// Wraps the string helper's TrimLineEnd so that it fits the Rewrite signature.
std::string TrimLineEnd(const std::string& line) {
    return TStringFunction().TrimLineEnd(line);
}

class LineRepairs : public ::testing::Test {
protected:
    void Load(const std::string& text, Offset start = 0, Offset length = 0) {
        document.ClearText();
        document.SetWholeText(text);
        document.SetSelection(start, length);
    }
    std::string Text() const { return document.WholeText(); }
    // The repair, counting the turns between lines and running onTurn at each.
    void Repair(const Rewrite& rewrite) {
        // scratch is handed to the repair as its working model; the randomized test compares its
        // text afterwards with the literal version's scratch.
        text::RepairMatchingLines(document, scratch, rewrite, [this] {
            ++turns;
            if (onTurn)
                onTurn();
        });
    }

    EditorModel document;
    EditorModel scratch;
    int turns = 0;
    std::function<void()> onTurn;
};

// Matching lines.

struct RepairCase {
    Rewrite rewrite;
    const char* why;
    std::string before;
    Offset start, length;
    std::string after;
};

TEST_F(LineRepairs, RewriteEveryLineThatMatchesASelectedLine) {
    // A line matches when it equals a whole selected line once all spaces are removed from both,
    // so "select  a  " matches "select a   ". Each match is replaced by the rewrite of the
    // selected line, not of itself, and the comparison is case-sensitive.
    const RepairCase repairs[] = {
        {TrimLineEnd, "the selected line and its copy elsewhere",
         "select a   \r\nx\r\nselect  a  \r\n", 0, 11, "select a\r\nx\r\nselect a\r\n"},
        {TrimLineEnd, "TAB and other control bytes go at the end only", " a \t\x01\r\n", 0, 5,
         " a\r\n"},
        {TrimLineEnd, "a partial selection matches no line", "select a   \r\n", 7, 4,
         "select a   \r\n"},
        {TrimLineEnd, "nothing selected", "a  \r\n", 1, 0, "a  \r\n"},
        {text::OneSpacePerRun, "runs at the start, inside and at the end", "a   b    d  ", 0, 12,
         "a b d "},
        {text::OneSpacePerRun, "a leading run", "   x", 0, 4, " x"},
        {text::OneSpacePerRun, "TAB and full-width spaces are not spaces", Gbk("a\t\tb　　c"), 0, 9,
         Gbk("a\t\tb　　c")},
        {text::OneSpacePerRun, "the count does not carry into the next line", "x  \r\n  y", 0, 8,
         "x \r\n y"},
        {text::OneSpacePerRun, "a copy takes the selected line's spacing", "a b\r\nab\r\na   b", 0,
         3, "a b\r\na b\r\na b"},
        {text::OneSpacePerRun, "case differs", "A  b\r\na  b", 0, 4, "A b\r\na  b"},
        // Both selected lines match each document line: the last rewrite stands, and the second
        // is compared with the line as it was before the first rewrite.
        {TrimLineEnd, "several matches, the last stands", "a\t\r\n a\t\r\n", 0, 9, " a\r\n a\r\n"},
    };
    for (const RepairCase& repair : repairs) {
        SCOPED_TRACE(repair.why);
        Load(repair.before, repair.start, repair.length);
        Repair(repair.rewrite);
        EXPECT_EQ(Text(), repair.after);
        // The same numbers again, whatever bytes they now cover.
        EXPECT_EQ(document.SelectionStart(), repair.start);
        // The min clips the expected length when the repaired text became shorter than the
        // selection.
        EXPECT_EQ(document.SelectionLength(), std::min<Offset>(repair.length, Text().size()));
    }
}

// The repair exactly as the step-by-step rule states it: every document line compared with
// every selected line, rewritten once per match, space-free forms made anew each time.
void LiteralRepair(EditorModel& document, EditorModel& scratch, const Rewrite& rewrite,
                   const std::function<void()>& betweenLines) {
    const auto spaceFree = [](std::string line) {
        std::erase(line, ' ');
        return line;
    };
    // The selection numbers are read before anything changes and set back after the loop; an empty
    // selection returns earlier, after only clearing scratch.
    const Offset start = document.SelectionStart();
    const Offset length = document.SelectionLength();
    scratch.ClearText();
    if (document.SelectedText().empty())
        return;
    scratch.SetWholeText(document.SelectedText());
    // Selected lines are read from scratch at each comparison, so an edit to scratch between lines
    // changes what later lines match.
    const LineIndex m = scratch.LineCount();
    if (m > 0) {
        // n is taken once, so the number of turns equals the line count at the start, whatever
        // edits happen between lines.
        const LineIndex n = document.LineCount();
        for (LineIndex i = 0; i < n; ++i) {
            betweenLines();
            const std::string line = document.LineAt(i);
            if (line.empty())
                continue;
            for (LineIndex j = 0; j < m; ++j) {
                const std::string selected = scratch.LineAt(j);
                // line keeps the text from before this row's rewrites, so when two selected lines
                // match, both are compared with it and the last rewrite stands.
                if (!selected.empty() && spaceFree(line) == spaceFree(selected))
                    document.ReplaceLine(i, rewrite(selected));
            }
        }
    }
    document.SetSelection(start, length);
}

std::string LiteralOneSpacePerRun(const std::string& line) {
    std::string result;
    int spaces = 0;
    for (const char byte : line) {
        // A space is kept only when it is the first of its run: "a   b" keeps one space, and a run
        // at the line start shrinks to one as well.
        spaces = byte == ' ' ? spaces + 1 : 0;
        if (spaces <= 1)
            result += byte;
    }
    return result;
}

// Short lines from few distinct forms, so that many selected lines match one another.
std::string RandomLines(std::mt19937& random, int maxLines) {
    // The forms differ in spaces and TABs, so several share one space-free form, and the empty and
    // single-space forms cover the blank cases.
    static const char* const forms[] = {"GO",    "G O",        " GO  ", "a\t",
                                        "a \t ", "\xD6\xD0 b", "",      " "};
    std::string text;
    // Up to maxLines - 1 lines ending in CR LF, and in a third of the calls an unterminated last
    // line; maxLines must be above zero because it is the modulus.
    const int lines = static_cast<int>(random() % maxLines);
    for (int i = 0; i < lines; ++i)
        text.append(forms[random() % std::size(forms)]).append("\r\n");
    if (random() % 3 == 0)
        text.append(forms[random() % std::size(forms)]);
    return text;
}

// What the user or another command may do between two lines of a repair.
void EditBetweenLines(EditorModel& document, EditorModel& scratch, std::mt19937& random) {
    // at picks an offset from 0 to the text length inclusive, so edits can land at the very end.
    const auto at = [&] { return static_cast<Offset>(random() % (document.TextLength() + 1)); };
    // Five of the eight choices edit something; the other three leave the turn empty.
    switch (random() % 8) {
    case 0:
        document.ReplaceLine(static_cast<LineIndex>(random() % 6), RandomLines(random, 2));
        break;
    case 1:
        document.SetSelection(at(), static_cast<Offset>(random() % 8));
        document.TypeText(random() % 2 ? "GO" : " ");
        break;
    case 2:
        document.SetSelection(at(), static_cast<Offset>(random() % 12));
        document.DeleteSelection();
        break;
    case 3:
        scratch.SetWholeText(RandomLines(random, 4)); // another repair ran in between
        break;
    case 4:
        document.SetSelection(at(), static_cast<Offset>(random() % 5));
        break;
    default:
        break;
    }
}

TEST_F(LineRepairs, LeaveWhatTheStepByStepRuleLeaves) {
    const Rewrite rewrites[] = {TrimLineEnd, LiteralOneSpacePerRun};
    const Rewrite repairs[] = {TrimLineEnd, text::OneSpacePerRun};
    std::mt19937 random(14);
    for (int run = 0; run < 400; ++run) {
        const std::string text = RandomLines(random, 12);
        const auto start = static_cast<Offset>(random() % (text.size() + 1));
        // Every third run selects up to the end of the text, and the others pick a random length
        // that still fits.
        const Offset length = run % 3 == 0
                                  ? static_cast<Offset>(text.size()) - start
                                  : static_cast<Offset>(random() % (text.size() - start + 1));
        const bool editsBetween = run % 4 != 0;
        const std::uint32_t editSeed = random();
        SCOPED_TRACE(testing::Message() << "run " << run);

        // Each side sees the same edits at the same turns, as long as they agree.
        std::mt19937 edits(editSeed);
        EditorModel literal, literalScratch;
        literal.SetWholeText(text);
        literal.SetSelection(start, length);
        // Every fifth run types an empty string, so whether anything can be undone may then rest
        // on the repair alone.
        literal.TypeText(run % 5 == 0 ? "" : "x"); // something to undo
        int literalTurns = 0;
        LiteralRepair(literal, literalScratch, rewrites[run % 2], [&] {
            ++literalTurns;
            if (editsBetween)
                EditBetweenLines(literal, literalScratch, edits);
        });

        // Reseeding gives the real repair the edit sequence the literal one drew; if the turns or
        // the calls diverge, the stream shifts and shows as a failure.
        edits.seed(editSeed);
        Load(text, start, length);
        document.TypeText(run % 5 == 0 ? "" : "x");
        turns = 0;
        onTurn = [&] {
            if (editsBetween)
                EditBetweenLines(document, scratch, edits);
        };
        Repair(repairs[run % 2]);

        EXPECT_EQ(Text(), literal.WholeText());
        EXPECT_EQ(document.SelectionStart(), literal.SelectionStart());
        EXPECT_EQ(document.SelectionLength(), literal.SelectionLength());
        EXPECT_EQ(scratch.WholeText(), literalScratch.WholeText());
        EXPECT_EQ(turns, literalTurns);
        // Both must agree on whether an undo is possible and on the text one undo brings back.
        EXPECT_EQ(document.CanUndo(), literal.CanUndo());
        document.UndoLastChange();
        literal.UndoLastChange();
        EXPECT_EQ(Text(), literal.WholeText()) << "after undo";
        // Stops at the first failing run, whose number the trace shows.
        if (HasFailure())
            break;
    }
}

// The edges.

TEST_F(LineRepairs, LastCharacterOfTheLastLine) {
    // The last character of the last line is removed and its line break kept; when that line is
    // empty, as in "ab\r\n\r\n", nothing changes.
    const std::pair<std::string, std::string> cases[] = {
        {"a,b,", "a,b"},
        {"x\r\nab,\r\n", "x\r\nab\r\n"},
        {Gbk("x\r\n中文"), Gbk("x\r\n中")},
        {"ab\x81\x40", "ab"}, // a double-byte character whose second byte is "@"
        {"ab\r\n\r\n", "ab\r\n\r\n"},
        {"", ""},
    };
    for (const auto& [before, after] : cases) {
        SCOPED_TRACE(before);
        Load(before);
        text::RemoveLastCharacter(document);
        EXPECT_EQ(Text(), after);
    }
}

TEST_F(LineRepairs, BracketsAroundTheContent) {
    // The opening bracket goes at the start of the first line unless that line already holds one.
    // The closing bracket goes at the end of the last line unless that line holds one or is empty.
    const std::pair<std::string, std::string> cases[] = {
        {"a\r\nb", "(a\r\nb)"},      {"abc", "(abc)"},
        {"a\r\n", "(a)\r\n"},        {"x(y\r\nz", "x(y\r\nz)"},
        {"a\r\nb)c", "(a\r\nb)c"},   {"(a)", "(a)"},
        {"a\r\n\r\n", "(a\r\n\r\n"}, {"", ""},
    };
    for (const auto& [before, after] : cases) {
        SCOPED_TRACE(before);
        Load(before);
        text::BracketContent(document);
        EXPECT_EQ(Text(), after);
    }
}

class LineRepairsInEveryCodePage : public testing::TestWithParam<CodePage> {
protected:
    // The code page is set first, so the document takes the bytes from InCodePage in that code
    // page.
    void SetUp() override { document.SetDocumentCodePage(GetParam()); }
    EditorModel document;
};

TEST_P(LineRepairsInEveryCodePage, TheLastCharacterGoesWhole) {
    document.SetWholeText(InCodePage(GetParam(), "中文\r\nab😀"));
    // In every code page the final character goes as one character, however many units or bytes it
    // takes.
    text::RemoveLastCharacter(document);
    EXPECT_EQ(document.WholeText(), InCodePage(GetParam(), "中文\r\nab"));
}

TEST_P(LineRepairsInEveryCodePage, BracketsAroundTheContent) {
    document.SetWholeText(InCodePage(GetParam(), kMixedDocument));
    text::BracketContent(document);
    EXPECT_EQ(document.WholeText(),
              InCodePage(GetParam(), "values('中文', 12);\r\n  😀x　y  \r\n \r\nDéjà Vu 3)\r\n"));
}

INSTANTIATE_TEST_SUITE_P(EveryCodePage, LineRepairsInEveryCodePage, EveryCodePage(),
                         CodePageTestName);

} // namespace
