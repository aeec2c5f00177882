// File selection: a job turned into the ordered list one backup writes.
// Every directory of the source tree gets an entry (the source first, then
// its subdirectories depth-first in listing order, down to 33 levels; a
// subdirectory whose name begins with "." is never entered), each followed
// by those of its files that pass the mask, the date range, the attribute
// options and the exclusion rules. Names that would be selected but cannot
// or must not be stored (links, the volumes of the save set being written,
// directories passed over or that cannot be listed) are not selected; they
// are kept, with the reason, for the backup run to report.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "backup/backup_job.h"
#include "backup/selected_file.h"
#include "platform/source_tree.h"

enum class NotTakenReason : uint8_t {
  kPathTooLong,       // the full path would exceed 259 bytes
  kNotRepresentable,  // the host name has no form in the code page
  kNotRegularFile,    // FIFO, socket, device or dangling link
  kTooLarge,          // 4 GiB or more: the format's sizes are 32-bit
  kDirectoryLink,     // a symbolic link to a directory: never descended
  kFileLink,          // a symbolic link to a file: its target is not read
  kOwnVolume,         // a volume file of the save set being written
  kDotDirectory,      // a subdirectory whose name begins with "."
  kUnlistable,        // a directory that could not be listed (it is stored, empty)
  kTooDeep,           // a directory below the deepest level the walk enters
};

struct NotTakenName {
  std::string path;  // ANSI; what does not convert shows as '?'
  NotTakenReason reason;
  uint32_t isDirectory;
  // UTF-8, for a name the code page cannot hold: the path with the host
  // name as its last part, which is what a line names; else empty.
  std::string hostPath;
};

struct SelectedFiles {
  std::vector<SelectedFile> entries;
  std::vector<NotTakenName> notTaken;
  // The source directory walked, open since the walk: the run opens every
  // file beneath it (null when nothing was walked).
  std::shared_ptr<const SourceTree> sources;
  // Files that matched the selection but were left out of a differential
  // backup as unchanged since they were last saved.
  int32_t unchangedFiles = 0;
};

// The process-wide list the backup run walks.
extern SelectedFiles SelectedFileList;

// Appends the job's selection to the list; returns the number of entries
// added (directories plus files), -1 when memory ran out while adding
// entries, 0 when it ran out while walking the tree (the list is emptied in
// both cases). A source that does not exist or cannot be listed gives one
// entry, its own. The counts, when given, receive the directories and files
// added. Callers free the list first.
int32_t SelectFiles(SelectedFiles& list, const BackupJob& job, int32_t* directoryCount,
                    int32_t* fileCount);
int32_t SelectFiles(const BackupJob& job, int32_t* directoryCount, int32_t* fileCount);

// The n-th entry (0-based) in list order, or null beyond the end. O(1).
SelectedFile* SelectedFileAt(SelectedFiles& list, int32_t n);
SelectedFile* SelectedFileAt(int32_t n);

// The job's source exists and is a directory.
bool SourceIsDirectory(const char* sourcePath);
// The bytes of the list's files.
int64_t SelectedBytes(const SelectedFiles& list);

// Empties the list and its names not taken.
void FreeSelectedFiles(SelectedFiles& list);
void FreeSelectedFiles();

// Built-in and rule exclusions. directoryPath is the full path with its
// trailing backslash, fileName the name alone. IsSaveExcluded: a
// pagefile.sys in a drive's root, a win386.swp in the Windows directory,
// then the save rules. IsCompressExcluded (1 or 0): with BJ_ARCHIVES_STORED
// one of the built-in archive and image extensions, then the compress rules.
bool IsSaveExcluded(const char* directoryPath, const char* fileName);
uint32_t IsCompressExcluded(const char* directoryPath, const BackupJob& job, const char* fileName);
