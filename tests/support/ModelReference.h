#pragma once

// Drives an EditorModel and a plain std::string reference through the same operations and
// says where they disagree. Used by the randomised model test and the model fuzzer.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>

#include "CodePage.h"
#include "EditorModel.h"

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
        switch (next_() % 8) {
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
        }
        return Compare();
    }

private:
    std::function<std::uint32_t()> next_;
    CodePage cp_;
    std::string text_;
    Offset anchor_ = 0, caret_ = 0;
    std::string undoText_;
    bool hasUndo_ = false;

    Offset Start() const { return std::min(anchor_, caret_); }
    Offset End() const { return std::max(anchor_, caret_); }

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

    void Replace(const std::string& s, bool record) {
        const std::string before = text_;
        text_.replace(Start(), End() - Start(), s);
        anchor_ = caret_ = Start() + static_cast<Offset>(s.size());
        hasUndo_ = record;
        if (record)
            undoText_ = before;
    }

    void Select() {
        const auto length = static_cast<std::uint32_t>(text_.size() + 1);
        const Offset a = next_() % length, b = next_() % length;
        model.SetSelection(a, b - a);
        // The model moves an end off a second byte; the reference follows it.
        anchor_ = model.Anchor();
        caret_ = model.Caret();
    }
    void ReplaceSelected() {
        const std::string s = Bytes(6);
        const bool undoable = next_() % 2;
        model.ReplaceSelectedText(s, undoable);
        if (s.empty() && Start() == End()) {
            hasUndo_ = undoable;
            if (undoable)
                undoText_ = text_;
        } else {
            Replace(s, undoable);
        }
    }
    void ReplaceLine() {
        const LineIndex i = next_() % static_cast<std::uint32_t>(model.LineCount() + 2);
        const std::string s = Bytes(5);
        if (i < model.PieceCount()) {
            anchor_ = model.LineStartOffset(i);
            caret_ = anchor_ + model.PieceLength(i);
            Replace(s, false);
        }
        model.ReplaceLine(i, s);
    }
    void Append() {
        const std::string s = Bytes(4);
        const bool atLineStart = text_.empty() || text_.ends_with("\r\n");
        anchor_ = caret_ = static_cast<Offset>(text_.size());
        Replace(atLineStart ? s + "\r\n" : "\r\n" + s, false);
        model.AppendLine(s);
    }
    void AppendText() {
        const std::string s = Bytes(4);
        anchor_ = caret_ = static_cast<Offset>(text_.size());
        Replace(s, false);
        model.AppendText(s);
    }
    void Undo() {
        if (hasUndo_)
            std::swap(text_, undoText_);
        model.UndoLastChange();
        anchor_ = model.Anchor();
        caret_ = model.Caret();
    }
    void Delete() {
        if (Start() != End())
            Replace("", true);
        model.DeleteSelection();
    }
    void SetWhole() {
        if (next_() % 20 != 0)
            return;
        const std::string s = Bytes(30);
        if (s != text_) {
            text_ = s;
            hasUndo_ = false;
            anchor_ = caret_ = 0;
        }
        model.SetWholeText(s);
    }

    std::string Compare() const {
        if (model.WholeText() != text_)
            return "text differs";
        if (model.SelectionStart() != Start() || model.SelectionLength() != End() - Start())
            return "selection differs";
        try {
            model.Check();
        } catch (const std::exception& e) {
            return e.what();
        }
        // Line reading agrees with cutting the reference at CR LF.
        LineIndex piece = 0;
        for (std::size_t from = 0;; ++piece) {
            const std::size_t at = text_.find("\r\n", from);
            const std::size_t length = at == std::string::npos ? std::string::npos : at - from;
            if (model.LineAt(piece) != text_.substr(from, length))
                return "line " + std::to_string(piece) + " differs";
            if (at == std::string::npos)
                break;
            from = at + 2;
        }
        if (model.PieceCount() != piece + 1)
            return "piece count differs";
        // Character indexes, as assistive tools count them, agree with decoding the text.
        if (model.Utf16Length() != static_cast<std::int64_t>(codepage::Utf16Length(cp_, text_)))
            return "UTF-16 length differs";
        // A character's every unit leads to its start, and its every byte to its first unit.
        for (std::size_t p = 0, index = 0; p <= text_.size();) {
            const auto offset = static_cast<Offset>(p);
            const std::size_t length = p < text_.size() ? codepage::CharLength(cp_, text_, p) : 1;
            const std::size_t units =
                p < text_.size() ? codepage::CharUnits(cp_, text_, p, length) : 1;
            for (std::size_t u = 0; u < units; ++u)
                if (model.OffsetOfUtf16(static_cast<std::int64_t>(index + u)) != offset)
                    return "offset of character " + std::to_string(index + u) + " differs";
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
