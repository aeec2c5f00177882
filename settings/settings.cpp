/*
 * Holds the settings with their start values, and turns the Notify text and the thread setting
 * into usable values.
 */
#include "settings/settings.h"

#include <strings.h>

#include <cstring>

#include "platform/system.h"

int32_t SaveCheckOnExit = 0;
int32_t IndexListAutoGen = 0;
int32_t UseSystemMessageBox = 0;
int32_t NoExitCheckOnExit = 0;
int32_t CompressSpeed = 0;
int32_t Threads = 0;
int32_t Notify = kNotifyFailures;

char ProcedureDirectory[kMaxPath] = "";
char IndexListDirectory[kMaxPath] = "";

int32_t LogAction = 0;
char LogAutoPath[kMaxPath] = "";
char LogName[kMaxPath] = "";

// Must stay in step with the initial values above; it also clears the two media switches, which
// are defined elsewhere.
void ResetSettings() {
  SaveCheckOnExit = 0;
  BeepOnMediaExchange = 0;
  IndexListAutoGen = 0;
  UseSystemMessageBox = 0;
  NoExitCheckOnExit = 0;
  CompressSpeed = 0;
  Threads = 0;
  Notify = kNotifyFailures;
  MediaEjectOnMediaChange = 0;
  memset(ProcedureDirectory, 0, sizeof ProcedureDirectory);
  memset(IndexListDirectory, 0, sizeof IndexListDirectory);
  LogAction = 0;
  memset(LogAutoPath, 0, sizeof LogAutoPath);
  memset(LogName, 0, sizeof LogName);
}

int32_t NotifyChoiceOfText(const char* text) {
  // The index found is returned as the choice, so the order must match NotifyChoice.
  static const char* const kWords[] = {"failures", "always", "never"};
  for (int32_t i = 0; i < 3; ++i) {
    if (strcasecmp(text, kWords[i]) == 0) return i;
  }
  return -1;
}

int RunThreadCount() {
  if (Threads >= 1 && Threads <= kMaxThreads) return Threads;
  const int cores = UsableProcessorCount();
  // With Threads at 0, 8 cores give 8, a count below 1 gives 1, and 2000 gives 1024.
  return cores < 1 ? 1 : cores > kMaxThreads ? kMaxThreads : cores;
}
