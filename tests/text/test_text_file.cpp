#include "TextFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <grp.h>
#include <iterator>
#include <map>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "../support/CollectLines.h"
#include "AppError.h"
#include "TestFiles.h"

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

    ScratchFolder scratch{"text_file"};
    const fs::path dir = scratch.NewFolder("files");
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
    WriteBytes(dir / "big.txt", bytes);
    EXPECT_EQ(Load(dir / "big.txt"), expected);
}

TEST_F(TempDir, LoadErrorMessages) {
    WriteBytes(dir / "plain.txt", "x");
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
    WriteBytes(dir / "t.txt", "a much longer old content");
    ::chmod((dir / "t.txt").c_str(), 0640);
    const std::string bytes("x\r\ny\0\xFF\r", 7);
    textfile::WriteFile(dir / "t.txt", bytes);
    EXPECT_EQ(ReadBytes(dir / "t.txt"), bytes);
    EXPECT_EQ(fs::status(dir / "t.txt").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(Entries(), Lines{"t.txt"});
}

TEST_F(TempDir, WriteFileFollowsASymbolicLink) {
    fs::create_directory(dir / "real");
    WriteBytes(dir / "real" / "t.txt", "old");
    fs::create_symlink("real/t.txt", dir / "link.txt");
    textfile::WriteFile(dir / "link.txt", Pieces({"ne", "w"}));
    EXPECT_TRUE(fs::is_symlink(dir / "link.txt"));
    EXPECT_EQ(ReadBytes(dir / "real" / "t.txt"), "new");
}

TEST_F(TempDir, WriteFileRefusesWhatItCannotCreate) {
    EXPECT_EQ(ErrorOf([&] { textfile::WriteFile(dir / "no" / "t.txt", "x"); }),
              "Cannot create file \"" + (dir / "no" / "t.txt").string() +
                  "\". No such file or directory");
    EXPECT_EQ(ErrorOf([&] { textfile::WriteFile(dir, "x"); }),
              "Cannot create file \"" + dir.string() + "\". Is a directory");
    // A folder named in GBK bytes reads as its characters.
    EXPECT_EQ(ErrorOf([&] { textfile::WriteFile(dir / "\xD6\xD0" / "t.txt", "x"); }),
              "Cannot create file \"" + (dir / "中" / "t.txt").string() +
                  "\". No such file or directory");
    EXPECT_TRUE(Entries().empty());
}

TEST_F(TempDir, AFailedWriteLeavesTheOldFileAsItWas) {
    WriteBytes(dir / "t.txt", "old content");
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
    EXPECT_EQ(ReadBytes(dir / "t.txt"), "old content");
    EXPECT_EQ(Entries(), Lines{"t.txt"});
}

TEST_F(TempDir, ReportSaysWhatTheLoadLeftOutAndProgressCanStopIt) {
    using namespace std::string_literals;
    const std::string bytes = "a\0bc\r\nd\0\0\n"s + std::string(3'000'000, 'x');
    WriteBytes(dir / "t.txt", bytes);
    textfile::LoadReport report;
    Lines lines;
    EXPECT_TRUE(textfile::ReadLines(dir / "t.txt", CollectLines(lines), &report));
    EXPECT_EQ(lines.size(), 3u);
    EXPECT_EQ(report.droppedBytes, 5u); // "\0bc" and "\0\0"; the CR goes anyway
    EXPECT_FALSE(report.readFailed);
    EXPECT_EQ(report.bytesRead, bytes.size());
    EXPECT_EQ(report.stamp, textfile::StampOf(dir / "t.txt"));
    EXPECT_FALSE(report.Complete());

    std::vector<std::pair<std::uint64_t, std::uint64_t>> steps;
    lines.clear();
    EXPECT_FALSE(textfile::ReadLines(dir / "t.txt", CollectLines(lines), &report,
                                     [&](std::uint64_t done, std::uint64_t total) {
                                         steps.emplace_back(done, total);
                                         return steps.size() < 2;
                                     }));
    const std::vector<std::pair<std::uint64_t, std::uint64_t>> expected{{1 << 20, bytes.size()},
                                                                        {2 << 20, bytes.size()}};
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(lines.size(), 2u); // the long last line was not finished
}

// The file was replaced by a pipe whose reader went away while it was written: an error, and the
// program, which the pipe's signal would otherwise end, goes on.
TEST_F(TempDir, APipeWhoseReaderWentIsAWriteError) {
    ASSERT_EQ(::mkfifo((dir / "t.txt").c_str(), 0600), 0);
    const int reader = ::open((dir / "t.txt").c_str(), O_RDONLY | O_NONBLOCK);
    int pieces = 0;
    const std::string error = ErrorOf([&] {
        textfile::WriteFile(dir / "t.txt", [&]() -> std::string_view {
            if (++pieces == 2)
                ::close(reader); // the reader goes between two pieces
            return pieces <= 3 ? "piece" : "";
        });
    });
    EXPECT_EQ(error, "Stream write error");
    sigset_t pending;
    ::sigpending(&pending);
    EXPECT_FALSE(::sigismember(&pending, SIGPIPE));
}

TEST_F(TempDir, WriteFileWritesADeviceInPlace) {
    EXPECT_EQ(ErrorOf([] { textfile::WriteFile("/dev/full", "abc"); }), "Stream write error");
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

// Saving where an ordinary user may write, run for real as an unprivileged user: the fixtures are
// made as root and each save runs in a child process that has given up root for nobody. Without
// root the child saves as the test's own user, and the rows that need a file of another user or
// group are skipped, each by name.
constexpr uid_t kNobody = 65534;
constexpr uid_t kOther = 4321; // another user and group, which need no account

enum class Owner { Saver, Other, SaverOtherGroup };
enum class Route { InPlace, Renamed };

struct Node {
    std::string name; // in the row's folder; "." is the folder itself
    char kind;        // 'd' folder, 'f' file, 'h' hard link to text, 'l' symbolic link to text
    Owner owner;
    mode_t mode;             // of folders and files
    std::string text = {};   // a file's bytes, a link's target
    bool attributes = false; // a file with an ACL entry for another user and a user attribute
};

struct SaveCase {
    const char* name;
    std::vector<Node> nodes;
    std::string target;
    Route route;                    // what the target's real file went through, when it existed
    std::vector<std::string> saved; // the names that hold the new bytes afterwards
    std::string error = {};         // "" saved; "%s" stands for the target's absolute path
    std::string bytes = "new\r\n\xD6\xD0\r\n";
    rlim_t sizeLimit = RLIM_INFINITY;
    bool stateFolder = true; // the saver has a state folder to keep old bytes in
};

std::ostream& operator<<(std::ostream& out, const SaveCase& c) {
    return out << c.name;
}

const std::string kDenied = "Cannot create file \"%s\". Permission denied";

const SaveCase kSaveCases[] = {
    {"FileInReadOnlyFolder",
     {{".", 'd', Owner::Saver, 0555}, {"t.txt", 'f', Owner::Saver, 0644, "a longer old text\r\n"}},
     "t.txt",
     Route::InPlace,
     {"t.txt"}},
    {"OtherUsersFileInStickyFolder",
     {{".", 'd', Owner::Other, 01777}, {"t.txt", 'f', Owner::Other, 0666, "old"}},
     "t.txt",
     Route::InPlace,
     {"t.txt"}},
    {"FileWithSecondHardLink",
     {{".", 'd', Owner::Saver, 0755},
      {"t.txt", 'f', Owner::Saver, 0644, "old"},
      {"other.txt", 'h', Owner::Saver, 0, "t.txt"}},
     "t.txt",
     Route::InPlace,
     {"t.txt", "other.txt"}},
    {"OtherUsersFileInWritableFolder",
     {{".", 'd', Owner::Saver, 0755}, {"t.txt", 'f', Owner::Other, 0666, "old text"}},
     "t.txt",
     Route::InPlace,
     {"t.txt"}},
    {"OwnFileOfAnotherGroup",
     {{".", 'd', Owner::Saver, 0755}, {"t.txt", 'f', Owner::SaverOtherGroup, 0640, "old"}},
     "t.txt",
     Route::InPlace,
     {"t.txt"}},
    {"LinkToFileInReadOnlyFolder",
     {{".", 'd', Owner::Saver, 0755},
      {"real", 'd', Owner::Saver, 0555},
      {"real/t.txt", 'f', Owner::Saver, 0600, "old"},
      {"link.txt", 'l', Owner::Saver, 0, "real/t.txt"}},
     "link.txt",
     Route::InPlace,
     {"real/t.txt"}},
    {"LinkInReadOnlyFolder",
     {{".", 'd', Owner::Saver, 0755},
      {"real", 'd', Owner::Saver, 0755},
      {"real/t.txt", 'f', Owner::Saver, 0640, "old"},
      {"links", 'd', Owner::Saver, 0555},
      {"links/t.txt", 'l', Owner::Saver, 0, "../real/t.txt"}},
     "links/t.txt",
     Route::Renamed,
     {"real/t.txt"}},
    {"OwnFileInOwnFolder",
     {{".", 'd', Owner::Saver, 0755}, {"t.txt", 'f', Owner::Saver, 0604, "a longer old text"}},
     "t.txt",
     Route::Renamed,
     {"t.txt"}},
    {"SizeLimitWhileWritingInPlace",
     {{".", 'd', Owner::Saver, 0555}, {"t.txt", 'f', Owner::Saver, 0644, "old content"}},
     "t.txt",
     Route::InPlace,
     {},
     "Stream write error",
     std::string(10'000, 'n'),
     4096},
    {"UnwritableFile",
     {{".", 'd', Owner::Saver, 0755}, {"t.txt", 'f', Owner::Saver, 0444, "old"}},
     "t.txt",
     Route::InPlace,
     {},
     kDenied},
    {"NewFileInReadOnlyFolder",
     {{".", 'd', Owner::Saver, 0555}},
     "new.txt",
     Route::Renamed,
     {},
     kDenied},
    {"FileWithAclAndUserAttribute",
     {{".", 'd', Owner::Saver, 0755}, {"t.txt", 'f', Owner::Saver, 0640, "old", true}},
     "t.txt",
     Route::Renamed,
     {"t.txt"}},
    {"LinkedFileWithAclAndUserAttribute",
     {{".", 'd', Owner::Saver, 0755},
      {"t.txt", 'f', Owner::Saver, 0640, "old", true},
      {"other.txt", 'h', Owner::Saver, 0, "t.txt"}},
     "t.txt",
     Route::InPlace,
     {"t.txt", "other.txt"}},
    {"NoPlaceForACopyOfTheOldBytes",
     {{".", 'd', Owner::Saver, 0555}, {"t.txt", 'f', Owner::Saver, 0644, "old"}},
     "t.txt",
     Route::InPlace,
     {},
     "文件“%s”未改动：无法先为原内容留一份副本（Permission denied）",
     "new",
     RLIM_INFINITY,
     false},
};

// The ACL that gives the other user read access, as the system stores it: a version, then
// entries of tag, permissions and id.
std::string AclReadableBy(uid_t user) {
    std::string acl;
    const auto add = [&](auto value) {
        acl.append(reinterpret_cast<const char*>(&value), sizeof value);
    };
    add(std::uint32_t{2});
    const std::uint32_t none = ~0u;
    for (const auto& [tag, permissions, id] : {std::tuple{0x01, 6, none},
                                               {0x02, 4, user},
                                               {0x04, 4, none},
                                               {0x10, 4, none},
                                               {0x20, 0, none}}) {
        add(static_cast<std::uint16_t>(tag));
        add(static_cast<std::uint16_t>(permissions));
        add(static_cast<std::uint32_t>(id));
    }
    return acl;
}

// Every extended attribute of the file, by name.
std::map<std::string, std::string> AttributesOf(const fs::path& path) {
    std::map<std::string, std::string> attributes;
    char names[4096];
    const ssize_t size = ::llistxattr(path.c_str(), names, sizeof names);
    for (ssize_t at = 0; at < size; at += std::strlen(names + at) + 1) {
        char value[4096];
        const ssize_t length = ::lgetxattr(path.c_str(), names + at, value, sizeof value);
        attributes[names + at] =
            std::string(value, static_cast<std::size_t>(std::max<ssize_t>(length, 0)));
    }
    return attributes;
}

class SaveAsUser : public ::testing::TestWithParam<SaveCase> {
protected:
    void SetUp() override {
        const bool needsRoot = std::ranges::any_of(
            GetParam().nodes, [](const Node& node) { return node.owner != Owner::Saver; });
        if (needsRoot && !root)
            GTEST_SKIP() << "only root can make a file of another user or group";
        // A freshly unpacked build root can leave "/" closed to all but root, which no real
        // system does: the saver reaches its state folder and /proc by absolute paths.
        struct stat top {};
        if (root && ::stat("/", &top) == 0 && !(top.st_mode & S_IXOTH))
            ::chmod("/", (top.st_mode & 07777) | S_IXOTH);
        char pattern[] = "/tmp/save_as_user_XXXXXX";
        base = ::mkdtemp(pattern);
        ::chmod(base.c_str(), 0755); // the saver must reach the row's folder
        dir = base / "case";
        state = base / "state";
        fs::create_directory(state);
        ASSERT_EQ(::chown(state.c_str(), saver, saverGroup), 0);
        ::chmod(state.c_str(), 0700);
        Make(GetParam().nodes);
    }
    void TearDown() override {
        if (base.empty())
            return;
        // Without root, a read-only folder of our own must open up before it can be removed.
        for (const auto& entry : fs::recursive_directory_iterator(base))
            if (entry.is_directory() && !entry.is_symlink())
                fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(base);
    }

    // Made in order, then given owners and modes in reverse, so that a folder is closed only
    // once its content is there.
    void Make(const std::vector<Node>& nodes) const {
        for (const Node& node : nodes) {
            const fs::path path = PathOf(node.name);
            if (node.kind == 'd')
                fs::create_directory(path);
            else if (node.kind == 'f')
                std::ofstream(path, std::ios::binary) << node.text;
            else if (node.kind == 'h')
                fs::create_hard_link(dir / node.text, path);
            else
                fs::create_symlink(node.text, path);
        }
        for (auto node = nodes.rbegin(); node != nodes.rend(); ++node) {
            const fs::path path = PathOf(node->name);
            if (root) {
                ASSERT_EQ(::lchown(path.c_str(), UserOf(node->owner), GroupOf(node->owner)), 0);
            }
            if (node->kind == 'd' || node->kind == 'f') {
                ASSERT_EQ(::chmod(path.c_str(), node->mode), 0);
            }
            if (node->attributes) {
                const std::string acl = AclReadableBy(kOther);
                ASSERT_EQ(
                    ::setxattr(path.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0),
                    0);
                ASSERT_EQ(::setxattr(path.c_str(), "user.note", "kept", 4, 0), 0);
            }
        }
    }

    fs::path PathOf(const std::string& name) const { return name == "." ? dir : dir / name; }
    uid_t UserOf(Owner owner) const { return owner == Owner::Other ? kOther : saver; }
    gid_t GroupOf(Owner owner) const { return owner == Owner::Saver ? saverGroup : kOther; }

    // Saves in a child process as the saver; the error message, or "" when it saved.
    std::string SaveAsSaver(const SaveCase& c) const {
        int channel[2];
        if (::pipe(channel) != 0)
            return "(no pipe)";
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(channel[0]);
            _exit(SaveInChild(c, channel[1]));
        }
        ::close(channel[1]);
        std::string message;
        char buffer[256];
        for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;)
            message.append(buffer, static_cast<std::size_t>(got));
        ::close(channel[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) > 1)
            return "(the save ended abnormally: " + std::to_string(status) + ") " + message;
        return message;
    }

    // Gives up root as setpriv --reuid --regid --clear-groups does, then saves. It starts in the
    // row's folder and names the target from there, so the saver need not be let through every
    // folder above it (a fresh container's root folder may be closed to all but root).
    int SaveInChild(const SaveCase& c, int report) const {
        if (::chdir(dir.c_str()) != 0)
            return 2;
        // No state folder where a path goes through a file.
        ::setenv("XDG_STATE_HOME", c.stateFolder ? state.c_str() : "/dev/null/state", 1);
        if (root && (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
                     ::setresuid(kNobody, kNobody, kNobody) != 0))
            return 2;
        const rlimit limit{c.sizeLimit, c.sizeLimit};
        if (c.sizeLimit != RLIM_INFINITY && ::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 2;
        std::signal(SIGXFSZ, SIG_IGN);
        try {
            textfile::WriteFile(c.target, c.bytes);
            return 0;
        } catch (const AppError& e) {
            const std::string_view message = e.what();
            return ::write(report, message.data(), message.size()) >= 0 ? 1 : 2;
        }
    }

    // Every path under the row's folder.
    Lines Tree() const {
        Lines names;
        for (const auto& entry : fs::recursive_directory_iterator(dir))
            names.push_back(entry.path().lexically_relative(dir));
        std::sort(names.begin(), names.end());
        return names;
    }

    static ino_t InodeOf(const fs::path& path) {
        struct stat status {};
        return ::stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
    }

    const bool root = ::geteuid() == 0;
    const uid_t saver = root ? kNobody : ::geteuid();
    const gid_t saverGroup = root ? kNobody : ::getegid();
    fs::path base;
    fs::path dir;
    fs::path state;
};

TEST_P(SaveAsUser, SavesWhereTheUserMayWriteAndLosesNothing) {
    const SaveCase& c = GetParam();
    const fs::path target = dir / c.target;
    const ino_t before = InodeOf(target);
    Lines expectedTree;
    for (const Node& node : c.nodes)
        if (node.name != ".")
            expectedTree.push_back(node.name);
    std::sort(expectedTree.begin(), expectedTree.end());

    std::string expectedError = c.error;
    if (const std::size_t at = expectedError.find("%s"); at != std::string::npos)
        expectedError.replace(at, 2, target.string());
    EXPECT_EQ(SaveAsSaver(c), expectedError);

    if (before != 0) {
        EXPECT_EQ(InodeOf(target) == before, c.route == Route::InPlace);
    }
    EXPECT_EQ(Tree(), expectedTree); // no file left behind
    EXPECT_TRUE(!fs::exists(state / "movarin-sql") || fs::is_empty(state / "movarin-sql"));
    for (const Node& node : c.nodes) {
        SCOPED_TRACE(node.name);
        struct stat status {};
        ASSERT_EQ(::lstat(PathOf(node.name).c_str(), &status), 0);
        EXPECT_EQ(status.st_uid, UserOf(node.owner));
        EXPECT_EQ(status.st_gid, GroupOf(node.owner));
        if (node.kind == 'l') {
            ASSERT_TRUE(S_ISLNK(status.st_mode));
            EXPECT_EQ(fs::read_symlink(dir / node.name), node.text);
            continue;
        }
        if (node.kind == 'd')
            continue;
        const std::string& file = node.kind == 'h' ? node.text : node.name;
        const Node& original = *std::ranges::find(c.nodes, file, &Node::name);
        EXPECT_EQ(status.st_mode & 07777, original.mode);
        EXPECT_EQ(status.st_nlink, 1 + std::ranges::count_if(c.nodes, [&](const Node& link) {
                                       return link.kind == 'h' && link.text == file;
                                   }));
        if (original.attributes) {
            const std::map<std::string, std::string> expected{
                {"system.posix_acl_access", AclReadableBy(kOther)}, {"user.note", "kept"}};
            EXPECT_EQ(AttributesOf(dir / node.name), expected);
        }
        const bool saved = std::ranges::find(c.saved, node.name) != c.saved.end();
        EXPECT_EQ(ReadBytes(dir / node.name), saved ? c.bytes : original.text);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, SaveAsUser, ::testing::ValuesIn(kSaveCases),
                         [](const auto& info) { return std::string(info.param.name); });

// No other user may read it and no name in the temporary folder points to it, so that nothing
// stays there however the program ends.
TEST(ScratchFile, HasNoNameAndOnlyTheUserMayReadIt) {
    const ScratchFolder scratch("scratch_file");
    fs::path first;
    {
        const textfile::ScratchFile file(Pieces({"a\r", "\nb"}));
        const textfile::ScratchFile other(Pieces({}));
        first = file.Path();
        EXPECT_NE(first, other.Path());
        EXPECT_EQ(ReadBytes(first), "a\r\nb");
        struct stat status {};
        ASSERT_EQ(::stat(first.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0600u);
        EXPECT_TRUE(fs::is_empty(scratch.Path() / "tmp"));
    }
    EXPECT_FALSE(fs::exists(first));
}

} // namespace
