// The editor's caret steps over characters and words, in the bytes of its code page.
#include <algorithm>
#include <string_view>
#include <vector>

#include "Ascii.h"
#include "CodePage.h"
#include "EditorModel.h"

namespace {

// Word classes for double click and Ctrl+Left/Right: blanks, word characters, multi-byte
// characters, other signs.
enum class WordClass { Blank, Word, Wide, Sign };

struct CharSpan {
    Offset start;
    WordClass cls;
};

std::vector<CharSpan> CharSpans(CodePage cp, std::string_view line) {
    std::vector<CharSpan> spans;
    for (std::size_t i = 0; i < line.size();) {
        const std::size_t n = codepage::CharLength(cp, line, i);
        const unsigned char b = static_cast<unsigned char>(line[i]);
        WordClass cls = WordClass::Sign;
        if (n > 1)
            cls = WordClass::Wide;
        else if (b == ' ' || b == '\t')
            cls = WordClass::Blank;
        else if (ascii::IsDigit(b) || ascii::IsLetter(b) || b == '_' || b >= 0x80)
            cls = WordClass::Word;
        spans.push_back({Offset(i), cls});
        i += n;
    }
    return spans;
}

// Index of the character starting at (or holding) `at`; spans.size() at the line's end.
std::size_t CharIndexAt(const std::vector<CharSpan>& spans, Offset at, Offset lineLength) {
    if (at >= lineLength)
        return spans.size();
    auto after = std::upper_bound(spans.begin(), spans.end(), at,
                                  [](Offset o, const CharSpan& s) { return o < s.start; });
    return after == spans.begin() ? 0 : std::size_t(after - spans.begin()) - 1;
}

// Where character i starts; the line's length past the last one.
Offset StartOf(const std::vector<CharSpan>& spans, std::size_t i, Offset lineLength) {
    return i < spans.size() ? spans[i].start : lineLength;
}

// The index past the run of characters of class `cls` from i on.
std::size_t RunEnd(const std::vector<CharSpan>& spans, std::size_t i, WordClass cls) {
    while (i < spans.size() && spans[i].cls == cls)
        ++i;
    return i;
}

// The first index of the run of characters of class `cls` that ends before i.
std::size_t RunStart(const std::vector<CharSpan>& spans, std::size_t i, WordClass cls) {
    while (i > 0 && spans[i - 1].cls == cls)
        --i;
    return i;
}

// The length of the character at the start of `text` (four bytes are enough): its bytes, 2
// for CR LF, 0 for no text.
Offset NextCharLength(CodePage cp, std::string_view text) {
    if (text.empty())
        return 0;
    if (text.starts_with("\r\n"))
        return 2;
    return Offset(codepage::CharLength(cp, text, 0));
}

// Where the character before the end of `text` starts; `text` begins at a character start.
Offset PreviousCharStartIn(CodePage cp, std::string_view text) {
    if (text.empty())
        return 0;
    if (text.ends_with("\r\n"))
        return Offset(text.size()) - 2;
    return Offset(codepage::CharStart(cp, text, text.size() - 1));
}

// Past the run holding `at`, then past the blanks after it. `at` < line.size().
Offset NextWordStartIn(CodePage cp, std::string_view line, Offset at) {
    const auto spans = CharSpans(cp, line);
    std::size_t i = CharIndexAt(spans, at, Offset(line.size()));
    i = RunEnd(spans, i, spans[i].cls);
    i = RunEnd(spans, i, WordClass::Blank);
    return StartOf(spans, i, Offset(line.size()));
}

// Back over the blanks before `at`, then over the run before them. 0 < `at` <= line.size().
Offset PreviousWordStartIn(CodePage cp, std::string_view line, Offset at) {
    const auto spans = CharSpans(cp, line);
    std::size_t i = CharIndexAt(spans, at, Offset(line.size()));
    i = RunStart(spans, i, WordClass::Blank);
    if (i > 0)
        i = RunStart(spans, i, spans[i - 1].cls);
    return StartOf(spans, i, Offset(line.size()));
}

std::pair<Offset, Offset> WordAroundIn(CodePage cp, std::string_view line, Offset at) {
    const auto spans = CharSpans(cp, line);
    if (spans.empty())
        return {at, at};
    const Offset length = Offset(line.size());
    const std::size_t i = std::min(CharIndexAt(spans, at, length), spans.size() - 1);
    const WordClass cls = spans[i].cls;
    return {StartOf(spans, RunStart(spans, i, cls), length),
            StartOf(spans, RunEnd(spans, i, cls), length)};
}

// Selects [from, to) and deletes it as one recorded change.
void DeleteRange(EditorModel& model, Offset from, Offset to) {
    if (from == to)
        return;
    model.SetAnchorAndCaret(from, to, false);
    model.DeleteSelection();
}

} // namespace

Offset EditorModel::NextCharStart(Offset p) const {
    return p + NextCharLength(DocumentCodePage(), TextRange(p, p + 4));
}

Offset EditorModel::PreviousCharStart(Offset p) const {
    if (p <= 0)
        return 0;
    // The character before p starts at most four bytes back: the bytes from the start of the
    // character holding p - 4 hold it, or the line break in front of it.
    const Offset from = CharStartAt(std::max<Offset>(0, p - 4));
    return from + PreviousCharStartIn(DocumentCodePage(), TextRange(from, p));
}

Offset EditorModel::NextWordStart(Offset p) const {
    const LineIndex piece = LineFromOffset(p);
    const Offset start = LineStartOffset(piece);
    const std::string line = LineAt(piece);
    if (p - start >= Offset(line.size()))
        return piece < PieceCount() - 1 ? LineStartOffset(piece + 1) : p;
    return start + NextWordStartIn(DocumentCodePage(), line, p - start);
}

Offset EditorModel::PreviousWordStart(Offset p) const {
    const LineIndex piece = LineFromOffset(p);
    const Offset start = LineStartOffset(piece);
    if (p == start)
        return piece > 0 ? LineStartOffset(piece - 1) + PieceLength(piece - 1) : p;
    return start + PreviousWordStartIn(DocumentCodePage(), LineAt(piece), p - start);
}

std::pair<Offset, Offset> EditorModel::WordAround(Offset p) const {
    const LineIndex piece = LineFromOffset(p);
    const Offset start = LineStartOffset(piece);
    const auto [first, end] = WordAroundIn(DocumentCodePage(), LineAt(piece), p - start);
    return {start + first, start + end};
}

void EditorModel::DeleteBackward(bool word) {
    if (ReadOnly())
        return;
    if (SelectionLength() > 0)
        return DeleteSelection();
    const Offset caret = Caret();
    DeleteRange(*this, word ? PreviousWordStart(caret) : PreviousCharStart(caret), caret);
}

void EditorModel::DeleteForward(bool word) {
    if (ReadOnly())
        return;
    if (SelectionLength() > 0)
        return DeleteSelection();
    const Offset caret = Caret();
    DeleteRange(*this, caret, word ? NextWordStart(caret) : NextCharStart(caret));
}
