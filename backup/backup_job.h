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
// field through BackupJobToBytes / BackupJobFromBytes.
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

class ThreadBudget;

struct BackupRunRecord {
  Window owner;
  int32_t entryCount;
  BackupJob* job;
  // The threads the run may compute on at once, its own among them
  // (RunThreadCount() when the run is prepared).
  int threads = 1;
  // While the entries are written: the `threads` that compute beside the
  // run thread (which mostly waits for them and writes), shared by the
  // entry pipeline's workers and the chunked LZSS encoder.
  ThreadBudget* helpers = nullptr;
};

// The process-wide job of the direct backup command (zero at start).
extern BackupJob TheBackupJob;
extern BackupRunRecord TheBackupRunRecord;

// First use of a job: sets BJ_DIRSCAN, BJ_NO_SYSTEM, BJ_NO_HIDDEN,
// BJ_IGNORE_OPEN_ERRORS (and BJ_SPEED_PRIORITY when the CompressSpeed
// setting is 1) unless defaultsApplied is already non-zero; then marks the
// job. Other bits are never touched, so a user's choices survive.
void ApplyBackupJobDefaults(BackupJob& job);

// A check box onto option bits: a non-zero check sets mask in flags and 0
// clears it; with invert non-zero the sense is reversed.
void SetFlagFromCheck(uint32_t& flags, uint32_t mask, uint32_t check, uint32_t invert);

// The 812 bytes of the record as procedure files hold them, little-endian,
// field by field. Reading NUL-terminates the three text fields at their
// last byte; a well-formed record round-trips unchanged.
void BackupJobToBytes(const BackupJob& job, uint8_t out[kBackupJobSize]);
void BackupJobFromBytes(const uint8_t in[kBackupJobSize], BackupJob* job);

// Control ids of the BACKUP dialog's three name fields.
constexpr int kSaveSetNameField = 568;
constexpr int kSourcePathField = 567;
constexpr int kFileMaskField = 565;

// The checks before a job is accepted, in order: an empty save-set name
// (message 2008), source path (2009), file mask (2010). Returns 0 when all
// three hold, else the id of the first empty field; *message (if given)
// receives the message number. Nothing is shown.
int CheckBackupJobFields(const char* saveSetName, const char* sourcePath, const char* fileMask,
                         int* message);
// The same, showing the failure's message box (exclamation icon) to owner.
int ValidateBackupJobFields(Window owner, const char* saveSetName, const char* sourcePath,
                            const char* fileMask);
// Copies the three texts into the job, each cut to 259 bytes (never inside
// a double-byte character) plus the NUL.
void StoreBackupJobTexts(BackupJob& job, const char* saveSetName, const char* sourcePath,
                         const char* fileMask);
