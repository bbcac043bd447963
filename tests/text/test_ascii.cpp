// The word-at-a-time scanner: every stop found wherever it stands in a word, past bytes the
// word test flags but that are no stop.
#include "Ascii.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Bytes below 27 are flagged; only LF stops, as the loader looks for its special bytes.
std::size_t FindLineFeed(const std::string& text, std::size_t from) {
    return ascii::FindStop(
        text.data(), from, text.size(),
        [](std::uint64_t word) { return ascii::BytesBelow(word, 27); },
        [](unsigned char b) { return b == '\n'; });
}

TEST(FindStop, FindsTheStopAtEveryPlacePastFlaggedBytesThatAreNoStop) {
    for (std::size_t size = 0; size <= 24; ++size)
        for (std::size_t stop = 0; stop <= size; ++stop)
            for (const char flagged : {'\t', '\x10', '\0'}) {
                std::string text(size, 'a');
                for (std::size_t i = 0; i < stop; i += 3)
                    text[i] = flagged;
                if (stop < size)
                    text[stop] = '\n';
                for (std::size_t from = 0; from <= stop; ++from)
                    ASSERT_EQ(FindLineFeed(text, from), stop)
                        << "size " << size << " from " << from << " flagged " << int(flagged);
            }
}

TEST(FindStop, AsciiRunsEndAtTheFirstHighByte) {
    for (std::size_t size = 0; size <= 24; ++size)
        for (std::size_t high = 0; high <= size; ++high) {
            std::string text(size, 'x');
            if (high < size)
                text[high] = '\x80';
            if (high + 1 < size)
                text[high + 1] = '\xFF';
            EXPECT_EQ(ascii::AsciiRunEnd(text.data(), 0, text.size()), high) << size;
        }
}

} // namespace
