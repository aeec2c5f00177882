// A save set compared with the tree a restore of it would give: each file
// entry is read as a restore reads it (volumes, media requests, damaged
// blocks alike), expanded, and compared with the file it would be
// restored to below a directory: its size, last-write time, read-only,
// hidden and system attributes and its bytes. Nothing is written, no file
// is opened for writing and no symbolic link is followed. With several
// threads the entries are expanded and their files read and compared on
// workers, each file read once; the results come in entry order.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "savesets/file_info.h"
#include "shell/run_services.h"

// What a compared entry was found to be.
enum class CompareOutcome {
  kEqual,
  kDiffers,     // see the difference bits
  kMissing,     // nothing stands where it would be restored to
  kNotAFile,    // a directory, link or other stands there, or a link on the way
  kUnreadable,  // the file is there but could not be opened or read
  kRefused,     // the stored name would be refused by a restore
  kDamaged,     // the stored data do not expand
  kExtra,       // a file below the directory that the set does not hold
};

constexpr uint32_t kDiffersSize = 0x1;
constexpr uint32_t kDiffersTime = 0x2;
constexpr uint32_t kDiffersAttributes = 0x4;
constexpr uint32_t kDiffersContent = 0x8;

struct CompareResult {
  CompareOutcome outcome = CompareOutcome::kEqual;
  uint32_t differences = 0;   // kDiffers*
  bool checkCodeFails = false;  // the stored check code is not the one of the data
  std::string storedName;     // ANSI; empty for kExtra
  std::string destination;    // the Windows path it is compared with (kExtra: the host path)
  FileInfo info{};            // as stored
  int64_t diskSize = -1;
  FileTime diskTime = 0;
  uint32_t diskAttributes = 0;  // read-only, hidden, system
};

struct CompareJob {
  uint32_t flags = 0;          // RJ_NO_WAIT_FIRST_MEDIUM
  char saveSetName[kMaxPath];  // without the volume extension
  char directory[kMaxPath];    // the restore path compared with (a Windows path)
  bool extra = false;          // report files below directory that the set lacks
};

// Runs the compare; each entry's result goes to report on the calling
// thread, in entry order (the extra files after them). kRunOk when the
// set was read to its end, else kRunFailed (after the lines saying why).
int CompareSaveSet(Window owner, CompareJob& job, const std::function<void(const CompareResult&)>& report);

// The read-only, hidden and system bits that a compare looks at.
constexpr uint32_t kComparedAttributes = 0x1 | 0x2 | 0x4;
