#include "LineRepairs.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>
#include <vector>

#include "CodePage.h"
#include "TextRules.h"

namespace text {

namespace {

// The line with every ASCII space removed. A space (below 0x40) is never the second byte of a
// double-byte character, so replace-all would remove every one of them too.
std::string SpaceFree(std::string line) {
    std::erase(line, ' ');
    return line;
}

// The selected lines, read from the scratch editor and found by their space-free form. Only a
// hash and a line number are kept per line (a whole-document selection of a million lines
// must not cost hundreds of megabytes); a candidate is read again and compared in full. Read
// again whenever the scratch editor changes (a repair run in between).
class SelectedLines : private EditorListener {
public:
    SelectedLines(EditorModel& scratch, LineIndex count) : scratch_(scratch), count_(count) {
        scratch_.AddListener(this);
    }
    ~SelectedLines() override { scratch_.RemoveListener(this); }
    SelectedLines(const SelectedLines&) = delete;
    SelectedLines& operator=(const SelectedLines&) = delete;

    // The last selected line that matches a document line with this space-free form: of
    // several matches only the last one's rewrite would stand. Empty lines match nothing.
    std::optional<std::string> LastMatching(const std::string& spaceFree) {
        if (stale_)
            Read();
        const std::size_t hash = Hash(spaceFree);
        const auto bucket = hash >> bucketShift_;
        const auto bucketBegin = entries_.begin() + buckets_[bucket];
        const auto bucketEnd = entries_.begin() + buckets_[bucket + 1];
        const auto first = std::lower_bound(bucketBegin, bucketEnd, Entry{hash, 0});
        for (auto at = std::upper_bound(first, bucketEnd, Entry{hash, count_}); at != first;) {
            std::string line = scratch_.LineAt((--at)->line);
            if (SpaceFree(line) == spaceFree)
                return line;
        }
        return std::nullopt;
    }

private:
    struct Entry {
        std::size_t hash;
        LineIndex line;
        auto operator<=>(const Entry&) const = default;
    };
    static std::size_t Hash(std::string_view spaceFree) {
        return std::hash<std::string_view>{}(spaceFree);
    }
    void Read() {
        entries_.clear();
        for (LineIndex j = 0; j < count_; ++j) {
            const std::string line = scratch_.LineAt(j);
            if (!line.empty())
                entries_.push_back({Hash(SpaceFree(line)), j});
        }
        std::sort(entries_.begin(), entries_.end());
        IndexBuckets();
        stale_ = false;
    }
    // Where the entries whose hash begins with each pattern of top bits begin, about one entry
    // per bucket: a look-up then reads a slot and an entry or two, not a search through them all.
    void IndexBuckets() {
        const int bits = std::max(1, int(std::bit_width(entries_.size())));
        bucketShift_ = 64 - bits;
        buckets_.assign((std::size_t(1) << bits) + 1, 0);
        for (const Entry& entry : entries_)
            ++buckets_[(entry.hash >> bucketShift_) + 1];
        for (std::size_t b = 1; b < buckets_.size(); ++b)
            buckets_[b] += buckets_[b - 1];
    }
    // Told at once for every change, inside an edit transaction too.
    void TextChanging(Offset, Offset) override { stale_ = true; }

    EditorModel& scratch_;
    const LineIndex count_;
    bool stale_ = true;
    std::vector<Entry> entries_; // sorted: by hash, then in selection order
    std::vector<std::uint32_t> buckets_;
    int bucketShift_ = 63;
};

} // namespace

std::string OneSpacePerRun(std::string_view line) {
    std::string result;
    result.reserve(line.size());
    int spaces = 0;
    for (const char byte : line) {
        if (byte == ' ') {
            if (++spaces == 1)
                result += byte;
        } else {
            result += byte;
            spaces = 0;
        }
    }
    return result;
}

void RepairMatchingLines(EditorModel& document, EditorModel& scratch,
                         const std::function<std::string(const std::string&)>& rewrite,
                         const std::function<void()>& betweenLines) {
    const Offset start = document.SelectionStart();
    const Offset length = document.SelectionLength();
    scratch.ClearText();
    scratch.SetDocumentCodePage(document.DocumentCodePage());
    const std::string selected = document.SelectedText();
    if (selected.empty())
        return;
    scratch.SetWholeText(selected);
    const LineIndex m = scratch.LineCount();
    if (m > 0) {
        SelectedLines selectedLines(scratch, m);
        const LineIndex n = document.LineCount();
        for (LineIndex i = 0; i < n; ++i) {
            betweenLines();
            const std::string line = document.LineAt(i);
            if (line.empty())
                continue;
            // Every earlier match's rewrite of this line would be overwritten by the last one's
            // before anything else could see it, so only the last one is made.
            if (const auto match = selectedLines.LastMatching(SpaceFree(line)))
                document.ReplaceLine(i, rewrite(*match));
        }
    }
    document.SetSelection(start, length);
}

void RemoveLastCharacter(EditorModel& document) {
    const LineIndex count = document.LineCount();
    if (count == 0)
        return;
    const std::string last = document.LineAt(count - 1);
    if (last.empty())
        return;
    document.ReplaceLine(count - 1, last.substr(0, codepage::CharStart(document.DocumentCodePage(),
                                                                       last, last.size() - 1)));
}

void BracketContent(EditorModel& document) {
    const LineIndex count = document.LineCount();
    if (count == 0)
        return;
    const LineIndex last = count - 1;
    const std::string first = document.LineAt(0);
    const std::string end = document.LineAt(last);
    if (!first.empty() && Find("(", first) == 0)
        document.ReplaceLine(0, "(" + first);
    // Read again: on a one-line document it now holds the "(".
    if (!end.empty() && Find(")", end) == 0)
        document.ReplaceLine(last, document.LineAt(last) + ")");
}

// Setting the same text again changes nothing, so a text that does not occur leaves the undo
// history alone.
void ReplaceEverywhere(EditorModel& document, std::string_view find, std::string_view replacement) {
    document.SetWholeText(
        ReplaceAll(document.DocumentCodePage(), document.WholeTextInPlace(), find, replacement));
}

} // namespace text
