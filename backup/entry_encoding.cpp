#include "backup/entry_encoding.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <cerrno>
#include <memory>

#include "backup/file_selection.h"
#include "compression/check_code.h"
#include "compression/dict.h"
#include "compression/dict_file_encoder.h"
#include "compression/lzss.h"
#include "compression/lzss_chunked.h"
#include "inspect/index_list.h"
#include "platform/archive_state.h"
#include "platform/owned_file.h"
#include "platform/system.h"
#include "savesets/save_set_writer.h"
#include "settings/settings.h"
#include "shell/message_ids.h"
#include "shell/run_result.h"
#include "shell/run_services.h"
#include "shell/run_tally.h"
#include "shell/scaled_progress.h"
#include "shell/stat_fields.h"
#include "shell/stop_question.h"

namespace {

// Every piece of file data copied into the save set passes through this
// buffer.
uint8_t CopyBuffer[kCopyPieceSize];

// The temporary file of one entry, created only when compression is tried:
// its name is removed as soon as it is open, so that nothing is left in
// the temporary folder however the run ends, a killed process included.
FileHandle OpenNamelessTempFile() {
  char directory[kMaxPath];
  char name[kMaxPath];
  if (GetTempPath(kMaxPath, directory) == 0) std::strcpy(directory, ".");
  if (GetTempFileName(directory, "TLBX", 0, name) == 0) return kInvalidFile;
  const FileHandle f = FileOpen(name, GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING,
                                FILE_FLAG_SEQUENTIAL_SCAN | FILE_FLAG_NO_FOLLOW);
  FileDelete(name);
  return f;
}

void LineWithName(MessageId message, const char* path) {
  char line[1024];
  std::snprintf(line, sizeof line, msg(message), path);
  InfoLine(line);
}

// Reads up to n bytes; what the file does not deliver becomes zeros, and
// after a failed read nothing more is read (what follows would land at the
// wrong place).
uint32_t ReadPiece(FileHandle f, uint32_t n, bool* failed) {
  const int32_t got = *failed ? 0 : FileRead(f, CopyBuffer, n);
  if (got < 0) *failed = true;
  uint32_t delivered = got > 0 ? static_cast<uint32_t>(got) : 0;
  if (delivered < n) std::memset(CopyBuffer + delivered, 0, n - delivered);
  return n - delivered;
}

// The line of an entry stored with zeros in place of data: those its
// source could not deliver because a read failed, or because it shrank.
void SayPadding(const SelectedFile& entry, bool padded, int readError) {
  if (readError != 0) {
    char line[1024];
    std::snprintf(line, sizeof line, msg(kMsgSourceReadFailed), entry.path.c_str(), std::strerror(readError));
    InfoLine(line);
    CountShortfall(Shortfall::kUnreadable);
  } else if (padded) {
    LineWithName(kMsgSourceShrank, entry.path.c_str());
    CountShortfall(Shortfall::kIncomplete);
  }
}

SourceVerdict JudgeSource(FileHandle source, const SelectedFile& entry, bool complete) {
  SourceVerdict v;
  v.readError = FileReadError(source);
  complete = complete && v.readError == 0;
  if (!FileStatusOf(source, &v.status)) return v;
  v.hostPath = FileHostPath(source);
  v.grew = v.status.size > entry.size;
  v.unchanged = complete && SourceUnchanged(v.status, entry);
  return v;
}

// The end of every entry whose source was open: the line of a source that
// grew, the archive bit of one saved whole and unchanged (a failure is a
// line, never a failed entry), line 2036 after a failure, the tally.
int FinishEntry(const SelectedFile& entry, int result, bool grew, bool unchanged, const FileStatus& status,
                const std::string& hostPath, uint32_t stored) {
  const char* path = entry.path.c_str();
  if (result == kRunOk && grew) {
    LineWithName(kMsgSourceGrew, path);
    CountShortfall(Shortfall::kIncomplete);
  }
  if (result == kRunOk && unchanged &&
      !ArchiveClear(status.device, status.inode, status.mtimeNanoseconds, status.size, hostPath)) {
    InfoLine(msg(kMsgArchiveBitLocked));
  }
  if (result != kRunOk) InfoLine(msg(kMsgRunStopped));
  if (result == kRunOk) TallyEntryEnd(entry.size, stored, stored, entry.size);
  return result;
}

// Block head, name and FileInfo, then the index entry where the data will
// begin; 1 or 2.
FileInfo LastHead{};

int WriteEntryHead(const SelectedFile& entry, uint16_t method, uint32_t dataSize, BackupRunRecord& run,
                   SaveSet& s) {
  FileInfo info;
  MakeFileInfo(&info, method, dataSize, entry);
  LastHead = info;
  if (WriteFileBlock(entry.path.c_str(), info, WriterOf(run), s) != kRunOk) return kRunFailed;
  if (IndexListAutoGen && IndexListAppendHere(entry.path.c_str(), s, info) == nullptr) {
    msgbox(run.owner, msg(kMsgIndexIncomplete), kBoxTitle, MB_ICONEXCLAMATION);
    IndexListAutoGen = 0;
  }
  return kRunOk;
}

int WriteCheckCode(uint16_t code, BackupRunRecord& run, SaveSet& s) {
  const uint8_t bytes[2] = {static_cast<uint8_t>(code), static_cast<uint8_t>(code >> 8)};
  return SaveSetWrite(bytes, 2, WriterOf(run), s);
}

// The copy of every entry's data into the save set: n bytes in pieces of
// kCopyPieceSize, piece(offset, length) giving each, with the progress of
// a copy after each whole piece. 1 or 2.
template <typename Piece>
int CopyPieces(uint32_t n, BackupRunRecord& run, SaveSet& s, Piece piece) {
  const WriterContext w = WriterOf(run);
  SaveStatText(kSaveStatActivity, msg(kMsgCopying));
  ScaledProgress(SaveStatProgress, 0, n);
  uint32_t done = 0;
  while (n - done >= kCopyPieceSize) {
    if (SaveSetWrite(piece(done, kCopyPieceSize), kCopyPieceSize, w, s) != kRunOk) return kRunFailed;
    done += kCopyPieceSize;
    ScaledProgress(SaveStatProgress, done, n);
  }
  const uint32_t rest = n - done;
  if (rest != 0 && SaveSetWrite(piece(done, rest), rest, w, s) != kRunOk) return kRunFailed;
  SaveStatText(kSaveStatActivity, "");
  SaveStatProgress(0, 0);
  return kRunOk;
}

// The data of an entry packed in memory, in the pieces and with the
// progress of a copy from a file.
int CopyPackedData(const std::vector<uint8_t>& data, BackupRunRecord& run, SaveSet& s) {
  return CopyPieces(static_cast<uint32_t>(data.size()), run, s,
                    [&](uint32_t offset, uint32_t) { return data.data() + offset; });
}

// The run thread's own codec states: the process-wide ones.
EncoderStates RunThreadStates() { return EncoderStates{&LzssEncoder, &Dict}; }

// A large source for the chunked LZSS encoder, read by position.
class PositionalSource : public LzssChunkedSource {
 public:
  explicit PositionalSource(FileHandle f) : f_(f) {}
  uint32_t ReadAt(uint64_t offset, uint8_t* to, uint32_t n) override {
    const int32_t got = FileReadAt(f_, offset, to, n);
    return got > 0 ? static_cast<uint32_t>(got) : 0;
  }

 private:
  FileHandle f_;
};

// LZSS of a large source into the temporary file, on the threads given.
// The packed output arrives here in order; with it the progress the
// encoder has reached goes to the watch and its stop question is asked.
// Bytes output, -1 on a failed write, -2 when stopped.
int64_t EncodeLargeLzss(const SpoolThreads& how, FileHandle source, uint32_t size, FileHandle output,
                        PackWatch& watch, uint32_t* padded) {
  PositionalSource src(source);
  std::atomic<bool> never{false};
  std::vector<uint32_t> progress;
  LzssChunkedOptions options;
  options.threads = how.threads;
  options.budget = how.budget;
  options.memoryLimit = LzssChunkedMemoryFor(options.threads, PhysicalMemoryBytes());
  options.stop = how.stop != nullptr ? how.stop : &never;
  options.progressStep = kEncodeProgressStep;
  options.progress = &progress;
  size_t shown = 0;
  bool stopped = false;
  auto showProgress = [&] {
    for (; shown < progress.size(); ++shown) watch.Progress(progress[shown], size);
  };
  const auto put = [&](const uint8_t* data, size_t n) {
    showProgress();
    if (watch.Stop()) {
      stopped = true;
      return false;
    }
    return FileWriteAll(output, data, static_cast<uint32_t>(n));
  };
  const int64_t r = LzssEncodeChunked(src, size, options, put, padded);
  if (stopped || r == -2) return -2;
  showProgress();
  if (r >= 0 && watch.Stop()) return -2;
  return r < 0 ? -1 : r;
}

// The dictionary codec on a large source: DictEncode with the run
// thread's own state and dialogs, or the caller's state reporting to the
// watch. Bytes output, -1 on a failed write, -2 when stopped.
int64_t EncodeLargeDict(const SpoolThreads& how, FileHandle source, uint32_t size, FileHandle output,
                        PackWatch& watch, bool* padded) {
  if (how.dict == nullptr) {
    const int64_t r = DictEncode(how.owner, source, size, output, kEncodeProgressStep);
    *padded = DictSource.zeroFilled > 0;
    return r;
  }
  int64_t zeros = 0;
  const int64_t r = DictEncodeFile(*how.dict, source, size, output, kEncodeProgressStep, watch, &zeros);
  *padded = zeros > 0;
  return r;
}

// A large entry's data compressed into the temporary file, when that is
// allowed and makes them smaller: 1, 0 (nothing gained: the source is
// rewound) or -2 (stopped), as SpooledEntry::compressed.
int TryCompression(const SelectedFile& entry, const BackupJob& job, FileHandle source, const SpoolThreads& how,
                   PackWatch& watch, SpooledEntry* out) {
  if (!CompressionAllowed(entry, job)) return 0;
  // A file whose size changed since it was listed is stored, so that its
  // data always match the size its FileInfo announces.
  FileStatus status;
  if (!FileStatusOf(source, &status) || status.size != entry.size) return 0;
  OwnedFile& packed = out->packed;
  packed.Reset(OpenNamelessTempFile());
  if (!packed.IsOpen()) return 0;
  const bool speed = (job.flags & BJ_SPEED_PRIORITY) != 0;
  watch.Compressing(true);
  uint32_t lzssPadded = 0;
  bool dictPadded = false;
  const int64_t r = speed ? EncodeLargeDict(how, source, entry.size, packed.get(), watch, &dictPadded)
                          : EncodeLargeLzss(how, source, entry.size, packed.get(), watch, &lzssPadded);
  watch.Compressing(false);
  if (r == -2) return -2;
  if (r < 0 || static_cast<uint32_t>(r) >= entry.size) {
    FileSeek(source, 0, FILE_BEGIN);
    packed.Close();
    return 0;
  }
  FileSeek(packed.get(), 0, FILE_BEGIN);
  out->method = speed ? kMethodDict : kMethodLzss;
  out->storedSize = static_cast<uint32_t>(r);
  out->padded = speed ? dictPadded : lzssPadded > 0;
  out->readError = FileReadError(source);
  return 1;
}

// The run thread's own spooling: the run's threads beside it, its codec
// states and dialogs.
SpoolThreads RunThreadSpool(const BackupRunRecord& run) {
  SpoolThreads how;
  // The run thread stitches; as many threads as the run has encode,
  // sharing the run's helpers with the entry pipeline's workers.
  how.threads = run.threads;
  how.budget = run.helpers;
  how.owner = run.owner;
  return how;
}

// A source above the in-memory limit: compressed into a temporary file,
// or copied from the source itself.
int EncodeLargeEntry(SelectedFile& entry, BackupRunRecord& run, SaveSet& s, OwnedFile& source) {
  SpooledEntry spooled;
  LivePackWatch watch(run.owner);
  SpoolEntry(entry, *run.job, source, RunThreadSpool(run), watch, &spooled);
  return WriteSpooledEntry(entry, spooled, source, run, s);
}

}  // namespace

void MakeFileInfo(FileInfo* info, uint16_t method, uint32_t dataSize, const SelectedFile& entry) {
  std::memset(info, 0, sizeof *info);
  info->attributes = entry.attributes;
  info->size = entry.size;
  info->creationTime = entry.creationTime;
  info->lastAccessTime = entry.lastAccessTime;
  info->lastWriteTime = entry.lastWriteTime;
  info->method = method;
  info->dataSize = dataSize;
}

void SpoolEntry(const SelectedFile& entry, const BackupJob& job, OwnedFile& source, const SpoolThreads& how,
                PackWatch& watch, SpooledEntry* out) {
  out->compressed = TryCompression(entry, job, source.get(), how, watch, out);
  // A file that changed while it was read keeps its archive bit, so the
  // next differential backup takes it again. A compressed source is judged
  // and closed once it has been read; a stored one once its data are copied.
  if (out->compressed == 1) {
    out->verdict = JudgeSource(source.get(), entry, true);
    source.Close();
  }
}

int WriteSpooledEntry(SelectedFile& entry, SpooledEntry& spooled, OwnedFile& source, BackupRunRecord& run,
                      SaveSet& s) {
  if (spooled.compressed == -2) {
    InfoLine(msg(kMsgRunStopped));
    return kRunFailed;
  }
  const bool compressed = spooled.compressed == 1;
  if (compressed) {
    entry.storedSize = spooled.storedSize;
    SayPadding(entry, spooled.padded, spooled.readError);
  }
  SourceVerdict& verdict = spooled.verdict;
  const uint16_t method = compressed ? spooled.method : kMethodStored;
  const uint32_t dataSize = compressed ? entry.storedSize : entry.size;
  int result = WriteEntryHead(entry, method, dataSize, run, s);
  if (result == kRunOk) {
    uint32_t missing = 0;
    result = CopyEntryData(compressed ? spooled.packed.get() : source.get(), dataSize, run, s, &missing);
    // A compressed source's padding was said before its head.
    SayPadding(entry, missing != 0, compressed ? 0 : FileReadError(source.get()));
    if (result == kRunOk) result = WriteCheckCode(CheckCodeValue(), run, s);
    if (!compressed) verdict = JudgeSource(source.get(), entry, missing == 0);
  }
  const uint32_t stored = compressed ? entry.storedSize : entry.size;
  return FinishEntry(entry, result, verdict.grew, verdict.unchanged, verdict.status, verdict.hostPath, stored);
}

int CopyEntryData(FileHandle f, uint32_t n, BackupRunRecord& run, SaveSet& s, uint32_t* missing) {
  CheckCodeReset();
  uint32_t absent = 0;
  bool failed = false;
  const int result = CopyPieces(n, run, s, [&](uint32_t, uint32_t length) {
    absent += ReadPiece(f, length, &failed);
    CheckCodeUpdateBlock(CopyBuffer, length);
    return static_cast<const uint8_t*>(CopyBuffer);
  });
  if (missing != nullptr) *missing = absent;
  return result;
}

void LivePackWatch::Compressing(bool on) { SaveStatText(kSaveStatActivity, on ? msg(kMsgCompressing) : ""); }

int ReportUnopenedSource(const SelectedFile& entry, SourceOpening how, BackupRunRecord& run) {
  const char* path = entry.path.c_str();
  // A name that became a link after it was listed is not followed: it is
  // passed over as the listing passes over links.
  if (how == SourceOpening::kLink) {
    LineWithName(kMsgFileLink, path);
    TallyEntryEnd(0, 0, 0, 0);
    return kRunOk;
  }
  if (run.job->flags & BJ_IGNORE_OPEN_ERRORS) {
    LineWithName(kMsgSourceOpenFailed, path);
    CountShortfall(Shortfall::kUnreadable);
    TallyEntryEnd(0, 0, 0, 0);
    return kRunOk;
  }
  char text[1024];
  std::snprintf(text, sizeof text, msg(kMsgFileOpenFailed), path);
  msgbox(run.owner, text, kBoxTitle, MB_ICONHAND);
  InfoLine(msg(kMsgRunStopped));
  return kRunFailed;
}

int WritePackedEntry(SelectedFile& entry, const PackedEntry& packed, BackupRunRecord& run, SaveSet& s) {
  if (packed.stopped) {
    InfoLine(msg(kMsgRunStopped));
    return kRunFailed;
  }
  const uint32_t dataSize = static_cast<uint32_t>(packed.data.size());
  entry.storedSize = packed.method == kMethodStored ? entry.size : dataSize;
  int result = WriteEntryHead(entry, packed.method, dataSize, run, s);
  if (result == kRunOk) {
    result = CopyPackedData(packed.data, run, s);
    SayPadding(entry, packed.missing != 0, packed.readError);
    if (result == kRunOk) result = WriteCheckCode(packed.checkCode, run, s);
  }
  return FinishEntry(entry, result, packed.grew, packed.unchanged, packed.status, packed.hostPath,
                     entry.storedSize);
}

int EncodeEntry(SelectedFile& entry, BackupRunRecord& run, SaveSet& s) {
  SourceCursor sources(SelectedFileList.sources);
  return EncodeEntry(entry, sources, run, s);
}

int EncodeEntry(SelectedFile& entry, SourceCursor& sources, BackupRunRecord& run, SaveSet& s) {
  entry.storedSize = entry.size;
  OwnedFile source;
  const SourceOpening how = OpenEntrySource(entry, sources, &source);
  if (how != SourceOpening::kOpen) return ReportUnopenedSource(entry, how, run);
  InfoLine(entry.path.c_str());
  if (entry.size > InMemoryLimit()) return EncodeLargeEntry(entry, run, s, source);
  PackedEntry packed;
  LivePackWatch watch(run.owner);
  PackEntry(entry, *run.job, source, RunThreadStates(), watch, &packed);
  return WritePackedEntry(entry, packed, run, s);
}

const FileInfo& LastEntryHead() { return LastHead; }
