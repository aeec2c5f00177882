// The process-wide settings: each 0 (paths empty) until LoadSettings
// (settings/config_file.h) reads TLBX32.INI at start-up. Written only by
// the user-interface thread while no run is going on; workers read them
// without a lock. The drive table and the code page are read by
// PlatformStart (platform/system.h), before anything else.
#pragma once
#include <cstdint>

#include "platform/types.h"
// BeepOnMediaExchange and MediaEjectOnMediaChange, defined beside the
// media layer that reads them.
#include "savesets/media_settings.h"

// [Generic] switches, 0 or 1.
extern int32_t SaveCheckOnExit;
extern int32_t IndexListAutoGen;
extern int32_t UseSystemMessageBox;
extern int32_t NoExitCheckOnExit;
extern int32_t CompressSpeed;
// Threads in [Generic]: the threads a run may use (0: every core this
// process may run on). Kept as a number; no settings dialog writes it.
extern int32_t Threads;
constexpr int32_t kMaxThreads = 1024;

// Notify in [Generic]: which ends of an unattended procedure run the
// desktop is told of. Any text but "always" and "never" (any case) is the
// default, failures. Read only; no settings dialog writes it.
enum NotifyChoice : int32_t { kNotifyFailures = 0, kNotifyAlways = 1, kNotifyNever = 2 };
extern int32_t Notify;
// "always", "failures" or "never" in any case; -1 for any other text.
int32_t NotifyChoiceOfText(const char* text);

// The thread budget of a run about to be prepared (its record holds it):
// Threads when it is 1 to kMaxThreads, else every core the process may run
// on (at least 1). No run computes on more threads at once; 1 is the run
// thread alone.
int RunThreadCount();

// [Directory]: home directories of procedure files and index-list files.
extern char ProcedureDirectory[kMaxPath];
extern char IndexListDirectory[kMaxPath];

// [Logfile]: Action 0 no log, 2 the named file LogName, any other value a
// file per day in LogAutoPath.
extern int32_t LogAction;
extern char LogAutoPath[kMaxPath];
extern char LogName[kMaxPath];

// Every setting back to 0 and every path to empty (tests).
void ResetSettings();
