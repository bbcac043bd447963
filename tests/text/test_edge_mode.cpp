// The edge mode as the insertion command reads it from the edge-mode list's text.
#include "EdgeMode.h"

#include <gtest/gtest.h>

#include <string>

#include "CodePage.h"

namespace {

// Converts UTF-8 source literals to GBK bytes, since the modes are matched against the list's text
// as GBK holds it.
std::string Gbk(const char* utf8) {
    return codepage::FromUtf8(CodePage::Gbk, utf8);
}

struct ModeCase {
    std::string text; // GBK, trimmed
    EdgeMode mode;
    bool padding;
};

// Each row is checked both ways: the text gives the mode and the mode gives back the same bytes.
// The empty text stands for None, and only the two fill modes count as padding.
TEST(EdgeMode, EachItemOfTheListNamesItsModeAndBackAgain) {
    const ModeCase cases[] = {
        {"", EdgeMode::None, false},
        {Gbk("前面"), EdgeMode::InFront, false},
        {Gbk("后面"), EdgeMode::Behind, false},
        {Gbk("前后"), EdgeMode::BothSides, false},
        {Gbk("前补"), EdgeMode::FillInFront, true},
        {Gbk("后补"), EdgeMode::FillBehind, true},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(codepage::ToUtf8(CodePage::Gbk, c.text));
        EXPECT_EQ(EdgeModeFromText(c.text), c.mode);
        EXPECT_EQ(EdgeModeText(c.mode), c.text);
        EXPECT_EQ(IsPadding(c.mode), c.padding);
    }
}

// Matching is on the exact GBK bytes. A leading blank, part of a known item, or a known item left
// in UTF-8 bytes all fall back to BothSides rather than failing.
TEST(EdgeMode, AnyOtherTextCountsAsBothSides) {
    for (const std::string& other :
         {std::string("x"), Gbk(" 前补"), Gbk("前"), std::string("前补")})
        EXPECT_EQ(EdgeModeFromText(other), EdgeMode::BothSides) << other;
}

} // namespace
