// The one place where text a user typed into a window reaches the engine:
// converted to the ANSI code page exactly, never with '?' in place of a
// character the code page cannot hold (the engine would take it as a
// wildcard).
#pragma once
#include <QString>
#include <QWidget>
#include <string>

// True with *ansi set; false after showing message 2147 (owned by owner)
// when the text holds a character the code page cannot hold.
bool TakeTypedText(QWidget* owner, const QString& typed, std::string* ansi);

// A path field's text: a host path ("/home/me/data") is mapped through the
// drive table, anything else is taken as TakeTypedText takes it. False
// after showing the refusal (owned by owner).
bool TakeTypedPath(QWidget* owner, const QString& typed, std::string* ansi);
