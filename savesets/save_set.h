// The state of an open save set, and the three process-wide instances.
#pragma once
#include <cstdint>

#include "platform/file.h"
#include "platform/types.h"
#include "shell/run_services.h"

constexpr uint32_t kPurposeBackup = 1;
constexpr uint32_t kPurposeRestore = 2;
constexpr uint32_t kPurposeView = 4;
constexpr uint32_t kPurposeTest = 8;
constexpr uint32_t kPurposeIndex = 16;

struct SaveSet {
  FileHandle file;
  uint32_t noWaitFirst;
  uint32_t status;
  uint32_t purpose;
  uint32_t volumeNumber;
  uint32_t remaining;
  char directory[kMaxPath];
  char baseName[kMaxPath];
  char fileName[kMaxPath];
  // 1 while a request may accept only an existing volume file.
  uint32_t existingOnly;
  // The following volume a read asked for and did not get (0: none). The
  // stream ends there: later reads fail without asking for another volume,
  // so a run never goes on with the volume after a missing one. Cleared
  // when a run opens a volume itself.
  uint32_t unopenedVolume;
  // 1 when that read had taken no byte yet: the stream ended on the
  // boundary between two reads.
  uint32_t unopenedAtReadStart;
};

extern SaveSet BackupSaveSet;
extern SaveSet RestoreSaveSet;
extern SaveSet InspectSaveSet;

// What every save-set read passes on to OpenVolume for the next volume.
struct SaveSetSource {
  Window owner;
  uint32_t* flags;           // the job's flags, by reference
  const char* saveSetName;   // the job's save-set name
  SaveSet* saveSet;
};
