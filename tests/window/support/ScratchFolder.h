#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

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

private:
    std::filesystem::path path_;
    std::string oldTmpDir_;
};
