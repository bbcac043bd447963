// The editor's caret steps over the characters and words of GBK and UTF-8 bytes: one step per
// character of several bytes and per CR LF, whatever the bytes around them look like.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EditorModel.h"
#include "EveryCodePage.h"

namespace {

// A new model for each call, its code page set before the text is given to it; the CaretSteps
// tests use the GBK default.
std::unique_ptr<EditorModel> Holding(const std::string& text, CodePage cp = CodePage::Gbk) {
    auto model = std::make_unique<EditorModel>();
    model->SetDocumentCodePage(cp);
    model->SetWholeText(text);
    return model;
}

struct StepCase {
    const char* name;
    std::string text;
    // For example "a\r\nb" has stops 0, 1, 3, 4, since CR LF counts as one step; empty text has
    // only {0}.
    std::vector<Offset> stops; // every character start, and the end
};

// Starts from {0} and follows NextCharStart until the text length is reached, so every stop
// including the end is recorded; empty text leaves the loop at once with {0}.
std::vector<Offset> StopsForward(CodePage cp, const std::string& text) {
    const auto m = Holding(text, cp);
    std::vector<Offset> stops{0};
    for (Offset at = 0; at < m->TextLength();) {
        at = m->NextCharStart(at);
        stops.push_back(at);
    }
    return stops;
}

// Walks PreviousCharStart down from the end and inserts each stop at the front, so the result is
// ascending and compares against the same stops list as the forward walk.
std::vector<Offset> StopsBackward(CodePage cp, const std::string& text) {
    const auto m = Holding(text, cp);
    std::vector<Offset> stops{m->TextLength()};
    for (Offset at = m->TextLength(); at > 0;) {
        at = m->PreviousCharStart(at);
        stops.insert(stops.begin(), at);
    }
    return stops;
}

// Each word helper builds its own model from the line alone, so at and the result count from the
// line's start.
Offset NextWordStart(CodePage cp, const std::string& line, Offset at) {
    return Holding(line, cp)->NextWordStart(at);
}
Offset PreviousWordStart(CodePage cp, const std::string& line, Offset at) {
    return Holding(line, cp)->PreviousWordStart(at);
}
std::pair<Offset, Offset> WordAround(CodePage cp, const std::string& line, Offset at) {
    return Holding(line, cp)->WordAround(at);
}

} // namespace

// Instantiated below over every code page, so each case list is checked in the code page it was
// written for.
class CharStepsInEveryCodePage : public testing::TestWithParam<CodePage> {};

TEST_P(CharStepsInEveryCodePage, StepOverWholeCharactersBothWays) {
    // One case list per code page, in the order of codepage::kCodePages: GBK's, then UTF-8's. In
    // GBK "\x81\x5C" is one character, so "a\x81\x5Cb" stops at 0, 1, 3, 4; "\xD6\xD6\xD6" pairs
    // the first two bytes and leaves the last alone, giving 0, 2, 3. The same "\xD6\xD0" that is
    // one GBK character is two undecodable steps in UTF-8.
    const PerCodePage<std::vector<StepCase>> cases{
        {
            {"ascii", "ab", {0, 1, 2}},
            {"two double-byte characters", "\xD6\xD0\xCE\xC4", {0, 2, 4}},
            {"backslash as a trail byte",
             "a\x81\x5C"
             "b",
             {0, 1, 3, 4}},
            {"lone lead byte before a digit",
             "\x81"
             "1",
             {0, 1, 2}},
            {"lead byte at the end of the text", "a\xD6", {0, 1, 2}},
            {"lead byte at the end of a line", "\xD6\r\nb", {0, 1, 3, 4}},
            {"CR LF is one step", "a\r\nb", {0, 1, 3, 4}},
            {"lone CR and lone LF", "a\rb\nc", {0, 1, 2, 3, 4, 5}},
            {"run of lead bytes", "\xD6\xD6\xD6", {0, 2, 3}},
            {"0x7F is no trail byte", "\xD6\x7F", {0, 1, 2}},
            {"0x80 and 0xFF lead nothing", "\x80\xFF\xD6\xD0", {0, 1, 2, 4}},
            {"double-byte character before a line break", "\xD6\xD0\r\n\xCE\xC4", {0, 2, 4, 6}},
            {"empty text", "", {0}},
        },
        {
            {"two, three and four bytes", "é中😀", {0, 2, 5, 9}},
            {"a character before a line break", "😀\r\n中", {0, 4, 6, 9}},
            {"undecodable bytes: one step each",
             "\xE4\xB8"
             "a\x80\xFF",
             {0, 1, 2, 3, 4, 5}},
            {"a sequence cut by the end", "a\xF0\x9F\x98", {0, 1, 2, 3, 4}},
            {"GBK bytes", "\xD6\xD0", {0, 1, 2}},
        },
    };
    // Both directions must give the same list: stepping back over "\xD6\xD6\xD6" must go from 3 to
    // 2 and then to 0, never to 1.
    for (const StepCase& c : cases[GetParam()]) {
        EXPECT_EQ(StopsForward(GetParam(), c.text), c.stops) << c.name;
        EXPECT_EQ(StopsBackward(GetParam(), c.text), c.stops) << c.name;
    }
}

// "abc " takes four bytes in every code page, so the run of wide characters starts at 4, and wide
// is its byte length. insideWen lands one byte past the start of 文. WordAround from there still
// spans the whole run, and the x after it is a word of its own.
TEST_P(CharStepsInEveryCodePage, CharactersOfSeveralBytesMakeWordsOfTheirOwn) {
    const CodePage cp = GetParam();
    const std::string line = InCodePage(cp, "abc 中文😀x"); // a b c, blank, 中 文 😀, x
    const auto wide = Offset(InCodePage(cp, "中文😀").size());
    const auto insideWen = Offset(InCodePage(cp, "中").size() + 1);
    EXPECT_EQ(NextWordStart(cp, line, 0), 4);
    EXPECT_EQ(NextWordStart(cp, line, 4), 4 + wide);
    EXPECT_EQ(PreviousWordStart(cp, line, 4 + wide), 4);
    EXPECT_EQ(WordAround(cp, line, 4 + insideWen), std::make_pair(Offset(4), 4 + wide));
    EXPECT_EQ(WordAround(cp, line, 4 + wide), std::make_pair(4 + wide, 5 + wide));
}

INSTANTIATE_TEST_SUITE_P(EveryCodePage, CharStepsInEveryCodePage, EveryCodePage(),
                         CodePageTestName);

namespace {

// foo_1 | two blanks | 中文 | += | tab | bar and a lone lead byte: 18 bytes.
const std::string kLine = "foo_1  \xD6\xD0\xCE\xC4+=\tbar\x81";

struct WordCase {
    std::string line;
    Offset at;
    Offset expected;
};

} // namespace

// kLine spans: foo_1 is 0 to 5, the blanks 5 to 7, 中文 7 to 11, += 11 to 13, the tab 13, and bar
// with the lone lead byte 14 to 18. From 0 the step skips foo_1 and the blanks and lands at 7.
// From 11 it skips += and the tab and lands at 14. In "a\x81\x5Cb" the pair is a run of its own,
// from 1 to 3.
TEST(CaretSteps, NextWordStartSkipsARunAndTheBlanksAfterIt) {
    const WordCase cases[] = {
        {kLine, 0, 7},
        {kLine, 3, 7},
        {kLine, 5, 7},
        {kLine, 7, 11},
        {kLine, 8, 11},
        {kLine, 11, 14},
        {kLine, 14, 18},
        {"a\x81\x5C"
         "b",
         0, 1},
        {"a\x81\x5C"
         "b",
         1, 3},
    };
    for (const WordCase& c : cases)
        EXPECT_EQ(NextWordStart(CodePage::Gbk, c.line, c.at), c.expected) << "at " << c.at;
}

// From 9, which is inside the 中文 run, the step goes back to that run's start at 7.
TEST(CaretSteps, PreviousWordStartSkipsTheBlanksAndTheRunBeforeThem) {
    const WordCase cases[] = {
        {kLine, 18, 14},
        {kLine, 14, 11},
        {kLine, 11, 7},
        {kLine, 9, 7},
        {kLine, 7, 0},
        {kLine, 3, 0},
        {"a\x81\x5C"
         "b",
         4, 3},
        {"a\x81\x5C"
         "b",
         3, 1},
    };
    for (const WordCase& c : cases)
        EXPECT_EQ(PreviousWordStart(CodePage::Gbk, c.line, c.at), c.expected) << "at " << c.at;
}

// A blank run, a sign run and the tab each form separate words: 6 gives {5, 7}, 12 gives {11, 13}
// and 13 gives {13, 14}. Empty text gives {0, 0}.
TEST(CaretSteps, WordAroundIsTheRunOfOneClass) {
    struct Case {
        std::string line;
        Offset at;
        std::pair<Offset, Offset> word;
    };
    const Case cases[] = {
        {kLine, 0, {0, 5}},
        {kLine, 4, {0, 5}},
        {kLine, 6, {5, 7}},
        {kLine, 10, {7, 11}},
        {kLine, 12, {11, 13}},
        {kLine, 13, {13, 14}},
        {kLine, 18, {14, 18}}, // at the end: the run before it
        {"a\x81\x5C"
         "b",
         2,
         {1, 3}},
        {"", 0, {0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WordAround(CodePage::Gbk, c.line, c.at), c.word) << "at " << c.at;
}

// A word step from a line's end or start goes on to the next or previous line, and stops at
// the ends of the text.
TEST(CaretSteps, WordStepsCrossLineBreaks) {
    // The offsets are "ab" 0 to 2, "cd" 3 to 5, a CR LF at 5 and another at 7, and "ef" 9 to 11.
    // Each line break counts as one step, so the empty line between them is a stop.
    const auto m = Holding("ab cd\r\n\r\nef");
    EXPECT_EQ(m->NextWordStart(5), 7);
    EXPECT_EQ(m->NextWordStart(7), 9);
    EXPECT_EQ(m->NextWordStart(11), 11);
    EXPECT_EQ(m->PreviousWordStart(9), 7);
    EXPECT_EQ(m->PreviousWordStart(7), 5);
    EXPECT_EQ(m->PreviousWordStart(0), 0);
}

TEST(CaretSteps, DeletingTakesTheSelectionOrOneStepAsOneUndoEntry) {
    struct Case {
        const char* name;
        Offset anchor, caret;
        bool forward, word;
        std::string after;
    } cases[] = {
        {"the selection, whatever the key", 1, 2, false, true, "a\xD6\xD0 x\r\ny"},
        {"a double-byte character back", 4, 4, false, false, "ab x\r\ny"},
        {"a double-byte character forward", 2, 2, true, false, "ab x\r\ny"},
        {"a line break back", 8, 8, false, false, "ab\xD6\xD0 xy"},
        {"a line break forward", 6, 6, true, false, "ab\xD6\xD0 xy"},
        {"a run and the blank after it back", 5, 5, false, true, "abx\r\ny"},
        {"a run and the blank after it forward", 2, 2, true, true, "abx\r\ny"},
        {"nothing before the start", 0, 0, false, false, "ab\xD6\xD0 x\r\ny"},
        {"nothing after the end", 9, 9, true, true, "ab\xD6\xD0 x\r\ny"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The offsets are a 0, b 1, 中 2 to 4, the blank 4, x 5, CR LF 6 to 8, y 8 and the end 9.
        // Deleting a word back from 5 removes 中 and the blank, bytes 2 to 5.
        const std::string before = "ab\xD6\xD0 x\r\ny"; // ab 中, blank, x, CR LF, y
        const auto m = Holding(before);
        m->SetAnchorAndCaret(c.anchor, c.caret);
        c.forward ? m->DeleteForward(c.word) : m->DeleteBackward(c.word);
        EXPECT_EQ(m->WholeText(), c.after);
        // A deletion that changed nothing leaves nothing to undo, so those cases stop here.
        if (c.after == before)
            continue;
        // A single undo must restore the whole text, which shows the deletion was recorded as one
        // undo entry.
        m->UndoLastChange();
        EXPECT_EQ(m->WholeText(), before);
        // The same deletion on a read-only model must leave the text as it was.
        m->SetReadOnly(true);
        m->SetAnchorAndCaret(c.anchor, c.caret);
        c.forward ? m->DeleteForward(c.word) : m->DeleteBackward(c.word);
        EXPECT_EQ(m->WholeText(), before);
    }
}
