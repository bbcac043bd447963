#include "TextFile.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "AppError.h"
#include "Ascii.h"

namespace textfile {

namespace {

constexpr char kEndOfText = 26;
constexpr std::size_t kChunkSize = 1 << 20;
constexpr const char* kCannotCreate = "Cannot create file";
constexpr const char* kWriteError = "Stream write error";

// Closes the descriptor on every way out.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return fd_; }
    // Closes now; false when closing reports that written data was lost.
    bool Close() { return ::close(std::exchange(fd_, -1)) == 0; }

private:
    int fd_;
};

// Removes a file this module created, unless it was kept.
class CreatedFile {
public:
    explicit CreatedFile(const std::filesystem::path& path) : path_(path) {}
    ~CreatedFile() {
        if (!kept_)
            ::unlink(path_.c_str());
    }
    CreatedFile(const CreatedFile&) = delete;
    CreatedFile& operator=(const CreatedFile&) = delete;
    void Keep() { kept_ = true; }

private:
    const std::filesystem::path& path_;
    bool kept_ = false;
};

bool IsSpecial(char c) {
    return c == '\0' || c == '\n' || c == '\r' || c == kEndOfText;
}

// The first NUL, LF, CR or byte 26 from text[from], or the end. Eight bytes at a time, passing
// over every word that has no byte below 27.
std::size_t FindSpecial(std::string_view text, std::size_t from) {
    return ascii::FindStop(
        text.data(), from, text.size(),
        [](std::uint64_t word) { return ascii::BytesBelow(word, kEndOfText + 1); },
        [](unsigned char b) { return IsSpecial(static_cast<char>(b)); });
}

[[noreturn]] void ThrowLoadError(int error, const std::filesystem::path& path) {
    throw AppError(LoadErrorMessage(error, path));
}

// A file of a new name in folder, created exclusively, so that no existing file is touched.
// The descriptor, or -1 with errno set.
int CreateNewFile(const std::filesystem::path& folder, std::filesystem::path& created) {
    static std::mt19937_64 random{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[32];
        std::snprintf(name, sizeof name, ".movarin-%016llx.tmp",
                      static_cast<unsigned long long>(random()));
        created = folder / name;
        const int fd = ::open(created.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Hands out bytes in one piece.
ByteSource AllAtOnce(std::string_view bytes) {
    return [bytes]() mutable { return std::exchange(bytes, {}); };
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool WriteAll(int fd, const ByteSource& bytes) {
    for (std::string_view piece = bytes(); !piece.empty(); piece = bytes())
        if (!WriteAll(fd, piece))
            return false;
    return true;
}

std::filesystem::path FollowLinks(std::filesystem::path path) {
    std::error_code error;
    for (int hops = 0; hops < 40 && std::filesystem::is_symlink(path, error); ++hops) {
        const std::filesystem::path target = std::filesystem::read_symlink(path, error);
        if (error)
            break;
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return path;
}

// A device or a pipe has no content to lose and cannot be replaced: it is written directly.
void WriteDevice(FileDescriptor& device, const ByteSource& bytes) {
    if (!WriteAll(device.Get(), bytes) || !device.Close())
        throw AppError(kWriteError);
}

// Writes every byte and flushes them to the disk.
bool WriteDurably(FileDescriptor& file, const ByteSource& bytes) {
    return WriteAll(file.Get(), bytes) && ::fsync(file.Get()) == 0 && file.Close();
}

// A rename is on the disk only once its folder is; a folder that cannot be flushed (or opened)
// has done what it can.
void SyncFolder(const std::filesystem::path& folder) {
    const FileDescriptor directory(
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.Get() >= 0)
        ::fsync(directory.Get());
}

bool SameOwner(const struct stat& a, const struct stat& b) {
    return a.st_uid == b.st_uid && a.st_gid == b.st_gid;
}

// A new file beside the target that takes the target's place once every byte is on the disk, so
// that a crash leaves the old file or the new one, never a part of either.
class Replacement {
public:
    explicit Replacement(const std::filesystem::path& target)
        : target_(target), file_(CreateNewFile(target.parent_path(), path_)),
          error_(file_.Get() < 0 ? errno : 0), created_(path_) {
        if (file_.Get() < 0)
            created_.Keep(); // nothing was made
    }
    // 0, or the errno of making the file.
    int Error() const { return error_; }

    // Gives the new file the old one's owner, group and mode; false when it cannot keep all
    // three (only root may give a file away, or a group its user is not in).
    bool TakeOver(const struct stat& old) {
        struct stat made {};
        if (::fstat(file_.Get(), &made) != 0)
            return false;
        if (!SameOwner(made, old) && ::fchown(file_.Get(), old.st_uid, old.st_gid) != 0)
            return false;
        return ::fchmod(file_.Get(), old.st_mode & 07777) == 0 &&
               ::fstat(file_.Get(), &made) == 0 && SameOwner(made, old) &&
               (made.st_mode & 07777) == (old.st_mode & 07777);
    }

    // Throws "Stream write error", or "Cannot create file" for shownPath when the rename fails.
    void Commit(const std::filesystem::path& shownPath, const ByteSource& bytes) {
        if (!WriteDurably(file_, bytes))
            throw AppError(kWriteError);
        if (::rename(path_.c_str(), target_.c_str()) != 0)
            ThrowFileError(kCannotCreate, shownPath, errno);
        created_.Keep();
        SyncFolder(target_.parent_path());
    }

private:
    const std::filesystem::path& target_;
    std::filesystem::path path_;
    FileDescriptor file_;
    int error_;
    CreatedFile created_;
};

void WriteNewFile(const std::filesystem::path& path, const std::filesystem::path& real,
                  const ByteSource& bytes) {
    Replacement replacement(real);
    if (replacement.Error() != 0)
        ThrowFileError(kCannotCreate, path, replacement.Error());
    replacement.Commit(path, bytes);
}

// False, with nothing written, when no file can be made beside real or it cannot keep old's
// owner, group and mode.
bool ReplaceKeepingOwnership(const std::filesystem::path& path, const std::filesystem::path& real,
                             const struct stat& old, const ByteSource& bytes) {
    Replacement replacement(real);
    if (replacement.Error() != 0 || !replacement.TakeOver(old))
        return false;
    replacement.Commit(path, bytes);
    return true;
}

// Hands the file's bytes to onChunk a chunk at a time, until the end or until onChunk returns
// false; false, with errno set, on a read error.
template <typename OnChunk> bool ReadChunks(int fd, OnChunk onChunk) {
    const std::unique_ptr<char[]> buffer(new char[kChunkSize]);
    for (;;) {
        const ssize_t got = ::read(fd, buffer.get(), kChunkSize);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return got == 0;
        if (!onChunk(std::string_view(buffer.get(), static_cast<std::size_t>(got))))
            return true;
    }
}

bool ReadAll(int fd, std::string& bytes) {
    return ReadChunks(fd, [&](std::string_view chunk) {
        bytes.append(chunk);
        return true;
    });
}

// Makes the file hold exactly bytes from its start, and flushes it.
bool Overwrite(int fd, const ByteSource& bytes) {
    if (::lseek(fd, 0, SEEK_SET) != 0 || !WriteAll(fd, bytes))
        return false;
    const off_t end = ::lseek(fd, 0, SEEK_CUR);
    return end >= 0 && ::ftruncate(fd, end) == 0 && ::fsync(fd) == 0;
}

// Writes the file where it stands, so that its links, owner, group and mode stay as they are.
// The old bytes are kept until the new ones are all written and flushed; on a failure they are
// put back. Overwriting starts over the old bytes' own blocks, so putting them back needs no
// more room than they had.
void RewriteInPlace(const std::filesystem::path& path, const std::filesystem::path& real,
                    const ByteSource& bytes) {
    FileDescriptor file(::open(real.c_str(), O_RDWR | O_CLOEXEC));
    std::string old;
    if (file.Get() < 0 || !ReadAll(file.Get(), old))
        ThrowFileError(kCannotCreate, path, errno);
    if (!Overwrite(file.Get(), bytes)) {
        Overwrite(file.Get(), AllAtOnce(old));
        throw AppError(kWriteError);
    }
}

std::string ErrorDescription(int error) {
    std::string description = std::strerror(error);
    while (!description.empty() &&
           (static_cast<unsigned char>(description.back()) <= 0x20 || description.back() == '.'))
        description.pop_back();
    return description;
}

} // namespace

LineSplitter::LineSplitter(LinePartHandler onPart) : onPart_(std::move(onPart)) {}

void LineSplitter::Feed(std::string_view chunk) {
    std::size_t i = 0;
    while (i < chunk.size() && state_ != State::Ended)
        i = state_ == State::InLine ? FeedLine(chunk, i) : SkipRest(chunk, i);
    // The view must not outlive its chunk.
    if (!held_.empty())
        onPart_(std::exchange(held_, {}), false);
}

void LineSplitter::Finish() {
    if (state_ == State::InLine && lineBegun_)
        EndLine();
}

std::size_t LineSplitter::FeedLine(std::string_view chunk, std::size_t from) {
    for (std::size_t i = from;;) {
        const std::size_t special = FindSpecial(chunk, i);
        if (!cut_)
            Keep(chunk.substr(i, special - i));
        if (special == chunk.size()) {
            lineBegun_ = lineBegun_ || special > from;
            return special;
        }
        switch (chunk[special]) {
        case '\n':
            EndLine();
            return special + 1;
        case kEndOfText:
            if (!lineBegun_ && special == from) {
                state_ = State::Ended;
                return chunk.size();
            }
            EndLine();
            state_ = State::SkippingRest;
            return special + 1;
        case '\0':
            cut_ = true;
            break;
        default: // a CR is dropped
            break;
        }
        i = special + 1;
    }
}

std::size_t LineSplitter::SkipRest(std::string_view chunk, std::size_t from) {
    const std::size_t stop = chunk.find_first_of("\n\x1A", from);
    if (stop == std::string_view::npos)
        return chunk.size();
    state_ = chunk[stop] == '\n' ? State::InLine : State::Ended;
    return stop + 1;
}

void LineSplitter::Keep(std::string_view bytes) {
    if (bytes.empty())
        return;
    if (!held_.empty())
        onPart_(held_, false);
    held_ = bytes;
}

void LineSplitter::EndLine() {
    onPart_(std::exchange(held_, {}), true);
    lineBegun_ = false;
    cut_ = false;
}

void ReadLines(const std::filesystem::path& path, const LinePartHandler& onPart) {
    // Non-blocking, so that a pipe given as the file cannot hang the program before it is refused.
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.Get() < 0)
        ThrowLoadError(errno, path);
    struct stat status {};
    if (::fstat(file.Get(), &status) != 0)
        ThrowLoadError(errno, path);
    if (!S_ISREG(status.st_mode))
        ThrowLoadError(S_ISDIR(status.st_mode) ? EISDIR : EACCES, path);
    LineSplitter lines(onPart);
    const bool read = ReadChunks(file.Get(), [&](std::string_view chunk) {
        lines.Feed(chunk);
        return !lines.Ended();
    });
    if (!read)
        ThrowLoadError(errno, path);
    lines.Finish();
}

std::string ReadWholeFile(const std::filesystem::path& path) {
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    std::string bytes;
    struct stat status {};
    if (file.Get() >= 0 && ::fstat(file.Get(), &status) == 0 && S_ISREG(status.st_mode))
        bytes.reserve(static_cast<std::size_t>(status.st_size));
    if (file.Get() < 0 || !ReadAll(file.Get(), bytes))
        ThrowFileError("Cannot open file", path, errno);
    return bytes;
}

std::string LoadErrorMessage(int error, const std::filesystem::path& path) {
    switch (error) {
    case ENOENT: {
        std::error_code ignored;
        const std::filesystem::path folder = path.parent_path();
        return std::filesystem::is_directory(folder.empty() ? "." : folder, ignored)
                   ? "File not found"
                   : "Invalid filename";
    }
    case ENOTDIR:
        return "Invalid filename";
    case EMFILE:
    case ENFILE:
        return "Too many open files";
    case EACCES:
    case EPERM:
    case EISDIR:
        return "File access denied";
    default:
        return "I/O error " + std::to_string(error);
    }
}

// The new bytes go to a new file that is renamed over the old one where that is safe. The file is
// written in place where a rename would lose something: when no file can be made beside it, when
// it has further links, or when the new file could not keep its owner, group and mode.
void WriteFile(const std::filesystem::path& path, const ByteSource& bytes) {
    const std::filesystem::path real = FollowLinks(path);
    // Opening for writing is the test of whether this user may replace the file at all.
    FileDescriptor existing(::open(real.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
    if (existing.Get() < 0 && errno != ENOENT)
        ThrowFileError(kCannotCreate, path, errno);
    if (existing.Get() < 0)
        return WriteNewFile(path, real, bytes);
    struct stat old {};
    if (::fstat(existing.Get(), &old) != 0)
        ThrowFileError(kCannotCreate, path, errno);
    if (!S_ISREG(old.st_mode))
        return WriteDevice(existing, bytes);
    if (old.st_nlink == 1 && ReplaceKeepingOwnership(path, real, old, bytes))
        return;
    RewriteInPlace(path, real, bytes);
}

void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
    WriteFile(path, AllAtOnce(bytes));
}

ScratchFile::ScratchFile(const ByteSource& bytes) {
    std::error_code error;
    std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error)
        folder = "/tmp";
    FileDescriptor file(CreateNewFile(folder, path_));
    if (file.Get() < 0)
        ThrowFileError(kCannotCreate, path_, errno);
    CreatedFile created(path_);
    if (!WriteAll(file.Get(), bytes) || !file.Close())
        throw AppError(kWriteError);
    created.Keep();
}

ScratchFile::~ScratchFile() {
    ::unlink(path_.c_str());
}

void ThrowFileError(const char* what, const std::filesystem::path& path, int error) {
    std::error_code ignored;
    const std::filesystem::path absolute =
        std::filesystem::absolute(path, ignored).lexically_normal();
    throw AppError(std::string(what) + " \"" + (absolute.empty() ? path : absolute).string() +
                   "\". " + ErrorDescription(error));
}

} // namespace textfile
