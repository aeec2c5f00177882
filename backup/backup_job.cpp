/*
 * Holds the rules of the backup job record: first-use defaults, option bits, the stored byte form,
 * the check for required texts and the bounded copy into the fields. CheckBackupJobFields decides
 * without showing anything, and ValidateBackupJobFields adds the message box to its answer.
 * StoreBackupJobTexts does no such check and needs three non-null texts, so validation comes
 * before it.
 */
#include "backup/backup_job.h"

#include <cstring>

#include "platform/code_page.h"
#include "platform/le_bytes.h"
#include "settings/settings.h"
#include "shell/message_ids.h"

BackupJob TheBackupJob{};
BackupRunRecord TheBackupRunRecord{};

void ApplyBackupJobDefaults(BackupJob& job) {
  if (job.defaultsApplied != 0) return;
  job.flags |= BJ_DIRSCAN | BJ_NO_SYSTEM | BJ_NO_HIDDEN | BJ_IGNORE_OPEN_ERRORS;
  if (CompressSpeed == 1) job.flags |= BJ_SPEED_PRIORITY;
  job.defaultsApplied = 1;
}

void SetFlagFromCheck(uint32_t& flags, uint32_t mask, uint32_t check, uint32_t invert) {
  bool set = check != 0;
  if (invert != 0) set = !set;
  if (set) {
    flags |= mask;
  } else {
    flags &= ~mask;
  }
}

namespace {





// Offsets of the record as procedure files hold it.
constexpr int kFlagsAt = 4;
constexpr int kDefaultsAppliedAt = 8;
constexpr int kReserved1At = 12;
// Each text takes 260 bytes: 16 + 260 = 276, 276 + 260 = 536 and 536 + 260 = 796. The eight 16-bit
// date values then end at 812.
constexpr int kSaveSetNameAt = 16;
constexpr int kSourcePathAt = 276;
constexpr int kFileMaskAt = 536;
constexpr int kDatesAt = 796;

void CopyText(char* out, const char* text) {
  // At most 259 bytes, never ending on the lead byte of a character.
  size_t n = 0;
  while (text[n] != '\0') {
    // A lead byte right before the NUL counts as one byte, so the step cannot jump over the end of
    // the text.
    size_t step = (IsLeadByte(static_cast<unsigned char>(text[n])) && text[n + 1] != '\0') ? 2 : 1;
    // After 258 bytes a two-byte character would make 260 and is left out whole, while a single
    // byte still fits as number 259.
    if (n + step > kMaxPath - 1) break;
    n += step;
  }
  std::memcpy(out, text, n);
  // Zeroes the whole rest of the field, so nothing of a longer earlier text is carried into the
  // stored record. As n is at most 259, there is always a final NUL.
  std::memset(out + n, 0, kMaxPath - n);
}

}  // namespace

void BackupJobToBytes(const BackupJob& job, uint8_t out[kBackupJobSize]) {
  PutU32(out, job.reserved0);
  PutU32(out + kFlagsAt, job.flags);
  PutU32(out + kDefaultsAppliedAt, job.defaultsApplied);
  PutU32(out + kReserved1At, job.reserved1);
  std::memcpy(out + kSaveSetNameAt, job.saveSetName, kMaxPath);
  std::memcpy(out + kSourcePathAt, job.sourcePath, kMaxPath);
  std::memcpy(out + kFileMaskAt, job.fileMask, kMaxPath);
  // This order is the stored order and must match the pointer table in BackupJobFromBytes. The
  // last value, endDay, lands at 796 + 14 = 810.
  const uint16_t dates[8] = {job.startPreset, job.endPreset, job.startYear, job.startMonth,
                             job.startDay,    job.endYear,   job.endMonth,  job.endDay};
  for (int i = 0; i < 8; ++i) PutU16(out + kDatesAt + 2 * i, dates[i]);
}

void BackupJobFromBytes(const uint8_t in[kBackupJobSize], BackupJob* job) {
  job->reserved0 = GetU32(in);
  job->flags = GetU32(in + kFlagsAt);
  job->defaultsApplied = GetU32(in + kDefaultsAppliedAt);
  job->reserved1 = GetU32(in + kReserved1At);
  std::memcpy(job->saveSetName, in + kSaveSetNameAt, kMaxPath);
  std::memcpy(job->sourcePath, in + kSourcePathAt, kMaxPath);
  std::memcpy(job->fileMask, in + kFileMaskAt, kMaxPath);
  // The incoming bytes may fill a text field completely; without a NUL, string calls would read on
  // into the next field.
  job->saveSetName[kMaxPath - 1] = '\0';
  job->sourcePath[kMaxPath - 1] = '\0';
  job->fileMask[kMaxPath - 1] = '\0';
  uint16_t* dates[8] = {&job->startPreset, &job->endPreset, &job->startYear, &job->startMonth,
                        &job->startDay,    &job->endYear,   &job->endMonth,  &job->endDay};
  for (int i = 0; i < 8; ++i) *dates[i] = GetU16(in + kDatesAt + 2 * i);
}

int CheckBackupJobFields(const char* saveSetName, const char* sourcePath, const char* fileMask,
                         int* message) {
  struct Check {
    const char* text;
    int field;
    MessageId message;
  };
  const Check checks[] = {{saveSetName, kSaveSetNameField, kMsgNoSaveSetName},
                          {sourcePath, kSourcePathField, kMsgNoSourcePath},
                          {fileMask, kFileMaskField, kMsgNoFileMask}};
  for (const Check& c : checks) {
    // Null counts as empty. The first hit returns, so with both source path and mask empty only
    // the source path is reported.
    if (c.text == nullptr || c.text[0] == '\0') {
      if (message) *message = MessageNumber(c.message);
      return c.field;
    }
  }
  if (message) *message = 0;
  return 0;
}

int ValidateBackupJobFields(Window owner, const char* saveSetName, const char* sourcePath,
                            const char* fileMask) {
  int message = 0;
  int field = CheckBackupJobFields(saveSetName, sourcePath, fileMask, &message);
  if (field != 0) msgbox(owner, msg(static_cast<MessageId>(message)), kBoxTitle, MB_ICONEXCLAMATION);
  return field;
}

void StoreBackupJobTexts(BackupJob& job, const char* saveSetName, const char* sourcePath,
                         const char* fileMask) {
  CopyText(job.saveSetName, saveSetName);
  CopyText(job.sourcePath, sourcePath);
  CopyText(job.fileMask, fileMask);
}
