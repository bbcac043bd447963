// The loader's line rules, fed in chunks of varying size, against a one-pass reference.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../tests/support/CollectLines.h"
#include "TextFile.h"

namespace {

// The rules read straight off: LF ends a line, every CR is dropped (a CR before LF is part of
// the line end), a NUL cuts the rest of its line, byte 26 ends the text at a line's start and
// otherwise ends its line, whose rest is skipped (a second 26 there ends the text).
std::vector<std::string> Reference(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> lines;
    std::size_t i = 0;
    while (i < size && data[i] != 26) {
        std::string line;
        bool cut = false;
        for (; i < size && data[i] != '\n' && data[i] != 26; ++i) {
            if (data[i] == 0)
                cut = true;
            else if (data[i] != '\r' && !cut)
                line.push_back(static_cast<char>(data[i]));
        }
        lines.push_back(line);
        if (i < size && data[i] == 26) {
            for (++i; i < size && data[i] != '\n'; ++i)
                if (data[i] == 26)
                    return lines;
        }
        ++i; // past the LF
    }
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::size_t chunk = data[0] % 16 + 1;
    ++data;
    --size;
    std::vector<std::string> lines;
    textfile::LineSplitter splitter(CollectLines(lines));
    for (std::size_t at = 0; at < size && !splitter.Ended(); at += chunk) {
        const std::size_t n = std::min(chunk, size - at);
        splitter.Feed(std::string_view(reinterpret_cast<const char*>(data + at), n));
    }
    splitter.Finish();
    if (lines != Reference(data, size)) {
        std::fprintf(stderr, "line splitter and reference disagree\n");
        std::abort();
    }
    return 0;
}
