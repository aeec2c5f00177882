// The log file of the information window: what a host does on
// InfoLogOpen, InfoLine and InfoLogClose. Action (settings.h) 0 keeps no
// log, 2 appends to LogName, any other value appends to
// "TLBX%04d-%02d-%02d.LOG" (today's local date) in LogAutoPath. Opened for
// writing without sharing, created when missing, appended to when present;
// a log that cannot be opened is said once at the start of a run.
#pragma once
#include <cstdint>

// The log file's Windows path for the current settings and today's date
// into out (260 bytes); false when Action is 0 or the name is too long.
bool LogFilePath(char* out);

// Opens the log unless one is open or Action is 0.
void LogFileOpen();
// A run's InfoLogOpen, remembering whether a log asked for could not be
// opened; ReportRunLogMissing, after the run's first line, then says so
// once (2110, naming the file), counted as left undone.
void OpenRunLog();
void ReportRunLogMissing();
void LogFileClose();
bool LogFileIsOpen();
// Appends the text's bytes, however long, and "\r\n" when a log is open;
// write errors are not reported.
void LogFileWrite(const char* text);
