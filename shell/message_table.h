// The message table: entry n holds the text of string resource 2000 + n
// (n = 0 to 149), each its own copy, in the current ANSI code page.
#pragma once

// 0 on success, 8 when memory ran out. msg() loads the table for the
// current code page by itself when this has not been called.
int LoadMessageTable();
// Releases the table; texts handed out before become invalid.
void FreeMessageTable();

// msg(n) is declared in shell/run_services.h.

// Our own information lines (msg numbers; each text takes the name as %s).
constexpr int kMsgNameTooLong = 132;          // path too long, not taken
constexpr int kMsgNameNotRepresentable = 133; // host name not in the code page
constexpr int kMsgNotRegularFile = 134;       // FIFO, socket, device, dangling link
constexpr int kMsgFileTooLarge = 135;         // 4 GiB or more
constexpr int kMsgSourceShrank = 136;         // padded with zero bytes
constexpr int kMsgRestoreDotDot = 137;        // stored name with a ".." component
constexpr int kMsgRestoreOutside = 138;       // destination outside the restore path
constexpr int kMsgDirectoryLink = 139;        // link to a directory, not descended
constexpr int kMsgCodePageMissing = 140;      // no converter for the code page (no name)
constexpr int kMsgRefPathTooLong = 141;       // a reference dialog's answer over 259 bytes (no name)
constexpr int kMsgNotMounted = 143;           // removable drive folder not mounted
constexpr int kMsgDriveFolderMissing = 144;   // a drive's folder does not exist
constexpr int kMsgDriveNotInTable = 145;      // drive letter not in the table
constexpr int kMsgNotIndexList = 146;         // a file that is no index list
constexpr int kMsgTextNotRepresentable = 147; // typed text not in the code page
constexpr int kMsgDriveLineRefused = 148;     // a [Drives] line of TLBX32.INI
constexpr int kMsgSourceMissing = 149;        // backup source missing or no directory
// The desktop application's own messages.
constexpr int kMsgDropNotRepresentable = 97;  // dropped host name not in the code page
constexpr int kMsgDropNoDrive = 98;           // dropped file on no drive, or too long
constexpr int kMsgNotAvailable = 99;          // status line: command not in this build
