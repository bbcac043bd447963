#include "TextFile.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "../support/CollectLines.h"
#include "AppError.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Splits bytes handed over in the given chunk sizes (the last size repeats).
Lines Split(std::string_view bytes, std::size_t chunk) {
    Lines lines;
    textfile::LineSplitter splitter(CollectLines(lines));
    for (std::size_t i = 0; i < bytes.size() && !splitter.Ended(); i += chunk)
        splitter.Feed(bytes.substr(i, chunk));
    splitter.Finish();
    return lines;
}

// A byte source handing out the given pieces.
textfile::ByteSource Pieces(std::vector<std::string> pieces) {
    return [pieces = std::move(pieces), next = std::size_t(0)]() mutable -> std::string_view {
        return next < pieces.size() ? pieces[next++] : std::string_view();
    };
}

template <typename F> std::string ErrorOf(F&& f) {
    try {
        f();
    } catch (const AppError& e) {
        return e.what();
    }
    return "(no error)";
}

TEST(LineSplitter, LineRulesInChunksOfEverySize) {
    using namespace std::string_literals;
    struct Case {
        std::string bytes;
        Lines lines;
    };
    const Case cases[] = {
        {"", {}},
        {"\r\n", {""}},
        {"a\n\nb", {"a", "", "b"}},
        {"last", {"last"}},
        {"a\r\r\nb", {"a", "b"}},
        {"a\rb\n", {"ab"}},
        {"x\r\n\x1Atail", {"x"}},
        {"\x1A\r\nb", {}},
        {"ab\x1A"
         "cd\r\nef\r\n",
         {"ab", "ef"}},
        {"a\x1A"
         "b\x1A"
         "c\nd",
         {"a"}}, // a second 26 in the skipped rest ends the text
        {"a\x1A\n\x1A"
         "b",
         {"a"}},
        {"a\0b\r\nc"s, {"a", "c"}},
        {"\0\0\n"s, {""}},
        {"a\0b\x1A"
         "c\nd"s,
         {"a", "d"}},
        {"\xEF\xBB\xBF"
         "ab\r\n",
         {"\xEF\xBB\xBF"
          "ab"}}, // no mark is taken off
        {"\xD6\xD0\xCE\xC4\r\n\xFF", {"\xD6\xD0\xCE\xC4", "\xFF"}},
    };
    for (const Case& c : cases)
        for (std::size_t chunk = 1; chunk <= c.bytes.size() + 1; ++chunk)
            EXPECT_EQ(Split(c.bytes, chunk), c.lines)
                << testing::PrintToString(c.bytes) << " in " << chunk;
}

class TempDir : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/text_file_XXXXXX";
        dir = ::mkdtemp(pattern);
    }
    void TearDown() override { fs::remove_all(dir); }

    static void Write(const fs::path& path, std::string_view bytes) {
        std::ofstream(path, std::ios::binary).write(bytes.data(), std::ssize(bytes));
    }
    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static Lines Load(const fs::path& path) {
        Lines lines;
        textfile::ReadLines(path, CollectLines(lines));
        return lines;
    }
    Lines Entries() const {
        Lines names;
        for (const auto& entry : fs::directory_iterator(dir))
            names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir;
};

TEST_F(TempDir, ReadLinesAcrossChunkBoundaries) {
    // Lines of 4093 bytes and CR LF: line ends fall on every side of the 1 MiB chunk edges.
    std::string bytes;
    Lines expected;
    for (int i = 0; bytes.size() < 3'000'000; ++i) {
        expected.push_back(std::string(4093, static_cast<char>('a' + i % 26)));
        bytes += expected.back() + "\r\n";
    }
    expected.push_back(std::string(10'000, 'z'));
    bytes += expected.back();
    Write(dir / "big.txt", bytes);
    EXPECT_EQ(Load(dir / "big.txt"), expected);
}

TEST_F(TempDir, LoadErrorMessages) {
    Write(dir / "plain.txt", "x");
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    const std::pair<fs::path, std::string> cases[] = {
        {dir / "missing.txt", "File not found"},
        {dir / "no" / "missing.txt", "Invalid filename"},
        {dir / "plain.txt" / "x.txt", "Invalid filename"},
        {dir, "File access denied"},
        {dir / "pipe", "File access denied"},
        {dir / "a.txt\r\n/b.txt", "Invalid filename"}, // the paths of two dropped files
    };
    for (const auto& [path, message] : cases)
        EXPECT_EQ(ErrorOf([&] { Load(path); }), message) << path;
    EXPECT_EQ(textfile::LoadErrorMessage(EMFILE, dir), "Too many open files");
    EXPECT_EQ(textfile::LoadErrorMessage(EIO, dir), "I/O error 5");
}

TEST_F(TempDir, WriteFileReplacesContentAndKeepsPermissions) {
    Write(dir / "t.txt", "a much longer old content");
    ::chmod((dir / "t.txt").c_str(), 0640);
    const std::string bytes("x\r\ny\0\xFF\r", 7);
    textfile::WriteFile(dir / "t.txt", bytes);
    EXPECT_EQ(Read(dir / "t.txt"), bytes);
    EXPECT_EQ(fs::status(dir / "t.txt").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(Entries(), Lines{"t.txt"});
}

TEST_F(TempDir, WriteFileFollowsASymbolicLink) {
    fs::create_directory(dir / "real");
    Write(dir / "real" / "t.txt", "old");
    fs::create_symlink("real/t.txt", dir / "link.txt");
    textfile::WriteFile(dir / "link.txt", Pieces({"ne", "w"}));
    EXPECT_TRUE(fs::is_symlink(dir / "link.txt"));
    EXPECT_EQ(Read(dir / "real" / "t.txt"), "new");
}

TEST_F(TempDir, WriteFileRefusesWhatItCannotCreate) {
    EXPECT_EQ(ErrorOf([&] { textfile::WriteFile(dir / "no" / "t.txt", "x"); }),
              "Cannot create file \"" + (dir / "no" / "t.txt").string() +
                  "\". No such file or directory");
    EXPECT_EQ(ErrorOf([&] { textfile::WriteFile(dir, "x"); }),
              "Cannot create file \"" + dir.string() + "\". Is a directory");
    const std::string old = Read("/proc/version");
    EXPECT_TRUE(ErrorOf([&] {
                    textfile::WriteFile("/proc/version", "x");
                }).starts_with("Cannot create file \"/proc/version\". "));
    EXPECT_EQ(Read("/proc/version"), old);
    EXPECT_TRUE(Entries().empty());
}

TEST_F(TempDir, WriteFileRefusesAReadOnlyFile) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write any file";
    Write(dir / "t.txt", "old");
    ::chmod((dir / "t.txt").c_str(), 0444);
    EXPECT_EQ(ErrorOf([&] { textfile::WriteFile(dir / "t.txt", "new"); }),
              "Cannot create file \"" + (dir / "t.txt").string() + "\". Permission denied");
    EXPECT_EQ(Read(dir / "t.txt"), "old");
}

TEST_F(TempDir, AFailedWriteLeavesTheOldFileAsItWas) {
    Write(dir / "t.txt", "old content");
    // A file size limit makes the write fail part way, as a full disk would.
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 4096;
    ::setrlimit(RLIMIT_FSIZE, &small);
    const std::string error =
        ErrorOf([&] { textfile::WriteFile(dir / "t.txt", std::string(10'000, 'n')); });
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(error, "Stream write error");
    EXPECT_EQ(Read(dir / "t.txt"), "old content");
    EXPECT_EQ(Entries(), Lines{"t.txt"});
}

TEST_F(TempDir, WriteFileWritesADeviceInPlace) {
    EXPECT_EQ(ErrorOf([] { textfile::WriteFile("/dev/full", "abc"); }), "Stream write error");
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

TEST(ScratchFile, IsANewFileRemovedAfterUse) {
    fs::path first;
    {
        const textfile::ScratchFile scratch(Pieces({"a\r", "\nb"}));
        const textfile::ScratchFile other(Pieces({}));
        first = scratch.Path();
        EXPECT_NE(first, other.Path());
        EXPECT_EQ(first.parent_path(), fs::temp_directory_path());
        std::ifstream in(first, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "a\r\nb");
    }
    EXPECT_FALSE(fs::exists(first));
}

} // namespace
