#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include <stdlib.h>

// A new folder under /tmp for one test, removed afterwards. TMPDIR points at its "tmp" folder
// meanwhile, so files the program makes there (save-as keeps its intermediate there) are seen.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& prefix) {
        std::string pattern = "/tmp/" + prefix + "_XXXXXX";
        path_ = ::mkdtemp(pattern.data());
        std::filesystem::create_directory(path_ / "tmp");
        if (const char* old = std::getenv("TMPDIR"))
            oldTmpDir_ = old;
        ::setenv("TMPDIR", (path_ / "tmp").c_str(), 1);
    }
    ~ScratchFolder() {
        if (oldTmpDir_.empty())
            ::unsetenv("TMPDIR");
        else
            ::setenv("TMPDIR", oldTmpDir_.c_str(), 1);
        std::filesystem::remove_all(path_);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // A new, empty folder inside, beside the "tmp" folder.
    std::filesystem::path NewFolder(const std::string& name) const {
        std::filesystem::create_directory(path_ / name);
        return path_ / name;
    }

private:
    std::filesystem::path path_;
    std::string oldTmpDir_;
};

// A file's bytes as they stand (empty when it cannot be read).
inline std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return {};
    std::string bytes(static_cast<std::size_t>(in.tellg()), '\0');
    in.seekg(0).read(bytes.data(), std::ssize(bytes)); // in one go: a large file is read quickly
    return bytes;
}

inline void WriteBytes(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::ssize(bytes));
}
