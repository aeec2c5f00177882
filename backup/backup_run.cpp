#include "backup/backup_run.h"

#include <cstdio>

#include "backup/entry_encoding.h"
#include "backup/file_selection.h"
#include "inspect/index_list.h"
#include "platform/attributes.h"
#include "platform/file.h"
#include "platform/privileges.h"
#include "platform/system.h"
#include "savesets/block_reader.h"
#include "savesets/media_volume.h"
#include "savesets/save_set_reader.h"
#include "savesets/save_set_writer.h"
#include "settings/settings.h"
#include "shell/format_thousands.h"
#include "shell/message_table.h"
#include "shell/run_services.h"
#include "shell/run_tally.h"
#include "shell/scaled_progress.h"
#include "shell/shorten_path.h"
#include "shell/stop_question.h"

namespace {

constexpr int kFieldEntryCount = 602;
constexpr int kFieldEntriesDone = 603;
constexpr int kFieldVolumeFile = 604;
constexpr int kFieldRemaining = 605;
constexpr int kFieldPath = 606;
constexpr int kFieldSize = 608;
constexpr int kFieldRatio = 611;
constexpr int kFieldActivity = 613;

int NotTakenMessage(NotTakenReason reason) {
  switch (reason) {
    case NotTakenReason::kPathTooLong: return kMsgNameTooLong;
    case NotTakenReason::kNotRepresentable: return kMsgNameNotRepresentable;
    case NotTakenReason::kNotRegularFile: return kMsgNotRegularFile;
    case NotTakenReason::kTooLarge: return kMsgFileTooLarge;
    case NotTakenReason::kDirectoryLink: return kMsgDirectoryLink;
  }
  return kMsgNotRegularFile;
}

// Links and special files are passed over as archivers do; a name that
// could have been stored but cannot be is something left undone.
bool Storable(NotTakenReason reason) {
  return reason != NotTakenReason::kNotRegularFile && reason != NotTakenReason::kDirectoryLink;
}

void ReportNamesNotTaken() {
  char line[1024];
  for (const NotTakenName& name : SelectedFileList.notTaken) {
    std::snprintf(line, sizeof line, msg(NotTakenMessage(name.reason)), name.path.c_str());
    InfoLine(line);
    if (Storable(name.reason)) CountShortfall(Shortfall::kNotStorable);
  }
}

// The capacity the media check found for the volume now open, less what
// lies before the write position: those bytes stay.
void DeductKeptBytes(SaveSet& s) {
  const int64_t position = FileTell(s.file);
  if (position <= 0) return;
  s.remaining = static_cast<int64_t>(s.remaining) > position
                    ? static_cast<uint32_t>(s.remaining - position)
                    : 0;
}

// One backup run; `recipe` leaves out what the procedure run
// does itself.
int RunBackup(BackupRunRecord& r, bool recipe) {
  BackupJob& job = *r.job;
  SaveSet& s = BackupSaveSet;
  const Window owner = r.owner;
  int result = 1;
  int32_t filesWritten = 0;
  double ratioSum = 0.0;
  int privilegesHeld = 1;
  bool ended = false;  // the end block was written

  if (IndexListAutoGen) IndexListStart(job.saveSetName);
  InfoLogOpen();

  if (!IsWindows95()) {
    bool obtained = false;
    if (EnablePrivilege("SeRestorePrivilege") == 0) {
      if (EnablePrivilege("SeBackupPrivilege") == 0) {
        obtained = true;
      } else {
        DisablePrivilege("SeRestorePrivilege");
      }
    }
    if (!obtained) {
      msgbox(owner, msg(114), kBoxTitle, MB_ICONEXCLAMATION);
      privilegesHeld = 0;
    }
  }

  if (job.flags & BJ_FLUSH_REGISTRY) {
    waiton(owner, msg(126));
    FlushSystemCaches();
    waitoff();
  }

  if (!recipe) {
    SaveStatEnableCancel(0);
    InfoClear();
    InfoLine(msg(44));
  }
  ReportNamesNotTaken();

  s.file = kInvalidFile;
  ResetMediaState();

  bool givenUp = false;
  result = static_cast<int>(OpenVolume(owner, s, job.flags, 1, kPurposeBackup, job.saveSetName));
  if (result != 1) {
    givenUp = true;
  } else {
    SaveStatText(kFieldVolumeFile, s.fileName);
    SaveStatText(kFieldEntryCount, FormatThousands(static_cast<uint32_t>(r.entryCount)));
    SaveStatEnableCancel(1);

    if (!(job.flags & BJ_APPEND)) {
      FileTruncateHere(s.file);
    } else {
      int64_t end = 0;
      result = FindSaveSetEnd(&end, owner, job.flags, job.saveSetName, s);
      if (result != 1) {
        givenUp = true;
      } else if (end >= 0) {
        FileSeek(s.file, end, FILE_BEGIN);
        DeductKeptBytes(s);
      } else {
        result = static_cast<int>(OpenVolume(owner, s, job.flags, s.volumeNumber - 1,
                                             kPurposeBackup, job.saveSetName));
        if (result != 1) {
          givenUp = true;
        } else {
          FileSeek(s.file, end, FILE_END);
          DeductKeptBytes(s);
        }
      }
    }
  }

  if (!givenUp) {
    if (!(job.flags & BJ_APPEND) && WriteHeaderBlock(0, s) != 1) {
      msgbox(owner, msg(32), kBoxTitle, MB_ICONEXCLAMATION);
      result = 2;
    } else {
      char text[512];
      for (int32_t i = 0; i < r.entryCount; ++i) {
        SelectedFile* entry = SelectedFileAt(i);
        if (entry == nullptr) continue;
        if (!entry->isDirectory) {
          SaveStatText(kFieldPath, ShortenPath(entry->path.c_str(), 44));
          SaveStatText(kFieldSize, FormatThousands(entry->size));
          SaveStatText(kFieldEntriesDone, FormatThousands(static_cast<uint32_t>(i)));
          SaveStatText(kFieldRemaining, FormatThousands(s.remaining));
          TallyEntryBegin(entry->size);
          result = EncodeEntry(*entry, r, s);
          if (result != 1) break;
          ++filesWritten;
          double ratio = 1.0;
          if (entry->size >= 1 && entry->size > entry->storedSize) {
            ratio = static_cast<double>(entry->storedSize) / static_cast<double>(entry->size);
          }
          ratioSum += ratio;
          std::snprintf(text, sizeof text, "%4.1f", ratioSum / filesWritten * 100.0);
          SaveStatText(kFieldRatio, text);
        } else {
          result = WriteDirBlock(entry->path.c_str(), WriterOf(r), s);
          if (result != 1) break;
          TallyDirectory();
          std::snprintf(text, sizeof text, "[%s]", entry->path.c_str());
          InfoLine(text);
        }
      }
      if (result == 1) {
        result = WriteEndBlock(WriterOf(r), s);
        ended = result == 1;
      }
    }
  } else {
    result = 2;
    if (!recipe) PostMessageToMain(owner, UM_CLOSEINFO);
  }

  if (IsOpenFile(s.file)) {
    waiton(owner, msg(76));
    const bool flushed = FileFlush(s.file) == 0;
    const bool closed = FileClose(s.file) == 0;
    s.file = kInvalidFile;
    waitoff();
    if (result == 1 && !(flushed && closed)) {
      msgbox(owner, msg(33), kBoxTitle, MB_ICONHAND);
      result = 2;
    }
  }
  // Archive bits cleared in this run reach the state file in batches; what
  // is still pending is written now, so a later run sees every one of them.
  if (!FlushArchiveState()) InfoLine(msg(61));
  // The completion line waits until the last volume is safely closed.
  if (result == 1 && ended && !recipe) InfoLine(msg(38));

  if (result != 1 && !recipe) msgbox(owner, msg(27), kBoxTitle, MB_ICONINFORMATION);

  if (!IsWindows95() && privilegesHeld) {
    DisablePrivilege("SeBackupPrivilege");
    DisablePrivilege("SeRestorePrivilege");
  }

  if (!recipe) InfoEnableClose(1);
  InfoLogClose();
  if (!recipe) SendMessageToMain(owner, UM_BACKUPEND);
  return result;
}

}  // namespace

int BackupWorker(BackupRunRecord* r) { return RunBackup(*r, false); }

int RecipeBackup(BackupRunRecord* r) { return RunBackup(*r, true); }

int FindSaveSetEnd(int64_t* end, Window owner, uint32_t& flags, const char* saveSetName,
                   SaveSet& s) {
  FileSeek(s.file, 0, FILE_BEGIN);
  const int64_t size = FileSize(s.file);
  if (size < 0) return 2;
  if (size == 0) {
    flags &= ~BJ_APPEND;
    *end = 0;
    return 1;
  }
  SaveStatText(kFieldActivity, msg(64));
  ScaledProgress(SaveStatProgress, FileTell(s.file), size);

  const SaveSetSource src{owner, &flags, saveSetName, &s};
  if (ReadHeaderBlock(kPurposeBackup, src) != 1) return 2;
  SaveSetBlock block;
  for (;;) {
    switch (ReadNextBlock(kPurposeBackup, &block, src)) {
      case BlockKind::kFile: {
        if (SaveSetSkip(kPurposeBackup, block.info.dataSize, src) != 1) return 2;
        uint8_t code[2];
        if (SaveSetRead(kPurposeBackup, code, 2, src) != 2) return 2;
        break;
      }
      case BlockKind::kDirectory:
        break;
      case BlockKind::kEnd: {
        *end = block.position - kBlockHeadSize;
        const int64_t endSize = FileSize(s.file);
        ScaledProgress(SaveStatProgress, endSize, endSize);
        return 1;
      }
      case BlockKind::kDamaged:
        ShowDamagedBlock(owner, block);
        return 2;
      case BlockKind::kReadFailed:
        return 2;
    }
    if (UserStops(StatDialog::kSave, owner, 35)) return 2;
    ScaledProgress(SaveStatProgress, FileTell(s.file), FileSize(s.file));
  }
}
