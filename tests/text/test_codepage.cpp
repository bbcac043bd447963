#include "CodePage.h"

#include <gtest/gtest.h>
#include <unicode/ucnv.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "EveryCodePage.h"

using namespace codepage;

namespace {

std::string Bytes(std::initializer_list<unsigned char> list) {
    return std::string(list.begin(), list.end());
}

} // namespace

// ICU's converter for Windows' CP936 (or GB18030), the reference the tables are checked
// against; it reports what it cannot convert instead of substituting.
class Reference {
public:
    explicit Reference(const char* name = "windows-936-2000") {
        UErrorCode status = U_ZERO_ERROR;
        cnv_ = ucnv_open(name, &status);
        ucnv_setToUCallBack(cnv_, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
        ucnv_setFromUCallBack(cnv_, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
        EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    }
    ~Reference() { ucnv_close(cnv_); }

    std::u16string Decode(const std::string& bytes) const {
        UErrorCode status = U_ZERO_ERROR;
        UChar out[8];
        const int32_t n =
            ucnv_toUChars(cnv_, out, 8, bytes.data(), static_cast<int32_t>(bytes.size()), &status);
        return U_SUCCESS(status) ? std::u16string(out, out + n) : u"\uFFFD";
    }
    std::string Encode(std::u16string_view units) const {
        UErrorCode status = U_ZERO_ERROR;
        char out[8];
        const int32_t n = ucnv_fromUChars(cnv_, out, 8, units.data(),
                                          static_cast<int32_t>(units.size()), &status);
        // ICU silently drops a default-ignorable character it cannot map (U+00AD); the code
        // page's rule for any unit it cannot show is "?".
        return U_SUCCESS(status) && n > 0 ? std::string(out, n) : "?";
    }

private:
    UConverter* cnv_ = nullptr;
};

TEST(GbkCodePage, EveryDoubleByteCodeDecodesAndRoundTripsAsIcuDoes) {
    const Reference icu;
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
        for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F)
                continue;
            const std::string pair =
                Bytes({static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)});
            SCOPED_TRACE(testing::Message() << std::hex << lead << ' ' << trail);
            const std::u16string units = ToUtf16(CodePage::Gbk, pair);
            ASSERT_EQ(units, icu.Decode(pair));
            const DecodedChar decoded = DecodeChar(CodePage::Gbk, pair, 0, 2);
            EXPECT_EQ(decoded.codePoint, units[0]);
            EXPECT_TRUE(decoded.valid);
            EXPECT_EQ(FromUtf16(CodePage::Gbk, units), pair);
        }
    }
}

// A unit CP936 shows is written as CP936 writes it; any other (but U+FFFD) as GB18030's
// four-byte character where GB18030 has one for it. Its length as the platform counts it is its
// CP936 length all the same.
TEST(GbkCodePage, EveryUnitEncodesAsIcuDoes) {
    const Reference icu;
    const Reference gb18030("gb18030");
    for (unsigned unit = 0x80; unit <= 0xFFFD; ++unit) {
        const std::u16string u(1, static_cast<char16_t>(unit));
        if (unit >= 0xD800 && unit <= 0xDFFF)
            continue; // a lone surrogate is no character
        const std::string inCp936 = icu.Encode(u);
        const std::string inFourBytes = unit == 0xFFFD ? "?" : gb18030.Encode(u);
        const std::string expected =
            inCp936 != "?" || inFourBytes.size() != 4 ? inCp936 : inFourBytes;
        ASSERT_EQ(FromUtf16(CodePage::Gbk, u), expected) << std::hex << unit;
        EXPECT_EQ(Gbk::EncodedLength(u[0]), inCp936.size()) << std::hex << unit;
    }
}

// The characters beyond the BMP, as four-byte characters.
TEST(GbkCodePage, CharactersBeyondTheBmpEncodeAsIcuDoes) {
    const Reference gb18030("gb18030");
    for (char32_t cp = 0x10000; cp <= 0x10FFFF; cp += 0x3FF) {
        const std::u16string units = {static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)),
                                      static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF))};
        ASSERT_EQ(FromUtf16(CodePage::Gbk, units), gb18030.Encode(units))
            << std::hex << static_cast<std::uint32_t>(cp);
    }
}

// Every lead, digit, lead, digit sequence is one character, decoded as GB18030 decodes it.
TEST(GbkCodePage, EveryFourByteCharacterDecodesAsIcuDoes) {
    const Reference gb18030("gb18030");
    std::string bytes(4, '\0');
    for (unsigned first = 0x81; first <= 0xFE; ++first) {
        for (unsigned second = 0x30; second <= 0x39; ++second) {
            for (unsigned third = 0x81; third <= 0xFE; ++third) {
                for (unsigned fourth = 0x30; fourth <= 0x39; ++fourth) {
                    bytes = Bytes(
                        {static_cast<unsigned char>(first), static_cast<unsigned char>(second),
                         static_cast<unsigned char>(third), static_cast<unsigned char>(fourth)});
                    const std::u16string expected = gb18030.Decode(bytes);
                    const std::u16string units = ToUtf16(CodePage::Gbk, bytes);
                    ASSERT_EQ(units, expected) << testing::PrintToString(bytes);
                    ASSERT_EQ(CharLength(CodePage::Gbk, bytes, 0), 4u);
                    ASSERT_EQ(CharUnits(CodePage::Gbk, bytes, 0, 4), units.size());
                    ASSERT_EQ(Utf16Length(CodePage::Gbk, bytes), units.size());
                    const DecodedChar decoded = DecodeChar(CodePage::Gbk, bytes, 0, 4);
                    ASSERT_EQ(decoded.valid, units != u"\uFFFD");
                    if (decoded.valid) {
                        ASSERT_EQ(ToUtf16(CodePage::Gbk, FromUtf16(CodePage::Gbk, units)), units);
                    }
                }
            }
        }
    }
}

// The three user-defined areas map to private-use characters, in order.
TEST(GbkCodePage, UserDefinedAreasAreThePrivateUseCharacters) {
    const struct {
        std::string bytes;
        char16_t unit;
    } cases[] = {
        {Bytes({0xAA, 0xA1}), 0xE000}, {Bytes({0xAF, 0xFE}), 0xE233}, {Bytes({0xF8, 0xA1}), 0xE234},
        {Bytes({0xFE, 0xFE}), 0xE4C5}, {Bytes({0xA1, 0x40}), 0xE4C6}, {Bytes({0xA7, 0xA0}), 0xE765},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToUtf16(CodePage::Gbk, c.bytes), std::u16string(1, c.unit));
        EXPECT_EQ(FromUtf16(CodePage::Gbk, std::u16string(1, c.unit)), c.bytes);
        EXPECT_EQ(Utf16Length(CodePage::Gbk, c.bytes), 1u);
    }
}

TEST(GbkCodePage, AsciiAndEuroAreSingleBytes) {
    for (unsigned b = 0; b < 0x80; ++b) {
        const std::string byte(1, static_cast<char>(b));
        EXPECT_EQ(ToUtf16(CodePage::Gbk, byte), std::u16string(1, static_cast<char16_t>(b)));
        EXPECT_EQ(FromUtf16(CodePage::Gbk, ToUtf16(CodePage::Gbk, byte)), byte);
    }
    EXPECT_EQ(ToUtf16(CodePage::Gbk, "\x80"), u"\u20AC");
    EXPECT_EQ(FromUtf16(CodePage::Gbk, u"\u20AC"), "\x80");
    EXPECT_TRUE(DecodeChar(CodePage::Gbk, "\x80", 0, 1).valid);
}

TEST(GbkCodePage, UnitsNoCharacterStandsForBecomeOneQuestionMark) {
    EXPECT_EQ(FromUtf16(CodePage::Gbk, u"\uFFFD"), "?"); // the replacement itself
    EXPECT_EQ(FromUtf16(CodePage::Gbk, u"a\xD83D"
                                       u"b\xDE00"),
              "a?b?"); // lone surrogates
    EXPECT_EQ(FromUtf16(CodePage::Gbk, u"a\u30FBb"), "a\x81"
                                                     "9\xA7"
                                                     "9b"); // in four bytes
    EXPECT_EQ(FromUtf16(CodePage::Gbk, u"\U0001F600"), "\x94"
                                                       "9\xFC"
                                                       "6");
    EXPECT_EQ(FromUtf16(CodePage::Gbk, u"\u00E9"), Bytes({0xA8, 0xA6})); // GBK does have é
    EXPECT_EQ(FromUtf16(CodePage::Gbk, std::u16string(1, u'\0')), std::string(1, '\0'));
    for (const char16_t unit : {u'a', u'\u20AC', u'\u30FB', u'\uFFFD', u'\xFF'})
        EXPECT_EQ(Gbk::EncodedLength(unit), 1u) << static_cast<int>(unit);
    EXPECT_EQ(Gbk::EncodedLength(u'\u4E2D'), 2u);
}

TEST(GbkCodePage, Utf8ForMessages) {
    const std::string gbk = Bytes({0xD6, 0xD0, 0xCE, 0xC4, 'x'}); // 中文x
    EXPECT_EQ(ToUtf8(CodePage::Gbk, gbk), "中文x");
    EXPECT_EQ(FromUtf8(CodePage::Gbk, "中文x"), gbk);
    EXPECT_EQ(ToUtf8(CodePage::Gbk, Bytes({0x80, 0xFF, 0x81})), "€\uF8F5\uFFFD");
    EXPECT_EQ(FromUtf8(CodePage::Gbk, "\xE4\xB8"), "??"); // a cut sequence: one "?" per byte
    EXPECT_EQ(FromUtf8(CodePage::Gbk, "\xC0\xAF"), "??"); // an overlong form is no character
    EXPECT_EQ(FromUtf8(CodePage::Gbk, "a😀b"), "a\x94"
                                              "9\xFC"
                                              "6b");
}

struct EachCodePageCase {
    const char* what;
    std::string bytes;
    std::vector<std::size_t> lengths; // of the characters, in order
    std::u16string units;
};

// A UTF-16 document holds a lone surrogate as the three bytes UTF-8 would give its value, and
// the file's odd last byte as F8-FB 80-BF.
std::vector<EachCodePageCase> Utf16Cases() {
    return {
        {"a lone surrogate, a character beyond the BMP",
         Bytes({0xED, 0xA0, 0x80, 'a', 0xF0, 0x9F, 0x98, 0x80}),
         {3, 1, 4},
         u"\xD800"
         u"a\U0001F600"},
        {"a low surrogate before a high one",
         Bytes({0xED, 0xB0, 0x80, 0xED, 0xAF, 0xBF}),
         {3, 3},
         u"\xDC00\xDBFF"},
        {"an odd byte 0A at the end", Bytes({'a', 0xF8, 0x8A}), {1, 2}, u"a\uFFFD"},
        {"an odd byte FF", Bytes({0xFB, 0xBF}), {2}, u"\uFFFD"},
        {"F8 without its second byte", Bytes({0xF8, 'a'}), {1, 1}, u"\uFFFDa"},
    };
}

// ---- UTF-16 files -------------------------------------------------------------------------

// The document's bytes of a UTF-16 file (after its mark), read in parts of partSize bytes.
std::string ReadUtf16(bool bigEndian, std::string_view file, std::size_t partSize) {
    Utf16FileReader reader(bigEndian);
    std::string document;
    for (std::size_t at = 0; at < file.size(); at += partSize)
        document += reader.Feed(file.substr(at, partSize));
    return document + reader.Finish();
}

// Little-endian units as bytes; swapped for big-endian.
std::string Units(std::initializer_list<char16_t> units, bool bigEndian) {
    std::string bytes;
    for (const char16_t unit : units) {
        bytes += static_cast<char>(bigEndian ? unit >> 8 : unit & 0xFF);
        bytes += static_cast<char>(bigEndian ? unit & 0xFF : unit >> 8);
    }
    return bytes;
}

TEST(Utf16Files, ReadAsTheDocumentHoldsThemAndWrittenBackByteForByte) {
    struct Case {
        const char* what;
        std::initializer_list<char16_t> units;
        std::string tail; // bytes after the units
        std::string document;
    };
    const Case cases[] = {
        {"CR LF lines, TABs",
         {u'编', u'\t', u'a', u'\r', u'\n', u'1', u'\r', u'\n'},
         "",
         "编\ta\r\n1\r\n"},
        {"LF lines", {u'中', u'\n', u'\n'}, "", "中\n\n"},
        {"a pair", {0xD83D, 0xDE00, u'x'}, "", "😀x"},
        {"a high surrogate alone at the end", {u'x', 0xD83D}, "", "x\xED\xA0\xBD"},
        {"a low one alone, two high ones",
         {0xDE00, 0xD83D, 0xD83D, 0xDE00},
         "",
         "\xED\xB8\x80\xED\xA0\xBD😀"},
        {"an odd byte count", {u'a'}, "\x0A", "a\xF8\x8A"},
        {"an odd byte FF after a high surrogate", {0xD800}, "\xFF", "\xED\xA0\x80\xFB\xBF"},
        {"a NUL", {u'a', 0, u'b'}, "", std::string("a\0b", 3)},
    };
    for (const bool bigEndian : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (bigEndian ? " BE" : " LE"));
            const std::string file = Units(c.units, bigEndian) + c.tail;
            for (std::size_t partSize = 1; partSize <= 5; ++partSize)
                EXPECT_EQ(ReadUtf16(bigEndian, file, partSize), c.document) << partSize;
            EXPECT_EQ(Utf16FileWriter(bigEndian).Convert(c.document), file);
        }
    }
}

// Any bytes at all: a file is read and written back unchanged, and the document it gives reads
// as its units.
TEST(Utf16Files, AnyBytesSurviveReadingAndWriting) {
    std::mt19937 random(99);
    const unsigned char pieces[] = {0x00, 0x0A, 0x0D, 0xD8, 0xDC, 0xDF, 0xDB, 0x3D, 0xFF, 0x4E};
    for (int round = 0; round < 500; ++round) {
        std::string file(static_cast<std::size_t>(round % 23), '\0');
        for (char& c : file)
            c = static_cast<char>(pieces[random() % std::size(pieces)]);
        for (const bool bigEndian : {false, true}) {
            const std::string document = ReadUtf16(bigEndian, file, 1 + round % 4);
            ASSERT_EQ(Utf16FileWriter(bigEndian).Convert(document), file)
                << testing::PrintToString(file);
            const CodePage cp = bigEndian ? CodePage::Utf16Be : CodePage::Utf16Le;
            const std::u16string units = ToUtf16(cp, document);
            ASSERT_EQ(units.size() - file.size() % 2, file.size() / 2);
            ASSERT_EQ(FromUtf16(cp, units.substr(0, file.size() / 2)),
                      ReadUtf16(bigEndian, file.substr(0, file.size() / 2 * 2), 64));
        }
    }
}

// The document a UTF-16 file gives, read a unit at a time.
std::string DocumentReadUnitByUnit(bool bigEndian, std::string_view file) {
    const auto unitAt = [&](std::size_t i) {
        const auto first = static_cast<unsigned char>(file[2 * i]);
        const auto second = static_cast<unsigned char>(file[2 * i + 1]);
        return static_cast<char16_t>(bigEndian ? first << 8 | second : second << 8 | first);
    };
    std::string document;
    const std::size_t units = file.size() / 2;
    for (std::size_t i = 0; i < units; ++i) {
        const char16_t unit = unitAt(i);
        if (IsHighSurrogate(unit) && i + 1 < units && IsSurrogate(unitAt(i + 1)) &&
            !IsHighSurrogate(unitAt(i + 1)))
            Utf8::Append(document, SurrogatePairCodePoint(unit, unitAt(++i)));
        else
            Utf8::Append(document, unit);
    }
    if (file.size() % 2 == 1) {
        const auto odd = static_cast<unsigned char>(file.back());
        document += static_cast<char>(0xF8 | odd >> 6);
        document += static_cast<char>(0x80 | (odd & 0x3F));
    }
    return document;
}

// Long mixed texts, so that runs of ASCII units of every length meet runs of every other kind of
// unit at every alignment, read and written in parts of any size (written parts end between
// characters).
TEST(Utf16Files, LongMixedTextsReadAsUnitByUnitAndWriteBackUnchanged) {
    std::mt19937 random(2024);
    const char16_t others[] = {0x80,   0x7FF,  0x800,  u'中',  u'，',  0xD7FF, 0xE000,
                               0xFFFF, 0xD83D, 0xDE00, 0xDBFF, 0xDC00, 0xFEFF};
    for (int round = 0; round < 300; ++round) {
        std::u16string units;
        while (units.size() < 200) {
            for (std::size_t run = random() % 12; run > 0; --run)
                units += static_cast<char16_t>(random() % 0x80);
            for (std::size_t run = 1 + random() % 9; run > 0; --run)
                units += others[random() % std::size(others)];
        }
        for (const bool bigEndian : {false, true}) {
            std::string file;
            for (const char16_t unit : units) {
                const char bytes[2] = {static_cast<char>(unit & 0xFF),
                                       static_cast<char>(unit >> 8)};
                file += bigEndian ? bytes[1] : bytes[0];
                file += bigEndian ? bytes[0] : bytes[1];
            }
            file.resize(file.size() - round % 2); // a cut last unit, every other round
            SCOPED_TRACE(testing::PrintToString(file));
            const std::string document = DocumentReadUnitByUnit(bigEndian, file);
            ASSERT_EQ(ReadUtf16(bigEndian, file, 1 + random() % 40), document);
            ASSERT_EQ(ReadUtf16(bigEndian, file, file.size()), document);

            Utf16FileWriter writer(bigEndian);
            std::string written;
            for (std::size_t at = 0; at < document.size();) {
                std::size_t end = at;
                for (std::size_t wanted = at + 1 + random() % 50;
                     end < wanted && end < document.size();)
                    end += Utf16Le::CharLength(document, end);
                written += writer.Convert(std::string_view(document).substr(at, end - at));
                at = end;
            }
            ASSERT_EQ(written, file);
        }
    }
}

// ---- Detection and UTF-8 -----------------------------------------------------------------

TEST(CodePageDetection, TellsUtf8FromEverythingElse) {
    struct Case {
        const char* what;
        std::string bytes;
        CodePage expected;
    };
    const Case cases[] = {
        {"byte-order mark",
         "\xEF\xBB\xBF"
         "abc",
         CodePage::Utf8},
        {"byte-order mark alone", "\xEF\xBB\xBF", CodePage::Utf8},
        {"byte-order mark, invalid bytes later",
         "\xEF\xBB\xBF"
         "a\xFF\xD6\xD0",
         CodePage::Utf8},
        {"valid multi-byte UTF-8", "insert into t values('中文', '😀');\r\n", CodePage::Utf8},
        {"one two-byte sequence", "caf\xC3\xA9", CodePage::Utf8},
        {"invalid UTF-8 after valid", "中文\xFF", CodePage::Gbk},
        {"overlong form", "a\xC0\xAF", CodePage::Gbk},
        {"encoded surrogate", "\xED\xA0\x80", CodePage::Gbk},
        {"GBK text", Bytes({0xD6, 0xD0, 0xCE, 0xC4, '\r', '\n'}), CodePage::Gbk},
        {"ASCII", "select 1;\r\n", CodePage::Gbk},
        {"empty", "", CodePage::Gbk},
        {"a sequence cut at the end", "中\xE6\x96", CodePage::Gbk},
        {"a byte-order mark cut at the end", "\xEF\xBB", CodePage::Gbk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DetectCodePage(c.bytes), c.expected);
        // Fed in two parts, cut at every place: the same answer.
        for (std::size_t cut = 0; cut <= c.bytes.size(); ++cut) {
            CodePageDetector detector;
            detector.Feed(std::string_view(c.bytes).substr(0, cut));
            detector.Feed(std::string_view(c.bytes).substr(cut));
            EXPECT_EQ(detector.Result(), c.expected) << "cut at " << cut;
        }
    }
}

// Texts longer than the detector's 64-byte blocks, with a fault or an unusual character put at
// every place: a block boundary never hides a fault nor cuts a character.
TEST(CodePageDetection, OfLongTextsLooksAtEveryByte) {
    std::string text;
    for (int line = 1; line <= 6; ++line)
        text += "000000" + std::to_string(line) + ",中文数据,张三,备注：第" + std::to_string(line) +
                "行\r\n";
    ASSERT_GT(text.size(), 3 * 64u);
    const auto at = [&](std::size_t place, std::string_view inserted) {
        return text.substr(0, place) + std::string(inserted) + text.substr(place);
    };
    struct Insertion {
        const char* what;
        std::string_view bytes;
        CodePage expected;
    };
    const Insertion insertions[] = {
        {"a two-byte character", "é", CodePage::Utf8},
        {"a four-byte character", "😀", CodePage::Utf8},
        {"E0 with its narrow second byte", "\xE0\xA0\x80", CodePage::Utf8},
        {"ED below the surrogates", "\xED\x9F\xBF", CodePage::Utf8},
        {"an encoded surrogate", "\xED\xA0\x80", CodePage::Gbk},
        {"a stray continuation byte", "\x80", CodePage::Gbk},
        {"a byte that is never UTF-8", "\xFF", CodePage::Gbk},
        {"a lead byte without its continuations", "\xE4", CodePage::Gbk},
    };
    EXPECT_EQ(DetectCodePage(text), CodePage::Utf8);
    for (std::size_t place = 0; place <= text.size(); ++place) {
        if (place < text.size() && (static_cast<unsigned char>(text[place]) & 0xC0) == 0x80)
            continue; // only between characters
        for (const Insertion& insertion : insertions)
            EXPECT_EQ(DetectCodePage(at(place, insertion.bytes)), insertion.expected)
                << insertion.what << " at " << place;
        CodePageDetector detector;
        detector.Feed(std::string_view(text).substr(0, place));
        detector.Feed(std::string_view(text).substr(place));
        EXPECT_EQ(detector.Result(), CodePage::Utf8) << "fed in two parts cut at " << place;
    }
    for (std::size_t place = 0; place < text.size(); ++place) {
        std::string faulty = text;
        faulty[place] = '\xFF';
        EXPECT_EQ(DetectCodePage(faulty), CodePage::Gbk) << "0xFF in place of byte " << place;
    }
}

TEST(CodePageDetection, SoFarFollowsTheBytesSeen) {
    CodePageDetector detector;
    detector.Feed("abc");
    EXPECT_EQ(detector.SoFar(), CodePage::Gbk); // ASCII reads the same in both
    detector.Feed("中");
    EXPECT_EQ(detector.SoFar(), CodePage::Utf8);
    detector.Feed("\xE4\xB8"); // cut so far: it may still go on
    EXPECT_EQ(detector.SoFar(), CodePage::Utf8);
    EXPECT_EQ(detector.Result(), CodePage::Gbk);
    detector.Feed("a");
    EXPECT_EQ(detector.SoFar(), CodePage::Gbk);
}

TEST(Utf8CodePage, RoundTripsEveryCharacterAndMarksLoneSurrogates) {
    const std::string text = "a é 中 😀 \xEF\xBB\xBF \U0010FFFF";
    EXPECT_EQ(FromUtf16(CodePage::Utf8, ToUtf16(CodePage::Utf8, text)), text);
    EXPECT_EQ(FromUtf8(CodePage::Utf8, text), text);
    EXPECT_EQ(ToUtf8(CodePage::Utf8, text + "\xFF"), text + "\uFFFD");
    EXPECT_EQ(FromUtf16(CodePage::Utf8, u"a\xD800"
                                        "b\xDC00"),
              "a?b?");
    EXPECT_EQ(FromUtf8(CodePage::Utf8, "\xFF"), "\xEF\xBF\xBD"); // the replacement character
}

// ---- Every code page ----------------------------------------------------------------------

TEST(CodePages, TheListHoldsEveryCodePageWithANameOfItsOwn) {
    const auto describe = [](auto page) { return page.kCodePage; };
    EXPECT_THROW(WithDescriptor(static_cast<CodePage>(kCodePages.size()), describe),
                 std::invalid_argument);
    for (std::size_t i = 0; i < kCodePages.size(); ++i)
        for (std::size_t k = 0; k < i; ++k)
            EXPECT_NE(Name(kCodePages[i]), Name(kCodePages[k]));
}

// A text that starts with a code page's byte-order mark is taken for that code page.
TEST(CodePages, EachByteOrderMarkTellsItsCodePage) {
    for (const CodePage cp : kCodePages) {
        if (ByteOrderMark(cp).empty())
            continue;
        EXPECT_EQ(DetectCodePage(std::string(ByteOrderMark(cp)) + "\xFF\xD6\xD0"), cp) << Name(cp);
    }
}

class EachCodePage : public testing::TestWithParam<CodePage> {};

// The characters' lengths and units, each byte's character start, and which characters are
// defined, in a table for each code page.
TEST_P(EachCodePage, CharactersAndTheirUnits) {
    using Case = EachCodePageCase;
    const PerCodePage<std::vector<Case>> cases{
        {
            {"pairs and single bytes",
             Bytes({'a', 0xB0, 0xA1, 'b', 0xB0, 0xB0, 0xB0}),
             {1, 2, 1, 2, 1},
             u"a\u554Ab\u978D\uFFFD"},
            {"a lone lead byte at the end", Bytes({0x81}), {1}, u"\uFFFD"},
            {"a lead byte at the end after ASCII", Bytes({'a', 0xB0}), {1, 1}, u"a\uFFFD"},
            {"a lead byte before a byte below 0x40", Bytes({0xB0, 0x31}), {1, 1}, u"\uFFFD1"},
            {"0x7F is never a trail byte", Bytes({0xB0, 0x7F}), {1, 1}, u"\uFFFD\u007F"},
            {"0xFF starts no pair: B0A1 is 啊", Bytes({0xFF, 0xB0, 0xA1}), {1, 2}, u"\uF8F5\u554A"},
            {"a pair B0B0, then a lone lead", Bytes({0xB0, 0xB0, 0xB0}), {2, 1}, u"\u978D\uFFFD"},
            {"four-byte characters: U+0080, 𠀀 beyond the BMP, 㐀",
             Bytes({0x81, 0x30, 0x81, 0x30, '1', 0x95, 0x32, 0x82, 0x36, 0x81, 0x39, 0xEE, 0x39}),
             {4, 1, 4, 4},
             u"\u0080"
             u"1\U00020000\u3400"},
            {"a four-byte character GB18030 leaves undefined",
             Bytes({0xFE, 0x39, 0xFE, 0x39}),
             {4},
             u"\uFFFD"},
            {"a lead and a digit, cut short",
             Bytes({0x81, 0x30, 0x81}),
             {1, 1, 1},
             u"\uFFFD0\uFFFD"},
            {"a lead, a digit and a pair",
             Bytes({0x81, 0x30, 0xB0, 0xA1}),
             {1, 1, 2},
             u"\uFFFD0\u554A"},
            {"a pair whose second byte could lead, then digits",
             Bytes({0xB0, 0xB0, 0x30, 0x81, 0x30}),
             {2, 1, 1, 1},
             u"\u978D"
             u"0\uFFFD"
             u"0"},
        },
        {},
        Utf16Cases(),
        Utf16Cases(),
    };
    const CodePage cp = GetParam();
    for (const Case& c : cases[cp]) {
        SCOPED_TRACE(c.what);
        std::vector<std::size_t> lengths;
        for (std::size_t pos = 0; pos < c.bytes.size(); pos += lengths.back())
            lengths.push_back(CharLength(cp, c.bytes, pos));
        EXPECT_EQ(lengths, c.lengths);
        EXPECT_EQ(ToUtf16(cp, c.bytes), c.units);
        EXPECT_EQ(Utf16Length(cp, c.bytes), c.units.size());
        // Every byte of a character finds its start.
        std::size_t start = 0;
        for (const std::size_t length : c.lengths) {
            for (std::size_t pos = start; pos < start + length; ++pos)
                EXPECT_EQ(CharStart(cp, c.bytes, pos), start) << pos;
            const std::u16string alone = ToUtf16(cp, c.bytes.substr(start, length));
            EXPECT_EQ(DecodeChar(cp, c.bytes, start, length).valid,
                      alone != u"\uFFFD" && !(alone.size() == 1 && IsSurrogate(alone[0])));
            start += length;
        }
        EXPECT_EQ(CharStart(cp, c.bytes, c.bytes.size()), c.bytes.size());
    }
}

// Random bytes, and random runs of characters and faults of every code page: counts, starts,
// units and decoding agree character by character.
std::vector<std::string> AnyBytes() {
    std::vector<std::string> texts;
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 200; ++round) {
        std::string text(round * 7 % 300, '\0');
        for (char& c : text)
            c = static_cast<char>(round % 3 == 0 ? 0x80 + byte(random) % 0x80 : byte(random));
        texts.push_back(text);
    }
    std::mt19937 pick(17);
    const std::string pieces[] = {"a",
                                  "\r",
                                  "é",
                                  "中",
                                  "😀",
                                  "\x80",
                                  "\xE4",
                                  "\xF0\x9F",
                                  "\xFF",
                                  "\xD6\xD0",
                                  "\x81\x61",
                                  "\x81",
                                  "7",
                                  "\x81\x30",
                                  "\x81\x30\x81\x30",
                                  "\x95\x32\x82\x36",
                                  "\xED\xA0\x80",
                                  "\xED\xB3\xBF",
                                  "\xF9\x80",
                                  "\xFB"};
    for (int round = 0; round < 300; ++round) {
        std::string text;
        for (int n = round % 40; n > 0; --n)
            text += pieces[pick() % std::size(pieces)];
        texts.push_back(text);
    }
    return texts;
}

TEST_P(EachCodePage, CountsStartsAndUnitsAgreeWithDecodingOnAnyBytes) {
    const CodePage cp = GetParam();
    for (const std::string& text : AnyBytes()) {
        SCOPED_TRACE(testing::PrintToString(text));
        const std::u16string units = ToUtf16(cp, text);
        ASSERT_EQ(Utf16Length(cp, text), units.size());
        std::size_t start = 0;
        std::size_t counted = 0;
        for (std::size_t pos = 0; pos < text.size(); ++pos) {
            if (pos == start + CharLength(cp, text, start)) {
                counted += CharUnits(cp, text, start, pos - start);
                start = pos;
            }
            ASSERT_LE(CharLength(cp, text, start), kLongestChar);
            ASSERT_EQ(CharStart(cp, text, pos), start) << pos;
            // Past a byte that cannot go on, a character starts.
            if (pos > 0 && !MayJoinNext(cp, static_cast<unsigned char>(text[pos - 1]))) {
                ASSERT_EQ(start, pos) << pos;
            }
        }
        if (!text.empty())
            counted += CharUnits(cp, text, start, text.size() - start);
        EXPECT_EQ(counted, units.size());
    }
}

// As the text storage counts around its gap: cut anywhere, the parts give the whole's units.
TEST_P(EachCodePage, TwoPartsCountAsTheWholeWhereverTheyAreCut) {
    const CodePage cp = GetParam();
    for (const std::string& text : AnyBytes()) {
        const std::size_t whole = Utf16Length(cp, text);
        for (std::size_t cut = 0; cut <= text.size(); ++cut)
            ASSERT_EQ(Utf16LengthOfParts(cp, std::string_view(text).substr(0, cut),
                                         std::string_view(text).substr(cut)),
                      whole)
                << testing::PrintToString(text) << " cut at " << cut;
    }
}

// Every character the code page defines comes back as it was, through UTF-16 and UTF-8.
TEST_P(EachCodePage, DefinedCharactersRoundTrip) {
    const CodePage cp = GetParam();
    const std::string text = InCodePage(cp, "select '中文', 'é' from t; -- 　€\r\n");
    ASSERT_EQ(ToUtf8(cp, text), "select '中文', 'é' from t; -- 　€\r\n");
    EXPECT_EQ(FromUtf16(cp, ToUtf16(cp, text)), text);
    for (std::size_t pos = 0; pos < text.size(); pos += CharLength(cp, text, pos))
        EXPECT_TRUE(DecodeChar(cp, text, pos, CharLength(cp, text, pos)).valid) << pos;
}

// What the user may put into a document comes back whole; the first character refused is named.
TEST_P(EachCodePage, CharactersTheCodePageCannotHold) {
    struct Case {
        std::u16string text;
        std::optional<char32_t> notHeld;
    };
    // What the user may put into a GBK document is what CP936 holds: no character that only
    // GB18030's four bytes give, though a file's are kept.
    const std::vector<Case> gbk{
        {u"中a€\u00E9\uE000", std::nullopt}, // the euro sign's one byte; a user-defined area
        {u"中한", 0xD55C},
        {u"a😀", 0x1F600},
        {u"㐀", 0x3400},
        {u"a\u01F9b", 0x1F9}, // GB18030 has it in two bytes only
        {u"\uFFFD", 0xFFFD},
        {u"x\xD800", 0xD800},
        {u"\xDC00\xD800", 0xDC00},
    };
    // Every character, but no lone surrogate: it is no character.
    const std::vector<Case> unicode{
        {u"中a😀한\uFFFD", std::nullopt},
        {u"x\xD800"
         u"y",
         0xD800},
        {u"\xDE00", 0xDE00},
        {u"😀\xDC00\xD800", 0xDC00},
    };
    const PerCodePage<std::vector<Case>> cases{gbk, unicode, unicode, unicode};
    const CodePage cp = GetParam();
    for (const Case& c : cases[cp]) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(FirstCharNotHeld(cp, c.text), c.notHeld);
        if (!c.notHeld) {
            EXPECT_EQ(ToUtf16(cp, FromUtf16(cp, c.text)), c.text);
        }
    }
}

// The ANSI length is the text's length in GBK, whatever code page holds it: a character CP936
// lacks weighs its four-byte form, one GBK cannot hold the byte of "?".
TEST_P(EachCodePage, AnsiLengthIsTheLengthInGbk) {
    const CodePage cp = GetParam();
    const std::pair<std::string_view, std::size_t> cases[] = {
        {"", 0},   {"ab\r\n", 4}, {"中文", 4}, {"€", 1}, {"　", 2},     {"é", 2},
        {"㐀", 4}, {"𠀀😀", 8},    {"한", 4},   {"ǹ", 1}, {"\uFFFD", 1}, {"a中€𠀀", 8},
    };
    for (const auto& [utf8, length] : cases) {
        const std::string text = FromUtf8(cp, utf8);
        EXPECT_EQ(AnsiLength(cp, text), length) << utf8;
        EXPECT_EQ(ToAnsi(cp, text), FromUtf8(CodePage::Gbk, utf8)) << utf8;
    }
}

// A GBK document's bytes are ANSI bytes as they are; elsewhere an undecodable byte or a lone
// surrogate becomes one "?".
TEST_P(EachCodePage, AnsiTextOfBytesThatAreNoCharacter) {
    const CodePage cp = GetParam();
    if (cp == kAnsiCodePage) {
        for (const std::string& text : AnyBytes()) {
            EXPECT_EQ(ToAnsi(cp, text), text) << testing::PrintToString(text);
            EXPECT_EQ(AnsiLength(cp, text), text.size());
        }
    }
    const PerCodePage<std::vector<std::pair<std::string, std::string>>> cases{
        {{"a\xFF\x81", "a\xFF\x81"}},
        {{"a\xFF\xE4\xB8", "a???"}, {"\xED\xA0\x80", "???"}},
        {{"a\xFF", "a?"}, {"\xED\xA0\x80", "?"}, {"\xF8\x80", "?"}},
        {{"a\xFF", "a?"}, {"\xED\xA0\x80", "?"}, {"\xF8\x80", "?"}},
    };
    for (const auto& [text, ansi] : cases[cp]) {
        EXPECT_EQ(ToAnsi(cp, text), ansi) << testing::PrintToString(text);
        EXPECT_EQ(AnsiLength(cp, text), ansi.size()) << testing::PrintToString(text);
    }
}

// The length is counted character by character, without the conversion: random mixes of
// characters and stray bytes give what the converted text's length gives.
TEST_P(EachCodePage, AnsiLengthAgreesWithTheConvertedText) {
    const CodePage cp = GetParam();
    const std::string_view pieces[] = {"a", "\r\n", "中", "€", "　", "é", "㐀", "𠀀", "한", "ǹ"};
    std::mt19937 random(7);
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        for (int n = static_cast<int>(random() % 12); n > 0; --n) {
            if (random() % 4 == 0)
                text += static_cast<char>(0x80 + random() % 0x80); // a stray byte
            else
                text += FromUtf8(cp, pieces[random() % std::size(pieces)]);
        }
        ASSERT_EQ(AnsiLength(cp, text), ToAnsi(cp, text).size()) << testing::PrintToString(text);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryCodePage, EachCodePage, EveryCodePage(), CodePageTestName);
