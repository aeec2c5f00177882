// The process-wide restore settings and the record a restore run is given.
// All zero at start; kept for the life of the process, never saved.
#pragma once
#include <cstdint>

#include "platform/types.h"
#include "shell/run_services.h"

constexpr uint32_t RJ_INDEX_RESTORE = 0x1;
constexpr uint32_t RJ_NO_DIRECTORIES = 0x2;  // everything into the restore path itself
constexpr uint32_t RJ_ASK_SYSTEM = 0x4;
constexpr uint32_t RJ_ASK_HIDDEN = 0x8;
constexpr uint32_t RJ_ASK_READONLY = 0x10;
constexpr uint32_t RJ_ASK_OVERWRITE = 0x20;
constexpr uint32_t RJ_ANSWER_NO = 0x40;        // every confirmation answered No unasked
constexpr uint32_t RJ_SKIP_UNCREATABLE = 0x80;
constexpr uint32_t RJ_ASK_NEW = 0x100;         // confirm a file absent at the destination
constexpr uint32_t RJ_MAKE_DIRECTORIES = 0x200;
constexpr uint32_t RJ_SET_ARCHIVE = 0x400;
constexpr uint32_t RJ_NO_WAIT_FIRST_MEDIUM = 0x01000000;

struct RestoreJob {
  uint32_t flags;
  char saveSetName[kMaxPath];  // without the volume extension
  char restorePath[kMaxPath];
};

struct RestoreRunRecord {
  Window owner;
  RestoreJob* job;
  // Filled by the run for its host: file entries whose check codes
  // differed (a 2045 line), and the entries restored and skipped.
  uint32_t mismatches;
  uint32_t restored;
  uint32_t skipped;
  // The threads the run may compute on at once, its own among them
  // (RunThreadCount() when the run is prepared).
  int threads = 1;
};

extern RestoreJob TheRestoreJob;
extern RestoreRunRecord TheRestoreRunRecord;

// Entry outcomes.
constexpr int kEntryRestored = 1;
constexpr int kEntryFailed = 2;
constexpr int kEntrySkipped = 5;
