#include "restore/save_set_compare.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <system_error>
#include <thread>
#include <vector>

#include "compression/check_code.h"
#include "compression/dict_memory.h"
#include "compression/dict_state.h"
#include "compression/lzss_memory.h"
#include "compression/lzss_state.h"
#include "compression/worker_threads_core.h"
#include "platform/destination_directory.h"
#include "platform/file.h"
#include "platform/path.h"
#include "restore/restore_destination.h"
#include "restore/copy_stored_data.h"
#include "restore/restore_job.h"
#include "restore/restore_pipeline.h"
#include "savesets/block_reader.h"
#include "savesets/input_buffer.h"
#include "savesets/media_volume.h"
#include "savesets/save_set_in_use.h"
#include "savesets/save_set_reader.h"
#include "shell/message_ids.h"
#include "shell/out_of_memory.h"
#include "shell/run_result.h"
#include "shell/run_tally.h"
#include "shell/stop_question.h"
#include "settings/settings.h"

namespace {

// Stored and expanded bytes held for the workers at most, and entries.
constexpr size_t kWindow = 256u << 20;
constexpr size_t kQueuedEntries = 256;
// Larger entries are compared by the run thread once the queue is empty;
// stored ones without holding them whole.
constexpr uint64_t kWorkerEntry = 32u << 20;
constexpr uint32_t kChunk = 1u << 20;

struct Coders {
  LzssDecoderState lzss;
  std::unique_ptr<DictState> dict = std::make_unique<DictState>();
};

struct Task {
  CompareResult result;
  std::string tail;            // the stored name below the drive, as a restore joins it
  std::vector<uint8_t> data;   // the stored bytes
  uint16_t storedCode = 0;
  size_t held = 0;             // bytes it takes in the window: stored and expanded
  bool done = false;           // under the queue's lock
};

// The file a restore would write, opened for reading without following a
// link; false with the outcome set when there is none to compare.
bool OpenDiskFile(const char* root, const std::string& tail, CompareResult& r, FileHandle* f) {
  std::string directories, name;
  SplitDestinationTail(tail.c_str(), &directories, &name);
  DestinationDirectory dir;
  switch (dir.Open(root, directories.c_str(), false)) {
    case DirectoryWalk::kOpened:
      break;
    case DirectoryWalk::kMissing:
      r.outcome = CompareOutcome::kMissing;
      return false;
    case DirectoryWalk::kLink:
    case DirectoryWalk::kBlocked:
      r.outcome = CompareOutcome::kNotAFile;
      return false;
  }
  switch (dir.KindOf(name.c_str())) {
    case EntryKind::kFile:
      break;
    case EntryKind::kNothing:
      r.outcome = CompareOutcome::kMissing;
      return false;
    default:
      r.outcome = CompareOutcome::kNotAFile;
      return false;
  }
  *f = dir.OpenExisting(name.c_str(), &r.diskAttributes);
  FileTime lastWrite = 0;
  if (*f == kInvalidFile || !FileGetTimes(*f, nullptr, nullptr, &lastWrite)) {
    if (*f != kInvalidFile) FileClose(*f);
    r.outcome = CompareOutcome::kUnreadable;
    return false;
  }
  r.diskTime = lastWrite;
  r.diskSize = FileSize(*f);
  if (r.diskSize != r.info.size) r.differences |= kDiffersSize;
  if (r.diskTime != r.info.lastWriteTime) r.differences |= kDiffersTime;
  if ((r.diskAttributes & kComparedAttributes) != (r.info.attributes & kComparedAttributes))
    r.differences |= kDiffersAttributes;
  return true;
}

void Settle(CompareResult& r) {
  if (r.outcome == CompareOutcome::kEqual && r.differences != 0) r.outcome = CompareOutcome::kDiffers;
}

// The disk file against bytes held in memory; the file is read once.
void CompareWithDisk(const char* root, const std::string& tail, const uint8_t* bytes, size_t n,
                     CompareResult& r) {
  FileHandle f = kInvalidFile;
  if (!OpenDiskFile(root, tail, r, &f)) return;
  if (!(r.differences & kDiffersSize)) {
    std::vector<uint8_t> chunk(std::min<size_t>(kChunk, std::max<size_t>(n, 1)));
    for (size_t at = 0; at < n;) {
      const uint32_t want = static_cast<uint32_t>(std::min<size_t>(chunk.size(), n - at));
      const int32_t got = FileRead(f, chunk.data(), want);
      if (got < 0) {
        r.outcome = CompareOutcome::kUnreadable;
        break;
      }
      if (got == 0 || memcmp(chunk.data(), bytes + at, static_cast<size_t>(got)) != 0) {
        r.differences |= kDiffersContent;
        break;
      }
      at += static_cast<size_t>(got);
    }
  }
  FileClose(f);
  Settle(r);
}

// Expands the entry's data (where compressed) and compares it: a
// worker's half, or the run thread's for an entry it keeps.
void Examine(Task& t, const char* root, Coders& coders) {
  CompareResult& r = t.result;
  const FileInfo& info = r.info;
  uint16_t computed = 0;
  if (info.method == kMethodStored) {
    computed = static_cast<uint16_t>(CheckCodeAdvance(0xFFFF, t.data.data(), t.data.size()) ^ 0xFFFF);
    r.checkCodeFails = computed != t.storedCode;
    CompareWithDisk(root, t.tail, t.data.data(), t.data.size(), r);
  } else {
    std::vector<uint8_t> decoded;
    const uint32_t stored = static_cast<uint32_t>(t.data.size());
    const int64_t n = info.method == kMethodLzss
                          ? LzssDecodeBuffer(coders.lzss, t.data.data(), stored, info.size, &decoded, &computed)
                          : DictDecodeBuffer(*coders.dict, t.data.data(), stored, info.size, &decoded, &computed);
    r.checkCodeFails = computed != t.storedCode;
    std::vector<uint8_t>().swap(t.data);
    if (n != static_cast<int64_t>(info.size)) {
      r.outcome = CompareOutcome::kDamaged;
      return;
    }
    CompareWithDisk(root, t.tail, decoded.data(), decoded.size(), r);
  }
}

class ComparePool {
 public:
  // As many workers as the system starts, up to workers (none: the run
  // thread compares every entry itself).
  ComparePool(int workers, const char* root) : root_(root) {
    StartWorkerThreads(threads_, workers, [this] { Work(); });
  }
  int Workers() const { return static_cast<int>(threads_.size()); }
  ~ComparePool() {
    {
      std::lock_guard<std::mutex> lock(mu_);
      stop_ = true;
    }
    work_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

  // Queues the task; the finished ones at the head are reported.
  void Add(std::unique_ptr<Task> task, const std::function<void(Task&)>& finish) {
    task->held = task->data.size() + (task->result.info.method == kMethodStored ? 0 : task->result.info.size);
    while (!queue_.empty() && (held_ + task->held > kWindow || queue_.size() >= kQueuedEntries))
      FinishHead(finish, true);
    held_ += task->held;
    Task* raw = task.get();
    queue_.push_back(std::move(task));
    {
      std::lock_guard<std::mutex> lock(mu_);
      todo_.push_back(raw);
    }
    work_.notify_one();
    while (!queue_.empty() && FinishHead(finish, false)) {
    }
  }
  void Drain(const std::function<void(Task&)>& finish) {
    while (!queue_.empty()) FinishHead(finish, true);
  }

 private:
  bool FinishHead(const std::function<void(Task&)>& finish, bool wait) {
    Task& head = *queue_.front();
    {
      std::unique_lock<std::mutex> lock(mu_);
      if (!wait && !head.done) return false;
      done_.wait(lock, [&] { return head.done; });
      // A worker that ran out of memory ends the run on this thread.
      if (outOfMemory_) throw std::bad_alloc();
    }
    held_ -= head.held;
    finish(head);
    queue_.pop_front();
    return true;
  }

  void Work() {
    // A worker without memory for its decoders still takes its share of
    // the entries, each of them ending the run as memory run out would.
    std::unique_ptr<Coders> coders;
    try {
      coders = std::make_unique<Coders>();
    } catch (const std::bad_alloc&) {
    }
    for (;;) {
      Task* t;
      {
        std::unique_lock<std::mutex> lock(mu_);
        work_.wait(lock, [&] { return stop_ || !todo_.empty(); });
        if (stop_) return;
        t = todo_.front();
        todo_.pop_front();
      }
      bool memoryRanOut = coders == nullptr;
      try {
        if (coders != nullptr) Examine(*t, root_, *coders);
      } catch (const std::bad_alloc&) {
        memoryRanOut = true;
      }
      {
        std::lock_guard<std::mutex> lock(mu_);
        t->done = true;
        outOfMemory_ = outOfMemory_ || memoryRanOut;
      }
      done_.notify_all();
    }
  }

  const char* root_;
  std::mutex mu_;
  std::condition_variable work_, done_;
  std::deque<Task*> todo_;                   // under mu_
  bool stop_ = false;                        // under mu_
  bool outOfMemory_ = false;                 // under mu_
  std::deque<std::unique_ptr<Task>> queue_;  // entry order; run thread only
  size_t held_ = 0;                          // run thread only
  std::vector<std::thread> threads_;
};

// Reads n stored bytes into *data (n below 2 GiB in one vector).
bool ReadStored(uint32_t n, std::vector<uint8_t>* data, const SaveSetSource& src) {
  data->resize(n);
  for (uint32_t at = 0; at < n;) {
    const int32_t want = static_cast<int32_t>(std::min<uint32_t>(n - at, 1u << 30));
    if (SaveSetRead(kPurposeRestore, data->data() + at, want, src) != want) return false;
    at += static_cast<uint32_t>(want);
  }
  return true;
}

bool ReadCode(const SaveSetSource& src, uint16_t* code) {
  uint8_t stored[2];
  if (SaveSetRead(kPurposeRestore, stored, 2, src) != 2) return false;
  *code = static_cast<uint16_t>(stored[0] | (stored[1] << 8));
  return true;
}

// A stored entry too large to hold: the set's bytes and the file's are
// compared chunk by chunk, each read once.
bool StreamStoredEntry(Task& t, const char* root, const SaveSetSource& src) {
  CompareResult& r = t.result;
  FileHandle f = kInvalidFile;
  const bool open = OpenDiskFile(root, t.tail, r, &f);
  bool reading = open && !(r.differences & kDiffersSize);
  std::vector<uint8_t> stored(kChunk), disk(kChunk);
  uint16_t reg = 0xFFFF;
  bool ok = true;
  for (uint32_t at = 0; at < r.info.dataSize;) {
    const int32_t want = static_cast<int32_t>(std::min<uint32_t>(kChunk, r.info.dataSize - at));
    if (SaveSetRead(kPurposeRestore, stored.data(), want, src) != want) {
      ok = false;
      break;
    }
    reg = CheckCodeAdvance(reg, stored.data(), static_cast<size_t>(want));
    if (reading) {
      const int32_t got = FileRead(f, disk.data(), static_cast<uint32_t>(want));
      if (got < 0) {
        r.outcome = CompareOutcome::kUnreadable;
        reading = false;
      } else if (got != want || memcmp(stored.data(), disk.data(), static_cast<size_t>(want)) != 0) {
        r.differences |= kDiffersContent;
        reading = false;
      }
    }
    at += static_cast<uint32_t>(want);
  }
  if (open) FileClose(f);
  if (!ok || !ReadCode(src, &t.storedCode)) return false;
  r.checkCodeFails = static_cast<uint16_t>(reg ^ 0xFFFF) != t.storedCode;
  if (open) Settle(r);
  return true;
}

// The files below root that no entry of the set would be restored to,
// sorted by name; links and other non-directories count, nothing is
// followed.
void ReportExtraFiles(const char* root, const std::set<std::string>& expected,
                      const std::function<void(const CompareResult&)>& report) {
  std::string host;
  if (!ToHostPath(root, &host)) return;
  namespace fs = std::filesystem;
  std::error_code error;
  std::vector<std::string> extra;
  fs::recursive_directory_iterator it(host, fs::directory_options::skip_permission_denied, error);
  for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    const fs::file_status status = it->symlink_status(error);
    if (error) break;
    if (fs::is_directory(status)) continue;
    const std::string path = it->path().string();
    if (expected.count(path) == 0) extra.push_back(path);
  }
  std::sort(extra.begin(), extra.end());
  for (const std::string& path : extra) {
    CompareResult r;
    r.outcome = CompareOutcome::kExtra;
    r.destination = path;
    report(r);
  }
}

int CompareEntries(const CompareJob& job, const SaveSetSource& src,
                   const std::function<void(const CompareResult&)>& report, std::set<std::string>* expected) {
  // Workers as a restore has them: the run thread reads the set, and more
  // workers than a restore's were measured to slow it down, not up.
  const int threads = RunThreadCount();
  std::unique_ptr<ComparePool> pool;
  if (threads > 1) pool = std::make_unique<ComparePool>(std::min(threads - 1, kRestoreWorkers), job.directory);
  if (pool && pool->Workers() == 0) pool.reset();
  Coders coders;
  const std::function<void(Task&)> finish = [&](Task& t) {
    TallyEntryBegin(t.result.info.size);
    TallyEntryEnd(t.result.info.dataSize, 0, t.result.info.dataSize, t.result.info.size);
    report(t.result);
  };
  auto drain = [&] {
    if (pool) pool->Drain(finish);
  };
  SaveSetBlock block;
  for (;;) {
    if (UserStops(StatDialog::kLoad, src.owner, kMsgStopRestore)) {
      drain();
      return kRunFailed;
    }
    const BlockKind kind = ReadNextBlock(kPurposeRestore, &block, src);
    switch (kind) {
      case BlockKind::kFile: {
        auto t = std::make_unique<Task>();
        t->result.storedName = block.name;
        t->result.info = block.info;
        t->tail = StoredNameRemainder(block.name);
        t->result.destination = JoinRestorePath(job.directory, t->tail.c_str());
        std::string host;
        if (ToHostPath(t->result.destination.c_str(), &host)) expected->insert(host);
        const bool refused = RefusalOfTail(t->tail.c_str(), true) != kMsgNone ||
                             t->result.destination.size() >= kMaxPath;
        if (refused) t->result.outcome = CompareOutcome::kRefused;
        const FileInfo& info = block.info;
        if (!refused && info.dataSize > kWorkerEntry) {
          // Too large for the queue: the run thread compares it itself.
          drain();
          if (info.method == kMethodStored) {
            if (!StreamStoredEntry(*t, job.directory, src)) return kRunFailed;
          } else {
            if (info.size >= (1u << 31)) {
              t->result.outcome = CompareOutcome::kUnreadable;
              if (SkipEntryData(info.dataSize, src) != kRunOk || !ReadCode(src, &t->storedCode)) return kRunFailed;
            } else {
              if (!ReadStored(info.dataSize, &t->data, src) || !ReadCode(src, &t->storedCode)) return kRunFailed;
              Examine(*t, job.directory, coders);
            }
          }
          finish(*t);
          break;
        }
        if (!ReadStored(info.dataSize, &t->data, src) || !ReadCode(src, &t->storedCode)) {
          drain();
          return kRunFailed;
        }
        if (refused) {
          const uint16_t computed = static_cast<uint16_t>(
              CheckCodeAdvance(0xFFFF, t->data.data(), t->data.size()) ^ 0xFFFF);
          // A compressed entry's code covers its stored bytes as well.
          t->result.checkCodeFails = computed != t->storedCode;
          if (pool) pool->Drain(finish);
          finish(*t);
        } else if (pool) {
          pool->Add(std::move(t), finish);
        } else {
          Examine(*t, job.directory, coders);
          finish(*t);
        }
        break;
      }
      case BlockKind::kDirectory: {
        std::string host;
        const std::string dir = JoinRestorePath(job.directory, StoredNameRemainder(block.name));
        if (ToHostPath(dir.c_str(), &host)) expected->insert(host);
        TallyDirectory();
        break;
      }
      case BlockKind::kEnd:
        drain();
        return kRunOk;
      case BlockKind::kDamaged:
      case BlockKind::kEndMissing:
      case BlockKind::kReadFailed:
        drain();
        return EndOnBrokenStream(kind, block, src);
    }
  }
}

}  // namespace

int CompareSaveSet(Window owner, CompareJob& job, const std::function<void(const CompareResult&)>& report) {
  ResetRunTally();
  ReadBuffered = 1;
  SrcReset();
  SaveSet& s = RestoreSaveSet;
  s.file = kInvalidFile;
  ResetMediaState();
  int result = kRunFailed;
  std::set<std::string> expected;
  SaveSetLock lock;
  if (HoldSaveSetForRun(lock, owner, s, job.saveSetName, SaveSetUse::kShared) &&
      OpenVolume(owner, s, job.flags, 1, kPurposeRestore, job.saveSetName) == kRunOk) {
    const SaveSetSource src{owner, &job.flags, job.saveSetName, &s};
    if (ReadHeaderBlock(kPurposeRestore, src) != kRunOk) {
      msgbox(owner, msg(kMsgBadHeader), kBoxTitle, MB_ICONHAND);
    } else {
      result = UnlessMemoryRunsOut([&] { return CompareEntries(job, src, report, &expected); });
    }
    if (IsOpenFile(s.file)) FileClose(s.file);
    s.file = kInvalidFile;
  }
  if (result != kRunOk) ReportUnopenedVolume(s);
  ReadBuffered = 0;
  if (result == kRunOk && job.extra) ReportExtraFiles(job.directory, expected, report);
  return result;
}
