// The SQL steps: quotes doubled, duplicate lines removed, lines joined and a line inserted every
// N lines, on the selection or the whole text.
#include "SqlSteps.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "CodePage.h"

namespace {

// Builds the bytes the Gbk rows expect by passing the literal through codepage::FromUtf8, so
// before and after are converted the same way.
std::string Gbk(const char* utf8) {
    return codepage::FromUtf8(CodePage::Gbk, utf8);
}

using Step = std::function<void(EditorModel&)>;

// One row for ExpectSteps; start and length are byte offsets handed to SetSelection, and cp
// defaults to Gbk so most rows leave it out.
struct StepCase {
    const char* why;
    std::string before;
    Offset start, length; // the selection
    std::string after;
    CodePage cp = CodePage::Gbk;
};

// Each case on a fresh editor; where the text changes, one undo brings the old text back.
void ExpectSteps(const Step& step, std::initializer_list<StepCase> cases) {
    // Each row gets a new EditorModel, so no text, selection or undo history carries over from the
    // row before.
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.why);
        EditorModel editor;
        editor.SetDocumentCodePage(c.cp);
        editor.SetWholeText(c.before);
        editor.SetSelection(c.start, c.length);
        int changes = 0;
        // OnChange is hooked only after the row is loaded, so the setup calls are not counted; a
        // changed text must then arrive as exactly one change and an unchanged one as none.
        editor.OnChange = [&changes] { ++changes; };
        step(editor);
        EXPECT_EQ(editor.WholeText(), c.after);
        EXPECT_EQ(changes, c.after == c.before ? 0 : 1);
        // The undo must give back the row's text byte for byte, and Check runs on the state after
        // it.
        editor.UndoLastChange();
        EXPECT_EQ(editor.WholeText(), c.before);
        editor.Check();
    }
}

// JoinEvery and InsertEvery capture n and the text by value, so the returned Step stays usable
// after the arguments are gone; both fit the two-argument steps to the one-argument Step shape.
Step JoinEvery(std::int64_t n, std::string separator) {
    return [=](EditorModel& editor) { text::JoinEveryNLines(editor, n, separator); };
}

Step InsertEvery(std::int64_t n, std::string line) {
    return [=](EditorModel& editor) { text::InsertLineEveryNLines(editor, n, line); };
}

// In "only the selection, cut anywhere" the range [1, 4) covers "a'b", so only the middle quote is
// doubled: "'a'b'" becomes "'a''b'".
TEST(SqlSteps, DoubleQuotes) {
    ExpectSteps(
        text::DoubleQuotes,
        {
            {"empty document", "", 0, 0, ""},
            {"one line, no final break", "it's", 0, 0, "it''s"},
            {"every quote, pairs included", "''a'\r\n'", 0, 0, "''''a''\r\n''"},
            {"only the selection, cut anywhere", "'a'b'", 1, 3, "'a''b'"},
            {"CR LF and lone LF inside the selection", "'\r\n'\n'\r", 0, 6, "''\r\n''\n''\r"},
            {"Chinese", Gbk("'中文'"), 0, 0, Gbk("''中文''")},
            {"a lead byte cannot take a quote as its second byte", "\x81'\xFF'", 0, 0,
             "\x81''\xFF''"},
            {"a four-byte character", "\x81\x30\x81\x30'", 0, 0, "\x81\x30\x81\x30''"},
            {"UTF-8", "\xE4\xB8\xAD'", 0, 0, "\xE4\xB8\xAD''", CodePage::Utf8},
            {"no quote: nothing changes", "abc\r\n", 0, 0, "abc\r\n"},
        });
}

// "the selection takes its lines whole": [4, 8) touches both "xa" lines, so the second goes, while
// the final "a" lies outside and stays although it repeats the first line.
TEST(SqlSteps, RemoveDuplicateLines) {
    ExpectSteps(
        text::RemoveDuplicateLines,
        {
            {"empty document", "", 0, 0, ""},
            {"one line", "a\r\n", 0, 0, "a\r\n"},
            {"the first of each stays, in order", "b\r\na\r\nb\r\nc\r\na\r\n", 0, 0,
             "b\r\na\r\nc\r\n"},
            {"no final break stays none", "a\r\nb\r\na", 0, 0, "a\r\nb"},
            {"empty lines are lines", "\r\nx\r\n\r\n", 0, 0, "\r\nx\r\n"},
            {"case differs", "A\r\na", 0, 0, "A\r\na"},
            {"a lone LF or CR is part of its line", "a\nb\r\na\r\na\nb\r\na\r\r\na\r", 0, 0,
             "a\nb\r\na\r\na\r"},
            {"Chinese", Gbk("中文\r\n英文\r\n中文"), 0, 0, Gbk("中文\r\n英文")},
            {"undecodable bytes", "\x81\r\n\xFF\r\n\x81\r\n", 0, 0, "\x81\r\n\xFF\r\n"},
            {"the selection takes its lines whole", "a\r\nxa\r\nxa\r\na", 4, 4, "a\r\nxa\r\na"},
            {"lines outside the selection stay", "a\r\nb\r\nb\r\na\r\na", 3, 6, "a\r\nb\r\na\r\na"},
            {"a selection ending at a line's start leaves that line", "b\r\nb\r\nb", 0, 3,
             "b\r\nb\r\nb"},
            {"its break stays when the selection's last line goes", "b\r\nb\r\nc", 0, 4, "b\r\nc"},
            {"no duplicates: nothing changes", "a\r\nb\r\n", 0, 0, "a\r\nb\r\n"},
        });
}

// The entries that ask: N and a text (the separator or the line) with each case.
struct EveryNCase {
    // Fields as in StepCase, plus n and text, which are passed to the step itself.
    const char* why;
    std::int64_t n;
    std::string text;
    std::string before;
    Offset start, length;
    std::string after;
};

// Each row becomes its own one-row ExpectSteps call, since N and the text are fixed inside the
// Step and differ from row to row.
void ExpectEveryN(const std::function<Step(std::int64_t, std::string)>& step,
                  std::initializer_list<EveryNCase> cases) {
    for (const EveryNCase& c : cases)
        ExpectSteps(step(c.n, c.text), {{c.why, c.before, c.start, c.length, c.after}});
}

// Five lines ending in a break; CR LF pairs start at offsets 1, 4, 7, 10 and 13.
const std::string abcde = "a\r\nb\r\nc\r\nd\r\ne\r\n";

// In "the selection's lines, counted from the first", [4, 11) runs from the CR after "b" into the
// break after "d", so b, c and d are grouped from b: "b,c" and "d".
TEST(SqlSteps, JoinEveryNLines) {
    ExpectEveryN(JoinEvery,
                 {
                     {"empty document", 2, ",", "", 0, 0, ""},
                     {"one line", 2, ",", "a\r\n", 0, 0, "a\r\n"},
                     {"the last group is shorter", 2, ",", abcde, 0, 0, "a,b\r\nc,d\r\ne\r\n"},
                     {"no final break stays none", 2, ",", "a\r\nb\r\nc", 0, 0, "a,b\r\nc"},
                     {"empty lines are joined too", 2, ",", "\r\n\r\nx", 0, 0, ",\r\nx"},
                     {"a lone LF stays inside its line", 2, ",", "a\nb\r\nc", 0, 0, "a\nb,c"},
                     {"Chinese and undecodable bytes", 2, ",", Gbk("中\r\n\x81\r\n文"), 0, 0,
                      Gbk("中,\x81\r\n文")},
                     {"the selection's lines, counted from the first", 2, ",", abcde, 4, 7,
                      "a\r\nb,c\r\nd\r\ne\r\n"},
                     {"N larger than the line count", 1000, ", ", abcde, 0, 0, "a, b, c, d, e\r\n"},
                     {"N = 1 changes nothing", 1, ",", abcde, 0, 0, abcde},
                     {"an empty separator", 3, "", abcde, 0, 0, "abc\r\nde\r\n"},
                     {"a Chinese separator", 2, Gbk("，"), "a\r\nb", 0, 0, Gbk("a，b")},
                 });
}

// In "the selection's lines only", [3, 10) touches b, c and d; GO follows the group b, c and never
// follows d, the last line worked on.
TEST(SqlSteps, InsertLineEveryNLines) {
    ExpectEveryN(
        InsertEvery,
        {
            {"empty document", 2, "GO", "", 0, 0, ""},
            {"one line", 2, "GO", "a", 0, 0, "a"},
            {"after every two, not after the last", 2, "GO", abcde, 0, 0,
             "a\r\nb\r\nGO\r\nc\r\nd\r\nGO\r\ne\r\n"},
            {"not after the last when it ends a group", 2, "GO", "a\r\nb\r\nc\r\nd\r\n", 0, 0,
             "a\r\nb\r\nGO\r\nc\r\nd\r\n"},
            {"no final break stays none", 2, "GO", "a\r\nb\r\nc", 0, 0, "a\r\nb\r\nGO\r\nc"},
            {"a lone LF stays inside its line", 2, "GO", "a\nb\r\nc\r\nd", 0, 0,
             "a\nb\r\nc\r\nGO\r\nd"},
            {"Chinese and undecodable bytes", 2, "GO", Gbk("中\r\n\xFF\r\n文"), 0, 0,
             Gbk("中\r\n\xFF\r\nGO\r\n文")},
            {"the selection's lines only", 2, "GO", abcde, 3, 7, "a\r\nb\r\nc\r\nGO\r\nd\r\ne\r\n"},
            {"N larger than the line count", 1000, "GO", abcde, 0, 0, abcde},
            {"N = 1 and an empty line", 1, "", "a\r\nb\r\nc", 0, 0, "a\r\n\r\nb\r\n\r\nc"},
            {"a Chinese line", 1, Gbk("提交"), "a\r\nb", 0, 0, Gbk("a\r\n提交\r\nb")},
        });
}

// [4, 7) touches the lines "a" and "b"; they become "a;b" at offset 3, and the selection then
// covers exactly those three bytes.
TEST(SqlSteps, AStepOnASelectionLeavesWhatReplacedItSelected) {
    EditorModel editor;
    editor.SetWholeText("x\r\na\r\nb\r\ny");
    editor.SetSelection(4, 3); // from inside "a" to inside "b"
    text::JoinEveryNLines(editor, 5, ";");
    EXPECT_EQ(editor.WholeText(), "x\r\na;b\r\ny");
    EXPECT_EQ(editor.SelectionStart(), 3);
    EXPECT_EQ(editor.SelectionLength(), 3);
}

// Randomised against plain rules: the text cut into its pieces at every CR LF, the lines to work
// on chosen from where the pieces start, and each step written out over a vector of lines.

std::vector<std::string> Pieces(const std::string& text) {
    // Starting with one empty piece makes "" one empty piece and a trailing CR LF an empty last
    // piece; a lone CR or LF stays inside its piece, and ++i skips the LF of each pair.
    std::vector<std::string> pieces(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, "\r\n") == 0) {
            pieces.emplace_back();
            ++i;
        } else {
            pieces.back() += text[i];
        }
    }
    return pieces;
}

// Undoes Pieces: Joined(Pieces(t)) == t for any t.
std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i)
        text += (i ? "\r\n" : "") + lines[i];
    return text;
}

using LineRule = std::function<std::vector<std::string>(const std::vector<std::string>&)>;

// The lines touched by [start, end): the piece that holds start up to the last piece that starts
// before end; with nothing selected every piece but an empty last one.
std::string ReferenceOnLines(const std::string& text, Offset start, Offset end,
                             const LineRule& rule) {
    const std::vector<std::string> pieces = Pieces(text);
    // Each piece's start is the previous start plus its size plus 2 for the CR LF that ended it.
    std::vector<Offset> starts;
    Offset at = 0;
    for (const std::string& piece : pieces) {
        starts.push_back(at);
        at += static_cast<Offset>(piece.size()) + 2;
    }
    std::size_t first = 0, last = pieces.size() - 1;
    if (start == end) {
        if (pieces.back().empty() && last > 0)
            --last;
    } else {
        // first is the last piece starting at or before start; last then grows while the next
        // piece starts strictly before end. In "a\r\nb" with [1, 3), piece 1 starts at 3, not
        // before 3, so only "a" is worked on.
        while (first + 1 < pieces.size() && starts[first + 1] <= start)
            ++first;
        last = first;
        while (last + 1 < pieces.size() && starts[last + 1] < end)
            ++last;
    }
    // The untouched pieces before and after are copied around the rule's output, so the rule never
    // sees or changes them.
    std::vector<std::string> result(pieces.begin(), pieces.begin() + first);
    const std::vector<std::string> ruled =
        rule(std::vector<std::string>(pieces.begin() + first, pieces.begin() + last + 1));
    result.insert(result.end(), ruled.begin(), ruled.end());
    result.insert(result.end(), pieces.begin() + last + 1, pieces.end());
    return Joined(result);
}

// Keeps each line's first copy in its original order; the linear search is enough for texts of at
// most 24 parts.
std::vector<std::string> ReferenceUnique(const std::vector<std::string>& lines) {
    std::vector<std::string> kept;
    for (const std::string& line : lines)
        if (std::find(kept.begin(), kept.end(), line) == kept.end())
            kept.push_back(line);
    return kept;
}

// A new group starts at every index divisible by n; with n = 2 over a, b, c, d, e that gives
// "a,b", "c,d", "e".
std::vector<std::string> ReferenceJoin(const std::vector<std::string>& lines, std::size_t n,
                                       const std::string& separator) {
    std::vector<std::string> groups;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i % n == 0)
            groups.push_back(lines[i]);
        else
            groups.back() += separator + lines[i];
    }
    return groups;
}

std::vector<std::string> ReferenceInsert(const std::vector<std::string>& lines, std::size_t n,
                                         const std::string& line) {
    std::vector<std::string> result;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        result.push_back(lines[i]);
        // The i + 1 < size check means no line is ever added after the last line worked on, even
        // when it closes a group.
        if ((i + 1) % n == 0 && i + 1 < lines.size())
            result.push_back(line);
    }
    return result;
}

// A quote is never a byte of a longer character in any of the code pages.
std::string ReferenceQuotes(const std::string& text) {
    std::string result;
    for (const char c : text)
        result += c == '\'' ? std::string("''") : std::string(1, c);
    return result;
}

TEST(SqlSteps, RandomDocumentsAndSelectionsAgreeWithPlainRules) {
    // A fixed seed makes every run produce the same 3000 rounds, so a failing round can be found
    // again by its number.
    std::mt19937 random(20261217);
    // CR LF is listed three times so that breaks are frequent, alongside lone CR, lone LF and
    // multi-byte sequences.
    const char* parts[] = {"a",  "b",  "'",    "\r\n",     "\r\n",         "\r\n",
                           "\r", "\n", "\x81", "\xD6\xD0", "\xE4\xB8\xAD", "\x81\x30\x81\x30",
                           "ab"};
    // Both bounds are inclusive, so pick(n) returns 0 through n and an end can equal text.size().
    const auto pick = [&](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n)(random);
    };
    EditorModel editor;
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        for (std::size_t i = pick(24); i > 0; --i)
            text += parts[pick(std::size(parts) - 1)];
        Offset start = static_cast<Offset>(pick(text.size()));
        Offset end = static_cast<Offset>(pick(text.size()));
        if (pick(2) == 0)
            start = end = 0; // nothing selected half of the time
        if (start > end)
            std::swap(start, end);
        // n runs from 1 to 5, and pick(1) chooses between a comma and an empty separator.
        const std::size_t n = pick(4) + 1;
        const std::string separator = pick(1) ? "," : "";
        // Each round draws its code page from the whole of kCodePages, so the same text is tried
        // under differing character rules.
        const CodePage cp = codepage::kCodePages[pick(codepage::kCodePages.size() - 1)];
        const auto load = [&] {
            editor.ClearText(); // and the history, which a step that changes nothing keeps
            editor.SetDocumentCodePage(cp);
            editor.SetWholeText(text);
            editor.SetSelection(start, end - start);
        };
        load(); // the selection as the editor holds it: its ends on character starts
        // The references below use these adjusted ends, so they and the step see the same
        // selection.
        start = editor.SelectionStart();
        end = start + editor.SelectionLength();
        SCOPED_TRACE(testing::Message() << "round " << round << " n " << n << " selection " << start
                                        << "-" << end << " in " << testing::PrintToString(text));

        // With nothing selected the whole text is quoted, matching what DoubleQuotes did in the
        // table rows with length 0.
        const std::string quoted =
            start == end ? ReferenceQuotes(text)
                         : text.substr(0, start) +
                               ReferenceQuotes(text.substr(start, end - start)) + text.substr(end);
        const std::pair<Step, std::string> steps[] = {
            {text::DoubleQuotes, quoted},
            {text::RemoveDuplicateLines, ReferenceOnLines(text, start, end, ReferenceUnique)},
            {JoinEvery(static_cast<std::int64_t>(n), separator),
             ReferenceOnLines(
                 text, start, end,
                 [&](const auto& lines) { return ReferenceJoin(lines, n, separator); })},
            {InsertEvery(static_cast<std::int64_t>(n), "GO"),
             ReferenceOnLines(text, start, end,
                              [&](const auto& lines) { return ReferenceInsert(lines, n, "GO"); })},
        };
        // Every step starts from a fresh load, so no step sees another's result, and each step's
        // undo is checked as well.
        for (const auto& [step, expected] : steps) {
            load();
            step(editor);
            ASSERT_EQ(editor.WholeText(), expected);
            editor.UndoLastChange();
            ASSERT_EQ(editor.WholeText(), text);
        }
    }
}

} // namespace
