/*
 * Reads text files for the editor and builds the messages for file errors. ReadLines opens only
 * regular files, records their stamp and reads them in chunks of kChunkSize bytes. A first chunk
 * that starts with a UTF-16 byte-order mark sends the whole file through a Utf16FileReader; any
 * other file goes through LineSplitter, which hands line parts to onPart, true on the part that
 * ends a line. A LineSplitter needs Feed for each chunk in order and then one Finish. Failures
 * throw AppError, worded by LoadErrorMessage or ThrowFileError.
 */
#include "TextFile.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <utility>

#include "AppError.h"
#include "Ascii.h"
#include "CodePage.h"
#include "FileDescriptor.h"
#include "FileNames.h"

namespace textfile {

namespace {

constexpr char kEndOfText = 26;
// One megabyte per read, in a buffer that ReadChunks allocates once and reuses for every read.
constexpr std::size_t kChunkSize = 1 << 20;

bool IsSpecial(char c) {
    return c == '\0' || c == '\n' || c == '\r' || c == kEndOfText;
}

// The first NUL, LF, CR or byte 26 from text[from], or the end. Eight bytes at a time, passing
// over every word that has no byte below 27.
std::size_t FindSpecial(std::string_view text, std::size_t from) {
    // BytesBelow with kEndOfText + 1 finds words holding any byte below 27; only those words are
    // checked byte by byte with IsSpecial.
    return ascii::FindStop(
        text.data(), from, text.size(),
        [](std::uint64_t word) { return ascii::BytesBelow(word, kEndOfText + 1); },
        [](unsigned char b) { return IsSpecial(static_cast<char>(b)); });
}

[[noreturn]] void ThrowLoadError(int error, const std::filesystem::path& path) {
    throw AppError(LoadErrorMessage(error, path));
}

// Hands the file's bytes to onChunk a chunk at a time, until the end or until onChunk returns
// false; false, with errno set, on a read error.
template <typename OnChunk> bool ReadChunks(int fd, OnChunk onChunk) {
    const std::unique_ptr<char[]> buffer(new char[kChunkSize]);
    for (;;) {
        const ssize_t got = ::read(fd, buffer.get(), kChunkSize);
        // An interrupted read is retried; any other failure returns false with errno still set by
        // read.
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

} // namespace

LineSplitter::LineSplitter(LinePartHandler onPart) : onPart_(std::move(onPart)) {}

void LineSplitter::Feed(std::string_view chunk) {
    std::size_t i = 0;
    // FeedLine and SkipRest each return where the next one starts, so one chunk can switch state
    // several times.
    while (i < chunk.size() && state_ != State::Ended)
        i = state_ == State::InLine ? FeedLine(chunk, i) : SkipRest(chunk, i);
    // The view must not outlive its chunk.
    if (!held_.empty())
        onPart_(std::exchange(held_, {}), false);
}

void LineSplitter::Finish() {
    // Ends a last line that had any byte but no LF; a file ending in LF gets no extra empty line.
    if (state_ == State::InLine && lineBegun_)
        EndLine();
}

// Example: "ab\r\ncd\0ef\n" gives ("ab", true) and ("cd", true), and dropped_ reaches 3, the NUL
// and "ef".
std::size_t LineSplitter::FeedLine(std::string_view chunk, std::size_t from) {
    for (std::size_t i = from;;) {
        const std::size_t special = FindSpecial(chunk, i);
        // After a NUL, the rest of the line is counted as dropped instead of kept; a CR after it
        // is neither counted nor kept.
        if (cut_)
            dropped_ += special - i;
        else
            Keep(chunk.substr(i, special - i));
        if (special == chunk.size()) {
            // Records whether this chunk ended partway through a line, so a byte 26 at the start
            // of the next chunk does not end the file.
            lineBegun_ = lineBegun_ || special > from;
            return special;
        }
        switch (chunk[special]) {
        case '\n':
            EndLine();
            return special + 1;
        case kEndOfText:
            // Byte 26 as the first byte of a line ends the reading; anywhere later it ends that
            // line, and the rest up to the next LF is skipped.
            if (!lineBegun_ && special == from) {
                state_ = State::Ended;
                return chunk.size();
            }
            EndLine();
            state_ = State::SkippingRest;
            return special + 1;
        case '\0':
            cut_ = true;
            ++dropped_;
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
    // An LF starts a new line; another byte 26 ends the reading.
    state_ = chunk[stop] == '\n' ? State::InLine : State::Ended;
    return stop + 1;
}

void LineSplitter::Keep(std::string_view bytes) {
    if (bytes.empty())
        return;
    // Only the newest part is held back; older ones go out at once, so EndLine can mark the last
    // part as the line's end.
    if (!held_.empty())
        onPart_(held_, false);
    held_ = bytes;
}

void LineSplitter::EndLine() {
    // An empty held part still goes out, so an empty line reaches onPart as ("", true).
    onPart_(std::exchange(held_, {}), true);
    lineBegun_ = false;
    cut_ = false;
}

namespace {

FileStamp StampFrom(const struct stat& status) {
    return {status.st_dev, status.st_ino, static_cast<std::uint64_t>(status.st_size),
            status.st_mtim.tv_sec, status.st_mtim.tv_nsec};
}

// A file that starts with a UTF-16 byte-order mark is taken as it is, without the line rules:
// its mark goes to onPart and is taken off the chunk, and a reader for the rest is given.
std::optional<codepage::Utf16FileReader> Utf16FileReaderFor(std::string_view& firstChunk,
                                                            const LinePartHandler& onPart) {
    for (const CodePage cp : {CodePage::Utf16Le, CodePage::Utf16Be}) {
        const std::string_view mark = codepage::ByteOrderMark(cp);
        if (firstChunk.starts_with(mark)) {
            onPart(mark, false);
            firstChunk.remove_prefix(mark.size());
            return codepage::Utf16FileReader(cp == CodePage::Utf16Be);
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<FileStamp> StampOf(const std::filesystem::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return std::nullopt;
    return StampFrom(status);
}

bool ReadLines(const std::filesystem::path& path, const LinePartHandler& onPart, LoadReport* report,
               const LoadProgress& progress) {
    LoadReport unasked;
    // With a null report, the counts go into a local so the code below needs no checks.
    LoadReport& loaded = report ? *report : unasked;
    loaded = {};
    UndoInterruptedSave(path);
    // Non-blocking, so that a pipe given as the file cannot hang the program before it is refused.
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.Get() < 0)
        ThrowLoadError(errno, path);
    struct stat status {};
    if (::fstat(file.Get(), &status) != 0)
        ThrowLoadError(errno, path);
    // A directory gives "File access denied" through EISDIR; any other non-regular file does the
    // same through EACCES.
    if (!S_ISREG(status.st_mode))
        ThrowLoadError(S_ISDIR(status.st_mode) ? EISDIR : EACCES, path);
    loaded.stamp = StampFrom(status);
    LineSplitter lines(onPart);
    std::optional<codepage::Utf16FileReader> utf16;
    bool stopped = false;
    const bool read = ReadChunks(file.Get(), [&](std::string_view chunk) {
        // The size is taken before the byte-order mark is cut off, so bytesRead counts the mark
        // too.
        const std::uint64_t size = chunk.size();
        if (loaded.bytesRead == 0)
            utf16 = Utf16FileReaderFor(chunk, onPart);
        if (utf16)
            onPart(utf16->Feed(chunk), false);
        else
            lines.Feed(chunk);
        loaded.bytesRead += size;
        loaded.droppedBytes = lines.Dropped();
        // A false from progress stops the reading, and ReadLines returns false without Finish, so
        // a last unfinished line is never ended.
        stopped = progress && !progress(loaded.bytesRead, loaded.stamp->size);
        // Reading stops once the splitter has seen a byte 26 at the start of a line.
        return !stopped && !lines.Ended();
    });
    if (!read) {
        loaded.readFailed = true;
        ThrowLoadError(errno, path);
    }
    if (stopped)
        return false;
    if (utf16)
        onPart(utf16->Finish(), false);
    else
        lines.Finish();
    return true;
}

std::string ReadWholeFile(const std::filesystem::path& path) {
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    std::string bytes;
    struct stat status {};
    // Space is reserved only when fstat shows a regular file; otherwise the string grows as chunks
    // arrive.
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
        // "notes.txt" has an empty parent, so the current folder is checked: an existing folder
        // means a missing file, and a missing folder means a bad name.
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

std::string ErrorDescription(int error) {
    std::string description = std::strerror(error);
    // Trailing spaces, control bytes and periods are removed, so ThrowFileError can end the
    // message itself without a doubled period.
    while (!description.empty() &&
           (static_cast<unsigned char>(description.back()) <= 0x20 || description.back() == '.'))
        description.pop_back();
    return description;
}

std::string ShownPath(const std::filesystem::path& path) {
    std::error_code ignored;
    const std::filesystem::path absolute =
        std::filesystem::absolute(path, ignored).lexically_normal();
    // If absolute fails it returns an empty path, and the path as given is shown instead.
    return filenames::ReadablePath((absolute.empty() ? path : absolute).string());
}

void ThrowFileError(const char* what, const std::filesystem::path& path, int error) {
    throw AppError(std::string(what) + " \"" + ShownPath(path) + "\". " + ErrorDescription(error));
}

} // namespace textfile
