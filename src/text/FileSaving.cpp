// Writing a file so that no failure and no crash costs its old content.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "AppError.h"
#include "FileDescriptor.h"
#include "TextFile.h"

namespace textfile {

namespace {

namespace fs = std::filesystem;

constexpr const char* kCannotCreate = "Cannot create file";
constexpr const char* kWriteError = "Stream write error";
// Names this module gives files of its own: new bytes on their way to their name, and the old
// bytes of a file being rewritten in place.
constexpr std::string_view kOwnPrefix = ".movarin-";
constexpr std::string_view kNewSuffix = ".new";
constexpr std::string_view kOldSuffix = ".old";
constexpr std::size_t kPieceSize = 1 << 20;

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

// Writes all of from's bytes where to stands; false on a read or write error.
bool CopyContent(int from, int to) {
    const std::unique_ptr<char[]> buffer(new char[kPieceSize]);
    for (off_t at = 0;;) {
        const ssize_t got = ::pread(from, buffer.get(), kPieceSize, at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return got == 0;
        if (!WriteAll(to, std::string_view(buffer.get(), static_cast<std::size_t>(got))))
            return false;
        at += got;
    }
}

// Whether both files hold the same bytes; false on a read error.
bool SameContent(int a, int b) {
    const std::unique_ptr<char[]> bytesOfA(new char[kPieceSize]);
    const std::unique_ptr<char[]> bytesOfB(new char[kPieceSize]);
    for (off_t at = 0;;) {
        const ssize_t gotA = ::pread(a, bytesOfA.get(), kPieceSize, at);
        const ssize_t gotB = ::pread(b, bytesOfB.get(), kPieceSize, at);
        if (gotA < 0 || gotA != gotB ||
            std::memcmp(bytesOfA.get(), bytesOfB.get(), static_cast<std::size_t>(gotA)) != 0)
            return false;
        if (gotA == 0)
            return true;
        at += gotA;
    }
}

// Makes the file hold exactly what write puts there from its start, and flushes it.
template <typename Write> bool Overwrite(int fd, Write write) {
    if (::lseek(fd, 0, SEEK_SET) != 0 || !write(fd))
        return false;
    const off_t end = ::lseek(fd, 0, SEEK_CUR);
    return end >= 0 && ::ftruncate(fd, end) == 0 && ::fsync(fd) == 0;
}

fs::path FollowLinks(fs::path path) {
    std::error_code error;
    for (int hops = 0; hops < 40 && fs::is_symlink(path, error); ++hops) {
        const fs::path target = fs::read_symlink(path, error);
        if (error)
            break;
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return path;
}

fs::path FolderOf(const fs::path& path) {
    return path.has_parent_path() ? path.parent_path() : fs::path(".");
}

// A name is on the disk only once its folder is; a folder that cannot be flushed (or opened)
// has done what it can.
void SyncFolder(const fs::path& folder) {
    const FileDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.Get() >= 0)
        ::fsync(directory.Get());
}

// Held by the process that made one of this module's files for as long as it works with it, and
// released by the system however the process ends: a file whose lock can be taken is a leftover.
bool Lock(int fd) {
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}

// Makes a file of a new name in folder; the descriptor, or -1 with errno set.
template <typename Make> int UnderNewName(const fs::path& folder, fs::path& made, Make make) {
    static std::mt19937_64 random{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[40];
        std::snprintf(name, sizeof name, "%s%016llx%s", kOwnPrefix.data(),
                      static_cast<unsigned long long>(random()), kNewSuffix.data());
        made = folder / name;
        const int result = make(made);
        if (result >= 0 || errno != EEXIST)
            return result;
    }
    return -1;
}

int CreateNamed(const fs::path& folder, fs::path& made) {
    return UnderNewName(folder, made, [](const fs::path& path) {
        return ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    });
}

bool IsLeftoverName(std::string_view name) {
    return name.starts_with(kOwnPrefix) && name.ends_with(kNewSuffix);
}

// Removes the files of new bytes that a program which died while saving left in folder.
void RemoveLeftovers(const fs::path& folder) {
    const std::unique_ptr<DIR, int (*)(DIR*)> entries(::opendir(folder.c_str()), ::closedir);
    if (!entries)
        return;
    while (const dirent* entry = ::readdir(entries.get())) {
        if (!IsLeftoverName(entry->d_name))
            continue;
        const FileDescriptor file(::openat(::dirfd(entries.get()), entry->d_name,
                                           O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat status {};
        if (file.Get() >= 0 && ::fstat(file.Get(), &status) == 0 && S_ISREG(status.st_mode) &&
            Lock(file.Get()))
            ::unlinkat(::dirfd(entries.get()), entry->d_name, 0);
    }
}

// A file of new bytes in folder that no name points to and only this user may read; where the
// file system has no such files, a named one. Either may get a name before it is in place: such
// names left by a program that died meanwhile go first. -1 with errno set when no file can be
// made.
int CreateUnnamed(const fs::path& folder, fs::path& named) {
    RemoveLeftovers(folder);
    int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL))
        fd = CreateNamed(folder, named);
    if (fd >= 0)
        Lock(fd);
    return fd;
}

// The names of the file's extended attributes, each ended by a NUL; nothing on an error.
std::optional<std::string> AttributeNames(int fd) {
    for (;;) {
        const ssize_t size = ::flistxattr(fd, nullptr, 0);
        if (size < 0)
            return errno == ENOTSUP ? std::optional<std::string>("") : std::nullopt;
        std::string names(static_cast<std::size_t>(size), '\0');
        const ssize_t got = ::flistxattr(fd, names.data(), names.size());
        if (got >= 0)
            return names.substr(0, static_cast<std::size_t>(got));
        if (errno != ERANGE)
            return std::nullopt;
    }
}

std::optional<std::string> AttributeValue(int fd, const char* name) {
    for (;;) {
        const ssize_t size = ::fgetxattr(fd, name, nullptr, 0);
        if (size < 0)
            return std::nullopt;
        std::string value(static_cast<std::size_t>(size), '\0');
        const ssize_t got = ::fgetxattr(fd, name, value.data(), value.size());
        if (got >= 0)
            return value.substr(0, static_cast<std::size_t>(got));
        if (errno != ERANGE)
            return std::nullopt;
    }
}

template <typename OnName> bool ForEachName(const std::string& names, OnName onName) {
    for (std::size_t at = 0; at < names.size(); at = names.find('\0', at) + 1)
        if (!onName(names.c_str() + at))
            return false;
    return true;
}

// Gives to exactly from's extended attributes, its access control list among them; false when
// that cannot be done.
bool CopyAttributes(int from, int to) {
    const std::optional<std::string> wanted = AttributeNames(from);
    const std::optional<std::string> inherited = AttributeNames(to); // from the folder's defaults
    if (!wanted || !inherited)
        return false;
    const auto isWanted = [&](const char* name) {
        return wanted->find(std::string(name) + '\0') == 0 ||
               wanted->find('\0' + std::string(name) + '\0') != std::string::npos;
    };
    return ForEachName(
               *inherited,
               [&](const char* name) { return isWanted(name) || ::fremovexattr(to, name) == 0; }) &&
           ForEachName(*wanted, [&](const char* name) {
               const std::optional<std::string> value = AttributeValue(from, name);
               return value && ::fsetxattr(to, name, value->data(), value->size(), 0) == 0;
           });
}

bool SameOwner(const struct stat& a, const struct stat& b) {
    return a.st_uid == b.st_uid && a.st_gid == b.st_gid;
}

mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// New bytes in a file of their own beside the target, which gets the target's name only once
// every byte is on the disk, so that a crash leaves the old file or the new one.
class NewFile {
public:
    explicit NewFile(const fs::path& folder)
        : folder_(folder), file_(CreateUnnamed(folder, named_)),
          error_(file_.Get() < 0 ? errno : 0) {}
    ~NewFile() {
        if (!named_.empty())
            ::unlink(named_.c_str());
    }
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    // 0, or the errno of making the file.
    int Error() const { return error_; }

    int Get() const { return file_.Get(); }

    bool Write(const ByteSource& bytes) {
        written_ = true;
        return WriteAll(file_.Get(), bytes) && ::fsync(file_.Get()) == 0;
    }
    // Write was called: the bytes handed out are in the file, and only there.
    bool Written() const { return written_; }
    bool CopyFrom(int fd) { return CopyContent(fd, file_.Get()) && ::fsync(file_.Get()) == 0; }

    // Gives the new file the old one's owner, group, extended attributes and mode; false when it
    // cannot keep them all (only root may give a file away, or a group its user is not in).
    bool TakeOver(int oldFile, const struct stat& old) {
        struct stat made {};
        if (::fstat(file_.Get(), &made) != 0)
            return false;
        if (!SameOwner(made, old) && ::fchown(file_.Get(), old.st_uid, old.st_gid) != 0)
            return false;
        return CopyAttributes(oldFile, file_.Get()) &&
               ::fchmod(file_.Get(), old.st_mode & 07777) == 0 &&
               ::fstat(file_.Get(), &made) == 0 && SameOwner(made, old) &&
               (made.st_mode & 07777) == (old.st_mode & 07777);
    }

    // Gives a file that is new the mode a file created by this user gets.
    bool TakeNewFileMode() { return ::fchmod(file_.Get(), NewFileMode()) == 0; }

    // Gives the file the name target, which must not exist; 0 or the errno.
    int Create(const fs::path& target) {
        if (!named_.empty())
            return Rename(target);
        const int error = Link(target);
        if (error == 0)
            SyncFolder(folder_);
        return error;
    }

    // Puts the file in target's place; 0 or the errno.
    int Replace(const fs::path& target) {
        const auto link = [this](const fs::path& name) {
            errno = Link(name);
            return errno == 0 ? 0 : -1;
        };
        if (named_.empty() && UnderNewName(folder_, named_, link) < 0) {
            const int error = errno;
            named_.clear();
            return error;
        }
        return Rename(target);
    }

private:
    int Link(const fs::path& name) const {
        const std::string self = "/proc/self/fd/" + std::to_string(file_.Get());
        return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0
                   ? 0
                   : errno;
    }
    int Rename(const fs::path& target) {
        if (::rename(named_.c_str(), target.c_str()) != 0)
            return errno;
        named_.clear();
        SyncFolder(folder_);
        return 0;
    }

    fs::path folder_;
    fs::path named_; // the name it has while it is not yet in place
    FileDescriptor file_;
    int error_;
    bool written_ = false;
};

void WriteNewFile(const fs::path& path, const fs::path& real, const ByteSource& bytes) {
    NewFile made(FolderOf(real));
    if (made.Error() != 0)
        ThrowFileError(kCannotCreate, path, made.Error());
    if (!made.Write(bytes) || !made.TakeNewFileMode())
        throw AppError(kWriteError);
    if (const int error = made.Create(real))
        ThrowFileError(kCannotCreate, path, error);
}

// The reasons for which the rename path is left for writing in place: the folder refuses a new
// file, or the target refuses to be renamed over (a file mounted on its own).
bool CanWriteInPlaceInstead(int error) {
    return error == EACCES || error == EPERM || error == EBUSY;
}

// Puts the new bytes in a new file in real's place. False, with real unchanged, when the file is
// better written in place: no file can be made beside real, the new file cannot keep what the old
// one has, or real cannot be renamed over (the new bytes are then in made).
bool Replace(const fs::path& path, const fs::path& real, NewFile& made, int oldFile,
             const struct stat& old, const ByteSource& bytes) {
    if (CanWriteInPlaceInstead(made.Error()))
        return false;
    if (made.Error() != 0)
        ThrowFileError(kCannotCreate, path, made.Error());
    if (!made.TakeOver(oldFile, old))
        return false;
    if (!made.Write(bytes))
        throw AppError(kWriteError);
    const int error = made.Replace(real);
    if (CanWriteInPlaceInstead(error))
        return false;
    if (error != 0)
        ThrowFileError(kCannotCreate, path, error);
    return true;
}

// The program's folder among the user's for what it keeps between runs ($XDG_STATE_HOME, or
// ~/.local/state); empty when there is none.
fs::path StateFolder() {
    const char* state = std::getenv("XDG_STATE_HOME");
    const char* home = std::getenv("HOME");
    if (state && state[0] == '/')
        return fs::path(state) / "movarin-sql";
    if (home && home[0] == '/')
        return fs::path(home) / ".local" / "state" / "movarin-sql";
    return {};
}

// Makes the folder, one that only the user may enter, where it does not exist.
void MakePrivateFolder(const fs::path& folder) {
    std::error_code ignored;
    fs::create_directories(folder.parent_path(), ignored);
    ::mkdir(folder.c_str(), 0700);
}

// The name of the copy of a file's old bytes: the file, and when it was made, so that a copy is
// never taken for that of a later file that has the same number. The file is found as statx
// finds it from folder and path.
std::string OldCopyName(int folder, const char* path, int flags) {
    struct statx status {};
    ::statx(folder, path, flags, STATX_INO | STATX_BTIME, &status);
    char name[96];
    std::snprintf(name, sizeof name, "%s%x-%x-%llx-%llx-%x%s", kOwnPrefix.data(),
                  status.stx_dev_major, status.stx_dev_minor,
                  static_cast<unsigned long long>(status.stx_ino),
                  static_cast<unsigned long long>(status.stx_btime.tv_sec),
                  status.stx_btime.tv_nsec, kOldSuffix.data());
    return name;
}

// Where a copy of a file's old bytes may stand: beside the file, else in the state folder.
std::vector<fs::path> OldCopyFolders(const fs::path& real) {
    std::vector<fs::path> folders{FolderOf(real)};
    if (fs::path state = StateFolder(); !state.empty())
        folders.push_back(std::move(state));
    return folders;
}

// A complete, flushed copy of a file's old bytes, held (locked) while the file is rewritten. It
// gets its name only once it is complete, so that a copy found by name is always whole.
class OldCopy {
public:
    OldCopy(int file, const fs::path& real) {
        const std::string name = OldCopyName(file, "", AT_EMPTY_PATH);
        for (const fs::path& folder : OldCopyFolders(real)) {
            if (folder != FolderOf(real))
                MakePrivateFolder(folder);
            path_ = folder / name;
            int error = TakeLeftover();
            if (error == ENOENT)
                error = Make(file, folder);
            if (error == 0) {
                error_ = 0;
                return;
            }
            if (error_ == 0)
                error_ = error;
        }
    }
    OldCopy(const OldCopy&) = delete;
    OldCopy& operator=(const OldCopy&) = delete;

    // 0, or why there was no room beside the file (the first place tried).
    int Error() const { return error_; }
    const fs::path& Path() const { return path_; }

    // Puts the old bytes back, or finds them still there.
    bool PutBack(int file) const {
        const int copy = made_ ? made_->Get() : leftover_.Get();
        return Overwrite(file, [copy](int fd) { return CopyContent(copy, fd); }) ||
               SameContent(copy, file);
    }
    void Remove() const {
        ::unlink(path_.c_str());
        SyncFolder(FolderOf(path_));
    }

private:
    // A copy left by a save that did not finish holds the old bytes, which the file may not.
    int TakeLeftover() {
        leftover_.Reset(::open(path_.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
        if (leftover_.Get() < 0)
            return errno;
        return Lock(leftover_.Get()) ? 0 : EBUSY;
    }
    int Make(int file, const fs::path& folder) {
        made_ = std::make_unique<NewFile>(folder);
        if (made_->Error() != 0)
            return made_->Error();
        if (!made_->CopyFrom(file))
            return errno;
        return made_->Create(path_);
    }

    fs::path path_;
    FileDescriptor leftover_;
    std::unique_ptr<NewFile> made_;
    int error_ = 0;
};

std::string UnchangedMessage(const fs::path& path, int error) {
    return "文件“" + ShownPath(path) + "”未改动：无法先为原内容留一份副本（" +
           ErrorDescription(error) + "）";
}

std::string KeptMessage(const fs::path& path, const fs::path& copy) {
    return "文件“" + ShownPath(path) + "”只写入了一部分：原内容完整地留在“" + ShownPath(copy) +
           "”，再次打开该文件时会自动恢复";
}

// Writes the file where it stands, so that its links, owner, group, mode and attributes stay as
// they are; its old bytes are copied first and put back when the new ones cannot be written.
// writeNew writes the new bytes where a descriptor stands.
void RewriteInPlace(const fs::path& path, const fs::path& real,
                    const std::function<bool(int)>& writeNew) {
    const FileDescriptor file(::open(real.c_str(), O_RDWR | O_CLOEXEC));
    if (file.Get() < 0)
        ThrowFileError(kCannotCreate, path, errno);
    const OldCopy copy(file.Get(), real);
    if (copy.Error() != 0)
        throw AppError(UnchangedMessage(path, copy.Error()));
    if (Overwrite(file.Get(), writeNew)) {
        copy.Remove();
        return;
    }
    if (!copy.PutBack(file.Get()))
        throw AppError(KeptMessage(path, copy.Path()));
    copy.Remove();
    throw AppError(kWriteError);
}

// A pipe whose reader has gone answers a write with EPIPE and the signal SIGPIPE, which would end
// the program: the signal is held back while writing, then taken off.
class BrokenPipeGuard {
public:
    BrokenPipeGuard() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        ::pthread_sigmask(SIG_BLOCK, &pipe_, &before_);
    }
    ~BrokenPipeGuard() {
        const timespec now{};
        while (::sigtimedwait(&pipe_, nullptr, &now) == SIGPIPE) {
        }
        ::pthread_sigmask(SIG_SETMASK, &before_, nullptr);
    }
    BrokenPipeGuard(const BrokenPipeGuard&) = delete;
    BrokenPipeGuard& operator=(const BrokenPipeGuard&) = delete;

private:
    sigset_t pipe_;
    sigset_t before_;
};

// A device or a pipe has no content to lose and cannot be replaced: it is written directly.
void WriteDevice(FileDescriptor& device, const ByteSource& bytes) {
    const BrokenPipeGuard guard;
    if (!WriteAll(device.Get(), bytes) || !device.Close())
        throw AppError(kWriteError);
}

} // namespace

// The new bytes go to a new file that is renamed over the old one where that keeps everything
// the old one has; otherwise they are written in place.
void WriteFile(const fs::path& path, const ByteSource& bytes) {
    const fs::path real = FollowLinks(path);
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
    const std::unique_ptr<NewFile> made =
        old.st_nlink == 1 ? std::make_unique<NewFile>(FolderOf(real)) : nullptr;
    if (made && Replace(path, real, *made, existing.Get(), old, bytes))
        return;
    existing.Close();
    // The new bytes went into the new file already when only the rename was refused.
    const bool written = made && made->Written();
    RewriteInPlace(path, real, [&](int fd) {
        return written ? CopyContent(made->Get(), fd) : WriteAll(fd, bytes);
    });
}

void WriteFile(const fs::path& path, std::string_view bytes) {
    WriteFile(path, AllAtOnce(bytes));
}

// The file is opened for writing only when there is a copy to put back, so that a load does not
// look like a change to those who watch the file.
bool UndoInterruptedSave(const fs::path& path) {
    const fs::path real = FollowLinks(path);
    struct stat status {};
    if (::stat(real.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    const std::string name = OldCopyName(AT_FDCWD, real.c_str(), 0);
    for (const fs::path& folder : OldCopyFolders(real)) {
        const fs::path copyPath = folder / name;
        const FileDescriptor copy(::open(copyPath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        if (copy.Get() < 0 || !Lock(copy.Get()))
            continue;
        const FileDescriptor file(::open(real.c_str(), O_RDWR | O_CLOEXEC));
        if (file.Get() < 0 ||
            !Overwrite(file.Get(), [&](int fd) { return CopyContent(copy.Get(), fd); }))
            return false;
        ::unlink(copyPath.c_str());
        SyncFolder(folder);
        return true;
    }
    return false;
}

ScratchFile::ScratchFile(const ByteSource& bytes) {
    std::error_code error;
    fs::path folder = fs::temp_directory_path(error);
    if (error)
        folder = "/tmp";
    fs::path named;
    fd_ = CreateUnnamed(folder, named);
    if (fd_ < 0)
        ThrowFileError(kCannotCreate, folder, errno);
    if (!named.empty())
        ::unlink(named.c_str());
    path_ = "/proc/self/fd/" + std::to_string(fd_);
    if (!WriteAll(fd_, bytes)) {
        ::close(fd_);
        throw AppError(kWriteError);
    }
}

ScratchFile::~ScratchFile() {
    ::close(fd_);
}

} // namespace textfile
