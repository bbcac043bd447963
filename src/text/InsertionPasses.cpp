#include "InsertionPasses.h"

#include <array>
#include <string_view>

#include "CodePage.h"
#include "ColumnInsertion.h"
#include "StringFunctions.h"
#include "TextRules.h"

namespace text {

namespace {

// A line as the passes see it: trimmed, with its length in columns.
struct TrimmedLine {
    std::string bytes;
    std::int64_t columns;
};

// Bytes 0x00-0x20 are never part of a double-byte character, so every byte trimming removes
// was one column of the line's cached length.
// A line with nothing to trim, nearly every line of a long one, is not copied again.
TrimmedLine ReadTrimmedLine(const EditorModel& document, LineIndex i) {
    std::string line = document.LineAt(i);
    const std::string_view kept = TrimmedPart(line);
    const auto removed = static_cast<std::int64_t>(line.size() - kept.size());
    if (removed > 0)
        line = std::string(kept);
    return {std::move(line), document.PieceUtf16Length(i) - removed};
}

// Stops when rewrite returns false; false then.
template <typename RewriteLine>
bool EveryLine(EditorModel& document, const std::function<void()>& betweenLines,
               RewriteLine rewrite) {
    const LineIndex n = document.LineCount();
    for (LineIndex i = 0; i < n; ++i) {
        betweenLines();
        if (!rewrite(i, ReadTrimmedLine(document, i)))
            return false;
    }
    return true;
}

// The columns an edge mode names in a line of `length` columns. A column named twice gets the
// content once, so "in front" and "behind" can name theirs twice.
std::array<std::int64_t, 2> EdgeColumns(EdgeMode mode, std::int64_t length) {
    if (mode == EdgeMode::InFront)
        return {1, 1};
    if (mode == EdgeMode::Behind)
        return {length + 1, length + 1};
    return {1, length + 1};
}

void PositionPass(EditorModel& document, const Insertion& insertion,
                  const std::function<void()>& betweenLines) {
    EveryLine(document, betweenLines, [&](LineIndex i, const TrimmedLine& line) {
        document.ReplaceLine(i, InsertAtColumns(document.DocumentCodePage(), line.bytes,
                                                insertion.columns, insertion.content));
        return true;
    });
}

void EdgePass(EditorModel& document, const Insertion& insertion,
              const std::function<void()>& betweenLines) {
    EveryLine(document, betweenLines, [&](LineIndex i, const TrimmedLine& line) {
        document.ReplaceLine(i, InsertAtColumns(document.DocumentCodePage(), line.bytes,
                                                EdgeColumns(insertion.mode, line.columns),
                                                insertion.content));
        return true;
    });
}

// False when it stopped at a line that would overflow.
bool PaddingPass(EditorModel& document, const Insertion& insertion,
                 const std::function<void()>& betweenLines) {
    const auto contentColumns = static_cast<std::int64_t>(
        codepage::Utf16Length(document.DocumentCodePage(), insertion.content));
    const std::int32_t target = insertion.maxCol - 1;
    const std::string& mode = EdgeModeText(insertion.mode);
    return EveryLine(document, betweenLines, [&](LineIndex i, const TrimmedLine& line) {
        if (contentColumns + line.columns > insertion.maxCol)
            return false;
        document.ReplaceLine(i, line.columns > 0 && line.columns < target
                                    ? StrFunc->PadLine(document.DocumentCodePage(), line.bytes,
                                                       insertion.content, mode, target)
                                    : line.bytes);
        return true;
    });
}

} // namespace

bool InsertIntoEveryLine(EditorModel& document, const Insertion& insertion,
                         const std::function<void()>& betweenLines) {
    if (!insertion.columns.empty())
        PositionPass(document, insertion, betweenLines);
    if (insertion.mode == EdgeMode::None)
        return true;
    if (IsPadding(insertion.mode))
        return PaddingPass(document, insertion, betweenLines);
    EdgePass(document, insertion, betweenLines);
    return true;
}

} // namespace text
