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
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/archive_key_map.h"
#include "platform/le_bytes.h"
#include "platform/regular_file.h"
#include "platform/system.h"

namespace {

constexpr uint8_t kKindSet = 0;
constexpr uint8_t kKindCleared = 1;
static_assert(kArchiveRecordFixedSize == 1 + 8 + 8 + 8 + 8 + 2, "archive record layout");
static_assert(kArchiveRecordSizeV1 == 1 + 8 + 8 + 8 + 8, "first archive record layout");
static_assert(kArchiveMaxPath <= 0xFFFF, "a path length takes 16 bits");
constexpr size_t kMagicSize = 8;
// What Decode* return for a record that cannot be one.
constexpr size_t kDamagedRecord = static_cast<size_t>(-1);

using Key = ArchiveKey;

// A path's place in a Paths arena: its offset above, its length in the low
// 16 bits, so that a record of the map stays small.
struct PathRef {
  uint64_t bits = 0;
  size_t length() const { return static_cast<size_t>(bits & 0xFFFF); }
  size_t at() const { return static_cast<size_t>(bits >> 16); }
};

// The paths of many records in blocks of 64 KiB, so that a record costs no
// allocation of its own and growing never copies what is held. Replaced
// paths stay until the arena is rebuilt.
class Paths {
 public:
  PathRef Add(std::string_view path) {
    if (blocks_.empty() || used_ + path.size() > kBlock) {
      blocks_.push_back(std::make_unique<char[]>(kBlock));
      used_ = 0;
    }
    const uint64_t at = (blocks_.size() - 1) * kBlock + used_;
    std::memcpy(blocks_.back().get() + used_, path.data(), path.size());
    used_ += path.size();
    bytes_ += path.size();
    return PathRef{(at << 16) | path.size()};
  }
  std::string_view Get(const PathRef& ref) const {
    if (ref.length() == 0) return {};
    return std::string_view(blocks_[ref.at() / kBlock].get() + ref.at() % kBlock, ref.length());
  }
  size_t size() const { return bytes_; }
  // Keeps one block for what comes next.
  void clear() {
    if (blocks_.size() > 1) blocks_.resize(1);
    used_ = bytes_ = 0;
  }
  void swap(Paths& other) {
    blocks_.swap(other.blocks_);
    std::swap(used_, other.used_);
    std::swap(bytes_, other.bytes_);
  }

 private:
  static constexpr size_t kBlock = 1 << 16;
  static_assert(kArchiveMaxPath <= kBlock, "a path fits a block");

  std::vector<std::unique_ptr<char[]>> blocks_;
  size_t used_ = 0;   // of the last block
  size_t bytes_ = 0;  // all paths added
};

struct Value {
  int64_t mtime;
  uint64_t size;
  PathRef path;
};

bool SameFile(const Value& a, const Value& b) { return a.mtime == b.mtime && a.size == b.size; }

struct Record {
  uint8_t kind;
  Key key;
  Value value;
};

// Only an absolute path can be checked later, from any directory.
std::string_view Recordable(const std::string& hostPath) {
  if (hostPath.empty() || hostPath[0] != '/' || hostPath.size() > kArchiveMaxPath) return {};
  return hostPath;
}

void AppendEncoded(std::vector<uint8_t>* out, uint8_t kind, const Key& key, const Value& value,
                   std::string_view path) {
  size_t at = out->size();
  out->resize(at + kArchiveRecordFixedSize + path.size());
  uint8_t* p = out->data() + at;
  p[0] = kind;
  PutU64(p + 1, key.device);
  PutU64(p + 9, key.inode);
  PutU64(p + 17, static_cast<uint64_t>(value.mtime));
  PutU64(p + 25, value.size);
  PutU16(p + 33, static_cast<uint16_t>(path.size()));
  std::memcpy(p + kArchiveRecordFixedSize, path.data(), path.size());
}

// The bytes of the record at in (0: it does not end within n bytes).
size_t DecodeRecord(const uint8_t* in, size_t n, Record* r, std::string_view* path) {
  if (n < static_cast<size_t>(kArchiveRecordFixedSize)) return 0;
  size_t length = GetU16(in + 33);
  if (in[0] > kKindCleared || length > kArchiveMaxPath) return kDamagedRecord;
  if (n < kArchiveRecordFixedSize + length) return 0;
  r->kind = in[0];
  r->key.device = GetU64(in + 1);
  r->key.inode = GetU64(in + 9);
  r->value.mtime = static_cast<int64_t>(GetU64(in + 17));
  r->value.size = GetU64(in + 25);
  *path = std::string_view(reinterpret_cast<const char*>(in + kArchiveRecordFixedSize), length);
  return kArchiveRecordFixedSize + length;
}

// A record of the first version, which has no path.
size_t DecodeRecordV1(const uint8_t* in, size_t n, Record* r, std::string_view* path) {
  if (n < static_cast<size_t>(kArchiveRecordSizeV1)) return 0;
  if (in[0] > kKindCleared) return kDamagedRecord;
  r->kind = in[0];
  r->key.device = GetU64(in + 1);
  r->key.inode = GetU64(in + 9);
  r->value.mtime = static_cast<int64_t>(GetU64(in + 17));
  r->value.size = GetU64(in + 25);
  *path = {};
  return kArchiveRecordSizeV1;
}

// True when the path is known to name no file, or another one. A path
// that cannot be looked at (no permission, no memory) keeps its record.
// Only regular files carry records: a directory made where a file was
// deleted may be given the freed inode, and must not keep its record.
bool NoLongerNames(std::string_view path, const Key& key) {
  std::string name(path);
  struct stat st;
  if (stat(name.c_str(), &st) != 0) return errno == ENOENT || errno == ENOTDIR || errno == ELOOP;
  return !S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_dev) != key.device ||
         static_cast<uint64_t>(st.st_ino) != key.inode;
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

// Changes wait in pending_ and reach the file in batches, under the lock:
// when many are pending, when the oldest has waited a while, on an
// explicit flush and when the process ends. Reads see them at once. A
// batch that never reaches the file (the process killed) leaves records
// out, which can only make files count as changed.
class ArchiveState {
 public:
  bool Cleared(const Key& key, const Value& value, const std::string& hostPath, bool fresh) {
    std::lock_guard<std::timed_mutex> lock(mutex_);
    if (fresh || folder_.empty()) Refresh();
    if (const Record* h = held_.find(key)) return h->kind == kKindCleared && SameFile(h->value, value);
    if (const Record* p = pending_.find(key)) return p->kind == kKindCleared && SameFile(p->value, value);
    const Value* v = map_.find(key);
    if (v == nullptr || !SameFile(*v, value)) return false;
    // A record read from a file of the first version learns its path, so
    // that a later rewrite can check it.
    std::string_view path = Recordable(hostPath);
    if (v->path.length() == 0 && !path.empty()) AddPending(Record{kKindCleared, key, *v}, path);
    return true;
  }

  bool Change(const Record& r, const std::string& hostPath) {
    std::lock_guard<std::timed_mutex> lock(mutex_);
    if (folder_.empty() || folder_ != SettingsFolderHost()) Refresh();
    if (holding_ && r.kind == kKindCleared) {
      Record held = r;
      held.value.path = heldPaths_.Add(Recordable(hostPath));
      held_.put(r.key, held);
      return true;
    }
    held_.erase(r.key);
    AddPending(r, Recordable(hostPath));
    if (pending_.size() < batch_ && std::chrono::steady_clock::now() - firstPending_ < kMaxPendingAge) return true;
    return Flush();
  }

  bool FlushPending() {
    std::lock_guard<std::timed_mutex> lock(mutex_);
    return Flush();
  }

  void Hold() {
    std::lock_guard<std::timed_mutex> lock(mutex_);
    holding_ = true;
  }

  void Release(bool keep) {
    std::lock_guard<std::timed_mutex> lock(mutex_);
    holding_ = false;
    if (keep && pending_.empty() && !held_.empty()) {
      // The usual case, a run's clearings and nothing else: they become
      // the pending changes as they are, not a second copy beside them.
      firstPending_ = std::chrono::steady_clock::now();
      RegisterExitFlush();
      pending_.swap(held_);
      pendingPaths_.swap(heldPaths_);
    } else if (keep) {
      held_.for_each([&](const Key&, const Record& r) { AddPending(r, heldPaths_.Get(r.value.path)); });
    }
    ClearHeld();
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
    ClearPending();
    ClearHeld();
    holding_ = false;
    Reset();
    folder_.clear();
  }

  // A forked child is not the run that made the pending changes, and its
  // lock must be a description of its own, or it would share the parent's.
  void BeforeFork() { mutex_.lock(); }
  void AfterForkInParent() { mutex_.unlock(); }
  void AfterForkInChild() {
    ClearPending();
    ClearHeld();
    holding_ = false;
    if (lockFd_ >= 0) close(lockFd_);
    lockFd_ = -1;
    mutex_.unlock();
  }

  void SetBatch(size_t n) {
    std::lock_guard<std::timed_mutex> lock(mutex_);
    batch_ = n == 0 ? kDefaultBatch : n;
  }

  void SetRewrite(size_t n, std::chrono::milliseconds ownWindow) {
    std::lock_guard<std::timed_mutex> lock(mutex_);
    rewriteAtLeast_ = n == 0 ? kDefaultRewrite : n;
    ownWindow_ = ownWindow;
  }

 private:
  static constexpr size_t kDefaultBatch = 4096;
  static constexpr size_t kDefaultRewrite = 4096;
  static constexpr std::chrono::milliseconds kDefaultOwnWindow{60000};
  static constexpr std::chrono::milliseconds kMaxPendingAge{1000};

  static void RegisterExitFlush();

  void Reset() {
    ForgetFile();
    if (lockFd_ >= 0) close(lockFd_);
    lockFd_ = -1;
  }

  void ForgetFile() {
    map_.clear();
    paths_.clear();
    consumed_ = 0;
    records_ = base_ = 0;
    device_ = inode_ = 0;
    version_ = 0;
    damaged_ = false;
    onlyOwnSinceRewrite_ = false;
  }

  void ClearPending() {
    pending_.clear();
    pendingPaths_.clear();
  }

  void ClearHeld() {
    held_.clear();
    heldPaths_.clear();
  }

  void AddPending(Record r, std::string_view path) {
    if (pending_.empty()) {
      firstPending_ = std::chrono::steady_clock::now();
      RegisterExitFlush();
    }
    r.value.path = pendingPaths_.Add(path);
    pending_.put(r.key, r);
  }

  std::string StatePath() const { return folder_ + "/archive.state"; }

  void Apply(const Record& r, std::string_view path) {
    if (r.kind == kKindCleared)
      map_.put(r.key, Value{r.value.mtime, r.value.size, paths_.Add(path)});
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
      // A change made without a path keeps the path known.
      if (r.kind == kKindCleared && v != nullptr && SameFile(*v, r.value) &&
          (r.value.path.length() == 0 || paths_.Get(v->path) == pendingPaths_.Get(r.value.path)))
        return;
      if (r.kind == kKindSet && v == nullptr) return;
      changes.push_back(r);
    });
    bool ok = changes.empty() || Write(changes);
    if (ok) ClearPending();
    flock(lockFd_, LOCK_UN);
    return ok;
  }

  // Appends the changes, or writes the file anew. A file of the first
  // version, a damaged one or none is written anew; so is one that has
  // grown to twice the records it held when it was last rewritten or
  // checked, if superseded records make up half of it or a sample of its
  // files finds enough of them gone. That bounds what records of gone files
  // can cost, while a file that grows with files that exist costs a few
  // dozen stats per doubling, not one per record. A run that rewrote the
  // file a short while ago and has only added its own records since does
  // not look: it would only find what it has just recorded.
  bool Write(const std::vector<Record>& changes) {
    if (inode_ == 0 || damaged_ || version_ != 2) return Rewrite();
    const size_t after = records_ + changes.size();
    if (after <= rewriteAtLeast_ || (after <= 2 * base_ && after <= 2 * map_.size())) return Append(changes);
    if (onlyOwnSinceRewrite_ && std::chrono::steady_clock::now() - ownRewrite_ < ownWindow_) return Append(changes);
    if (after > 2 * map_.size() || !FewGone()) return Rewrite();
    if (!Append(changes)) return false;
    SetHeadCount(records_);
    return true;
  }

  // Whether fewer than one in eight of a sample of the recorded files are
  // gone (the map's order is as good as random).
  bool FewGone() const {
    constexpr size_t kSample = 64;
    const size_t step = std::max<size_t>(1, map_.size() / kSample);
    size_t at = 0, looked = 0, gone = 0;
    map_.for_each([&](const Key& key, const Value& v) {
      if (at++ % step != 0 || looked == kSample || pending_.find(key) != nullptr) return;
      std::string_view path = paths_.Get(v.path);
      if (path.empty()) return;
      ++looked;
      if (NoLongerNames(path, key)) ++gone;
    });
    return gone * 8 < looked || looked == 0;
  }

  // The head's count becomes the records the file holds now, so that the
  // next look comes at the next doubling. Failing only means looking again.
  void SetHeadCount(size_t records) {
    int fd = OpenRegularFile(StatePath().c_str(), O_WRONLY | O_NOFOLLOW);
    if (fd < 0) return;
    uint8_t count[8];
    PutU64(count, records);
    if (PwriteAll(fd, count, sizeof count, kMagicSize)) base_ = records;
    close(fd);
  }

  // Follows the settings folder (tests move it); what is pending belongs
  // to the folder it was made in.
  void Refresh() {
    std::string folder = SettingsFolderHost();
    if (folder != folder_) {
      Flush();
      ClearPending();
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
      ForgetFile();
      return;
    }
    const uint64_t fileSize = static_cast<uint64_t>(st.st_size);
    bool sameFile = st.st_dev == device_ && st.st_ino == inode_ && fileSize >= consumed_;
    if (sameFile && fileSize == consumed_) return;
    int fd = OpenRegularFile(StatePath().c_str(), O_RDONLY);
    if (fd < 0) return;
    if (!sameFile) {
      ForgetFile();
      device_ = st.st_dev;
      inode_ = st.st_ino;
      uint8_t head[kArchiveHeadSize];
      ssize_t got = pread(fd, head, kArchiveHeadSize, 0);
      if (got >= static_cast<ssize_t>(kMagicSize) && memcmp(head, kArchiveStateMagicV1, kMagicSize) == 0) {
        version_ = 1;
        consumed_ = kMagicSize;
        map_.reserve(static_cast<size_t>(fileSize / kArchiveRecordSizeV1));
      } else if (got == kArchiveHeadSize && memcmp(head, kArchiveStateMagic, kMagicSize) == 0) {
        version_ = 2;
        base_ = static_cast<size_t>(GetU64(head + kMagicSize));
        consumed_ = kArchiveHeadSize;
        map_.reserve(static_cast<size_t>(fileSize / (kArchiveRecordFixedSize + 32)));
      } else {
        damaged_ = true;
        consumed_ = fileSize;
        close(fd);
        return;
      }
    }
    auto decode = version_ == 1 ? DecodeRecordV1 : DecodeRecord;
    std::vector<uint8_t> buffer(1 << 18);
    for (;;) {
      ssize_t n = pread(fd, buffer.data(), buffer.size(), static_cast<off_t>(consumed_));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      size_t at = 0;
      for (;;) {
        Record r;
        std::string_view path;
        size_t used = decode(buffer.data() + at, static_cast<size_t>(n) - at, &r, &path);
        if (used == 0) break;
        if (used == kDamagedRecord) {
          // The rest cannot be read in step; the next write rewrites the file.
          damaged_ = true;
          consumed_ = fileSize;
          close(fd);
          return;
        }
        Apply(r, path);
        ++records_;
        onlyOwnSinceRewrite_ = false;  // another run wrote it
        at += used;
      }
      consumed_ += at;
      if (at == 0 || static_cast<size_t>(n) < buffer.size()) break;
    }
    close(fd);
  }

  bool Lock() {
    if (lockFd_ < 0) {
      lockFd_ = OpenRegularFile((folder_ + "/archive.lock").c_str(), O_RDWR | O_CREAT | O_NOFOLLOW, 0600);
      if (lockFd_ < 0) return false;
    }
    while (flock(lockFd_, LOCK_EX) != 0)
      if (errno != EINTR) return false;
    return true;
  }

  bool Append(const std::vector<Record>& changes) {
    int fd = OpenRegularFile(StatePath().c_str(), O_WRONLY | O_NOFOLLOW);
    if (fd < 0) return Rewrite();
    // Cut a torn record left by a run that died mid-write.
    struct stat st;
    if (fstat(fd, &st) != 0 || (static_cast<uint64_t>(st.st_size) != consumed_ && ftruncate(fd, consumed_) != 0)) {
      close(fd);
      return Rewrite();
    }
    std::vector<uint8_t> bytes;
    bytes.reserve(changes.size() * (kArchiveRecordFixedSize + 64));
    for (const Record& r : changes) AppendEncoded(&bytes, r.kind, r.key, r.value, pendingPaths_.Get(r.value.path));
    // A part written before a failure is a torn tail the next writer cuts.
    bool ok = PwriteAll(fd, bytes.data(), bytes.size(), consumed_);
    close(fd);
    if (!ok) return false;
    for (const Record& r : changes) Apply(r, pendingPaths_.Get(r.value.path));
    consumed_ += bytes.size();
    records_ += changes.size();
    return true;
  }

  // Writes the live records, the pending changes applied and the records
  // whose path no longer names their file left out, to a new file and
  // renames it into place. The pending changes are not looked at (their
  // files were there moments ago) until the next rewrite, which costs at
  // most a batch more records and spares a run that records many new files
  // most of the stats.
  bool Rewrite() {
    std::vector<Key> gone;
    size_t kept = 0;
    map_.for_each([&](const Key& key, const Value& v) {
      if (pending_.find(key) != nullptr) return;
      std::string_view path = paths_.Get(v.path);
      if (!path.empty() && NoLongerNames(path, key))
        gone.push_back(key);
      else
        ++kept;
    });
    std::vector<Record> cleared;
    pending_.for_each([&](const Key&, const Record& r) {
      if (r.kind == kKindCleared) cleared.push_back(r);
    });
    const size_t records = kept + cleared.size();

    std::string temp = StatePath() + ".new" + std::to_string(getpid());
    // A new file of our own: a leftover of a crashed run with this pid is
    // removed, and a link planted under the name is never written through.
    unlink(temp.c_str());
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    std::vector<uint8_t> out(kArchiveHeadSize);
    std::memcpy(out.data(), kArchiveStateMagic, kMagicSize);
    PutU64(out.data() + kMagicSize, records);
    uint64_t written = 0;
    bool ok = true;
    auto send = [&](bool last) {
      if (!ok || (!last && out.size() < (1u << 16))) return;
      ok = PwriteAll(fd, out.data(), out.size(), written);
      written += out.size();
      out.clear();
    };
    size_t goneAt = 0;  // gone holds the keys in the order for_each meets them
    map_.for_each([&](const Key& key, const Value& v) {
      if (pending_.find(key) != nullptr) return;
      if (goneAt < gone.size() && gone[goneAt] == key) {
        ++goneAt;
        return;
      }
      AppendEncoded(&out, kKindCleared, key, v, paths_.Get(v.path));
      send(false);
    });
    for (const Record& r : cleared) {
      AppendEncoded(&out, kKindCleared, r.key, r.value, pendingPaths_.Get(r.value.path));
      send(false);
    }
    send(true);
    ok = ok && fsync(fd) == 0;
    if (close(fd) != 0) ok = false;
    if (ok) ok = rename(temp.c_str(), StatePath().c_str()) == 0;
    if (!ok) {
      unlink(temp.c_str());
      return false;
    }
    // The map becomes what was written.
    for (const Key& key : gone) map_.erase(key);
    pending_.for_each([&](const Key& key, const Record&) { map_.erase(key); });
    for (const Record& r : cleared) Apply(r, pendingPaths_.Get(r.value.path));
    CompactPaths();
    struct stat st;
    if (stat(StatePath().c_str(), &st) == 0) {
      device_ = st.st_dev;
      inode_ = st.st_ino;
    }
    consumed_ = written;
    records_ = base_ = map_.size();
    version_ = 2;
    damaged_ = false;
    onlyOwnSinceRewrite_ = true;
    ownRewrite_ = std::chrono::steady_clock::now();
    return true;
  }

  // Replaced and dropped records leave their paths behind; once they are
  // most of the arena, it is built anew.
  void CompactPaths() {
    size_t live = 0;
    map_.for_each([&](const Key&, const Value& v) { live += v.path.length(); });
    if (paths_.size() <= 2 * live + (1u << 16)) return;
    Paths fresh;
    map_.for_each_value([&](Value& v) { v.path = fresh.Add(paths_.Get(v.path)); });
    paths_.swap(fresh);
  }

  std::timed_mutex mutex_;
  std::string folder_;
  ArchiveKeyMap<Value> map_;  // what the file holds
  Paths paths_;               // the paths of map_
  ArchiveKeyMap<Record> pending_;  // the last change per file not yet written
  Paths pendingPaths_;
  // Clearings held back while a run may still fail: they are seen by this
  // process but reach pending_ only when the run keeps them.
  ArchiveKeyMap<Record> held_;
  Paths heldPaths_;
  bool holding_ = false;
  std::chrono::steady_clock::time_point firstPending_;
  size_t batch_ = kDefaultBatch;
  size_t rewriteAtLeast_ = kDefaultRewrite;
  std::chrono::milliseconds ownWindow_ = kDefaultOwnWindow;
  // The file holds what this process's last rewrite (at ownRewrite_) wrote
  // and its own appends since.
  bool onlyOwnSinceRewrite_ = false;
  std::chrono::steady_clock::time_point ownRewrite_;
  uint64_t consumed_ = 0;  // bytes of the file applied to map_
  size_t records_ = 0;
  size_t base_ = 0;  // records the last rewrite left
  uint64_t device_ = 0, inode_ = 0;
  int version_ = 0;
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

bool ArchiveCleared(uint64_t device, uint64_t inode, int64_t mtimeNanoseconds, uint64_t size,
                    const std::string& hostPath, bool fresh) {
  return State().Cleared(Key{device, inode}, Value{mtimeNanoseconds, size, {}}, hostPath, fresh);
}

void ArchiveStateRefresh() { State().Update(); }

bool ArchiveClear(uint64_t device, uint64_t inode, int64_t mtimeNanoseconds, uint64_t size,
                  const std::string& hostPath) {
  return State().Change(Record{kKindCleared, Key{device, inode}, Value{mtimeNanoseconds, size, {}}}, hostPath);
}

bool ArchiveSet(uint64_t device, uint64_t inode) {
  return State().Change(Record{kKindSet, Key{device, inode}, Value{0, 0, {}}}, std::string());
}

bool ArchiveStateFlush() { return State().FlushPending(); }

void ArchiveStateHold() { State().Hold(); }

void ArchiveStateRelease(bool keep) { State().Release(keep); }

void ArchiveStateForget() { State().Forget(); }

void SetArchiveBatchForTesting(size_t changes) { State().SetBatch(changes); }

void SetArchiveRewriteForTesting(size_t records, int64_t ownMilliseconds) {
  State().SetRewrite(records, std::chrono::milliseconds(ownMilliseconds));
}
