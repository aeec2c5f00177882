// tlbx's own texts (help, usage errors, prompts, progress and summary
// lines) in the user's language, through gettext in the domain "tlbx".
// The engine's messages come from the string table and are not handled
// here. Texts are written in English in the sources; cli/po/ja.po holds
// their Japanese, compiled to a catalogue when tlbx is built.
#pragma once
#include <string>

// Marks a text in a static table for the catalogue without looking it
// up; Tr() looks it up where it is used.
#define TrNoop(english) english

// The text in the user's language (the English itself when there is no
// catalogue for it, or under the C locale).
const char* Tr(const char* english);
// The form of a counted text that suits n ("1 entry", "2 entries").
const char* TrN(const char* singular, const char* plural, unsigned long n);

// A printf-style text of the catalogue filled in ("%1$s" reorders).
std::string TrFormat(const char* english, ...) __attribute__((format(printf, 1, 2)));
// The form of a counted printf-style text that suits n, filled in.
std::string TrNFormat(const char* singular, const char* plural, unsigned long n, ...)
    __attribute__((format(printf, 1, 4)));

// Takes the messages' language from the environment (LC_ALL,
// LC_MESSAGES, LANG, LANGUAGE) and finds the catalogue: "locale/" beside
// the program (the build tree), else "../share/locale" from its folder,
// else the install prefix's locale folder. Only LC_MESSAGES (and
// LC_CTYPE, for the terminal's encoding) follow the environment: numbers
// keep the C locale's form. A Japanese locale that the system has not
// generated still gives Japanese texts.
void StartTranslation();

// The folder holding LANG/LC_MESSAGES/tlbx.mo that StartTranslation
// chose ("" when none was found).
const std::string& TranslationFolder();
