#pragma once

#include <filesystem>
#include <functional>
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
    // The last part taken, held back so that a line in one part comes with its end.
    std::string_view held_;
};

// Reads the file in chunks and hands each line's parts to onPart as they come. Throws AppError with
// the load messages: "File not found", "Invalid filename", "Too many open files", "File access
// denied" or "I/O error %d".
void ReadLines(const std::filesystem::path& path, const LinePartHandler& onPart);
// The whole file. Throws AppError "Cannot open file \"%s\". %s" on any failure.
std::string ReadWholeFile(const std::filesystem::path& path);
// The load message for an errno of opening or reading path.
std::string LoadErrorMessage(int error, const std::filesystem::path& path);

// Hands out bytes to write a piece at a time; an empty piece ends them.
using ByteSource = std::function<std::string_view()>;

// Creates or replaces the file with exactly these bytes, flushed to the disk. A symbolic link is
// followed to the real file. A regular file is replaced by a new file beside it when that keeps
// its owner, group, mode and links, and is written in place otherwise. Throws AppError
// "Cannot create file \"%s\". %s" or "Stream write error"; on failure the old file is as it was.
void WriteFile(const std::filesystem::path& path, const ByteSource& bytes);
void WriteFile(const std::filesystem::path& path, std::string_view bytes);

// A new file in the temporary folder, never one that existed, holding bytes; removed (result
// ignored) when the object goes.
class ScratchFile {
public:
    explicit ScratchFile(const ByteSource& bytes);
    ~ScratchFile();
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Throws AppError "<what> \"<path made absolute>\". <the system's reason>", the reason without
// trailing blanks, line breaks and full stops.
[[noreturn]] void ThrowFileError(const char* what, const std::filesystem::path& path, int error);

} // namespace textfile
