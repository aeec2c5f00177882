#include <cerrno>
#include <cstdio>
#include <string>

#include "compression/check_code.h"
#include "compression/dict.h"
#include "compression/dict_memory.h"
#include "compression/lzss.h"
#include "compression/lzss_memory.h"
#include "compression/output_buffer.h"
#include "inspect/ansi_text.h"
#include "platform/attributes.h"
#include "restore/ask_before_restore.h"
#include "restore/copy_stored_data.h"
#include "restore/restore_destination.h"
#include "restore/restore_entry.h"
#include "restore/restore_pipeline.h"
#include "savesets/save_set_reader.h"
#include "shell/scaled_progress.h"
#include "shell/stop_question.h"
#include "shell/file_name_part.h"
#include "shell/format_thousands.h"
#include "shell/message_ids.h"
#include "shell/run_result.h"
#include "shell/run_services.h"
#include "shell/run_tally.h"
#include "shell/stat_fields.h"

namespace {

constexpr uint32_t kDecodeProgressStep = 16384;

void InfoLineWithName(MessageId n, const char* name) {
  char line[1024];
  std::snprintf(line, sizeof line, msg(n), name);
  InfoLine(line);
}

// "%s -> %s": a destination and what became of it.
void DestinationLine(const char* destination, MessageId n) {
  char line[1024];
  std::snprintf(line, sizeof line, "%s -> %s", destination, msg(n));
  InfoLine(line);
}

// The entry's data are not wanted: skipped, or failed when they cannot be
// read past.
int SkipEntry(uint32_t dataSize, const SaveSetSource& src) {
  return SkipEntryData(dataSize, src) == kRunOk ? kEntrySkipped : kEntryFailed;
}

int Refuse(MessageId refusal, const char* storedName, uint32_t dataSize, const SaveSetSource& src) {
  InfoLineWithName(refusal, storedName);
  CountShortfall(Shortfall::kRefused);
  return SkipEntry(dataSize, src);
}

// The destination cannot be created: skipped with flag 0x80 (its data
// passed over unless already read), else its line and the entry fails.
int Uncreatable(const char* destination, uint32_t flags, uint32_t dataSize, const SaveSetSource& src,
                bool dataRead) {
  if (flags & RJ_SKIP_UNCREATABLE) {
    CountShortfall(Shortfall::kSkipped);
    return dataRead ? kEntrySkipped : SkipEntry(dataSize, src);
  }
  DestinationLine(destination, kMsgRestoreCreateFailed);
  return kEntryFailed;
}

// Uncreatable once the data are read.
int UncreatableRead(const char* destination, uint32_t flags) {
  if (flags & RJ_SKIP_UNCREATABLE) {
    CountShortfall(Shortfall::kSkipped);
    return kEntrySkipped;
  }
  DestinationLine(destination, kMsgRestoreCreateFailed);
  return kEntryFailed;
}

// The new file of a failed entry is removed; what stood at the
// destination stays as it was.
int FailEntry(DestinationDirectory& dir, FileHandle f) {
  FileClose(f);
  dir.DiscardReplacement();
  return kEntryFailed;
}

// A write of the new file failed (a full disk among others).
int WriteFailed(const char* destination, DestinationDirectory& dir, FileHandle f) {
  DestinationLine(destination, kMsgDataWriteFailed);
  CountShortfall(Shortfall::kUnwritten);
  return FailEntry(dir, f);
}

// Where an entry goes, as far as the run thread has found out.
struct Place {
  char baseName[kMaxPath];
  std::string destination;
  std::string name;
  DestinationDirectory dir;
};

constexpr uint32_t kQuestionFlags = RJ_ASK_SYSTEM | RJ_ASK_HIDDEN | RJ_ASK_READONLY | RJ_ASK_OVERWRITE | RJ_ASK_NEW;

// The entry up to the creation of its file: its destination, the
// refusals, the questions, the status fields and the walk to its
// directory. kEntryRestored when the file is to be created in place->dir,
// else the entry's outcome (its lines written, its data passed over).
// With a pipeline, what the queued entries before it show comes first.
int PlaceEntry(const char* storedName, const FileInfo& info, const SaveSetSource& src,
               RestoreRunRecord& run, RestorePipeline* pipeline, Place* place) {
  const RestoreJob& job = *run.job;
  const uint32_t flags = job.flags;
  char* baseName = place->baseName;
  FileNamePart(storedName, baseName);
  const char* tail = (flags & RJ_NO_DIRECTORIES) ? baseName : StoredNameRemainder(storedName);
  place->destination = JoinRestorePath(job.restorePath, tail);
  const std::string& destination = place->destination;
  std::string directories;
  std::string& name = place->name;
  SplitDestinationTail(tail, &directories, &name);
  // Before anything is shown, and before a question, the entries queued
  // before it are finished; also when one of them is to be a file where
  // this one goes, so that what stands there is what one thread would see.
  auto before = [&] { return pipeline == nullptr || pipeline->Drain(src.owner); };
  if (pipeline && (((flags & kQuestionFlags) && !(flags & RJ_ANSWER_NO)) || pipeline->Conflicts(destination)) &&
      !before())
    return kEntryFailed;

  DestinationDirectory& dir = place->dir;
  DirectoryWalk walk = DirectoryWalk::kMissing;
  MessageId refusal = RefusalOfTail(tail, true);
  if (refusal == kMsgNone && destination.size() < kMaxPath)
    refusal = OpenDestination(job.restorePath, directories, false, &dir, &walk);
  if (refusal == kMsgNone && dir.IsOpen() && IsVolumeOfSaveSet(dir, name.c_str(), *src.saveSet))
    refusal = kMsgRestoreOwnVolume;
  if (refusal != kMsgNone) return before() ? Refuse(refusal, storedName, info.dataSize, src) : kEntryFailed;

  EntryKind kind = dir.IsOpen() ? dir.KindOf(name.c_str()) : EntryKind::kNothing;
  bool asked = false;
  if (!AskBeforeRestore(src.owner, destination.c_str(), info.attributes, flags,
                        kind != EntryKind::kNothing, &asked))
    return before() ? SkipEntry(info.dataSize, src) : kEntryFailed;

  LoadStatText(kLoadStatFile, baseName);
  LoadStatText(kLoadStatSize, FormatThousands(info.size));
  if (destination.size() >= kMaxPath) {
    if (!before()) return kEntryFailed;
    InfoLine(msg(kMsgRestorePathTooLong));
    return kEntryFailed;
  }
  // What this entry makes waits until the entries queued before it are
  // done: a run that ends at one of them leaves no directory of the
  // entries behind it, as on one thread.
  if (!dir.IsOpen() && !before()) return kEntryFailed;
  // Walked again, making what is missing, when something was missing or a
  // question waited (then anything may have changed meanwhile); the
  // directory of the last walk is the one written to.
  if (!dir.IsOpen() || asked) {
    refusal = OpenDestination(job.restorePath, directories, true, &dir, &walk);
    if (refusal == kMsgNone && dir.IsOpen() && IsVolumeOfSaveSet(dir, name.c_str(), *src.saveSet))
      refusal = kMsgRestoreOwnVolume;
    if (refusal != kMsgNone) return before() ? Refuse(refusal, storedName, info.dataSize, src) : kEntryFailed;
    kind = dir.IsOpen() ? dir.KindOf(name.c_str()) : EntryKind::kNothing;
  }
  if (!dir.IsOpen() || kind == EntryKind::kDirectory)
    return before() ? Uncreatable(destination.c_str(), flags, info.dataSize, src, false) : kEntryFailed;
  return kEntryRestored;
}

uint32_t RestoredAttributes(const FileInfo& info, uint32_t flags) {
  return (flags & RJ_SET_ARCHIVE) ? info.attributes | FILE_ATTRIBUTE_ARCHIVE : info.attributes;
}

// The times of the new file and its mode.
void SetNewFileTimes(const DestinationDirectory& dir, FileHandle f, const FileInfo& info, bool lastWriteOnly) {
  const FileTime creation = info.creationTime;
  const FileTime lastAccess = info.lastAccessTime;
  const FileTime lastWrite = info.lastWriteTime;
  if (lastWriteOnly)
    FileSetTimes(f, nullptr, nullptr, &lastWrite);
  else
    FileSetTimes(f, &creation, &lastAccess, &lastWrite);
  dir.SetOrdinaryMode(f);
}

// The times and attributes of the new file, through its descriptor, after
// the times, so the file's state is final before it takes its name.
void FinishNewFile(const DestinationDirectory& dir, const std::string& name, FileHandle f, const FileInfo& info,
                   uint32_t flags, bool lastWriteOnly) {
  SetNewFileTimes(dir, f, info, lastWriteOnly);
  dir.SetReplacementAttributes(f, name.c_str(), RestoredAttributes(info, flags));
}

constexpr uint32_t kPiece = 65536;

// The entry's stored bytes into memory, piece by piece, with the progress
// and the stop question of a copy. false on a short read or a stop.
bool ReadQueuedData(uint32_t dataSize, bool compressed, const SaveSetSource& src, RestorePipeline& pipeline,
                    std::vector<uint8_t>* data) {
  data->resize(dataSize);
  ScaledProgress(LoadStatProgress, 0, dataSize);
  // A decoder on one thread asks before its first item.
  if (compressed && dataSize > 0 && pipeline.UserStops(src.owner)) return false;
  uint32_t done = 0;
  for (uint32_t left = dataSize; left > 0;) {
    const uint32_t n = left < kPiece ? left : kPiece;
    if (n == kPiece && pipeline.UserStops(src.owner)) return false;
    if (SaveSetRead(kPurposeRestore, data->data() + done, static_cast<int32_t>(n), src) !=
        static_cast<int32_t>(n))
      return false;
    done += n;
    left -= n;
    if (n == kPiece) ScaledProgress(LoadStatProgress, done, dataSize);
  }
  ScaledProgress(LoadStatProgress, dataSize, dataSize);
  return true;
}

}  // namespace

int RestoreEntry(const char* storedName, const FileInfo& info, uint16_t* checkCode,
                 const SaveSetSource& src, RestoreRunRecord& run, RestoredTimes times) {
  Place place;
  const int placed = PlaceEntry(storedName, info, src, run, nullptr, &place);
  if (placed != kEntryRestored) return placed;
  const uint32_t flags = run.job->flags;
  DestinationDirectory& dir = place.dir;
  const char* dest = place.destination.c_str();
  const std::string& name = place.name;
  FileHandle f = dir.CreateReplacement(name.c_str());
  if (!IsOpenFile(f)) return Uncreatable(dest, flags, info.dataSize, src, false);

  TallyEntryBegin(info.dataSize);
  OutReset();
  // What reached the file, which an entry's size field may overstate.
  int64_t written = info.dataSize;
  if (info.method == kMethodStored) {
    if (CopyStoredData(f, info.dataSize, src) != kRunOk)
      return OutWriteFailed() ? WriteFailed(dest, dir, f) : FailEntry(dir, f);
  } else {
    LoadStatText(kLoadStatActivity, AnsiText("展開中..."));
    int64_t r = info.method == kMethodLzss
                    ? LzssDecode(f, info.dataSize, info.size, kDecodeProgressStep, src.owner, src)
                    : DictDecode(f, info.dataSize, info.size, kDecodeProgressStep, src.owner, src);
    if (r < 0) {
      if (OutWriteFailed()) return WriteFailed(dest, dir, f);
      if (r != -3) {
        InfoLineWithName(kMsgRestoreExpandFailed, storedName);
        CountShortfall(Shortfall::kUnwritten);
      }
      return FailEntry(dir, f);
    }
    written = r;
    LoadStatText(kLoadStatActivity, "");
  }
  *checkCode = CheckCodeValue();
  if (OutFlush(f) != 0) return WriteFailed(dest, dir, f);

  FinishNewFile(dir, name, f, info, flags, times == RestoredTimes::kLastWriteOnly);
  switch (dir.CommitReplacement(name.c_str(), f)) {
    case DestinationDirectory::Commit::kDone:
      break;
    case DestinationDirectory::Commit::kCloseFailed:
      DestinationLine(dest, kMsgDataWriteFailed);
      CountShortfall(Shortfall::kUnwritten);
      return kEntryFailed;
    case DestinationDirectory::Commit::kNameFailed:
      return Uncreatable(dest, flags, info.dataSize, src, true);
  }
  TallyEntryEnd(info.dataSize, written, info.dataSize, written);
  return kEntryRestored;
}

int QueueEntry(const char* storedName, const FileInfo& info, const SaveSetSource& src, RestoreRunRecord& run,
               RestoredTimes times, RestorePipeline& pipeline, std::unique_ptr<QueuedEntry>* queued) {
  auto e = std::make_unique<QueuedEntry>();
  Place place;
  const int placed = PlaceEntry(storedName, info, src, run, &pipeline, &place);
  if (placed != kEntryRestored) return placed;
  e->storedName = storedName;
  e->destination = std::move(place.destination);
  e->name = std::move(place.name);
  e->dir = std::move(place.dir);
  e->info = info;
  e->flags = run.job->flags;
  e->lastWriteOnly = times == RestoredTimes::kLastWriteOnly;
  TallyEntryBegin(info.dataSize);
  LoadStatText(kLoadStatActivity, AnsiText(info.method == kMethodStored ? "転送中..." : "展開中..."));
  if (!ReadQueuedData(info.dataSize, info.method != kMethodStored, src, pipeline, &e->data)) return kEntryFailed;
  LoadStatText(kLoadStatActivity, "");
  *queued = std::move(e);
  return kEntryQueued;
}

namespace {

// The new file f linked to the entry's name: what became of it.
QueuedEntry::Written Named(QueuedEntry& e, FileHandle f) {
  using Written = QueuedEntry::Written;
  switch (e.dir.CommitReplacement(e.name.c_str(), f)) {
    case DestinationDirectory::Commit::kDone:
      return Written::kDone;
    case DestinationDirectory::Commit::kCloseFailed:
      return Written::kWriteFailed;
    case DestinationDirectory::Commit::kNameFailed:
      break;
  }
  return Written::kUnnamed;
}

// Creates the entry's new file, writes bytes into it with its times and
// attributes and gives it its name.
QueuedEntry::Written WriteNewFile(QueuedEntry& e, const std::vector<uint8_t>& bytes) {
  using Written = QueuedEntry::Written;
  FileHandle f = e.dir.CreateReplacement(e.name.c_str());
  if (!IsOpenFile(f)) return Written::kUncreatable;
  if (!FileWriteAll(f, bytes.data(), static_cast<uint32_t>(bytes.size()))) {
    FileClose(f);
    e.dir.DiscardReplacement();
    return Written::kWriteFailed;
  }
  FinishNewFile(e.dir, e.name, f, e.info, e.flags, e.lastWriteOnly);
  return Named(e, f);
}

}  // namespace

namespace {

// A failure of a file written ahead that the run thread had better try
// again at the entry's turn: the room the files written ahead of it take
// (given back first), or a file system without unnamed files.
bool TryAgainAtTurn(int error) { return error == ENOSPC || error == EDQUOT || error == EOPNOTSUPP; }

// The new file written unnamed by a worker: nothing at its name changes,
// and nothing is recorded, before the run thread names it. Any other
// failure is the entry's own, said at its turn as one thread says it.
void WriteAhead(QueuedEntry& e, const std::vector<uint8_t>& bytes) {
  using Written = QueuedEntry::Written;
  FileHandle f = e.dir.CreateReplacement(e.name.c_str(), true);
  if (!IsOpenFile(f)) {
    e.written = TryAgainAtTurn(errno) ? Written::kAheadFailed : Written::kUncreatable;
    return;
  }
  if (!FileWriteAll(f, bytes.data(), static_cast<uint32_t>(bytes.size()))) {
    const int error = LastError();
    FileClose(f);
    e.written = TryAgainAtTurn(error) ? Written::kAheadFailed : Written::kWriteFailed;
    return;
  }
  SetNewFileTimes(e.dir, f, e.info, e.lastWriteOnly);
  e.aheadBits = e.dir.SetReplacementBits(f, RestoredAttributes(e.info, e.flags), &e.aheadStatus);
  e.ahead = f;
  e.written = Written::kAhead;
}

// The file a worker wrote: recorded as a file restored here, then named.
QueuedEntry::Written NameAhead(QueuedEntry& e) {
  if (e.aheadBits) e.dir.RecordReplacementAttributes(e.name.c_str(), e.aheadStatus, RestoredAttributes(e.info, e.flags));
  const FileHandle f = e.ahead;
  e.ahead = kInvalidFile;
  return Named(e, f);
}

}  // namespace

void ExpandQueuedEntry(QueuedEntry& e, LzssDecoderState& lzss, DictState& dict, bool writeAhead) {
  const FileInfo& info = e.info;
  if (info.method == kMethodStored) {
    e.computed = static_cast<uint16_t>(CheckCodeAdvance(0xFFFF, e.data.data(), e.data.size()) ^ 0xFFFF);
    if (writeAhead) WriteAhead(e, e.data);
    return;
  }
  const uint32_t stored = static_cast<uint32_t>(e.data.size());
  std::vector<uint8_t> decoded;
  const int64_t r = info.method == kMethodLzss
                        ? LzssDecodeBuffer(lzss, e.data.data(), stored, info.size, &decoded, &e.computed)
                        : DictDecodeBuffer(dict, e.data.data(), stored, info.size, &decoded, &e.computed);
  if (r < 0) {
    e.written = QueuedEntry::Written::kExpandFailed;
    return;
  }
  std::vector<uint8_t>().swap(e.data);
  e.decoded.swap(decoded);
  if (writeAhead) WriteAhead(e, e.decoded);
}

int CommitQueuedEntry(QueuedEntry& e) {
  using Written = QueuedEntry::Written;
  const FileInfo& info = e.info;
  const char* dest = e.destination.c_str();
  const std::vector<uint8_t>& bytes = info.method == kMethodStored ? e.data : e.decoded;
  const int64_t written = static_cast<int64_t>(bytes.size());
  if (e.written == Written::kAhead) {
    e.written = NameAhead(e);
  } else if (e.written == Written::kNotYet || e.written == Written::kAheadFailed) {
    e.written = WriteNewFile(e, bytes);
  }
  switch (e.written) {
    case Written::kDone:
      break;
    case Written::kUncreatable:
    case Written::kUnnamed:
      return UncreatableRead(dest, e.flags);
    case Written::kExpandFailed:
      InfoLineWithName(kMsgRestoreExpandFailed, e.storedName.c_str());
      CountShortfall(Shortfall::kUnwritten);
      return kEntryFailed;
    case Written::kWriteFailed:
    case Written::kNotYet:
    case Written::kAhead:
    case Written::kAheadFailed:
      DestinationLine(dest, kMsgDataWriteFailed);
      CountShortfall(Shortfall::kUnwritten);
      return kEntryFailed;
  }
  TallyEntryEnd(info.dataSize, written, info.dataSize, written);
  return kEntryRestored;
}
