#pragma once

// Drives an EditorModel and the plain reference editor through the same operations and says
// where they disagree. Used by the randomised model test and the model fuzzer.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <tuple>
#include <utility>

#include "CodePage.h"
#include "EditorModel.h"
#include "ReferenceEditor.h"

class ModelReference {
public:
    // next() gives the numbers that choose the operations and their arguments; the text is
    // in the code page cp.
    ModelReference(CodePage cp, std::function<std::uint32_t()> next)
        : next_(std::move(next)), cp_(cp) {
        model.SetDocumentCodePage(cp);
    }

    EditorModel model;

    // Applies one operation to both; returns an empty string when they agree afterwards, else
    // what differs.
    std::string Step() {
        switch (next_() % 9) {
        case 0:
            Select();
            break;
        case 1:
            ReplaceSelected();
            break;
        case 2:
            ReplaceLine();
            break;
        case 3:
            Append();
            break;
        case 4:
            Undo();
            break;
        case 5:
            Delete();
            break;
        case 6:
            SetWhole();
            break;
        case 7:
            AppendText();
            break;
        case 8:
            Type();
            break;
        }
        return Compare();
    }

private:
    std::function<std::uint32_t()> next_;
    CodePage cp_;
    ReferenceEditor ref_;

    // Up to maxLength pieces: single bytes for GBK; for UTF-8 also whole characters of two to
    // four bytes and parts of them.
    std::string Bytes(std::uint32_t maxLength) {
        static const char* const gbk[] = {"a", "b", "\r", "\n", " ", "\xD6", "\xD0", "\x81", "@"};
        static const char* const utf8[] = {"a",  "\r", "\n",       " ",   "é",
                                           "中", "😀",  "\xE4\xB8", "\x80"};
        std::string s;
        for (std::uint32_t n = next_() % (maxLength + 1); n > 0; --n)
            s += cp_ == CodePage::Utf8 ? utf8[next_() % std::size(utf8)]
                                       : gbk[next_() % std::size(gbk)];
        return s;
    }
    Offset TextEnd() const { return static_cast<Offset>(ref_.text.size()); }

    void Select() {
        const auto length = static_cast<std::uint32_t>(ref_.text.size() + 1);
        const Offset a = next_() % length, b = next_() % length;
        model.SetSelection(a, b - a);
        // The model moves an end off a second byte; the reference follows it.
        ref_.Select(model.Anchor(), model.Caret());
    }
    void ReplaceSelected() {
        const std::string s = Bytes(6);
        const bool undoable = next_() % 2;
        model.ReplaceSelectedText(s, undoable);
        ref_.Replace(ref_.SelStart(), ref_.SelEnd(), s, undoable);
    }
    void ReplaceLine() {
        const LineIndex i = next_() % static_cast<std::uint32_t>(model.LineCount() + 2);
        const std::string s = Bytes(5);
        if (i < model.PieceCount()) {
            const Offset start = model.LineStartOffset(i);
            ref_.Replace(start, start + model.PieceLength(i), s, false);
        }
        model.ReplaceLine(i, s);
    }
    void Append() {
        const std::string s = Bytes(4);
        const bool atLineStart = ref_.text.empty() || ref_.text.ends_with("\r\n");
        ref_.Replace(TextEnd(), TextEnd(), atLineStart ? s + "\r\n" : "\r\n" + s, false);
        model.AppendLine(s);
    }
    void AppendText() {
        const std::string s = Bytes(4);
        ref_.Replace(TextEnd(), TextEnd(), s, false);
        model.AppendText(s);
    }
    void Type() {
        const std::string s = Bytes(3);
        ref_.Type(s);
        model.TypeText(s);
    }
    void Undo() {
        ref_.Undo();
        model.UndoLastChange();
    }
    void Delete() {
        ref_.DeleteSelection();
        model.DeleteSelection();
    }
    void SetWhole() {
        if (next_() % 20 != 0)
            return;
        const std::string s = Bytes(30);
        if (s != ref_.text) {
            ref_.Replace(0, TextEnd(), s, false);
            ref_.Select(0, 0);
        }
        model.SetWholeText(s);
    }

    std::string Compare() const {
        const std::string& text = ref_.text;
        if (model.WholeText() != text)
            return "text differs";
        if (model.Anchor() != ref_.anchor || model.Caret() != ref_.caret)
            return "selection differs";
        if (model.CanUndo() != ref_.CanUndo())
            return "undo history differs";
        try {
            model.Check();
        } catch (const std::exception& e) {
            return e.what();
        }
        // Line reading agrees with cutting the reference at CR LF.
        LineIndex piece = 0;
        for (std::size_t from = 0;; ++piece) {
            const std::size_t at = text.find("\r\n", from);
            const std::size_t length = at == std::string::npos ? std::string::npos : at - from;
            if (model.LineAt(piece) != text.substr(from, length))
                return "line " + std::to_string(piece) + " differs";
            if (at == std::string::npos)
                break;
            from = at + 2;
        }
        if (model.PieceCount() != piece + 1)
            return "piece count differs";
        // Character indexes, as assistive tools count them, agree with decoding the text.
        if (model.Utf16Length() != static_cast<std::int64_t>(codepage::Utf16Length(cp_, text)))
            return "UTF-16 length differs";
        // A character's every unit leads to its start, and its every byte to its first unit;
        // counted from the text's start, and from a character a third of the way in.
        Offset third = -1;
        std::int64_t thirdIndex = 0;
        for (std::size_t p = 0, index = 0; p <= text.size();) {
            const auto offset = static_cast<Offset>(p);
            if (third < 0 && p >= text.size() / 3)
                std::tie(third, thirdIndex) = std::pair(offset, std::int64_t(index));
            const std::size_t length = p < text.size() ? codepage::CharLength(cp_, text, p) : 1;
            const std::size_t units =
                p < text.size() ? codepage::CharUnits(cp_, text, p, length) : 1;
            for (std::size_t u = 0; u < units; ++u) {
                const auto unit = static_cast<std::int64_t>(index + u);
                if (model.OffsetOfUtf16(unit) != offset)
                    return "offset of character " + std::to_string(unit) + " differs";
                if (third >= 0 && model.OffsetAfterUtf16(third, unit - thirdIndex) != offset)
                    return "offset of character " + std::to_string(unit) + " after " +
                           std::to_string(third) + " differs";
            }
            if (third >= 0 && model.Utf16Between(third, offset) != std::int64_t(index) - thirdIndex)
                return "units from " + std::to_string(third) + " to " + std::to_string(p) +
                       " differ";
            for (std::size_t k = 0; k < length; ++k)
                if (model.Utf16Offset(offset + static_cast<Offset>(k)) !=
                    static_cast<std::int64_t>(index))
                    return "character index at " + std::to_string(p + k) + " differs";
            p += length;
            index += units;
        }
        return {};
    }
};
