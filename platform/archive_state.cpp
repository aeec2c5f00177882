#include "platform/archive_state.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/archive_key_map.h"
#include "platform/system.h"

namespace {

constexpr size_t kMagicSize = 8;
constexpr uint8_t kKindSet = 0;
constexpr uint8_t kKindCleared = 1;
static_assert(kArchiveRecordSize == 1 + 8 + 8 + 8 + 8, "archive record layout");

using Key = ArchiveKey;

struct Value {
  int64_t mtime;
  uint64_t size;
};

struct Record {
  uint8_t kind;
  Key key;
  Value value;
};

void Put64(uint8_t* p, uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint64_t Get64(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

void Encode(const Record& r, uint8_t* out) {
  out[0] = r.kind;
  Put64(out + 1, r.key.device);
  Put64(out + 9, r.key.inode);
  Put64(out + 17, static_cast<uint64_t>(r.value.mtime));
  Put64(out + 25, r.value.size);
}

Record Decode(const uint8_t* in) {
  Record r;
  r.kind = in[0];
  r.key.device = Get64(in + 1);
  r.key.inode = Get64(in + 9);
  r.value.mtime = static_cast<int64_t>(Get64(in + 17));
  r.value.size = Get64(in + 25);
  return r;
}

bool PwriteAll(int fd, const uint8_t* p, size_t n, uint64_t at) {
  while (n > 0) {
    ssize_t w = pwrite(fd, p, n, static_cast<off_t>(at));
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    at += static_cast<uint64_t>(w);
    n -= static_cast<size_t>(w);
  }
  return true;
}

bool WriteAll(int fd, const void* data, size_t n) {
  const char* p = static_cast<const char*>(data);
  while (n > 0) {
    ssize_t w = write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// Changes wait in pending_ and reach the file in batches, under the lock:
// when many are pending, when the oldest has waited a while, on an
// explicit flush and when the process ends. Reads see them at once. A
// batch that never reaches the file (the process killed) leaves records
// out, which can only make files count as changed.
class ArchiveState {
 public:
  bool Cleared(const Key& key, const Value& value, bool fresh) {
    std::lock_guard<std::timed_mutex> lock(mutex_);
    if (fresh || folder_.empty()) Refresh();
    if (const Record* p = pending_.find(key))
      return p->kind == kKindCleared && p->value.mtime == value.mtime && p->value.size == value.size;
    const Value* v = map_.find(key);
    return v != nullptr && v->mtime == value.mtime && v->size == value.size;
  }

  bool Change(const Record& r) {
    std::lock_guard<std::timed_mutex> lock(mutex_);
    if (folder_.empty() || folder_ != SettingsFolderHost()) Refresh();
    if (pending_.empty()) {
      firstPending_ = std::chrono::steady_clock::now();
      RegisterExitFlush();
    }
    pending_.put(r.key, r);
    if (pending_.size() < batch_ && std::chrono::steady_clock::now() - firstPending_ < kMaxPendingAge) return true;
    return Flush();
  }

  bool FlushPending() {
    std::lock_guard<std::timed_mutex> lock(mutex_);
    return Flush();
  }

  // At exit a thread still inside a change may hold the mutex; its batch
  // is then left out rather than the exit waiting for ever.
  void FlushAtExit() {
    if (!mutex_.try_lock_for(std::chrono::seconds(2))) return;
    Flush();
    mutex_.unlock();
  }

  void Update() {
    std::lock_guard<std::timed_mutex> lock(mutex_);
    Refresh();
  }

  void Forget() {
    std::lock_guard<std::timed_mutex> lock(mutex_);
    Flush();
    pending_.clear();
    Reset();
    folder_.clear();
  }

  // A forked child is not the run that made the pending changes, and its
  // lock must be a description of its own, or it would share the parent's.
  void BeforeFork() { mutex_.lock(); }
  void AfterForkInParent() { mutex_.unlock(); }
  void AfterForkInChild() {
    pending_.clear();
    if (lockFd_ >= 0) close(lockFd_);
    lockFd_ = -1;
    mutex_.unlock();
  }

  void SetBatch(size_t n) {
    std::lock_guard<std::timed_mutex> lock(mutex_);
    batch_ = n == 0 ? kDefaultBatch : n;
  }

 private:
  static constexpr size_t kDefaultBatch = 4096;
  static constexpr std::chrono::milliseconds kMaxPendingAge{1000};

  static void RegisterExitFlush();

  void Reset() {
    map_.clear();
    consumed_ = 0;
    records_ = 0;
    device_ = inode_ = 0;
    damaged_ = false;
    if (lockFd_ >= 0) close(lockFd_);
    lockFd_ = -1;
  }

  std::string StatePath() const { return folder_ + "/archive.state"; }

  void Apply(const Record& r) {
    if (r.kind == kKindCleared)
      map_.put(r.key, r.value);
    else
      map_.erase(r.key);
  }

  // Writes the pending changes the file does not hold yet, judged under
  // the lock against what every run has written. They stay pending when
  // they cannot be written.
  bool Flush() {
    if (pending_.empty()) return true;
    if (folder_.empty() || !Lock()) return false;
    RefreshFile();
    std::vector<Record> changes;
    changes.reserve(pending_.size());
    pending_.for_each([&](const Key& key, const Record& r) {
      const Value* v = map_.find(key);
      if (r.kind == kKindCleared && v != nullptr && v->mtime == r.value.mtime && v->size == r.value.size) return;
      if (r.kind == kKindSet && v == nullptr) return;
      changes.push_back(r);
    });
    bool ok = changes.empty() || Append(changes);
    if (ok) {
      for (const Record& r : changes) Apply(r);
      pending_.clear();
      if (records_ > 4096 && records_ > 2 * map_.size()) Compact();
    }
    flock(lockFd_, LOCK_UN);
    return ok;
  }

  // Follows the settings folder (tests move it); what is pending belongs
  // to the folder it was made in.
  void Refresh() {
    std::string folder = SettingsFolderHost();
    if (folder != folder_) {
      Flush();
      pending_.clear();
      Reset();
      folder_ = folder;
    }
    RefreshFile();
  }

  // Brings the map up to the file: a new file is read whole, a grown one
  // from where we stopped. A torn last record is left for the next writer.
  void RefreshFile() {
    struct stat st;
    if (stat(StatePath().c_str(), &st) != 0) {
      map_.clear();
      consumed_ = records_ = 0;
      device_ = inode_ = 0;
      damaged_ = false;
      return;
    }
    bool sameFile = st.st_dev == device_ && st.st_ino == inode_ && static_cast<uint64_t>(st.st_size) >= consumed_;
    if (sameFile && static_cast<uint64_t>(st.st_size) == consumed_) return;
    int fd = open(StatePath().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    if (!sameFile) {
      map_.clear();
      consumed_ = records_ = 0;
      damaged_ = false;
      device_ = st.st_dev;
      inode_ = st.st_ino;
      map_.reserve(static_cast<size_t>(st.st_size) / kArchiveRecordSize);
      char magic[kMagicSize];
      if (pread(fd, magic, kMagicSize, 0) != static_cast<ssize_t>(kMagicSize) ||
          memcmp(magic, kArchiveStateMagic, kMagicSize) != 0) {
        damaged_ = true;
        consumed_ = static_cast<uint64_t>(st.st_size);
        close(fd);
        return;
      }
      consumed_ = kMagicSize;
    }
    std::vector<uint8_t> buffer(1 << 16);
    size_t keep = (buffer.size() / kArchiveRecordSize) * kArchiveRecordSize;
    for (;;) {
      ssize_t n = pread(fd, buffer.data(), keep, static_cast<off_t>(consumed_));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      size_t whole = static_cast<size_t>(n) / kArchiveRecordSize;
      for (size_t i = 0; i < whole; ++i) {
        Record r = Decode(buffer.data() + i * kArchiveRecordSize);
        if (r.kind > kKindCleared) {
          damaged_ = true;
          continue;
        }
        Apply(r);
        ++records_;
      }
      consumed_ += whole * kArchiveRecordSize;
      if (whole * kArchiveRecordSize < static_cast<size_t>(n)) break;
    }
    close(fd);
  }

  bool Lock() {
    if (lockFd_ < 0) {
      lockFd_ = open((folder_ + "/archive.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
      if (lockFd_ < 0) return false;
    }
    while (flock(lockFd_, LOCK_EX) != 0)
      if (errno != EINTR) return false;
    return true;
  }

  bool Append(const std::vector<Record>& changes) {
    if (inode_ == 0 || damaged_) return Compact(&changes);
    int fd = open(StatePath().c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return Compact(&changes);
    // Cut a torn record left by a run that died mid-write.
    struct stat st;
    if (fstat(fd, &st) != 0 || (static_cast<uint64_t>(st.st_size) != consumed_ && ftruncate(fd, consumed_) != 0)) {
      close(fd);
      return Compact(&changes);
    }
    std::vector<uint8_t> bytes(changes.size() * kArchiveRecordSize);
    for (size_t i = 0; i < changes.size(); ++i) Encode(changes[i], bytes.data() + i * kArchiveRecordSize);
    // A part written before a failure is a torn tail the next writer cuts.
    bool ok = PwriteAll(fd, bytes.data(), bytes.size(), consumed_);
    close(fd);
    if (!ok) return false;
    consumed_ += bytes.size();
    records_ += changes.size();
    return true;
  }

  // Writes the live records, with the changes given applied, to a new file
  // and renames it into place.
  bool Compact(const std::vector<Record>* changes = nullptr) {
    std::string temp = StatePath() + ".new" + std::to_string(getpid());
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ArchiveKeyMap<Value> live;
    const ArchiveKeyMap<Value>* from = &map_;
    if (changes != nullptr) {
      live = map_;
      for (const Record& r : *changes) {
        if (r.kind == kKindCleared)
          live.put(r.key, r.value);
        else
          live.erase(r.key);
      }
      from = &live;
    }
    std::vector<uint8_t> out(kArchiveStateMagic, kArchiveStateMagic + kMagicSize);
    out.resize(kMagicSize + from->size() * kArchiveRecordSize);
    size_t at = kMagicSize;
    from->for_each([&](const Key& key, const Value& value) {
      Encode(Record{kKindCleared, key, value}, out.data() + at);
      at += kArchiveRecordSize;
    });
    bool ok = WriteAll(fd, out.data(), out.size()) && fsync(fd) == 0;
    if (close(fd) != 0) ok = false;
    if (ok) ok = rename(temp.c_str(), StatePath().c_str()) == 0;
    if (!ok) {
      unlink(temp.c_str());
      return false;
    }
    // The changes are in the file now; Flush applies them to the map.
    if (changes != nullptr) std::swap(map_, live);
    struct stat st;
    if (stat(StatePath().c_str(), &st) == 0) {
      device_ = st.st_dev;
      inode_ = st.st_ino;
    }
    consumed_ = out.size();
    records_ = map_.size();
    damaged_ = false;
    return true;
  }

  std::timed_mutex mutex_;
  std::string folder_;
  ArchiveKeyMap<Value> map_;  // what the file holds
  ArchiveKeyMap<Record> pending_;  // the last change per file not yet written
  std::chrono::steady_clock::time_point firstPending_;
  size_t batch_ = kDefaultBatch;
  uint64_t consumed_ = 0;  // bytes of the file applied to map_
  size_t records_ = 0;
  uint64_t device_ = 0, inode_ = 0;
  bool damaged_ = false;
  int lockFd_ = -1;
};

ArchiveState& State() {
  static ArchiveState state;
  static const int forkHandlers = pthread_atfork([] { state.BeforeFork(); }, [] { state.AfterForkInParent(); },
                                                 [] { state.AfterForkInChild(); });
  (void)forkHandlers;
  return state;
}

void ArchiveState::RegisterExitFlush() {
  static std::once_flag once;
  std::call_once(once, [] { std::atexit([] { State().FlushAtExit(); }); });
}

}  // namespace

bool ArchiveCleared(uint64_t device, uint64_t inode, int64_t mtimeNanoseconds, uint64_t size, bool fresh) {
  return State().Cleared(Key{device, inode}, Value{mtimeNanoseconds, size}, fresh);
}

void ArchiveStateRefresh() { State().Update(); }

bool ArchiveClear(uint64_t device, uint64_t inode, int64_t mtimeNanoseconds, uint64_t size) {
  return State().Change(Record{kKindCleared, Key{device, inode}, Value{mtimeNanoseconds, size}});
}

bool ArchiveSet(uint64_t device, uint64_t inode) {
  return State().Change(Record{kKindSet, Key{device, inode}, Value{0, 0}});
}

bool ArchiveStateFlush() { return State().FlushPending(); }

void ArchiveStateForget() { State().Forget(); }

void SetArchiveBatchForTesting(size_t changes) { State().SetBatch(changes); }
