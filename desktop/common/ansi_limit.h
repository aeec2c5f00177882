// Input limits of edit fields counted as the engine counts them: in bytes
// of the ANSI code page (a double-byte character takes two), not in
// characters. A typed or pasted text that would pass the limit is refused
// whole, as an edit control with a text limit refuses it.
#pragma once

class QComboBox;
class QLineEdit;

void LimitAnsiBytes(QLineEdit* edit, int bytes);
// The edit field of an editable combo box.
void LimitAnsiBytes(QComboBox* box, int bytes);
// The length of a shown text in the code page (a character the code page
// cannot hold counts as one byte).
int AnsiByteLength(const class QString& text);
