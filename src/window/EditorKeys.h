#pragma once

#include <QKeyEvent>

// What a key press does in the editor.
enum class EditorAction {
    None,
    // Editing: a read-only editor takes these keys and does nothing.
    Undo,
    Cut,
    Paste,
    DeleteBack,
    DeleteWordBack,
    DeleteForward,
    DeleteWordForward,
    NewLine,
    TypeTab,
    TypeText,
    // The rest change no text.
    SelectAll,
    Copy,
    CharLeft,
    WordLeft,
    CharRight,
    WordRight,
    LineUp,
    LineDown,
    ScrollLineUp,
    ScrollLineDown,
    PageUp,
    PageDown,
    LineStart,
    TextStart,
    LineEnd,
    TextEnd,
    ContextMenu, // Shift+F10 and the Menu key: the form's context menu at the caret
};

struct EditorKey {
    EditorAction action = EditorAction::None;
    bool extend = false; // Shift: a move extends the selection
    // The editor takes the key before the window's shortcuts see it.
    bool overridesShortcuts = false;
};

// The editor's one key table: both the shortcut override and the key handling read it, so a
// key the editor handles is the key it claims.
EditorKey LookUpKey(const QKeyEvent& event);

bool ChangesText(EditorAction action);
