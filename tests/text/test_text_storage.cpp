#include "TextStorage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "CodePage.h"
#include "EveryCodePage.h"
#include "TextRules.h"

namespace {

const std::string kZhong = "\xD6\xD0";  // 中: one UTF-16 unit in two bytes
const std::string kTrailA = "\x81\x61"; // a double-byte character whose second byte is 'a'

// Texts whose pieces, characters and line breaks meet the gap in every way, in either code page:
// GBK pairs, runs of lead bytes, UTF-8 characters of one to four bytes, undecodable bytes.
const std::vector<std::string> kTexts = {
    "abcdefgh",
    "ab\r\ncd\r\n\r\nef",
    "\r\n",
    "x\r\n",
    "a\rb\nc\n\r",
    kZhong + kZhong + "\r\n" + kTrailA + "a" + kZhong,
    "\x81\x81\x81" + kZhong + "\r\n\x81",
    "a中b\r\n😀\r\né",
    "中文\r\n\r\n\xE4\xB8"
    "a\x80\r\n\xF0\x9F\x98\x80\xFF",
};

// The same text as a plain string, answering every query the slow, obvious way.
struct Reference {
    std::string text;
    CodePage cp;
    std::vector<Offset> starts; // of the pieces

    explicit Reference(std::string s, CodePage codePage = CodePage::Gbk)
        : text(std::move(s)), cp(codePage) {
        starts.push_back(0);
        for (std::size_t i = text.find("\r\n"); i != std::string::npos;
             i = text.find("\r\n", i + 2))
            starts.push_back(static_cast<Offset>(i + 2));
    }
    LineIndex Pieces() const { return static_cast<LineIndex>(starts.size()); }
    Offset End(LineIndex i) const {
        return i + 1 < Pieces() ? starts[i + 1] - 2 : static_cast<Offset>(text.size());
    }
    std::int64_t Utf16(Offset a, Offset b) const {
        return static_cast<std::int64_t>(codepage::Utf16Length(
            cp, std::string_view(text).substr(static_cast<std::size_t>(a),
                                              static_cast<std::size_t>(b - a))));
    }
    std::vector<Offset> CharStarts() const {
        std::vector<Offset> out;
        for (std::size_t i = 0; i <= text.size();
             i += i < text.size() ? codepage::CharLength(cp, text, i) : 1)
            out.push_back(static_cast<Offset>(i));
        return out;
    }
};

// Asks the storage every query and compares with the reference.
void ExpectSame(const TextStorage& s, const Reference& r) {
    SCOPED_TRACE("text \"" + r.text + "\"");
    ASSERT_NO_THROW(s.Check());
    const auto length = static_cast<Offset>(r.text.size());
    ASSERT_EQ(s.Length(), length);
    ASSERT_EQ(s.Pieces(), r.Pieces());
    EXPECT_EQ(s.Utf16Length(), r.Utf16(0, length));
    for (Offset i = 0; i < length; ++i)
        EXPECT_EQ(s.At(i), r.text[static_cast<std::size_t>(i)]) << i;
    std::int64_t maxUtf16 = 0, maxBytes = 0;
    for (LineIndex i = 0; i < r.Pieces(); ++i) {
        EXPECT_EQ(s.Start(i), r.starts[i]) << i;
        EXPECT_EQ(s.End(i), r.End(i)) << i;
        EXPECT_EQ(s.Utf16Start(i), r.Utf16(0, r.starts[i])) << i;
        EXPECT_EQ(s.Utf16Of(i), r.Utf16(r.starts[i], r.End(i))) << i;
        maxUtf16 = std::max(maxUtf16, r.Utf16(r.starts[i], r.End(i)));
        maxBytes = std::max(maxBytes, r.End(i) - r.starts[i]);
        // A piece holds its line break too.
        const bool last = i + 1 == r.Pieces();
        for (Offset p = r.starts[i]; p < (last ? length + 1 : r.starts[i + 1]); ++p)
            EXPECT_EQ(s.PieceOf(p), i) << p;
        const std::int64_t utf16End = last ? s.Utf16Length() + 1 : r.Utf16(0, r.starts[i + 1]);
        for (std::int64_t u = r.Utf16(0, r.starts[i]); u < utf16End; ++u)
            EXPECT_EQ(s.PieceOfUtf16(u), i) << u;
    }
    EXPECT_EQ(s.MaxPieceUtf16(), maxUtf16);
    EXPECT_EQ(s.MaxPieceBytes(), maxBytes);
    const std::vector<Offset> chars = r.CharStarts();
    for (Offset a : chars)
        for (Offset b : chars)
            if (a <= b) {
                EXPECT_EQ(s.Utf16Between(a, b), r.Utf16(a, b)) << a << ".." << b;
                EXPECT_EQ(s.Range(a, b), r.text.substr(a, b - a)) << a << ".." << b;
            }
    for (LineIndex i = 0; i < r.Pieces(); ++i)
        for (Offset p : chars)
            if (p >= r.starts[i] && p <= r.End(i)) {
                EXPECT_EQ(s.Utf16Into(i, p), r.Utf16(r.starts[i], p)) << i << " " << p;
                EXPECT_EQ(s.Utf16After(i, p), r.Utf16(p, r.End(i))) << i << " " << p;
            }
    EXPECT_TRUE(s.Equals(r.text));
    EXPECT_EQ(s.IsBlank(), text::IsBlank(r.text));
}

// The storage holding text with its byte gap at `at` and its piece gap at the piece there.
void Load(TextStorage& s, const std::string& text, Offset at) {
    s.Reset(text);
    s.Replace(at, at, {});
    s.MoveGap(at);
}

// Random small edits of s, which starts empty, with bytes from alphabet, checked against a
// plain string.
template <std::size_t N>
void RandomEdits(TextStorage& s, CodePage cp, const std::string (&alphabet)[N],
                 std::mt19937& random) {
    std::string reference;
    for (int step = 0; step < 400; ++step) {
        const auto length = static_cast<Offset>(reference.size());
        Offset a = std::uniform_int_distribution<Offset>(0, length)(random);
        Offset b = std::min(length, a + std::uniform_int_distribution<Offset>(0, 3)(random));
        std::string inserted;
        for (int n = std::uniform_int_distribution<int>(0, 3)(random); n > 0; --n)
            inserted += alphabet[random() % N];
        s.Replace(a, b, inserted);
        reference.replace(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a), inserted);
        if (step % 20 == 0)
            ExpectSame(s, Reference(reference, cp));
        else
            ASSERT_NO_THROW(s.Check()) << step;
    }
}

} // namespace

TEST(TextStorage, EmptyHasOneEmptyPiece) {
    TextStorage s;
    ExpectSame(s, Reference(""));
    EXPECT_EQ(s.PieceOf(0), 0);
    EXPECT_EQ(s.PieceOfUtf16(0), 0);
    EXPECT_TRUE(s.IsBlank());
    EXPECT_FALSE(s.Equals("x"));
}

TEST(TextStorage, OneByte) {
    TextStorage s;
    s.Reset("x");
    ExpectSame(s, Reference("x"));
    EXPECT_FALSE(s.Equals(""));
    EXPECT_FALSE(s.Equals("y"));
    s.Replace(0, 1, {});
    ExpectSame(s, Reference(""));
}

// The shortcuts that read the two runs around the gap directly must read both.
TEST(TextStorage, EqualsAndIsBlankReadBothSidesOfTheGap) {
    const std::string blank = std::string(6, ' ') + "\r\n" + std::string(6, '\t');
    for (Offset at = 1; at + 1 < static_cast<Offset>(blank.size()); ++at) {
        TextStorage s;
        Load(s, blank, at);
        EXPECT_TRUE(s.IsBlank());
        // The first byte, the first behind the gap and the last.
        for (std::size_t changed :
             {std::size_t(0), static_cast<std::size_t>(at), blank.size() - 1}) {
            std::string other = blank;
            other[changed] = 'x';
            EXPECT_FALSE(s.Equals(other)) << at << " " << changed;
            TextStorage marked;
            Load(marked, other, at);
            EXPECT_FALSE(marked.IsBlank()) << at << " " << changed;
        }
        EXPECT_FALSE(s.Equals(blank + " "));
        EXPECT_FALSE(s.Equals(blank.substr(1)));
    }
}

// Every range from every gap position, the gap inside, at either end and outside it; the text
// stays as it was wherever the gap went.
TEST(TextStorage, InPlaceReadsEveryRangeWhereverTheGapStands) {
    const std::string text = "ab\r\ncd\r\n";
    const auto length = static_cast<Offset>(text.size());
    for (Offset at = 0; at <= length; ++at)
        for (Offset a = 0; a <= length; ++a)
            for (Offset b = a; b <= length; ++b) {
                TextStorage s;
                Load(s, text, at);
                EXPECT_EQ(s.InPlace(a, b), text.substr(a, b - a))
                    << "gap at " << at << ", " << a << ".." << b;
                ASSERT_NO_THROW(s.Check());
                EXPECT_TRUE(s.Equals(text));
            }
}

TEST(TextStorage, ReplaceTellsWhichPiecesItReplaced) {
    struct Case {
        std::string before;
        Offset a, b;
        std::string inserted;
        PieceSplice splice;
    } cases[] = {
        {"ab\r\ncd", 1, 1, "\r\n", {0, 1, 2}}, // a line break splits a piece
        {"ab\r\ncd", 3, 4, "", {0, 2, 1}},     // taking the LF joins two
        {"ab\r\ncd\r\nef", 4, 5, "x", {1, 1, 1}}, {"ab\r\ncd\r\nef", 0, 10, "", {0, 3, 1}},
        {"a\r", 2, 2, "\n", {0, 1, 2}}, // a CR before the edit pairs with it
    };
    for (const Case& c : cases) {
        TextStorage s;
        s.Reset(c.before);
        const PieceSplice got = s.Replace(c.a, c.b, c.inserted);
        EXPECT_EQ(got.first, c.splice.first) << c.before;
        EXPECT_EQ(got.removed, c.splice.removed) << c.before;
        EXPECT_EQ(got.inserted, c.splice.inserted) << c.before;
        std::string after = c.before;
        after.replace(c.a, c.b - c.a, c.inserted);
        ExpectSame(s, Reference(after));
    }
}

TEST(TextStorage, LongestPieceIsFoundAgainWhenItGoes) {
    TextStorage s;
    s.Reset("a\r\nbbbb\r\n" + kZhong + kZhong + kZhong + "\r\ncc");
    EXPECT_EQ(s.MaxPieceBytes(), 6);
    EXPECT_EQ(s.MaxPieceUtf16(), 4);
    s.Replace(3, 7, "b"); // the longest in UTF-16 goes
    EXPECT_EQ(s.MaxPieceUtf16(), 3);
    EXPECT_EQ(s.MaxPieceBytes(), 6);
    s.Replace(6, 12, ""); // and the longest in bytes
    ExpectSame(s, Reference("a\r\nb\r\n\r\ncc"));
}

TEST(TextStorage, ChangingTheCodePageCountsEveryPieceAgain) {
    const std::string text = "中文\r\nab";
    TextStorage s;
    Load(s, text, 2);
    EXPECT_EQ(s.Utf16Of(0), 3); // GBK pairs the six bytes off into three characters
    s.SetCode(CodePage::Utf8);
    EXPECT_TRUE(s.Equals(text));
    ExpectSame(s, Reference(text, CodePage::Utf8));
    EXPECT_EQ(s.Utf16Of(0), 2);
}

// Growing moves the bytes behind the gap to the end of the larger block.
TEST(TextStorage, GrowsWithTextOnBothSidesOfTheGap) {
    TextStorage s;
    std::string reference = "head\r\ntail";
    s.Reset(reference);
    for (int i = 0; i < 5000; ++i) {
        const auto at = static_cast<Offset>(4 + i);
        const std::string added = i % 7 == 0 ? "\r\n" : std::string(1, char('a' + i % 26));
        s.Replace(at, at, added);
        reference.insert(static_cast<std::size_t>(at), added);
    }
    EXPECT_TRUE(s.Equals(reference));
    EXPECT_EQ(s.Range(0, s.Length()), reference);
    ASSERT_NO_THROW(s.Check());
    EXPECT_EQ(s.Pieces(), Reference(reference).Pieces());
}

class TextStorageInEveryCodePage : public testing::TestWithParam<CodePage> {};

TEST_P(TextStorageInEveryCodePage, EveryQueryAnswersTheSameWhereverTheGapStands) {
    for (const std::string& text : kTexts)
        for (Offset at = 0; at <= static_cast<Offset>(text.size()); ++at) {
            SCOPED_TRACE("gap at " + std::to_string(at));
            TextStorage s;
            s.SetCode(GetParam());
            Load(s, text, at);
            ExpectSame(s, Reference(text, GetParam()));
        }
}

TEST_P(TextStorageInEveryCodePage, RandomEditsAgreeWithAPlainString) {
    std::mt19937 random(16);
    const std::string alphabet[] = {"a",     " ",  "\r", "\n",   "\r\n", kZhong,    "\x81",
                                    kTrailA, "中", "😀",  "\xE4", "\x80", "\xF0\x9F"};
    TextStorage s;
    s.SetCode(GetParam());
    RandomEdits(s, GetParam(), alphabet, random);
}

// The gaps walk to a far offset one byte and one piece per step, from either end; every step
// leaves them somewhere in between, where every query must still answer exactly.
TEST_P(TextStorageInEveryCodePage, StepsOfTheGapsKeepEveryQueryExact) {
    for (const std::string& text : kTexts) {
        const auto length = static_cast<Offset>(text.size());
        for (Offset from : {Offset{0}, length})
            for (Offset to = 0; to <= length; ++to) {
                SCOPED_TRACE("gap from " + std::to_string(from) + " to " + std::to_string(to));
                TextStorage s;
                s.SetCode(GetParam());
                Load(s, text, from);
                int steps = 1;
                while (s.StepGapsTowards(to, 1, 1)) {
                    ExpectSame(s, Reference(text, GetParam()));
                    ASSERT_LE(++steps, length + 1);
                }
                EXPECT_GE(steps, std::abs(to - from)); // a byte per step, not all at once
                ExpectSame(s, Reference(text, GetParam()));
                EXPECT_FALSE(s.StepGapsTowards(to, 1, 1));
            }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryCodePage, TextStorageInEveryCodePage, EveryCodePage(),
                         CodePageTestName);

// Edits land anywhere while the gaps are only part of the way to where they were sent.
TEST(TextStorage, EditsWhileTheGapsAreHalfWayAgreeWithAPlainString) {
    std::mt19937 random(14);
    const std::string alphabet[] = {"ab", "\r\n", kZhong, "\x81", kTrailA, "\r"};
    std::string reference;
    for (int n = 0; n < 300; ++n)
        reference += alphabet[random() % std::size(alphabet)];
    TextStorage s;
    s.Reset(reference);
    auto anywhere = [&] {
        return std::uniform_int_distribution<Offset>(0,
                                                     static_cast<Offset>(reference.size()))(random);
    };
    for (int step = 0; step < 200; ++step) {
        const Offset target = anywhere();
        for (int n = std::uniform_int_distribution<int>(0, 4)(random); n > 0; --n)
            s.StepGapsTowards(target, 7, 3);
        const Offset a = anywhere();
        const Offset b = std::min(static_cast<Offset>(reference.size()), a + Offset(random() % 4));
        const std::string inserted = alphabet[random() % std::size(alphabet)];
        s.Replace(a, b, inserted);
        reference.replace(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a), inserted);
        if (step % 25 == 0)
            ExpectSame(s, Reference(reference));
        else
            ASSERT_NO_THROW(s.Check()) << step;
        ASSERT_TRUE(s.Equals(reference)) << step;
    }
}
