// The settings of one backup: a fixed 812-byte record, stored byte for
// byte inside each recipe of a procedure file.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/types.h"
#include "shell/run_services.h"

constexpr uint32_t BJ_DIFFERENTIAL = 0x00000001;
constexpr uint32_t BJ_APPEND = 0x00000002;
constexpr uint32_t BJ_DIRSCAN = 0x00000004;
constexpr uint32_t BJ_NO_SYSTEM = 0x00000008;
constexpr uint32_t BJ_NO_HIDDEN = 0x00000010;
constexpr uint32_t BJ_NO_READONLY = 0x00000020;
constexpr uint32_t BJ_NO_COMPRESS = 0x00000040;
constexpr uint32_t BJ_IGNORE_OPEN_ERRORS = 0x00000080;
constexpr uint32_t BJ_ARCHIVES_STORED = 0x00000100;
constexpr uint32_t BJ_DATE_RANGE = 0x00000200;
constexpr uint32_t BJ_SPEED_PRIORITY = 0x00000400;
constexpr uint32_t BJ_FLUSH_REGISTRY = 0x00000800;
constexpr uint32_t BJ_NO_WAIT_FIRST_MEDIUM = 0x01000000;

// The in-memory record has exactly the file layout (no padding on any
// supported target); procedure files still read and write it field by
// field through backup_job_codec.h.
struct BackupJob {
  uint32_t reserved0;
  uint32_t flags;
  uint32_t defaultsApplied;
  uint32_t reserved1;
  char saveSetName[kMaxPath];
  char sourcePath[kMaxPath];
  char fileMask[kMaxPath];
  uint16_t startPreset;
  uint16_t endPreset;
  uint16_t startYear;
  uint16_t startMonth;
  uint16_t startDay;
  uint16_t endYear;
  uint16_t endMonth;
  uint16_t endDay;
};
static_assert(sizeof(BackupJob) == 812);
static_assert(offsetof(BackupJob, saveSetName) == 16);
static_assert(offsetof(BackupJob, sourcePath) == 276);
static_assert(offsetof(BackupJob, fileMask) == 536);
static_assert(offsetof(BackupJob, startPreset) == 796);
static_assert(offsetof(BackupJob, endDay) == 810);

constexpr size_t kBackupJobSize = 812;

struct BackupRunRecord {
  Window owner;
  int32_t entryCount;
  BackupJob* job;
};

// The process-wide job of the direct backup command (zero at start).
extern BackupJob TheBackupJob;
extern BackupRunRecord TheBackupRunRecord;
