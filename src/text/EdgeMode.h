#pragma once

#include <string>
#include <string_view>

// The edge modes of the insertion command, as the edge-mode list offers them.
enum class EdgeMode {
    None,        // the empty item
    InFront,     // "前面": the content in front of every line
    Behind,      // "后面": the content behind every line
    BothSides,   // "前后": the content on both sides
    FillInFront, // "前补": repeats of the content in front, towards the longest line
    FillBehind,  // "后补": the same behind
};

// The mode a trimmed text in GBK bytes names; a text the list does not offer counts as both
// sides, as the passes always treated it.
EdgeMode EdgeModeFromText(std::string_view gbk);

// The list's text of the mode, in GBK bytes.
const std::string& EdgeModeText(EdgeMode mode);

bool IsPadding(EdgeMode mode);
