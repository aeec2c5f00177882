#include "backup/backup_run.h"

#include <cstdio>

#include <memory>

#include "backup/entry_encoding.h"
#include "backup/entry_pipeline.h"
#include "backup/file_selection.h"
#include "compression/thread_budget_core.h"
#include "inspect/index_list.h"
#include "platform/archive_state.h"
#include "platform/attributes.h"
#include "platform/code_page.h"
#include "platform/file.h"
#include "platform/privileges.h"
#include "platform/system.h"
#include "savesets/block_reader.h"
#include "savesets/media_volume.h"
#include "savesets/save_set_reader.h"
#include "savesets/save_set_writer.h"
#include "savesets/save_set_in_use.h"
#include "settings/settings.h"
#include "shell/format_thousands.h"
#include "shell/message_ids.h"
#include "shell/out_of_memory.h"
#include "shell/run_result.h"
#include "shell/run_services.h"
#include "shell/run_tally.h"
#include "shell/scaled_progress.h"
#include "shell/shorten_path.h"
#include "shell/stat_fields.h"
#include "shell/stop_question.h"
#include "settings/log_file.h"

namespace {


// The line of each name not taken, and what it counts as. Links, special
// files and dot directories are passed over as archivers do, and a volume
// of the set being written is left out on purpose: none is a shortfall. A
// name that could have been stored but cannot be, and a directory whose
// contents could not be read, are things left undone.
struct NotTakenLine {
  NotTakenReason reason;
  MessageId message;
  bool counts;
  Shortfall shortfall;
};
constexpr NotTakenLine kNotTakenLines[] = {
    {NotTakenReason::kPathTooLong, kMsgNameTooLong, true, Shortfall::kNotStorable},
    {NotTakenReason::kNotRepresentable, kMsgNameNotRepresentable, true, Shortfall::kNotStorable},
    {NotTakenReason::kNotRegularFile, kMsgNotRegularFile, false, Shortfall::kNotStorable},
    {NotTakenReason::kTooLarge, kMsgFileTooLarge, true, Shortfall::kNotStorable},
    {NotTakenReason::kDirectoryLink, kMsgDirectoryLink, false, Shortfall::kNotStorable},
    {NotTakenReason::kFileLink, kMsgFileLink, false, Shortfall::kNotStorable},
    {NotTakenReason::kOwnVolume, kMsgOwnVolume, false, Shortfall::kNotStorable},
    {NotTakenReason::kDotDirectory, kMsgDotDirectory, false, Shortfall::kNotStorable},
    {NotTakenReason::kUnlistable, kMsgDirectoryUnlistable, true, Shortfall::kUnreadable},
    {NotTakenReason::kTooDeep, kMsgDirectoryTooDeep, true, Shortfall::kNotStorable},
};

const NotTakenLine& LineFor(NotTakenReason reason) {
  for (const NotTakenLine& line : kNotTakenLines) {
    if (line.reason == reason) return line;
  }
  return kNotTakenLines[2];
}

void ReportNamesNotTaken() {
  char line[1024];
  for (const NotTakenName& name : SelectedFileList.notTaken) {
    const NotTakenLine& how = LineFor(name.reason);
    if (name.hostPath.empty()) {
      std::snprintf(line, sizeof line, msg(how.message), name.path.c_str());
      InfoLine(line);
    } else {
      // Named by its host name, never by the code page's stand-in for it.
      std::snprintf(line, sizeof line, AnsiToUtf8Lossy(msg(how.message)).c_str(), name.hostPath.c_str());
      InfoLineUtf8(line);
    }
    if (how.counts) CountShortfall(how.shortfall);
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

// Both privileges, on Windows NT only: true when they are held (then
// release them); otherwise message 2114, and the run goes on without them.
bool AcquireBackupPrivileges(Window owner) {
  if (IsWindows95()) return false;
  if (EnablePrivilege("SeRestorePrivilege") == 0) {
    if (EnablePrivilege("SeBackupPrivilege") == 0) return true;
    DisablePrivilege("SeRestorePrivilege");
  }
  msgbox(owner, msg(kMsgNoBackupPrivilege), kBoxTitle, MB_ICONEXCLAMATION);
  return false;
}

void ReleaseBackupPrivileges() {
  DisablePrivilege("SeBackupPrivilege");
  DisablePrivilege("SeRestorePrivilege");
}

// A selection of directories alone (a mask or date range that matches no
// file) would store an empty tree and end as if all were well: a backup
// run unattended with such a typo would save nothing for ever. The line
// says so and the run counts it as left undone. A differential backup
// whose files are all unchanged did what it was asked.
void ReportNoFileMatched(const BackupRunRecord& r) {
  if (SelectedFileList.unchangedFiles > 0) return;
  for (int32_t i = 0; i < r.entryCount; ++i) {
    const SelectedFile* entry = SelectedFileAt(i);
    if (entry != nullptr && !entry->isDirectory) return;
  }
  InfoLine(msg(kMsgNoFileMatched));
  CountShortfall(Shortfall::kNoFileMatched);
}

// Volume 1 open with the write position placed: at the start of an emptied
// file for a new save set, on the old end block for an append (which may
// lie in the volume before the one the scan ended in). 1, or 2 when a
// volume was not opened or the scan failed.
int OpenOrAppend(BackupRunRecord& r, SaveSet& s) {
  BackupJob& job = *r.job;
  if (OpenVolume(r.owner, s, job.flags, 1, kPurposeBackup, job.saveSetName) != kRunOk) return kRunFailed;
  SaveStatText(kSaveStatVolumeFile, s.fileName);
  SaveStatText(kSaveStatEntryCount, FormatThousands(static_cast<uint32_t>(r.entryCount)));
  SaveStatEnableCancel(1);
  if (!(job.flags & BJ_APPEND)) {
    FileTruncateHere(s.file);
    return kRunOk;
  }
  int64_t end = 0;
  if (FindSaveSetEnd(&end, r.owner, job.flags, job.saveSetName, s) != kRunOk) {
    ReportUnopenedVolume(s);
    return kRunFailed;
  }
  if (end >= 0) {
    FileSeek(s.file, end, FILE_BEGIN);
  } else {
    if (OpenVolume(r.owner, s, job.flags, s.volumeNumber - 1, kPurposeBackup, job.saveSetName) != kRunOk)
      return kRunFailed;
    FileSeek(s.file, end, FILE_END);
  }
  DeductKeptBytes(s);
  return kRunOk;
}

// The header block of a new save set (BJ_APPEND is tested afresh: the scan
// clears it on an empty volume 1), every entry of the list and the end
// block. 1, or 2 after the failure's message.
int WriteEntries(BackupRunRecord& r, SaveSet& s) {
  if (!(r.job->flags & BJ_APPEND) && WriteHeaderBlock(0, s) != kRunOk) {
    msgbox(r.owner, msg(kMsgHeaderWriteFailed), kBoxTitle, MB_ICONEXCLAMATION);
    return kRunFailed;
  }
  // With more than one thread the small files are read and compressed
  // ahead on workers; the entries are written here, in order, either way.
  // The workers and the chunked LZSS encoder of a large file share the
  // threads beside this one. A backup that compresses nothing has no use
  // for workers.
  ThreadBudget helpers(r.threads > 1 ? r.threads : 0);
  struct Lent {
    BackupRunRecord& r;
    ~Lent() { r.helpers = nullptr; }
  } lent{r};
  r.helpers = &helpers;
  std::unique_ptr<EntryPipeline> pipeline;
  if (r.threads > 1 && !(r.job->flags & BJ_NO_COMPRESS))
    pipeline = std::make_unique<EntryPipeline>(*r.job, r.entryCount, r.threads, kPipelineMemory, &helpers);
  SourceCursor sources(SelectedFileList.sources);
  int32_t filesWritten = 0;
  double ratioSum = 0.0;
  char text[512];
  for (int32_t i = 0; i < r.entryCount; ++i) {
    SelectedFile* entry = SelectedFileAt(i);
    if (entry == nullptr) continue;
    if (entry->isDirectory) {
      if (WriteDirBlock(entry->path.c_str(), WriterOf(r), s) != kRunOk) return kRunFailed;
      TallyDirectory();
      std::snprintf(text, sizeof text, "[%s]", entry->path.c_str());
      InfoLine(text);
      continue;
    }
    SaveStatText(kSaveStatPath, ShortenPath(entry->path.c_str(), 44));
    SaveStatText(kSaveStatSize, FormatThousands(entry->size));
    SaveStatText(kSaveStatEntriesDone, FormatThousands(static_cast<uint32_t>(i)));
    SaveStatText(kSaveStatRemaining, FormatThousands(s.remaining));
    TallyEntryBegin(entry->size);
    const RunTally before = TheRunTally;
    EntryLinesBegin();
    if ((pipeline ? pipeline->Encode(i, *entry, r, s) : EncodeEntry(*entry, sources, r, s)) != kRunOk)
      return kRunFailed;
    // A file that could not be read is skipped; one that shrank is stored padded.
    const auto counted = [&](Shortfall why) {
      return TheRunTally.shortfalls[static_cast<int>(why)] > before.shortfalls[static_cast<int>(why)];
    };
    const EntryResult result = counted(Shortfall::kUnreadable)   ? EntryResult::kSkipped
                               : counted(Shortfall::kIncomplete) ? EntryResult::kFailed
                                                                 : EntryResult::kOk;
    const bool stored = result != EntryResult::kSkipped;
    const FileInfo& head = LastEntryHead();
    EntryLinesEnd({entry->path.c_str(), entry->size, stored ? head.dataSize : 0u,
                   stored ? head.method : static_cast<uint16_t>(0), entry->lastWriteTime, result, 0});
    ++filesWritten;
    double ratio = 1.0;
    if (entry->size >= 1 && entry->size > entry->storedSize) {
      ratio = static_cast<double>(entry->storedSize) / static_cast<double>(entry->size);
    }
    ratioSum += ratio;
    std::snprintf(text, sizeof text, "%4.1f", ratioSum / filesWritten * 100.0);
    SaveStatText(kSaveStatRatio, text);
  }
  return WriteEndBlock(WriterOf(r), s);
}

// Flushes and closes the last volume, under wait note 2076; false when
// either failed. Nothing to do when no volume is open.
bool CloseLastVolume(Window owner, SaveSet& s) {
  if (!IsOpenFile(s.file)) return true;
  waiton(owner, msg(kMsgWritingCache));
  const bool flushed = FileFlush(s.file) == 0;
  const bool closed = FileClose(s.file) == 0;
  s.file = kInvalidFile;
  waitoff();
  return flushed && closed;
}

// Whose backup run it is: a command's, or a recipe's within a procedure
// run, which does the start, the end and the end messages itself.
enum class BackupFor { kCommand, kRecipe };

// One backup run: open or append, write the entries, close and report.
int RunBackup(BackupRunRecord& r, BackupFor whose) {
  const bool recipe = whose == BackupFor::kRecipe;
  BackupJob& job = *r.job;
  SaveSet& s = BackupSaveSet;
  const Window owner = r.owner;

  if (IndexListAutoGen) IndexListStart(job.saveSetName);
  OpenRunLog();
  const bool privileges = AcquireBackupPrivileges(owner);
  if (job.flags & BJ_FLUSH_REGISTRY) {
    waiton(owner, msg(kMsgWritingRegistry));
    FlushSystemCaches();
    waitoff();
  }
  if (!recipe) {
    SaveStatEnableCancel(0);
    InfoClear();
    InfoLine(msg(kMsgBackupStarts));
  }
  ReportRunLogMissing();
  ReportNamesNotTaken();
  ReportNoFileMatched(r);
  // The bits this run clears count only if it completes: a stopped or
  // failed run leaves them set, so the next differential takes the files.
  ArchiveStateHold();
  s.file = kInvalidFile;
  ResetMediaState();

  // The set is held alone for the whole run: a second run on the same
  // name is refused at once with its own box, not the advice to delete.
  SaveSetLock lock;
  const bool held = HoldSaveSetForRun(lock, owner, s, job.saveSetName, SaveSetUse::kAlone);
  int result = held ? UnlessMemoryRunsOut([&] { return OpenOrAppend(r, s); }) : kRunFailed;
  if (result == kRunOk)
    result = UnlessMemoryRunsOut([&] { return WriteEntries(r, s); });
  else if (!recipe)
    PostMessageToMain(owner, UM_CLOSEINFO);
  if (!CloseLastVolume(owner, s) && result == kRunOk) {
    msgbox(owner, msg(kMsgDataWriteFailed), kBoxTitle, MB_ICONHAND);
    result = kRunFailed;
  }
  // Archive bits cleared in this run reach the state file in batches; what
  // is still pending is written now, so a later run sees every one of them.
  ArchiveStateRelease(result == kRunOk);
  if (!FlushArchiveState()) InfoLine(msg(kMsgArchiveBitLocked));
  if (!recipe) {
    // The completion line waits until the last volume is safely closed.
    if (result == kRunOk) InfoLine(msg(kMsgRunDone));
    if (result != kRunOk && held) msgbox(owner, msg(kMsgRunInterrupted), kBoxTitle, MB_ICONINFORMATION);
  }
  if (privileges) ReleaseBackupPrivileges();
  if (!recipe) InfoEnableClose(1);
  InfoLogClose();
  if (!recipe) SendMessageToMain(owner, UM_BACKUPEND);
  return result;
}

}  // namespace

int BackupWorker(BackupRunRecord* r) { return RunBackup(*r, BackupFor::kCommand); }

int RecipeBackup(BackupRunRecord* r) { return RunBackup(*r, BackupFor::kRecipe); }

int FindSaveSetEnd(int64_t* end, Window owner, uint32_t& flags, const char* saveSetName,
                   SaveSet& s) {
  FileSeek(s.file, 0, FILE_BEGIN);
  const int64_t size = FileSize(s.file);
  if (size < 0) return kRunFailed;
  if (size == 0) {
    flags &= ~BJ_APPEND;
    *end = 0;
    return kRunOk;
  }
  SaveStatText(kSaveStatActivity, msg(kMsgSeekingEnd));
  ScaledProgress(SaveStatProgress, FileTell(s.file), size);

  const SaveSetSource src{owner, &flags, saveSetName, &s};
  if (ReadHeaderBlock(kPurposeBackup, src) != kRunOk) return kRunFailed;
  SaveSetBlock block;
  for (;;) {
    switch (ReadNextBlock(kPurposeBackup, &block, src)) {
      case BlockKind::kFile: {
        if (SaveSetSkip(kPurposeBackup, block.info.dataSize, src) != kRunOk) return kRunFailed;
        uint8_t code[2];
        if (SaveSetRead(kPurposeBackup, code, 2, src) != 2) return kRunFailed;
        break;
      }
      case BlockKind::kDirectory:
        break;
      case BlockKind::kEnd: {
        *end = block.position - kBlockHeadSize;
        const int64_t endSize = FileSize(s.file);
        ScaledProgress(SaveStatProgress, endSize, endSize);
        return kRunOk;
      }
      case BlockKind::kDamaged:
        ShowDamagedBlock(owner, block);
        return kRunFailed;
      case BlockKind::kEndMissing: {
        char text[1024];
        std::snprintf(text, sizeof text, msg(kMsgAppendNoEndBlock), saveSetName);
        msgbox(owner, text, kBoxTitle, MB_ICONHAND);
        s.unopenedVolume = 0;
        return kRunFailed;
      }
      case BlockKind::kReadFailed:
        return kRunFailed;
    }
    if (UserStops(StatDialog::kSave, owner, kMsgStopBackup)) return kRunFailed;
    ScaledProgress(SaveStatProgress, FileTell(s.file), FileSize(s.file));
  }
}
