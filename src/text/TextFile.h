#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// Reading a text file line by line into the editor, and writing a file so that a failed write
// never costs the old content.
namespace textfile {

// Receives the bytes of the current line, a part at a time, and when the line ends (the part
// that ends it may be empty). A line comes in one part unless it crosses a chunk or holds a
// dropped CR, so a line of any length never needs a copy of its own.
using LinePartHandler = std::function<void(std::string_view part, bool lineEnds)>;

// Cuts bytes, fed in chunks of any size, into the loader's lines: LF or CR LF ends a line, a
// lone CR is dropped, a NUL cuts its line there, byte 26 ends the text where a line would begin
// and otherwise ends its line (the rest of that line is skipped; a second 26 in that rest ends
// the text). A line end at the very end makes no further, empty line.
class LineSplitter {
public:
    explicit LineSplitter(LinePartHandler onPart);
    void Feed(std::string_view chunk);
    // The last line, when the bytes did not end with a line end.
    void Finish();
    // Byte 26 ended the text: nothing more is wanted.
    bool Ended() const { return state_ == State::Ended; }
    // The bytes a NUL cut off so far, the NULs included (the CRs, dropped anyway, not).
    std::uint64_t Dropped() const { return dropped_; }

private:
    enum class State { InLine, SkippingRest, Ended };

    // Takes bytes of the current line from chunk[from] on, up to its LF; returns where to go on.
    std::size_t FeedLine(std::string_view chunk, std::size_t from);
    std::size_t SkipRest(std::string_view chunk, std::size_t from);
    void Keep(std::string_view bytes);
    void EndLine();

    LinePartHandler onPart_;
    State state_ = State::InLine;
    bool lineBegun_ = false; // a byte of the current line has been taken (even a dropped CR)
    bool cut_ = false;       // a NUL was met: the rest of the line is not kept
    std::uint64_t dropped_ = 0;
    // The last part taken, held back so that a line in one part comes with its end.
    std::string_view held_;
};

// Which file a path named, and its size and time of change, to tell later whether it changed.
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t seconds = 0;
    std::int64_t nanoseconds = 0;
    bool SameFile(const FileStamp& other) const {
        return device == other.device && inode == other.inode;
    }
    bool operator==(const FileStamp&) const = default;
};
// The file the path names, symbolic links followed; nothing when there is none.
std::optional<FileStamp> StampOf(const std::filesystem::path& path);

// What a load took from its file, filled in as it goes, so also when it fails.
struct LoadReport {
    std::optional<FileStamp> stamp; // the file as it was opened
    std::uint64_t bytesRead = 0;
    bool readFailed = false;        // reading stopped at bytesRead on an error
    std::uint64_t droppedBytes = 0; // left out by the NUL rule
    bool Complete() const { return !readFailed && droppedBytes == 0; }
};

// Told the bytes read so far and the file's size; false stops the load.
using LoadProgress = std::function<bool(std::uint64_t done, std::uint64_t total)>;

// Reads the file in chunks and hands each line's parts to onPart as they come; false when progress
// stopped it. A UTF-16 file (by its byte-order mark) comes as its mark, then its text as its
// document holds it (Utf16FileReader), line breaks and all, with no line ended: none of the line
// rules apply to it. Throws AppError with the load messages: "File not found", "Invalid
// filename", "Too many open files", "File access denied" or "I/O error %d". A save of this file
// that a crash cut short is undone first (see WriteFile).
bool ReadLines(const std::filesystem::path& path, const LinePartHandler& onPart,
               LoadReport* report = nullptr, const LoadProgress& progress = {});
// The whole file. Throws AppError "Cannot open file \"%s\". %s" on any failure.
std::string ReadWholeFile(const std::filesystem::path& path);
// The load message for an errno of opening or reading path.
std::string LoadErrorMessage(int error, const std::filesystem::path& path);

// Hands out bytes to write a piece at a time; an empty piece ends them.
using ByteSource = std::function<std::string_view()>;

// Creates or replaces the file with exactly these bytes, flushed to the disk. A symbolic link is
// followed to the real file. A regular file is replaced by a new file beside it when that keeps
// its owner, group, mode, access control list, extended attributes and links. Otherwise it is
// written in place, but only once a flushed copy of its old bytes exists (beside it, or in the
// user's state folder), which is removed when the new bytes are on the disk and put back when
// they cannot be written. A crash leaves the old file or the new one and, in place, that copy,
// which the next load or save of the file puts back. No file of new bytes is ever named before it
// is complete. Throws AppError "Cannot create file \"%s\". %s", "Stream write error" or the
// messages that say the file is unchanged or where its old bytes are.
void WriteFile(const std::filesystem::path& path, const ByteSource& bytes);
void WriteFile(const std::filesystem::path& path, std::string_view bytes);

// Puts back the old bytes of a save of this file that ended before it could finish in place;
// true when it did.
bool UndoInterruptedSave(const std::filesystem::path& path);

// A file no other user may read and no other file name points to, holding bytes; gone with the
// object, or with the program however it ends.
class ScratchFile {
public:
    explicit ScratchFile(const ByteSource& bytes);
    ~ScratchFile();
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
    // A name that opens it while the object lives.
    const std::filesystem::path& Path() const { return path_; }

private:
    int fd_;
    std::filesystem::path path_;
};

// The system's reason for an errno, without trailing blanks, line breaks and full stops.
std::string ErrorDescription(int error);
// The path made absolute, as messages show it: readable where its bytes are GBK.
std::string ShownPath(const std::filesystem::path& path);
// Throws AppError "<what> \"<path made absolute>\". <the system's reason>".
[[noreturn]] void ThrowFileError(const char* what, const std::filesystem::path& path, int error);

} // namespace textfile
