#pragma once

class QLineEdit;

// The form's single-line fields, made to keep the user's text as the platform's edit controls
// do: no length cap, and text pasted or dropped with line breaks keeps only what stands before
// its first break.
void MakeUserField(QLineEdit* field);

// Empties a field for the program, not for the user: unlike QLineEdit::clear() it leaves no
// undo step behind, so Ctrl+Z in the field cannot bring back what the program took away.
void ClearField(QLineEdit* field);
