#include "EditorKeys.h"

#include <algorithm>

namespace {

using enum EditorAction;

struct StandardBinding {
    QKeySequence::StandardKey key;
    EditorAction action;
};

// Looked at first: the platform's bindings of these may use the named keys below (Shift+Delete
// cuts, Shift+Insert pastes).
constexpr StandardBinding kStandardKeys[] = {
    {QKeySequence::SelectAll, SelectAll}, {QKeySequence::Copy, Copy},
    {QKeySequence::Undo, Undo},           {QKeySequence::Cut, Cut},
    {QKeySequence::Paste, Paste},
};

// A named key: what it does alone or with Shift, and with Ctrl. With Alt it still works but
// leaves the key to the window's shortcuts.
struct KeyBinding {
    Qt::Key key;
    EditorAction plain;
    EditorAction withCtrl;
    bool overridesShortcuts;
};

constexpr KeyBinding kNamedKeys[] = {
    {Qt::Key_Left, CharLeft, WordLeft, true},
    {Qt::Key_Right, CharRight, WordRight, true},
    {Qt::Key_Up, LineUp, ScrollLineUp, true},
    {Qt::Key_Down, LineDown, ScrollLineDown, true},
    {Qt::Key_PageUp, PageUp, PageUp, true},
    {Qt::Key_PageDown, PageDown, PageDown, true},
    {Qt::Key_Home, LineStart, TextStart, true},
    {Qt::Key_End, LineEnd, TextEnd, true},
    {Qt::Key_Backspace, DeleteBack, DeleteWordBack, true},
    {Qt::Key_Delete, DeleteForward, DeleteWordForward, true},
    {Qt::Key_Return, NewLine, NewLine, true},
    {Qt::Key_Enter, NewLine, NewLine, true},
    // Tab and Shift+Tab move the focus along the form before they get here; Ctrl+Tab types a
    // tab, as in the platform's multi-line edit.
    {Qt::Key_Tab, None, TypeTab, false},
};

// As the platform opens a context menu from the keyboard.
bool IsContextMenuKey(const QKeyEvent& e) {
    const Qt::KeyboardModifiers mods = e.modifiers() & ~Qt::KeypadModifier;
    return (e.key() == Qt::Key_Menu && mods == Qt::NoModifier) ||
           (e.key() == Qt::Key_F10 && mods == Qt::ShiftModifier);
}

bool IsTypedText(const QKeyEvent& e) {
    const Qt::KeyboardModifiers mods = e.modifiers();
    const bool ctrl = mods & Qt::ControlModifier;
    const bool alt = mods & Qt::AltModifier;
    if ((ctrl != alt) || (mods & Qt::MetaModifier))
        return false; // Ctrl+Alt together is AltGr on some keyboards
    const QString text = e.text();
    return !text.isEmpty() && std::all_of(text.begin(), text.end(),
                                          [](QChar c) { return c.isPrint() || c.isSurrogate(); });
}

} // namespace

EditorKey LookUpKey(const QKeyEvent& event) {
    for (const StandardBinding& binding : kStandardKeys)
        if (event.matches(binding.key))
            return {binding.action, false, true};
    if (IsContextMenuKey(event))
        return {ContextMenu, false, true};
    const Qt::KeyboardModifiers mods = event.modifiers();
    for (const KeyBinding& binding : kNamedKeys) {
        if (binding.key != event.key())
            continue;
        const EditorAction action = mods & Qt::ControlModifier ? binding.withCtrl : binding.plain;
        if (action == None)
            return {};
        return {action, bool(mods & Qt::ShiftModifier),
                binding.overridesShortcuts && !(mods & Qt::AltModifier)};
    }
    if (IsTypedText(event))
        return {TypeText, false, true};
    return {};
}

bool ChangesText(EditorAction action) {
    return action >= Undo && action <= TypeText;
}
