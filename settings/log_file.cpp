/*
 * Keeps one append-only text log for the whole process, its name taken from the log settings.
 * LogFileOpen, LogFileWrite and LogFileClose share one handle, and writing or closing without an
 * open log does nothing. A run calls OpenRunLog first and ReportRunLogMissing later, which turns a
 * remembered open failure into one report line.
 */
#include "settings/log_file.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/code_page.h"
#include "platform/file.h"
#include "platform/file_time.h"
#include "settings/settings.h"
#include "shell/message_ids.h"
#include "shell/run_services.h"
#include "shell/run_tally.h"

namespace {
// Guards logFile and openFailed. It is not recursive, so no function may call another that locks
// it while holding it.
std::mutex logMutex;
// The last LogFileOpen wanted a log and could not open it.
bool openFailed = false;
FileHandle logFile = kInvalidFile;
}  // namespace

bool LogFilePath(char* out) {
  if (LogAction == 0) return false;
  int written;
  if (LogAction == 2) {
    written = snprintf(out, kMaxPath, "%s", LogName);
  } else {
    SystemTime now;
    GetLocalTime(&now);
    size_t n = strlen(LogAutoPath);
    // A trail byte 0x5C at the end is not a backslash.
    bool endsInBackslash = n > 0 && FindLastChar(LogAutoPath, '\\') == LogAutoPath + n - 1;
    // "C:\LOGS" gets a backslash before the file name, "C:\" does not.
    written = snprintf(out, kMaxPath, endsInBackslash ? "%sTLBX%04d-%02d-%02d.LOG" : "%s\\TLBX%04d-%02d-%02d.LOG",
                       LogAutoPath, now.year, now.month, now.day);
  }
  return written > 0 && written < kMaxPath;
}

void LogFileOpen() {
  std::lock_guard<std::mutex> lock(logMutex);
  openFailed = false;
  // An open log keeps its file, so a run that passes midnight goes on in the log of the day it was
  // opened.
  if (LogAction == 0 || IsOpenFile(logFile)) return;
  char path[kMaxPath];
  // A path that cannot be built ends here without setting openFailed, so it is not reported later.
  if (!LogFilePath(path) || path[0] == '\0') return;
  FileHandle f = FileOpen(path, GENERIC_WRITE, 0, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_APPEND_ONLY);
  if (!IsOpenFile(f)) {
    openFailed = true;
    return;
  }
  FileSeek(f, 0, FILE_END);
  logFile = f;
}

void LogFileClose() {
  std::lock_guard<std::mutex> lock(logMutex);
  if (!IsOpenFile(logFile)) return;
  FileClose(logFile);
  logFile = kInvalidFile;
}

bool LogFileIsOpen() {
  std::lock_guard<std::mutex> lock(logMutex);
  return IsOpenFile(logFile);
}

void LogFileWrite(const char* text) {
  std::lock_guard<std::mutex> lock(logMutex);
  if (!IsOpenFile(logFile)) return;
  std::string line(text);
  line += "\r\n";
  // One write per line, so a line lands whole even next to other appenders.
  FileWrite(logFile, line.data(), static_cast<uint32_t>(line.size()));
}

void OpenRunLog() {
  {
    // The block ends the lock before InfoLogOpen, whose host may come back through LogFileOpen and
    // would block on the same mutex.
    std::lock_guard<std::mutex> lock(logMutex);
    openFailed = false;
  }
  InfoLogOpen();
}

void ReportRunLogMissing() {
  {
    std::lock_guard<std::mutex> lock(logMutex);
    if (!openFailed) return;
    // Reset under the lock, so a failure is reported once; the lock is gone again before InfoLine,
    // which can lead to LogFileWrite.
    openFailed = false;
  }
  char path[kMaxPath];
  if (!LogFilePath(path)) return;
  char line[kMaxPath + 256];
  std::snprintf(line, sizeof line, msg(kMsgLogNotOpened), path);
  InfoLine(line);
  CountShortfall(Shortfall::kNoLog);
}
