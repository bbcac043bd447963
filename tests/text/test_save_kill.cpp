// A save killed at random moments: every outcome is the old file or the new one, and nothing it
// left stays past the next load or save.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "TestFiles.h"
#include "TextFile.h"

namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;
using Clock = std::chrono::steady_clock;

const std::string kOld = std::string(3'000'000, 'o') + "\r\n";
const std::string kNew = std::string(3'500'000, 'n') + "\r\n";

// A save's outcomes over the kills.
struct Outcomes {
    int old = 0, saved = 0, putBack = 0, leftoverRemoved = 0;
};

class KilledSave : public ::testing::TestWithParam<bool> {
protected:
    // In memory where the machine has a memory file system, so that many kills take little time.
    void SetUp() override {
        std::string pattern =
            (fs::is_directory("/dev/shm") ? "/dev/shm" : "/tmp") + std::string("/save_kill_XXXXXX");
        base = ::mkdtemp(pattern.data());
        dir = base / "files";
        target = dir / "t.txt";
        fs::create_directory(dir);
        ::setenv("XDG_STATE_HOME", (base / "state").c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("XDG_STATE_HOME");
        fs::remove_all(base);
    }
    bool InPlace() const { return GetParam(); }

    Names Entries() const {
        Names names;
        for (const auto& entry : fs::directory_iterator(dir))
            names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
    Names Expected() const { return InPlace() ? Names{"link.txt", "t.txt"} : Names{"t.txt"}; }

    // A child saves the new bytes and is killed after delay (never, when negative); how long the
    // child lived.
    Clock::duration SaveKilledAfter(Clock::duration delay) const {
        const Clock::time_point start = Clock::now();
        const pid_t child = ::fork();
        if (child == 0) {
            textfile::WriteFile(target, kNew);
            _exit(0);
        }
        if (delay >= Clock::duration::zero()) {
            std::this_thread::sleep_for(delay);
            ::kill(child, SIGKILL);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return Clock::now() - start;
    }

    fs::path base, dir, target;
};

TEST_P(KilledSave, LeavesTheOldFileOrTheNewOne) {
    WriteBytes(target, kOld);
    if (InPlace())
        fs::create_hard_link(target, dir / "link.txt");
    const Clock::duration whole = SaveKilledAfter(Clock::duration(-1));
    ASSERT_EQ(ReadBytes(target), kNew);

    std::mt19937 random(12345);
    Outcomes outcomes;
    for (int kill = 0; kill < 30; ++kill) {
        SCOPED_TRACE(kill);
        textfile::WriteFile(target, kOld); // a save after the kill: it removes what the kill left
        ASSERT_EQ(Entries(), Expected());
        const auto delay = std::uniform_int_distribution<Clock::rep>(0, whole.count())(random);
        SaveKilledAfter(Clock::duration(delay));
        const std::string after = ReadBytes(target);
        if (after == kOld)
            ++outcomes.old;
        else if (after == kNew)
            ++outcomes.saved;
        if (Entries() != Expected())
            ++outcomes.leftoverRemoved;
        // Loading the file puts back the old bytes of a save cut short in place.
        if (textfile::UndoInterruptedSave(target)) {
            ++outcomes.putBack;
            EXPECT_TRUE(ReadBytes(target) == kOld);
        } else {
            EXPECT_TRUE(after == kOld || after == kNew) << after.size();
        }
        if (InPlace()) {
            EXPECT_TRUE(fs::equivalent(dir / "link.txt", target));
        }
    }
    textfile::WriteFile(target, kOld);
    EXPECT_EQ(Entries(), Expected());
    EXPECT_FALSE(fs::exists(base / "state" / "movarin-sql") &&
                 !fs::is_empty(base / "state" / "movarin-sql"));
    std::printf("old %d, new %d, old put back %d, left a file the next load or save removed %d\n",
                outcomes.old, outcomes.saved, outcomes.putBack, outcomes.leftoverRemoved);
}

INSTANTIATE_TEST_SUITE_P(Paths, KilledSave, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "InPlace" : "Renamed"; });

} // namespace
