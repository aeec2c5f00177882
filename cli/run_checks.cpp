/*
 * Holds the checks that subcommands make before a run, on drives, folders, volumes and output
 * files, and the mapping of a finished run to an exit status. The checks take the Windows-style
 * path for the lookup, and many also take the word the user typed, for the message. Apart from
 * SaveSetOnRemovableDrive, which only answers a question, a true result means go on and a false
 * one means the reason has been reported, so the caller just returns a status. Where a path cannot
 * be resolved, most of them answer true and leave it to the code that uses the path.
 */
#include <sys/stat.h>

#include <cstdio>

#include "backup/file_selection.h"
#include "cli/commands.h"
#include "cli/translation.h"
#include "platform/drives.h"
#include "platform/file.h"
#include "platform/path.h"
#include "savesets/volume_name.h"
#include "shell/message_ids.h"
#include "shell/run_tally.h"

// Takes the first character as the drive letter, so the name must already be a full path: "A:\set"
// asks about "A:\".
bool SaveSetOnRemovableDrive(const char* saveSetName) {
  const char root[4] = {saveSetName[0], ':', '\\', '\0'};
  return GetDriveType(root) == DRIVE_REMOVABLE;
}

// The order ranks the outcomes: a run that succeeded with 2 mismatches and a shortfall reports the
// mismatches. Only a result of 1 is success.
int StatusOfRun(int result, int32_t mismatches) {
  if (result != 1) return kExitFailed;
  if (mismatches > 0) return kExitMismatches;
  if (ShortfallTotal(TheRunTally) > 0) return kExitIncomplete;
  return kExitOk;
}

// The drive must be in the table and its host folder must exist. medium asks in addition for a
// mounted medium, but only where no terminal is there to prompt for one.
bool DriveUsable(const char* windowsPath, bool medium, const TerminalHost& host) {
  char full[kMaxPath * 4];
  const uint32_t n = GetFullPathName(windowsPath, sizeof full, full, nullptr);
  if (n == 0 || n >= sizeof full || full[1] != ':') return true;  // left to the run
  const Drive* d = FindDrive(full[0]);
  if (d == nullptr) {
    ReportWithName(kMsgDriveNotInTable, std::string(full, 2));
    return false;
  }
  struct stat st;
  if (stat(d->hostDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    ReportWithName(kMsgDriveFolderMissing, std::string(full, 2) + " (" + d->hostDir + ")");
    return false;
  }
  const char root[4] = {full[0], ':', '\\', '\0'};
  if (medium && !host.Interactive() && GetDriveType(root) == DRIVE_REMOVABLE && !DriveReady(root)) {
    ReportWithName(kMsgNotMounted, d->hostDir);
    return false;
  }
  return true;
}

// Refuses in just one case, a known removable drive that isn't ready, and does so at a terminal as
// well. An unresolved path or unknown drive passes, the latter being for DriveUsable to report.
bool MountedIfRemovable(const char* windowsPath) {
  char full[kMaxPath * 4];
  const uint32_t n = GetFullPathName(windowsPath, sizeof full, full, nullptr);
  if (n == 0 || n >= sizeof full || full[1] != ':') return true;
  const char root[4] = {full[0], ':', '\\', '\0'};
  const Drive* d = FindDrive(full[0]);
  if (d == nullptr || GetDriveType(root) != DRIVE_REMOVABLE || DriveReady(root)) return true;
  ReportWithName(kMsgNotMounted, d->hostDir);
  return false;
}

bool SourceUsable(const char* windowsPath, const std::string& word) {
  // Asked first, so that a missing medium is reported as such and not as a missing source.
  if (!MountedIfRemovable(windowsPath)) return false;
  if (SourceIsDirectory(windowsPath)) return true;
  ReportWithName(kMsgSourceMissing, word);
  return false;
}

// A set counts as present when its first volume is a regular file: for "C:\set" that is
// "C:\set.001". At a terminal a set on a removable drive passes unseen, as the medium may still be
// to come.
bool SaveSetPresent(const char* saveSetName, const std::string& word, const TerminalHost& host) {
  const char root[4] = {saveSetName[0], ':', '\\', '\0'};
  if (host.Interactive() && GetDriveType(root) == DRIVE_REMOVABLE) return true;
  // Nothing can be found beneath a drive without its medium: that is said.
  if (!MountedIfRemovable(saveSetName)) return false;
  char name[kMaxPath + 8];
  std::snprintf(name, sizeof name, "%s.001", saveSetName);
  std::string hostName;
  struct stat st;
  if (ToHostPath(name, &hostName) && stat(hostName.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return true;
  fprintf(stderr, "tlbx: %s: %s\n", TerminalHost::ForTerminal(msg(kMsgSaveSetNotFound)).c_str(),
          hostName.empty() ? word.c_str() : hostName.c_str());
  return false;
}

// A destination that does not exist yet passes; only something that exists and is not a directory
// is refused.
bool DestinationUsable(const char* windowsPath, const std::string& word) {
  std::string host;
  struct stat st;
  if (!ToHostPath(windowsPath, &host) || stat(host.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return true;
  fprintf(stderr, "tlbx: %s\n", TrFormat("the restore destination %s is not a directory", word.c_str()).c_str());
  return false;
}

// Adds up the volumes until the first gap: with .001, .002 and .004 present only the first two
// count. A sum of 0 becomes -1, so that an absent set reads as unknown and not as nothing to do.
int64_t VolumeBytes(const char* saveSetName) {
  int64_t total = 0;
  for (int k = 1; k <= 999; ++k) {
    char name[kMaxPath + 8];
    std::snprintf(name, sizeof name, "%s.%03d", saveSetName, k);
    std::string host;
    struct stat st;
    if (!ToHostPath(name, &host) || stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) break;
    total += st.st_size;
  }
  return total > 0 ? total : -1;
}

bool SaveSetFolderUsable(const char* saveSetName, const std::string& word) {
  std::string host;
  if (!ToHostPath(saveSetName, &host)) return true;  // left to the run
  // Climbs from the set's folder to the nearest ancestor that exists and judges only that one. For
  // "/data/new/set" with no "/data/new" yet, "/data" decides. The root itself is not tested, as
  // the loop ends at slash 0.
  for (size_t slash = host.find_last_of('/'); slash != std::string::npos && slash > 0;
       slash = host.find_last_of('/', slash - 1)) {
    const std::string folder = host.substr(0, slash);
    struct stat st;
    if (stat(folder.c_str(), &st) != 0) continue;  // made by the backup
    if (S_ISDIR(st.st_mode)) return true;
    fprintf(stderr, "tlbx: %s\n", TrFormat("%s (in the save set %s) is not a directory", folder.c_str(), word.c_str()).c_str());
    return false;
  }
  return true;
}

bool AppendTargetUsable(const char* saveSetName, const TerminalHost& host) {
  // The header block is read across the volumes in the set's folder as the
  // run's scan joins them: a cut may fall inside those 8 bytes.
  unsigned char header[8];
  uint32_t got = 0;
  // Collects the 8 bytes from as many volumes as it takes: if volume 1 holds 5, the other 3 come
  // from volume 2. Each read asks only for what is still lacking, so header cannot overflow.
  for (int k = 1; k <= 999 && got < sizeof header; ++k) {
    char name[kMaxPath + 8];
    std::snprintf(name, sizeof name, "%s.%03d", saveSetName, k);
    const FileHandle f = FileOpen(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING, 0);
    if (!IsOpenFile(f)) {
      // Volume 1 missing, or not a file: made new, or left to the run's
      // message. A later volume not here is asked for by the run, which
      // only a terminal can answer with another folder.
      if (k == 1 || host.Interactive()) return true;
      break;
    }
    const int32_t n = FileRead(f, header + got, sizeof header - got);
    FileClose(f);
    if (n < 0) return true;  // left to the run's read
    got += static_cast<uint32_t>(n);
    if (k == 1 && got == 0) return true;  // an empty volume 1 makes a new set
    // Once the second byte is known to be wrong, further volumes cannot change the outcome.
    if (got >= 2 && header[1] != 0x02) break;
  }
  // Both conditions are needed, because the loop can also end at a missing volume with fewer than
  // 8 bytes collected.
  if (got == sizeof header && header[1] == 0x02) return true;
  char first[kMaxPath + 8];
  std::snprintf(first, sizeof first, "%s.001", saveSetName);
  std::string hostName;
  if (!ToHostPath(first, &hostName)) hostName = first;
  fprintf(stderr, "tlbx: %s: %s\n", TerminalHost::ForTerminal(msg(kMsgBadHeader)).c_str(), hostName.c_str());
  return false;
}

bool OutputFolderExists(const char* windowsPath, const std::string& word) {
  if (!MountedIfRemovable(windowsPath)) return false;
  std::string host;
  if (!ToHostPath(windowsPath, &host)) return true;  // left to the write
  const size_t slash = host.find_last_of('/');
  // For a file directly in the root, such as "/list", the part before the slash would be empty, so
  // the root is named outright.
  const std::string folder = slash == 0 ? "/" : host.substr(0, slash);
  struct stat st;
  if (stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    fprintf(stderr, "tlbx: %s\n", TrFormat("%s is a directory, not a file", word.c_str()).c_str());
    return false;
  }
  if (stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
  fprintf(stderr, "tlbx: %s\n", TrFormat("the folder of %s does not exist", word.c_str()).c_str());
  return false;
}

bool OutputNotAVolume(const char* windowsPath, const char* saveSetName, const std::string& word) {
  // Keeps an output file from taking the name of one of the set's own volumes.
  if (!NamesSaveSetVolume(windowsPath, saveSetName)) return true;
  ReportWithName(kMsgOutputIsVolume, word);
  return false;
}

bool NewFileFree(const char* windowsPath, const std::string& word) {
  std::string host;
  if (!ToHostPath(windowsPath, &host)) return true;  // left to the save
  struct stat st;
  // lstat and not stat, so a symbolic link whose target is gone still counts as a file in the way.
  if (lstat(host.c_str(), &st) != 0) return true;
  fprintf(stderr, "tlbx: %s\n", TrFormat("%s already exists; it is not replaced (add to it, or remove it first)", word.c_str()).c_str());
  return false;
}

bool InputFileExists(const char* windowsPath, const std::string& word) {
  std::string host;
  if (!ToHostPath(windowsPath, &host)) return true;  // left to the loader
  struct stat st;
  // Kept apart from the directory test because the message below depends on which of the two
  // failed.
  const bool exists = stat(host.c_str(), &st) == 0;
  if (exists && !S_ISDIR(st.st_mode)) return true;
  fprintf(stderr, "tlbx: %s\n", (exists ? TrFormat("%s is a directory, not a file", word.c_str()) : TrFormat("%s does not exist", word.c_str())).c_str());
  return false;
}
