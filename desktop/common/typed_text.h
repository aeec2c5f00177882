// What a window makes of the text typed into one of its fields: the
// conversion of platform/typed_text.h (the one both front ends use, exact,
// never '?' for a character the code page cannot hold), and the box that
// says why a text was refused.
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
