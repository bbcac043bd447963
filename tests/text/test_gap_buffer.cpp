// The gap buffer on its own, against a plain std::vector: every insertion and removal at every
// position with the gap coming from either side, elements of one byte and of sixteen, and
// growth across the size where blocks turn to whole huge pages.
#include "GapBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// As wide as the text storage's pieces, so that a count of elements taken for a count of bytes
// shows.
struct Wide {
    // index records the position an element was made for, so a moved or lost element shows; mark
    // is set by the conversion callbacks to show which elements crossed the gap.
    std::int64_t index, mark;
    // Defaulted equality lets EXPECT_EQ compare whole vectors of Wide field by field.
    bool operator==(const Wide&) const = default;
};

template <typename T> T Item(std::size_t i);
// Cycles through the 26 lowercase letters, so i and i + 26 give the same char; char buffers catch
// order errors only within that period.
template <> char Item<char>(std::size_t i) {
    return static_cast<char>('a' + i % 26);
}
template <> Wide Item<Wide>(std::size_t i) {
    return {static_cast<std::int64_t>(i), 0};
}

// Yields the elements for indices from to from + count - 1; Items<char>(100, 3) gives "wxy", since
// 100 % 26 is 22.
template <typename T> std::vector<T> Items(std::size_t from, std::size_t count) {
    std::vector<T> items;
    for (std::size_t i = from; i < from + count; ++i)
        items.push_back(Item<T>(i));
    return items;
}

// What the buffer holds, read by index; the two runs around the gap must read the same.
template <typename T> std::vector<T> Contents(const GapBuffer<T>& buffer) {
    std::vector<T> byIndex;
    for (std::size_t i = 0; i < buffer.size(); ++i)
        byIndex.push_back(buffer[i]);
    // front() holds the gapStart() elements before the gap and back() the backSize() elements
    // after it; joined, the two runs must give the size and order that operator[] gives.
    std::vector<T> runs(buffer.front(), buffer.front() + buffer.gapStart());
    runs.insert(runs.end(), buffer.back(), buffer.back() + buffer.backSize());
    EXPECT_EQ(buffer.gapStart() + buffer.backSize(), buffer.size());
    EXPECT_TRUE(runs == byIndex) << "the runs around the gap differ from reading by index";
    return byIndex;
}

// n items with the gap standing at gap.
template <typename T> void Fill(GapBuffer<T>& buffer, std::size_t n, std::size_t gap) {
    const std::vector<T> items = Items<T>(0, n);
    // All n items go in at the gap of an empty buffer, which leaves the gap at n; moveGap then
    // carries it to gap.
    buffer.insertAtGap(items.data(), n);
    buffer.moveGap(gap);
}

// The sizes around the edges, and the positions the gap comes from: the start, the middle, the
// end, so that it reaches each position moving left, moving right and not moving.
constexpr std::size_t kSizes[] = {0, 1, 2, 7};
// For n = 7 the origins are 0, 3 and 7, so every target position is reached from the left, from
// the right and in place.
std::vector<std::size_t> GapOrigins(std::size_t n) {
    return {0, n / 2, n};
}

template <typename T> class GapBufferOf : public ::testing::Test {};
using ElementTypes = ::testing::Types<char, Wide>;
TYPED_TEST_SUITE(GapBufferOf, ElementTypes);

TYPED_TEST(GapBufferOf, EmptyStaysEmpty) {
    GapBuffer<TypeParam> buffer;
    // Each call on the empty buffer uses a zero count or position 0 and must leave it untouched;
    // insertAtGap gets nullptr together with count 0.
    buffer.moveGap(0);
    buffer.erase(0, 0);
    buffer.insertAtGap(nullptr, 0);
    buffer.clear();
    EXPECT_EQ(buffer.size(), 0u);
    EXPECT_EQ(buffer.gapStart(), 0u);
    EXPECT_TRUE(Contents(buffer).empty());
}

TYPED_TEST(GapBufferOf, OneElementOnEitherSideOfTheGap) {
    GapBuffer<TypeParam> buffer;
    const TypeParam item = Item<TypeParam>(5);
    buffer.pushAtGap(item);
    EXPECT_EQ(buffer.gapStart(), 1u);
    EXPECT_EQ(Contents(buffer), std::vector{item});
    // Moving the gap to 0 puts the single element into the run after the gap, so backSize becomes
    // 1 while the contents stay the same.
    buffer.moveGap(0);
    EXPECT_EQ(buffer.backSize(), 1u);
    EXPECT_EQ(Contents(buffer), std::vector{item});
    buffer.erase(0, 1);
    EXPECT_TRUE(Contents(buffer).empty());
    buffer.pushAtGap(item);
    EXPECT_EQ(Contents(buffer), std::vector{item});
}

TYPED_TEST(GapBufferOf, InsertAtEveryPositionFromEverySide) {
    for (const std::size_t n : kSizes)
        for (const std::size_t origin : GapOrigins(n))
            for (std::size_t at = 0; at <= n; ++at)
                for (const std::size_t count : {0u, 1u, 3u}) {
                    SCOPED_TRACE(testing::Message() << n << " items, gap from " << origin << " to "
                                                    << at << ", " << count << " in");
                    GapBuffer<TypeParam> buffer;
                    Fill(buffer, n, origin);
                    const std::vector<TypeParam> added = Items<TypeParam>(100, count);
                    buffer.moveGap(at);
                    buffer.insertAtGap(added.data(), count);

                    std::vector<TypeParam> expected = Items<TypeParam>(0, n);
                    expected.insert(expected.begin() + at, added.begin(), added.end());
                    EXPECT_EQ(Contents(buffer), expected);
                    EXPECT_EQ(buffer.gapStart(), at + count);
                }
}

TYPED_TEST(GapBufferOf, EraseAtEveryPositionFromEverySide) {
    for (const std::size_t n : kSizes)
        for (const std::size_t origin : GapOrigins(n))
            for (std::size_t at = 0; at <= n; ++at)
                for (std::size_t count = 0; at + count <= n; ++count) {
                    SCOPED_TRACE(testing::Message() << n << " items, gap from " << origin << " to "
                                                    << at << ", " << count << " out");
                    GapBuffer<TypeParam> buffer;
                    Fill(buffer, n, origin);
                    buffer.erase(at, at + count);

                    std::vector<TypeParam> expected = Items<TypeParam>(0, n);
                    expected.erase(expected.begin() + at, expected.begin() + at + count);
                    EXPECT_EQ(Contents(buffer), expected);
                    EXPECT_EQ(buffer.gapStart(), at);
                }
}

TEST(GapBuffer, MovingTheGapConvertsExactlyTheElementsThatCrossIt) {
    constexpr std::size_t n = 6;
    for (std::size_t from = 0; from <= n; ++from)
        for (std::size_t to = 0; to <= n; ++to) {
            SCOPED_TRACE(testing::Message() << "gap from " << from << " to " << to);
            GapBuffer<Wide> buffer;
            Fill(buffer, n, from);
            std::vector<std::int64_t> crossed;
            // The callback gets each element that crosses the gap, in ascending index order
            // whichever way the gap moves. It records the index and sets mark, so the test can
            // check that no other element was touched.
            buffer.moveGap(to, [&crossed](Wide& item) {
                crossed.push_back(item.index);
                item.mark = 1;
            });

            std::vector<Wide> expected = Items<Wide>(0, n);
            std::vector<std::int64_t> expectedCrossed;
            // Exactly the elements between the old and new gap positions cross: from 2 to 5
            // crosses indices 2, 3 and 4, and from 5 to 2 crosses the same three.
            for (std::size_t i = std::min(from, to); i < std::max(from, to); ++i) {
                expected[i].mark = 1;
                expectedCrossed.push_back(static_cast<std::int64_t>(i));
            }
            EXPECT_EQ(crossed, expectedCrossed);
            EXPECT_EQ(Contents(buffer), expected);
            EXPECT_EQ(buffer.gapStart(), to);
        }
}

// Erasing moves only the elements kept that lie between the gap and the erased range.
TEST(GapBuffer, ErasingConvertsOnlyTheKeptElementsThatCrossTheGap) {
    constexpr std::size_t n = 6;
    for (std::size_t origin = 0; origin <= n; ++origin)
        for (std::size_t from = 0; from <= n; ++from)
            for (std::size_t to = from; to <= n; ++to) {
                SCOPED_TRACE(testing::Message()
                             << "gap from " << origin << ", [" << from << ", " << to << ") out");
                GapBuffer<Wide> buffer;
                Fill(buffer, n, origin);
                std::vector<std::int64_t> crossed;
                buffer.erase(from, to, [&crossed](Wide& item) { crossed.push_back(item.index); });

                std::vector<std::int64_t> expectedCrossed;
                // With the gap before the range, the kept elements from origin up to from - 1
                // cross. Otherwise the kept elements from to up to origin cross. For origin 5 and
                // range [1, 3), elements 3 and 4 cross; for origin 2 and the same range, low and
                // high are both 2, so none cross.
                const std::size_t low = origin < from ? origin : std::min(to, origin);
                const std::size_t high = origin < from ? from : origin;
                for (std::size_t i = low; i < high; ++i)
                    expectedCrossed.push_back(static_cast<std::int64_t>(i));
                std::vector<Wide> expected = Items<Wide>(0, n);
                expected.erase(expected.begin() + from, expected.begin() + to);
                EXPECT_EQ(crossed, expectedCrossed);
                EXPECT_EQ(Contents(buffer), expected);
                EXPECT_EQ(buffer.gapStart(), from);
            }
}

// Runs of edits wherever the gap happens to be, until the buffer has grown through several
// huge-page blocks; every growth must carry both runs over.
template <typename T> void GrowAcrossBlocks(std::size_t finalBytes) {
    // Each round inserts kChunk elements and erases kChunk / 8, so the buffer grows by 35000
    // elements a round until its bytes reach finalBytes.
    constexpr std::size_t kChunk = 40000;
    GapBuffer<T> buffer;
    std::vector<T> expected;
    for (std::size_t round = 0; expected.size() * sizeof(T) < finalBytes; ++round) {
        // The insertion point cycles through the start, a third of the way in and the end, so
        // between rounds the gap arrives from both directions.
        const std::size_t places[] = {0, expected.size() / 3, expected.size()};
        const std::size_t at = places[round % 3];
        const std::vector<T> added = Items<T>(round, kChunk);
        buffer.moveGap(at);
        buffer.insertAtGap(added.data(), added.size());
        expected.insert(expected.begin() + at, added.begin(), added.end());
        // A removal too, so that the gap is not only ever filled.
        buffer.erase(at / 2, at / 2 + kChunk / 8);
        expected.erase(expected.begin() + at / 2, expected.begin() + at / 2 + kChunk / 8);
    }
    ASSERT_EQ(buffer.size(), expected.size());
    EXPECT_TRUE(Contents(buffer) == expected);
}

TEST(GapBuffer, GrowsAcrossHugePageBlocksKeepingEveryElement) {
    // 5 << 20 bytes is over two of the 2 << 20 huge pages; for Wide, at 16 bytes each, that is
    // 327680 elements.
    GrowAcrossBlocks<char>(5 << 20);
    GrowAcrossBlocks<Wide>(5 << 20);
}

TEST(GapBuffer, ReservedGapTakesItsElementsWithoutMovingTheBlock) {
    for (const std::size_t reserve : {std::size_t(1), std::size_t(3) << 20}) {
        SCOPED_TRACE(reserve);
        GapBuffer<char> buffer;
        Fill(buffer, 10, 4);
        // Once reserveGap(reserve) has run, inserting that many elements must not move the block;
        // 3 << 20 is beyond one huge page, and 1 is the smallest case.
        buffer.reserveGap(reserve);
        const char* block = buffer.front();
        const std::string added(reserve, 'x');
        buffer.insertAtGap(added.data(), added.size());
        EXPECT_EQ(buffer.front(), block);
        EXPECT_EQ(buffer.size(), 10 + reserve);
        EXPECT_EQ(buffer[3], 'd');
        // Fill put 'a' to 'j' with the gap at 4, so 'd' stays at index 3 and 'e' comes right after
        // the inserted run.
        EXPECT_EQ(buffer[4 + reserve], 'e');
    }
}

TEST(GapBuffer, ClearKeepsTheBlockForTheNextText) {
    GapBuffer<char> buffer;
    Fill(buffer, 100, 30);
    const char* block = buffer.front();
    buffer.clear();
    EXPECT_EQ(buffer.size(), 0u);
    EXPECT_EQ(buffer.gapStart(), 0u);
    Fill(buffer, 100, 100);
    // clear keeps the block, so refilling the same 100 elements reuses its address.
    EXPECT_EQ(buffer.front(), block);
    EXPECT_EQ(Contents(buffer), Items<char>(0, 100));
}

TEST(GapBuffer, BlocksFromAHugePageOnAreWholeHugePages) {
    constexpr std::size_t huge = std::size_t(2) << 20;
    // Sizes below one huge page come back unchanged; from one huge page on, they round up to whole
    // huge pages: huge + 1 gives 2 * huge, and 3 * huge + 1 gives 4 * huge.
    const std::pair<std::size_t, std::size_t> cases[] = {
        {1, 1},
        {4096, 4096},
        {huge - 1, huge - 1},
        {huge, huge},
        {huge + 1, 2 * huge},
        {3 * huge, 3 * huge},
        {3 * huge + 1, 4 * huge},
    };
    for (const auto& [bytes, block] : cases)
        EXPECT_EQ(gapbuffer::BlockBytes(bytes), block) << bytes;
}

} // namespace
