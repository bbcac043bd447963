#pragma once

// The loader's lines joined from their parts, for tests and the fuzzer that compare whole lines.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "TextFile.h"

inline textfile::LinePartHandler CollectLines(std::vector<std::string>& lines) {
    return [&lines, current = std::string()](std::string_view part, bool lineEnds) mutable {
        current.append(part);
        if (lineEnds)
            lines.push_back(std::exchange(current, {}));
    };
}
