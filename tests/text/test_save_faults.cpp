// Saving and loading with each system call they make failing in turn, once and from then on. The
// calls are wrapped at link time (see CMakeLists.txt), so the code under test is the program's own.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "AppError.h"
#include "TestFiles.h"
#include "TextFile.h"

namespace {

namespace fs = std::filesystem;

// The call to fail, with what error (0: its usual one), at its how-manieth use since Arm, and
// whether every later use fails too.
struct Fault {
    std::string call;
    int error = 0;
    int at = 0;
    bool fromThenOn = false;
};

bool armed = false;
Fault fault;
std::map<std::string, int> uses;

void Arm(const Fault& f) {
    fault = f;
    uses.clear();
    armed = true;
}

// Counts the use; true when it is to fail, with errno set to error.
bool Fails(const char* call, int error) {
    if (!armed)
        return false;
    const int use = ++uses[call];
    if (call != fault.call || use < fault.at || (use > fault.at && !fault.fromThenOn))
        return false;
    errno = fault.error != 0 ? fault.error : error;
    return true;
}

} // namespace

extern "C" {
ssize_t __real_write(int fd, const void* bytes, size_t size);
ssize_t __real_read(int fd, void* bytes, size_t size);
ssize_t __real_pread(int fd, void* bytes, size_t size, off_t at);
int __real_ftruncate(int fd, off_t size);
int __real_rename(const char* from, const char* to);
int __real_link(const char* from, const char* to);
int __real_linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags);
int __real_close(int fd);

ssize_t __wrap_write(int fd, const void* bytes, size_t size) {
    return Fails("write", ENOSPC) ? -1 : __real_write(fd, bytes, size);
}
ssize_t __wrap_read(int fd, void* bytes, size_t size) {
    return Fails("read", EIO) ? -1 : __real_read(fd, bytes, size);
}
ssize_t __wrap_pread(int fd, void* bytes, size_t size, off_t at) {
    return Fails("pread", EIO) ? -1 : __real_pread(fd, bytes, size, at);
}
// What reaches the disk is not what is tested here, and flushing it would take seconds.
int __wrap_fsync(int) {
    return Fails("fsync", EIO) ? -1 : 0;
}
int __wrap_ftruncate(int fd, off_t size) {
    return Fails("ftruncate", EIO) ? -1 : __real_ftruncate(fd, size);
}
int __wrap_rename(const char* from, const char* to) {
    return Fails("rename", EIO) ? -1 : __real_rename(from, to);
}
int __wrap_link(const char* from, const char* to) {
    return Fails("link", EIO) ? -1 : __real_link(from, to);
}
int __wrap_linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) {
    return Fails("linkat", EIO) ? -1 : __real_linkat(fromFolder, from, toFolder, to, flags);
}
// Linux releases the descriptor whatever close reports.
int __wrap_close(int fd) {
    const int result = __real_close(fd);
    return Fails("close", EIO) ? -1 : result;
}
}

namespace {

using Names = std::vector<std::string>;

// Each call with its usual error; a refused rename (a file mounted on its own) as well.
const std::pair<const char*, int> kCalls[] = {{"write", 0},     {"pread", 0},  {"fsync", 0},
                                              {"ftruncate", 0}, {"rename", 0}, {"rename", EBUSY},
                                              {"link", 0},      {"linkat", 0}, {"close", 0}};

// Beyond the pieces the save writes in, so that each piece can fail on its own.
const std::string kOld = std::string(1'100'000, 'o') + "\r\n";
const std::string kNew = std::string(1'200'000, 'n') + "\r\n";

// Pieces of a megabyte, as the window hands out its text.
textfile::ByteSource InPieces(std::string_view bytes) {
    return [bytes]() mutable {
        const std::string_view piece = bytes.substr(0, 1 << 20);
        bytes.remove_prefix(piece.size());
        return piece;
    };
}

enum class Path { Renamed, InPlace, NewFile };

std::ostream& operator<<(std::ostream& out, Path path) {
    return out << (path == Path::Renamed ? "renamed" : path == Path::InPlace ? "in place" : "new");
}

class SaveFaults : public ::testing::TestWithParam<Path> {
protected:
    // In memory where the machine has a memory file system: the table writes some 200 MB.
    void SetUp() override {
        std::string pattern = (fs::is_directory("/dev/shm") ? "/dev/shm" : "/tmp") +
                              std::string("/save_faults_XXXXXX");
        base = ::mkdtemp(pattern.data());
        dir = base / "files";
        target = dir / "t.txt";
        state = base / "state";
        ::setenv("XDG_STATE_HOME", state.c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("XDG_STATE_HOME");
        fs::remove_all(base);
    }

    // The target as the path under test finds it, in a folder of its own.
    void MakeTarget() {
        fs::remove_all(dir);
        fs::create_directory(dir);
        if (GetParam() == Path::NewFile)
            return;
        WriteBytes(target, kOld);
        if (GetParam() == Path::InPlace)
            fs::create_hard_link(target, dir / "link.txt");
    }
    Names Expected(bool saved) const {
        switch (GetParam()) {
        case Path::Renamed:
            return {"t.txt"};
        case Path::InPlace:
            return {"link.txt", "t.txt"};
        case Path::NewFile:
            break;
        }
        return saved ? Names{"t.txt"} : Names{};
    }
    static Names Entries(const fs::path& folder) {
        Names names;
        if (fs::exists(folder))
            for (const auto& entry : fs::directory_iterator(folder))
                names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

    // The save under the fault; its error message, or "" when it saved.
    std::string Save(const Fault& f) {
        MakeTarget();
        Arm(f);
        std::string error;
        try {
            textfile::WriteFile(target, InPieces(kNew));
        } catch (const AppError& e) {
            error = e.what();
        }
        armed = false;
        return error;
    }

    fs::path base, dir, target, state;
};

TEST_P(SaveFaults, EveryFailingCallLeavesTheOldFileOrTheNewOne) {
    Save({});
    ASSERT_EQ(ReadBytes(target), kNew);
    const std::map<std::string, int> clean = uses;
    EXPECT_GT(clean.at("write"), 1);
    int failures = 0;
    for (const auto& [call, callError] : kCalls) {
        const int count = clean.contains(call) ? clean.at(call) : 0;
        for (int at = 1; at <= count; ++at)
            for (const bool fromThenOn : {false, true}) {
                SCOPED_TRACE(std::string(call) + " " + std::strerror(callError) + " #" +
                             std::to_string(at) + (fromThenOn ? " and on" : " once"));
                const std::string error = Save({call, callError, at, fromThenOn});
                failures += !error.empty();
                const std::string saved = ReadBytes(target);
                if (error.find("再次打开该文件时会自动恢复") != std::string::npos) {
                    // The file could be neither written nor put back: its old bytes are kept.
                    EXPECT_TRUE(textfile::UndoInterruptedSave(target)) << error;
                    EXPECT_EQ(ReadBytes(target), kOld);
                } else if (error.empty()) {
                    EXPECT_EQ(saved, kNew);
                } else {
                    EXPECT_TRUE(saved == (GetParam() == Path::NewFile ? "" : kOld)) << error;
                }
                EXPECT_EQ(Entries(dir), Expected(error.empty())) << error;
                EXPECT_EQ(Entries(state / "movarin-sql"), Names{});
                if (GetParam() == Path::InPlace) {
                    EXPECT_EQ(ReadBytes(dir / "link.txt"), ReadBytes(target));
                }
            }
    }
    EXPECT_GT(failures, 0);
}

INSTANTIATE_TEST_SUITE_P(Paths, SaveFaults,
                         ::testing::Values(Path::Renamed, Path::InPlace, Path::NewFile),
                         [](const auto& info) {
                             return std::string(info.param == Path::Renamed   ? "Renamed"
                                                : info.param == Path::InPlace ? "InPlace"
                                                                              : "NewFile");
                         });

// The HTML export's intermediate file: a failure leaves nothing behind.
TEST(ScratchFaults, AFailingWriteLeavesNothing) {
    const ScratchFolder scratch("scratch_faults");
    for (const bool fromThenOn : {false, true}) {
        Arm({"write", 0, 1, fromThenOn});
        EXPECT_THROW(textfile::ScratchFile file([piece = std::string("text")]() mutable {
                         return std::exchange(piece, {});
                     }),
                     AppError);
        armed = false;
        EXPECT_TRUE(fs::is_empty(scratch.Path() / "tmp"));
    }
}

// A read error part way: the lines before it are handed over, and the report says where reading
// stopped.
TEST(LoadFaults, AReadErrorIsReportedWithWhereItStopped) {
    const ScratchFolder scratch("load_faults");
    const fs::path file = scratch.Path() / "t.txt";
    WriteBytes(file,
               std::string(3'000'000, 'a') + std::string("\nb\0c\n", 5) + std::string(10, 'z'));
    textfile::LoadReport report;
    std::string taken;
    Arm({"read", 0, 2, false});
    std::string error;
    try {
        textfile::ReadLines(
            file, [&](std::string_view part, bool) { taken += part; }, &report);
    } catch (const AppError& e) {
        error = e.what();
    }
    armed = false;
    EXPECT_EQ(error, "I/O error 5");
    EXPECT_TRUE(report.readFailed);
    EXPECT_EQ(report.bytesRead, 1u << 20);
    EXPECT_EQ(taken.size(), 1u << 20);
    ASSERT_TRUE(report.stamp);
    EXPECT_EQ(report.stamp->size, 3'000'000u + 5 + 10);
    EXPECT_FALSE(report.Complete());
}

} // namespace
