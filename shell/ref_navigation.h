// What the reference dialogs do, without windows: the drive, directory and
// file lists of the current directory, navigation by changing the
// platform layer's current directory (which the dialogs leave where the
// user went), and the answers built from the name fields. Texts are ANSI.
#pragma once
#include <string>
#include <vector>

// "[-C-]" for every drive of the table, in letter order.
std::vector<std::string> RefDriveEntries();
// The list entry of the current drive ("[-C-]").
std::string RefCurrentDriveEntry();
// The current directory in full ("C:\DATA").
std::string RefCurrentDirectory();
// "[NAME]" for every subdirectory of the current directory, "[..]" for
// the parent except in a root directory, sorted as a sorted list box
// sorts (single-byte letters without regard to case).
std::vector<std::string> RefDirectoryEntries();
// Names of the files (not directories) of the current directory that
// match the mask, sorted the same way.
std::vector<std::string> RefFileEntries(const char* mask);

// A drive entry ("[-C-]") chosen: makes that drive current. False when it
// cannot be entered (nothing changes then).
bool RefChangeDrive(const std::string& driveEntry);
// A directory entry ("[NAME]" or "[..]") chosen: enters it. False when it
// cannot be entered (nothing changes then).
bool RefChangeDirectory(const std::string& directoryEntry);

// Answers. kRefAnswerEmpty: the name is empty (message 2007);
// kRefAnswerTooLong: the answer would not fit in 260 bytes (message 2141).
enum RefAnswer { kRefAnswerOk = 0, kRefAnswerEmpty = 1, kRefAnswerTooLong = 2 };
// SSREF: the current directory, a backslash unless it ends in one, and the
// name; mode 1 drops the extension of the name part only (C:\MY.DIR with
// FOO gives C:\MY.DIR\FOO, not C:\MY).
RefAnswer SsrefAnswer(const std::string& name, int mode, std::string* answer);
// PTREF: an empty text is the current directory; any other its full path
// relative to the current directory; a backslash is appended when missing.
RefAnswer PtrefAnswer(const std::string& text, std::string* answer);
// FILEREF: the text as typed; mode 1 drops the extension of its name part.
RefAnswer FilerefAnswer(const std::string& text, int mode, std::string* answer);
