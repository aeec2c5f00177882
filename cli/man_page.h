// The man page tlbx(1), in troff's man macros, made from the help's table
// in the language Tr() gives: the same options, commands and statuses
// that tlbx --help prints.
#pragma once
#include <string>

// version: "1.10.02", as --version names it.
std::string ManPage(const std::string& version);
// Text for troff: "-" as "\-", "\" as "\e", a leading "." or "'" kept
// from being read as a request.
std::string TroffText(const std::string& text);
// Option or verb words: options and literal words bold, upper-case
// words (the values) italic, brackets and commas roman.
std::string TroffWords(const std::string& words);
