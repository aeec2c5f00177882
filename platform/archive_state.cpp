#include "platform/archive_state.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

#include "platform/archive_change_log.h"
#include "platform/archive_key_map.h"
#include "platform/archive_records.h"
#include "platform/le_bytes.h"
#include "platform/regular_file.h"
#include "platform/system.h"

namespace {

using namespace archive_file;

// Only an absolute path can be checked later, from any directory.
std::string_view Recordable(const std::string& hostPath) {
  if (hostPath.empty() || hostPath[0] != '/' || hostPath.size() > kArchiveMaxPath) return {};
  return hostPath;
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

// Where map_ keeps a record of the file: its offset in the file, whether
// it has a path, and a hash of the path, in one word.
constexpr uint64_t kOffsetBits = 40;
constexpr uint64_t kOffsetMask = (uint64_t{1} << kOffsetBits) - 1;
constexpr uint64_t kHasPath = uint64_t{1} << kOffsetBits;
constexpr int kHashShift = kOffsetBits + 1;
// The place of a record that a change replaces (a rewrite leaves it out).
constexpr uint64_t kReplaced = kOffsetMask;

uint64_t PathHash(std::string_view path) {
  uint64_t h = 1469598103934665603ull;
  for (char c : path) h = (h ^ static_cast<uint8_t>(c)) * 1099511628211ull;
  return h >> kHashShift;
}

uint64_t PlaceOf(uint64_t offset, std::string_view path) {
  return (offset & kOffsetMask) | (path.empty() ? 0 : kHasPath | (PathHash(path) << kHashShift));
}

// A record of the file as map_ holds it: no path, only where to find it.
struct Stored {
  int64_t mtime;
  uint64_t size;
  uint64_t place;
};

bool SameFile(const Stored& a, int64_t mtime, uint64_t size) { return a.mtime == mtime && a.size == size; }

// Changes wait in pending_ and reach the file in batches, under the lock:
// when many are pending, when the oldest has waited a while, on an
// explicit flush and when the process ends. Reads see them at once. A
// batch that never reaches the file (the process killed) leaves records
// out, which can only make files count as changed.
//
// What the file holds is known by file identity with the record's place
// in the file (map_), not its path: a rewrite reads the paths back from
// the file as it copies the records it keeps. A run's clearings wait in a
// compact log (held_, then kept_), not in a map. Once a write has made the
// file much larger than map_ knew, map_ is dropped and read again from the
// file when next asked, so that writing the clearings of a run of many
// files does not hold them in memory twice.
class ArchiveState {
 public:
  bool Cleared(const Key& key, const Value& value, const std::string& hostPath, bool fresh) {
    std::lock_guard<std::timed_mutex> lock(mutex_);
    if (fresh || folder_.empty()) Refresh();
    if (holding_)
      if (const ArchiveChangeLog::Change* h = held_.Last(key))
        return h->kind == kKindCleared && h->mtime == value.mtime && h->size == value.size;
    if (const Record* p = pending_.find(key)) return p->kind == kKindCleared && SameFile(p->value, value);
    if (const ArchiveChangeLog::Change* k = kept_.Last(key))
      return k->kind == kKindCleared && k->mtime == value.mtime && k->size == value.size;
    const Stored* v = map_.find(key);
    if (v == nullptr || !SameFile(*v, value.mtime, value.size)) return false;
    // A record read from a file of the first version learns its path, so
    // that a later rewrite can check it.
    std::string_view path = Recordable(hostPath);
    if (!(v->place & kHasPath) && !path.empty())
      AddPending(Record{kKindCleared, key, Value{v->mtime, v->size, {}}}, path);
    return true;
  }

  bool Change(const Record& r, const std::string& hostPath) {
    std::lock_guard<std::timed_mutex> lock(mutex_);
    if (folder_.empty() || folder_ != SettingsFolderHost()) Refresh();
    if (holding_ && r.kind == kKindCleared) {
      held_.Add(kKindCleared, r.key, r.value.mtime, r.value.size, Recordable(hostPath));
      return true;
    }
    // A bit set now outweighs the run's clearing of it.
    if (holding_) held_.Add(kKindSet, r.key, 0, 0, {});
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
    if (keep && !held_.empty()) {
      // Changes pending from before the hold are older than the run's:
      // the run's own go to the file after them, in their order.
      if (!pending_.empty()) held_.ForEach([&](const ArchiveChangeLog::Change& c, std::string_view) { pending_.erase(c.key); });
      if (kept_.empty()) {
        kept_.swap(held_);
      } else {
        held_.ForEach([&](const ArchiveChangeLog::Change& c, std::string_view path) {
          kept_.Add(c.kind, c.key, c.mtime, c.size, path);
        });
      }
      if (pending_.empty()) firstPending_ = std::chrono::steady_clock::now();
      RegisterExitFlush();
    }
    held_.clear();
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
    held_.clear();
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
    held_.clear();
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
    consumed_ = 0;
    ownEnd_ = 0;
    records_ = base_ = 0;
    device_ = inode_ = 0;
    version_ = 0;
    damaged_ = false;
    onlyOwnSinceRewrite_ = false;
  }

  // map_ is dropped but the file stays known as this process left it:
  // the next refresh reads it again from its head, and what this process
  // wrote (up to ownEnd_) counts as its own, not another run's.
  void DropMap() {
    map_.clear();
    ownEnd_ = consumed_;
    consumed_ = kArchiveHeadSize;
    records_ = 0;
  }

  // What pending_ and kept_ hold (kept_ belongs to the folder it was made
  // in, as pending_ does).
  void ClearPending() {
    pending_.clear();
    pendingPaths_.clear();
    kept_.clear();
  }

  void AddPending(Record r, std::string_view path) {
    if (pending_.empty() && kept_.empty()) {
      firstPending_ = std::chrono::steady_clock::now();
      RegisterExitFlush();
    }
    r.value.path = pendingPaths_.Add(path);
    pending_.put(r.key, r);
  }

  std::string StatePath() const { return folder_ + "/archive.state"; }

  void Apply(uint8_t kind, const Key& key, int64_t mtime, uint64_t size, std::string_view path, uint64_t offset) {
    if (kind == kKindCleared)
      map_.put(key, Stored{mtime, size, PlaceOf(offset, path)});
    else
      map_.erase(key);
  }

  // Whether a change still has to reach the file. A clearing the file
  // holds already (same file, and the same path unless it comes without
  // one) does not, nor does setting a bit the file does not clear. The
  // changes of a log that sets bits go in whole: a later change of the
  // same file in it may need what an earlier one wrote.
  bool Needed(uint8_t kind, const Key& key, int64_t mtime, uint64_t size, std::string_view path) const {
    const Stored* v = map_.find(key);
    if (kind == kKindSet) return v != nullptr;
    return v == nullptr || !SameFile(*v, mtime, size) ||
           (!path.empty() && (!(v->place & kHasPath) || (v->place >> kHashShift) != PathHash(path)));
  }
  template <typename F>
  void ForEachNeeded(F f) const {
    const bool whole = kept_.HasSetBits();
    kept_.ForEach([&](const ArchiveChangeLog::Change& c, std::string_view path) {
      if (whole || Needed(c.kind, c.key, c.mtime, c.size, path)) f(c.kind, c.key, c.mtime, c.size, path);
    });
    pending_.for_each([&](const Key& key, const Record& r) {
      std::string_view path = pendingPaths_.Get(r.value.path);
      if (Needed(r.kind, key, r.value.mtime, r.value.size, path)) f(r.kind, key, r.value.mtime, r.value.size, path);
    });
  }

  // Writes the pending changes the file does not hold yet, judged under
  // the lock against what every run has written. They stay pending when
  // they cannot be written.
  bool Flush() {
    if (pending_.empty() && kept_.empty()) return true;
    if (folder_.empty() || !Lock()) return false;
    RefreshFile();
    size_t changes = 0;
    ForEachNeeded([&](uint8_t, const Key&, int64_t, uint64_t, std::string_view) { ++changes; });
    bool ok = changes == 0 || Write(changes);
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
  bool Write(size_t changes) {
    if (inode_ == 0 || damaged_ || version_ != 2) return Rewrite();
    const size_t after = records_ + changes;
    if (after <= rewriteAtLeast_ || (after <= 2 * base_ && after <= 2 * map_.size())) return Append(changes);
    if (onlyOwnSinceRewrite_ && std::chrono::steady_clock::now() - ownRewrite_ < ownWindow_) return Append(changes);
    if (after > 2 * map_.size() || !FewGone()) return Rewrite();
    const size_t records = records_ + changes;
    if (!Append(changes)) return false;
    SetHeadCount(records);
    return true;
  }

  // The path of the record at place in the state file ("" when it has
  // none or cannot be read).
  std::string PathAt(int fd, uint64_t place) const {
    if (!(place & kHasPath) || version_ != 2) return {};
    uint8_t head[kArchiveRecordFixedSize];
    const off_t at = static_cast<off_t>(place & kOffsetMask);
    if (pread(fd, head, sizeof head, at) != static_cast<ssize_t>(sizeof head)) return {};
    std::string path(GetU16(head + 33), '\0');
    if (path.empty() || pread(fd, path.data(), path.size(), at + kArchiveRecordFixedSize) !=
                            static_cast<ssize_t>(path.size()))
      return {};
    return path;
  }

  // Whether fewer than one in eight of a sample of the recorded files are
  // gone (the map's order is as good as random).
  bool FewGone() const {
    constexpr size_t kSample = 64;
    const int fd = OpenRegularFile(StatePath().c_str(), O_RDONLY | O_NOFOLLOW);
    if (fd < 0) return true;
    const size_t step = std::max<size_t>(1, map_.size() / kSample);
    size_t at = 0, looked = 0, gone = 0;
    map_.for_each([&](const Key& key, const Stored& v) {
      if (at++ % step != 0 || looked == kSample || pending_.find(key) != nullptr) return;
      const std::string path = PathAt(fd, v.place);
      if (path.empty()) return;
      ++looked;
      if (NoLongerNames(path, key)) ++gone;
    });
    close(fd);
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
    bool sameFile = st.st_dev == device_ && st.st_ino == inode_ && fileSize >= consumed_ && inode_ != 0;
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
    } else if (records_ == 0 && map_.empty()) {
      map_.reserve(static_cast<size_t>(fileSize / (kArchiveRecordFixedSize + 32)));
    }
    uint64_t end = consumed_;
    const bool whole = ReadRecords(fd, version_, consumed_, &end, [&](const Record& r, std::string_view path, uint64_t at) {
      Apply(r.kind, r.key, r.value.mtime, r.value.size, path, at);
      ++records_;
      if (at >= ownEnd_) onlyOwnSinceRewrite_ = false;  // another run wrote it
    });
    close(fd);
    // The rest cannot be read in step; the next write rewrites the file.
    if (!whole) {
      damaged_ = true;
      consumed_ = fileSize;
      return;
    }
    consumed_ = end;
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

  bool Append(size_t changes) {
    int fd = OpenRegularFile(StatePath().c_str(), O_WRONLY | O_NOFOLLOW);
    if (fd < 0) return Rewrite();
    // Cut a torn record left by a run that died mid-write.
    struct stat st;
    if (fstat(fd, &st) != 0 || (static_cast<uint64_t>(st.st_size) != consumed_ && ftruncate(fd, consumed_) != 0)) {
      close(fd);
      return Rewrite();
    }
    // A few changes join map_; many make it be read again when needed.
    const bool apply = changes <= kDefaultBatch || changes * 4 <= map_.size();
    RecordWriter out(fd, consumed_);
    ForEachNeeded([&](uint8_t kind, const Key& key, int64_t mtime, uint64_t size, std::string_view path) {
      const uint64_t at = out.Add(kind, key, mtime, size, path);
      if (apply) Apply(kind, key, mtime, size, path, at);
    });
    // A part written before a failure is a torn tail the next writer cuts.
    const bool ok = out.Finish();
    close(fd);
    if (!ok) {
      // map_ may hold what did not reach the file.
      if (apply) ForgetFile();
      return false;
    }
    consumed_ = out.End();
    records_ += out.Records();
    if (!apply) DropMap();
    return true;
  }

  // Writes the live records, the pending changes applied and the records
  // whose path no longer names their file left out, to a new file and
  // renames it into place; the records kept are copied from the file as
  // it stands. The pending changes are not looked at (their files were
  // there moments ago) until the next rewrite, which costs at most a batch
  // more records and spares a run that records many new files most of the
  // stats.
  bool Rewrite() {
    // The records the changes replace are left out.
    kept_.ForEach([&](const ArchiveChangeLog::Change& c, std::string_view) {
      if (Stored* v = map_.find(c.key)) v->place = kReplaced;
    });
    pending_.for_each([&](const Key& key, const Record&) {
      if (Stored* v = map_.find(key)) v->place = kReplaced;
    });
    std::string temp = StatePath() + ".new" + std::to_string(getpid());
    // A new file of our own: a leftover of a crashed run with this pid is
    // removed, and a link planted under the name is never written through.
    unlink(temp.c_str());
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      ForgetFile();
      return false;
    }
    RecordWriter out(fd, kArchiveHeadSize);
    if (inode_ != 0 && version_ != 0 && !map_.empty()) {
      const int old = OpenRegularFile(StatePath().c_str(), O_RDONLY);
      if (old >= 0) {
        uint64_t end = 0;
        const uint64_t from = version_ == 1 ? kMagicSize : kArchiveHeadSize;
        ReadRecords(old, version_, from, &end, [&](const Record& r, std::string_view path, uint64_t at) {
          const Stored* v = map_.find(r.key);
          if (v == nullptr || (v->place & kOffsetMask) != at || r.kind != kKindCleared) return;
          if (!path.empty() && NoLongerNames(path, r.key)) return;
          out.Add(kKindCleared, r.key, r.value.mtime, r.value.size, path);
        });
        close(old);
      }
    }
    // The run's changes in their order (setting bits too when the log
    // has any: a later clearing in it must not outlive them), then the
    // pending clearings, and the pending settings too when the log could
    // clear what they set.
    const bool sets = kept_.HasSetBits();
    kept_.ForEach([&](const ArchiveChangeLog::Change& c, std::string_view path) {
      if (c.kind == kKindCleared || sets) out.Add(c.kind, c.key, c.mtime, c.size, path);
    });
    const bool pendingSets = !kept_.empty();
    pending_.for_each([&](const Key& key, const Record& r) {
      if (r.kind == kKindCleared || pendingSets)
        out.Add(r.kind, key, r.value.mtime, r.value.size, pendingPaths_.Get(r.value.path));
    });
    bool ok = out.Finish();
    uint8_t head[kArchiveHeadSize];
    std::memcpy(head, kArchiveStateMagic, kMagicSize);
    PutU64(head + kMagicSize, out.Records());
    ok = ok && PwriteAll(fd, head, sizeof head, 0);
    ok = ok && fsync(fd) == 0;
    if (close(fd) != 0) ok = false;
    if (ok) ok = rename(temp.c_str(), StatePath().c_str()) == 0;
    if (!ok) {
      unlink(temp.c_str());
      // The places marked replaced are wrong now: read the file again.
      ForgetFile();
      return false;
    }
    // map_ is read again from what was written when it is next needed.
    ForgetFile();
    struct stat st;
    if (stat(StatePath().c_str(), &st) == 0) {
      device_ = st.st_dev;
      inode_ = st.st_ino;
    }
    version_ = 2;
    consumed_ = out.End();
    base_ = out.Records();
    DropMap();
    onlyOwnSinceRewrite_ = true;
    ownRewrite_ = std::chrono::steady_clock::now();
    return true;
  }

  std::timed_mutex mutex_;
  std::string folder_;
  ArchiveKeyMap<Stored> map_;  // what the file holds
  ArchiveKeyMap<Record> pending_;  // the last change per file not yet written
  Paths pendingPaths_;
  // Clearings held back while a run may still fail: they are seen by this
  // process but reach kept_ only when the run keeps them.
  ArchiveChangeLog held_;
  bool holding_ = false;
  // The changes of runs that kept them, not yet written: older than
  // pending_'s, which follow them into the file.
  ArchiveChangeLog kept_;
  std::chrono::steady_clock::time_point firstPending_;
  size_t batch_ = kDefaultBatch;
  size_t rewriteAtLeast_ = kDefaultRewrite;
  std::chrono::milliseconds ownWindow_ = kDefaultOwnWindow;
  // The file holds what this process's last rewrite (at ownRewrite_) wrote
  // and its own appends since.
  bool onlyOwnSinceRewrite_ = false;
  std::chrono::steady_clock::time_point ownRewrite_;
  uint64_t consumed_ = 0;  // bytes of the file applied to map_
  uint64_t ownEnd_ = 0;    // below it, the file holds what this process knew it to hold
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
