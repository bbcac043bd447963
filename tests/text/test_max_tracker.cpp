// The longest-line tracker on its own: exact while a copy of the largest length is left, stale
// once its last copy goes, and exact again when a length at least as large comes.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <vector>

#include "TextStorage.h"

namespace {

struct TrackerCase {
    const char* name;
    std::vector<std::int64_t> steps; // v adds the length v, -v - 1 removes it
    bool stale;
    std::int64_t largest; // when not stale
};

std::int64_t Removed(std::int64_t v) {
    return -v - 1;
}

TEST(MaxTracker, LargestThroughTiesRemovalsAndStaleness) {
    const TrackerCase cases[] = {
        {"nothing added", {}, false, 0},
        {"one length", {3}, false, 3},
        {"a longer one", {3, 7}, false, 7},
        {"a shorter one goes", {3, 7, Removed(3)}, false, 7},
        {"the largest goes", {3, 7, Removed(7)}, true, 0},
        {"one of two tied goes", {7, 3, 7, Removed(7)}, false, 7},
        {"both tied go", {7, 7, Removed(7), Removed(7)}, true, 0},
        {"the only length goes", {0, Removed(0)}, true, 0},
        {"while stale, a shorter one comes", {5, 7, Removed(7), 3}, true, 0},
        {"while stale, one as long as the old largest", {5, 7, Removed(7), 7}, false, 7},
        {"while stale, a longer one", {5, 7, Removed(7), 9}, false, 9},
        {"while stale, a removal", {5, 7, Removed(7), Removed(5), 7}, false, 7},
        {"ties counted again after staleness", {7, Removed(7), 7, 7, Removed(7)}, false, 7},
        {"and their last copy going", {7, Removed(7), 7, 7, Removed(7), Removed(7)}, true, 0},
    };
    for (const TrackerCase& c : cases) {
        SCOPED_TRACE(c.name);
        MaxTracker tracker;
        for (const std::int64_t step : c.steps) {
            if (step >= 0)
                tracker.Add(step);
            else
                tracker.Remove(Removed(step));
        }
        EXPECT_EQ(tracker.Stale(), c.stale);
        if (!c.stale) {
            EXPECT_EQ(tracker.Value(), c.largest);
        }
    }
}

// Lengths come and go as lines are edited; when the tracker is stale its owner counts every
// length again, sometimes at once and sometimes only after more edits.
TEST(MaxTracker, AgreesWithTheLengthsItWasGiven) {
    std::mt19937 random(7);
    std::multiset<std::int64_t> lengths;
    MaxTracker tracker;
    std::int64_t lastExact = 0;
    for (int step = 0; step < 20000; ++step) {
        SCOPED_TRACE(step);
        if (lengths.empty() || random() % 5 < 3) {
            const auto v = static_cast<std::int64_t>(random() % 10);
            lengths.insert(v);
            tracker.Add(v);
        } else {
            auto it = lengths.begin();
            std::advance(it, random() % lengths.size());
            tracker.Remove(*it);
            lengths.erase(it);
        }
        if (tracker.Stale() && random() % 4 == 0) {
            tracker.Reset();
            for (const std::int64_t v : lengths)
                tracker.Add(v);
        }
        if (!tracker.Stale()) {
            ASSERT_EQ(tracker.Value(), lengths.empty() ? 0 : *lengths.rbegin());
            lastExact = tracker.Value();
        } else {
            // Stale only once every length left is below the largest it knew.
            ASSERT_TRUE(lengths.empty() || *lengths.rbegin() < lastExact);
        }
    }
}

} // namespace
