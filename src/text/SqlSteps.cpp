#include "SqlSteps.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "HugePages.h"
#include "TextRules.h"

namespace {

constexpr std::string_view kLineBreak = "\r\n";

// f(line, isLast) for each line of lines, first to last; the empty text is one empty line.
template <typename F> void ForEachLine(std::string_view lines, F f) {
    for (std::size_t start = 0;;) {
        const std::size_t end = lines.find(kLineBreak, start);
        if (end == std::string_view::npos) {
            f(lines.substr(start), true);
            return;
        }
        f(lines.substr(start, end - start), false);
        start = end + kLineBreak.size();
    }
}

// Enough for reserving: every LF counted, whether a CR stands before it or not.
std::size_t LineCountAtMost(std::string_view lines) {
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), '\n')) + 1;
}

// The distinct lines seen so far, as views into their text: open addressing in one table, at
// most half full, which doubles as it fills, so its size follows the distinct lines and not all
// of them. A node per line (std::unordered_set) took twice the time and memory on a million
// lines. A free slot holds a view without data, which no line cut from a text has.
class SeenLines {
public:
    // Notes line; false when an equal line was seen before.
    bool Insert(std::string_view line) {
        std::string_view& slot = SlotFor(slots_, line);
        if (slot.data() != nullptr)
            return false;
        slot = line;
        if (++count_ * 2 > slots_.size())
            Grow();
        return true;
    }

private:
    // The slot that holds line, or the free one where it goes.
    static std::string_view& SlotFor(std::vector<std::string_view>& slots, std::string_view line) {
        const std::size_t mask = slots.size() - 1;
        const std::size_t hash = std::hash<std::string_view>{}(line);
        std::size_t i = hash & mask;
        while (slots[i].data() != nullptr && slots[i] != line)
            i = (i + 1) & mask;
        return slots[i];
    }

    void Grow() {
        std::vector<std::string_view> grown(slots_.size() * 2);
        for (const std::string_view line : slots_)
            if (line.data() != nullptr)
                SlotFor(grown, line) = line;
        slots_.swap(grown);
    }

    std::vector<std::string_view> slots_ = std::vector<std::string_view>(1024);
    std::size_t count_ = 0;
};

struct Range {
    Offset start;
    Offset end;
};

Offset LineEnd(const EditorModel& editor, LineIndex i) {
    return editor.LineStartOffset(i) + editor.PieceLength(i);
}

// The whole lines the selection touches; a line at whose start it ends is not one of them. With
// nothing selected, every line, so that the break after the last one stays outside.
Range LinesToStepOn(const EditorModel& editor) {
    const Offset length = editor.SelectionLength();
    if (length == 0) {
        const LineIndex count = editor.LineCount();
        return {0, count == 0 ? 0 : LineEnd(editor, count - 1)};
    }
    const Offset start = editor.SelectionStart();
    const Offset end = start + length;
    LineIndex last = editor.LineFromOffset(end);
    if (editor.LineStartOffset(last) == end)
        --last; // the selection starts before end, so on an earlier line
    return {editor.LineStartOffset(editor.LineFromOffset(start)), LineEnd(editor, last)};
}

// after in place of the bytes `before` at start, as one change recorded for undo; before may be
// the text's own bytes, as it is read only until the change. Work on a selection leaves what
// replaced it selected, so the user sees what changed.
void Replace(EditorModel& editor, Offset start, std::string_view before, std::string_view after,
             bool reselect) {
    if (after == before)
        return;
    editor.SetSelection(start, static_cast<Offset>(before.size()));
    editor.ReplaceSelectedText(after, true);
    if (reselect)
        editor.SetSelection(start, static_cast<Offset>(after.size()));
}

template <typename Step> void StepOnLines(EditorModel& editor, Step step) {
    const bool selected = editor.SelectionLength() > 0;
    const Range range = LinesToStepOn(editor);
    const std::string_view before = editor.TextInPlace(range.start, range.end);
    Replace(editor, range.start, before, step(before), selected);
}

} // namespace

namespace text {

std::string DoubledQuotes(CodePage cp, std::string_view text) {
    return ReplaceAll(cp, text, "'", "''");
}

std::string UniqueLines(std::string_view lines) {
    SeenLines seen;
    std::string result;
    hugepages::Reserve(result, lines.size());
    bool first = true;
    ForEachLine(lines, [&](std::string_view line, bool) {
        if (!seen.Insert(line))
            return;
        if (!first)
            result += kLineBreak;
        result += line;
        first = false;
    });
    return result;
}

std::string LinesJoinedEveryN(std::string_view lines, std::int64_t n, std::string_view separator) {
    std::string result;
    hugepages::Reserve(result, lines.size() + LineCountAtMost(lines) * separator.size());
    std::int64_t inGroup = 0;
    ForEachLine(lines, [&](std::string_view line, bool last) {
        result += line;
        if (last)
            return;
        if (++inGroup == n) {
            result += kLineBreak;
            inGroup = 0;
        } else {
            result += separator;
        }
    });
    return result;
}

std::string LineInsertedEveryN(std::string_view lines, std::int64_t n, std::string_view line) {
    std::string result;
    hugepages::Reserve(result, lines.size() + LineCountAtMost(lines) / static_cast<std::size_t>(n) *
                                                  (line.size() + kLineBreak.size()));
    std::int64_t inGroup = 0;
    ForEachLine(lines, [&](std::string_view current, bool last) {
        result += current;
        if (last)
            return;
        result += kLineBreak;
        if (++inGroup == n) {
            result.append(line).append(kLineBreak);
            inGroup = 0;
        }
    });
    return result;
}

void DoubleQuotes(EditorModel& editor) {
    const bool selected = editor.SelectionLength() > 0;
    const Offset start = selected ? editor.SelectionStart() : 0;
    const std::string_view before =
        selected ? editor.TextInPlace(start, start + editor.SelectionLength())
                 : editor.WholeTextInPlace();
    Replace(editor, start, before, DoubledQuotes(editor.DocumentCodePage(), before), selected);
}

void RemoveDuplicateLines(EditorModel& editor) {
    StepOnLines(editor, UniqueLines);
}

void JoinEveryNLines(EditorModel& editor, std::int64_t n, std::string_view separator) {
    StepOnLines(editor,
                [&](std::string_view lines) { return LinesJoinedEveryN(lines, n, separator); });
}

void InsertLineEveryNLines(EditorModel& editor, std::int64_t n, std::string_view line) {
    StepOnLines(editor, [&](std::string_view lines) { return LineInsertedEveryN(lines, n, line); });
}

} // namespace text
