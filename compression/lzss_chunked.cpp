#include "compression/lzss_chunked.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <new>
#include <system_error>
#include <thread>

#include "compression/lzss_chunk_encoder.h"
#include "compression/lzss_chunk_packer.h"
#include "compression/lzss_encoder_core.h"
#include "compression/mutex_core.h"
#include "compression/thread_budget_core.h"
#include "compression/worker_threads_core.h"

namespace {

// Run's answer when no worker thread could be started.
constexpr int64_t kNoWorkerStarted = -3;

}  // namespace

namespace {

constexpr uint32_t kSequentialRead = 256u << 10;
constexpr size_t kPutBlock = 256u << 10;

// Bytes [from, end) of the source, read in pieces of kSequentialRead for
// the sequential encoder; from the first short read on, zero bytes.
class SourceRangeReader {
 public:
  SourceRangeReader(LzssChunkedSource& src, uint64_t from, uint64_t end)
      : src_(src), next_(from), end_(end), buffer_(kSequentialRead) {}

  // The encoder's first read: exactly n bytes while the range lasts.
  uint32_t ReadFirst(uint8_t* to, uint32_t n) {
    uint32_t done = 0;
    while (done < n) {
      const uint8_t* p;
      const uint32_t k = Span(n - done, &p);
      if (k == 0) break;
      std::memcpy(to + done, p, k);
      done += k;
    }
    return done;
  }
  uint32_t Span(uint32_t n, const uint8_t** p) {
    if (pos_ == count_ && !Refill()) return 0;
    const uint32_t k = std::min(n, count_ - pos_);
    *p = buffer_.data() + pos_;
    pos_ += k;
    return k;
  }
  int Byte() {
    const uint8_t* p;
    return Span(1, &p) ? *p : -1;
  }
  uint64_t padded() const { return padded_; }

 private:
  bool Refill() {
    if (next_ >= end_) return false;
    const uint32_t want = static_cast<uint32_t>(std::min<uint64_t>(kSequentialRead, end_ - next_));
    uint32_t got = 0;
    if (!ended_) {
      got = std::min(src_.ReadAt(next_, buffer_.data(), want), want);
      if (got < want) ended_ = true;
    }
    std::memset(buffer_.data() + got, 0, want - got);
    padded_ += want - got;
    next_ += want;
    pos_ = 0;
    count_ = want;
    return true;
  }

  LzssChunkedSource& src_;
  uint64_t next_;
  uint64_t end_;
  std::vector<uint8_t> buffer_;
  uint32_t pos_ = 0;
  uint32_t count_ = 0;
  bool ended_ = false;
  uint64_t padded_ = 0;
};

// Groups collected into blocks for put().
class BlockSink {
 public:
  explicit BlockSink(const std::function<bool(const uint8_t*, size_t)>& put) : put_(put) {
    buffer_.reserve(kPutBlock + 17);
  }
  bool Put(const uint8_t* group, uint32_t n) {
    buffer_.insert(buffer_.end(), group, group + n);
    return buffer_.size() < kPutBlock || Flush();
  }
  bool Finish() { return buffer_.empty() || Flush(); }

 private:
  bool Flush() {
    const bool ok = put_(buffer_.data(), buffer_.size());
    buffer_.clear();
    return ok;
  }
  const std::function<bool(const uint8_t*, size_t)>& put_;
  std::vector<uint8_t> buffer_;
};

struct OptionsRun {
  const LzssChunkedOptions& options;
  void Progress(uint32_t done, uint32_t) {
    if (options.progress) options.progress->push_back(done);
  }
  bool Stop() { return options.stop && options.stop->load(std::memory_order_relaxed); }
};

int64_t EncodeSequential(LzssChunkedSource& src, uint32_t size, const LzssChunkedOptions& options,
                         const std::function<bool(const uint8_t*, size_t)>& put, uint32_t* padded) {
  auto state = std::make_unique<LzssEncoderState>();
  state->paddedBytes = 0;
  SourceRangeReader reader(src, 0, size);
  BlockSink sink(put);
  OptionsRun run{options};
  const uint32_t step = options.progress ? options.progressStep : 0;
  const int64_t result = lzss_internal::EncodeStream(*state, reader, sink, run, size, step);
  if (padded) *padded = static_cast<uint32_t>(reader.padded());
  return result;
}

using lzss_chunk::Block;
using lzss_chunk::ChunkEncoder;
using lzss_chunk::ItemPlace;
using lzss_chunk::kNoPadding;
using lzss_chunk::Snapshot;

// A fresh encoder started this far before a cut has, on most inputs, come to
// the sequential encoder's state within a few hundred KB past it.
constexpr uint64_t kWarmUp = 64u << 10;
constexpr uint32_t kMinChunk = 256u << 10;
constexpr uint32_t kMaxChunk = 64u << 20;
constexpr uint32_t kMinEvenChunk = 4u << 20;

// The cuts and, for every chunk after the first, the input offsets from
// which its encoder takes a snapshot at the next item start: densely just
// past the cut, where the preceding run usually comes to the same state,
// sparsely further on.
struct Plan {
  uint64_t size;
  uint32_t chunk;
  uint32_t count;
  uint32_t spacing;
  uint32_t dense;
  uint32_t sparse;

  Plan(uint64_t size_, uint32_t chunk_) : size(size_), chunk(chunk_) {
    count = static_cast<uint32_t>((size + chunk - 1) / chunk);
    spacing = std::clamp<uint32_t>(chunk / 16 / 4096 * 4096, 4096, 32u << 10);
    dense = 16 * spacing;
    sparse = 8 * spacing;
  }
  uint64_t Start(uint32_t m) const { return static_cast<uint64_t>(m) * chunk; }
  uint64_t End(uint32_t m) const { return std::min<uint64_t>(size, Start(m) + chunk); }
  uint64_t WarmStart(uint32_t m) const { return Start(m) > kWarmUp ? Start(m) - kWarmUp : 0; }
  uint64_t Offset(uint32_t j) const {
    const uint32_t denseCount = dense / spacing;
    return j < denseCount ? static_cast<uint64_t>(j) * spacing
                          : dense + static_cast<uint64_t>(j - denseCount) * sparse;
  }
  uint32_t Targets(uint32_t m) const {
    if (m == 0) return 0;
    const uint64_t length = End(m) - Start(m);
    uint32_t j = 0;
    while (Offset(j) < length) ++j;
    return j;
  }
  uint64_t Target(uint32_t m, uint32_t j) const { return Start(m) + Offset(j); }
};

// What the chunks may reserve: the limit less room for the allocator's
// slack, the output block and the threads' stacks.
size_t Budget(const LzssChunkedOptions& options) { return options.memoryLimit / 8 * 7; }

enum class Outcome { kParked, kDone, kHalted };
enum class Step { kGo, kPark, kJoin, kHalt };
enum class State { kWaiting, kRunning, kParked, kDone, kReleased };

struct Chunk {
  uint32_t index = 0;
  std::atomic<bool> abandoned{false};
  // Used only by the thread running the chunk.
  std::unique_ptr<ChunkEncoder> encoder;
  uint32_t ownNext = 0;     // next own snapshot target
  uint32_t target = 0;      // the chunk whose snapshots this run compares with
  uint32_t targetNext = 0;  // and the next of them
  std::shared_ptr<const Snapshot> pending;
  // Under the coordinator's lock.
  State state = State::kWaiting;
  bool ready = false;      // parked, and what it waits for has happened
  int64_t waitFor = -1;    // parked for this chunk's snapshots; -1: to become the head or for memory
  bool head = false;       // its items are the output's from its entry on
  bool finished = false;   // all its items are in `blocks`
  std::deque<std::unique_ptr<Block>> blocks;
  uint32_t blocksDropped = 0;
  std::vector<std::shared_ptr<const Snapshot>> snapshots;
  uint32_t lastGroupItems = 0;
  uint32_t lastGroupAt = 0;
  int64_t joinChunk = -1;  // the chunk its items continue in, -1: they run to the end
  ItemPlace joinPlace;
  uint64_t exit = 0;       // input offset where its items end
  uint64_t padStart = kNoPadding;
  size_t reserved = 0;      // of the memory budget, while `holds`
  bool holds = false;
  bool keepSnapshots = true; // false once a run has joined it: no more are compared
  size_t storeBudget = 0;
};

class Coordinator {
 public:
  Coordinator(LzssChunkedSource& src, uint32_t size, const LzssChunkedOptions& options, uint32_t chunk,
              const std::function<bool(const uint8_t*, size_t)>& put)
      : src_(src), options_(options), plan_(size, chunk), chunks_(plan_.count), knownEnd_(size),
        packer_(put, size, options.progressStep, options.progress) {
    for (uint32_t m = 0; m < plan_.count; ++m) {
      chunks_[m].index = m;
      chunks_[m].target = m + 1;
    }
    stop_.store(false);
  }
  int64_t Run(uint32_t* padded);

 private:
  void Worker() EXCLUDES(mu_);
  Chunk* Dispatch() REQUIRES(mu_);
  Outcome RunChunk(Chunk& c) EXCLUDES(mu_);
  Step Compare(Chunk& c, uint64_t pos, uint64_t* next) EXCLUDES(mu_);
  void Finish(Chunk& c, int64_t joinChunk, ItemPlace place) EXCLUDES(mu_);
  void PublishBlock(Chunk& c) REQUIRES(mu_);
  void Abandon(Chunk& t) REQUIRES(mu_);
  void Release(Chunk& c) REQUIRES(mu_);
  void Shrink(Chunk& c) REQUIRES(mu_);
  void DropSnapshots(Chunk& t) REQUIRES(mu_);
  void Wake(int64_t waitFor) REQUIRES(mu_);
  void Park(Chunk& c, int64_t waitFor) REQUIRES(mu_) {
    ++parks_;
    c.state = State::kParked;
    c.ready = false;
    c.waitFor = waitFor;
  }
  bool Stopped() const { return options_.stop && options_.stop->load(std::memory_order_relaxed); }
  size_t Reserve(uint32_t m) const {
    return StoreBudget(m) + plan_.Targets(m) * sizeof(Snapshot) + sizeof(ChunkEncoder) + lzss_chunk::kReadBlock;
  }
  size_t StoreBudget(uint32_t m) const {
    const size_t length = plan_.End(m) - plan_.Start(m);
    return length + length / 8 + 2 * lzss_chunk::kBlockBytes;
  }
  // Stitching, on the calling thread; lets the lock go while it packs.
  int Consume(Chunk& h) REQUIRES(mu_);

  LzssChunkedSource& src_;
  const LzssChunkedOptions& options_;
  Plan plan_;
  lzss_chunk::Pools pools_;  // before the chunks, whose buffers go back to it
  std::vector<Chunk> chunks_;
  std::atomic<uint64_t> knownEnd_;
  std::atomic<bool> stop_;  // every thread ends: stopped, put failed or done
  lzss_chunk::Packer packer_;

  Mutex mu_;
  CondVar work_;
  CondVar stitch_;
  bool shutdown_ GUARDED_BY(mu_) = false;
  uint32_t next_ GUARDED_BY(mu_) = 0;  // the next chunk to start
  uint32_t headIndex_ GUARDED_BY(mu_) = 0;
  size_t held_ GUARDED_BY(mu_) = 0;
  uint32_t inFlight_ GUARDED_BY(mu_) = 0;
  uint32_t fallbacks_ GUARDED_BY(mu_) = 0;
  bool outOfMemory_ GUARDED_BY(mu_) = false;  // a worker's allocation failed
  uint32_t parks_ GUARDED_BY(mu_) = 0;
  size_t peakHeld_ GUARDED_BY(mu_) = 0;
  ItemPlace entry_ GUARDED_BY(mu_);  // where the output enters the head's items
};

void Coordinator::Wake(int64_t waitFor) {
  bool any = false;
  for (uint32_t m = headIndex_; m < next_; ++m) {
    Chunk& c = chunks_[m];
    if (c.state == State::kParked && !c.ready && c.waitFor == waitFor) c.ready = any = true;
  }
  if (any) work_.SignalAll();
}

Chunk* Coordinator::Dispatch() {
  while (next_ < plan_.count && chunks_[next_].abandoned.load()) ++next_;
  if (next_ >= plan_.count) return nullptr;
  const size_t need = Reserve(next_);
  if (inFlight_ > 0 && held_ + need > Budget(options_)) return nullptr;
  Chunk& c = chunks_[next_++];
  c.reserved = need;
  c.holds = true;
  c.storeBudget = StoreBudget(c.index);
  held_ += need;
  peakHeld_ = std::max(peakHeld_, held_);
  ++inFlight_;
  return &c;
}

void Coordinator::Release(Chunk& c) {
  if (c.state == State::kReleased) return;
  c.encoder.reset();
  c.pending.reset();
  c.blocks.clear();
  c.snapshots.clear();
  if (c.holds) {
    held_ -= c.reserved;
    --inFlight_;
    c.reserved = 0;
    c.holds = false;
  }
  c.state = State::kReleased;
  Wake(-1);
  work_.SignalAll();
}

// A finished chunk holds only its blocks and the snapshots still kept.
void Coordinator::Shrink(Chunk& c) {
  if (!c.holds || c.state != State::kDone) return;
  size_t actual = c.blocks.size() * lzss_chunk::kBlockBytes;
  for (const auto& snap : c.snapshots) actual += snap ? sizeof(Snapshot) : 0;
  if (actual >= c.reserved) return;
  held_ -= c.reserved - actual;
  c.reserved = actual;
  Wake(-1);
  work_.SignalAll();
}

void Coordinator::DropSnapshots(Chunk& t) {
  t.keepSnapshots = false;
  for (auto& snap : t.snapshots) snap.reset();
  Shrink(t);
}

void Coordinator::Abandon(Chunk& t) {
  t.abandoned.store(true);
  ++fallbacks_;
  if (t.state != State::kRunning && t.state != State::kWaiting) Release(t);
}

void Coordinator::Worker() {
  MutexLock lk(mu_);
  while (!shutdown_) {
    Chunk* c = nullptr;
    for (uint32_t m = headIndex_; m < next_ && !c; ++m) {
      if (chunks_[m].state == State::kParked && chunks_[m].ready) c = &chunks_[m];
    }
    if (!c) c = Dispatch();
    if (!c) {
      work_.Wait(mu_);
      continue;
    }
    c->state = State::kRunning;
    c->ready = false;
    lk.Unlock();
    Outcome o;
    try {
      const ThreadShare share(options_.budget);
      o = RunChunk(*c);
    } catch (const std::bad_alloc&) {
      // The encoding fails as a whole; the run thread ends it.
      lk.Lock();
      outOfMemory_ = true;
      stop_.store(true);
      stitch_.SignalAll();
      work_.SignalAll();
      return;
    }
    lk.Lock();
    // A parked chunk was handed back under the lock, and may already run
    // on another thread.
    if (o == Outcome::kParked) continue;
    if (c->abandoned.load()) {
      Release(*c);
      continue;
    }
    c->encoder.reset();
    if (c->state != State::kReleased) {
      c->state = State::kDone;
      Shrink(*c);
    }
  }
}

void Coordinator::PublishBlock(Chunk& c) {
  c.blocks.push_back(c.encoder->TakeFullBlock());
  if (c.head) stitch_.Signal();
}

void Coordinator::Finish(Chunk& c, int64_t joinChunk, ItemPlace place) {
  ChunkEncoder& enc = *c.encoder;
  uint32_t lastItems = 0;
  uint32_t lastAt = 0;
  std::unique_ptr<Block> last = enc.TakeLastBlock(&lastItems, &lastAt);
  MutexLock lk(mu_);
  c.blocks.push_back(std::move(last));
  c.lastGroupItems = lastItems;
  c.lastGroupAt = lastAt;
  c.joinChunk = joinChunk;
  c.joinPlace = place;
  c.exit = enc.pos();
  c.padStart = enc.padStart();
  c.finished = true;
  Wake(c.index);
  if (c.head) stitch_.Signal();
}

Outcome Coordinator::RunChunk(Chunk& c) {
  if (!c.encoder) {
    c.encoder = std::make_unique<ChunkEncoder>(src_, knownEnd_, plan_.WarmStart(c.index), plan_.size, pools_);
  }
  ChunkEncoder& enc = *c.encoder;
  const uint64_t keepFrom = plan_.Start(c.index);
  if (enc.pos() < keepFrom && !enc.RunTo<false>(keepFrom, stop_, c.abandoned)) return Outcome::kHalted;
  const uint32_t own = plan_.Targets(c.index);
  for (;;) {
    if (enc.blockFull()) {
      MutexLock lk(mu_);
      PublishBlock(c);
      // Ahead of the output, a run goes past its budget only once its items
      // are the output's.
      if (!c.head && enc.storedBytes() > c.storeBudget) {
        Park(c, -1);
        return Outcome::kParked;
      }
    }
    const uint64_t pos = enc.pos();
    while (!enc.ended() && c.ownNext < own && pos >= plan_.Target(c.index, c.ownNext)) {
      bool keep;
      {
        MutexLock lk(mu_);
        keep = c.keepSnapshots;
      }
      std::shared_ptr<Snapshot> snap;
      if (keep) {
        lzss_chunk::BufferPool& pool = pools_.snapshots;
        snap.reset(new (pool.Get()) Snapshot, [&pool](Snapshot* p) { pool.Put(p); });
        enc.Snap(*snap);
      }
      MutexLock lk(mu_);
      // An empty place where no run compares any more.
      c.snapshots.push_back(c.keepSnapshots ? std::move(snap) : nullptr);
      ++c.ownNext;
      Wake(c.index);
    }
    if (enc.ended()) {
      Finish(c, -1, ItemPlace{});
      return Outcome::kDone;
    }
    uint64_t limit = UINT64_MAX;
    switch (Compare(c, pos, &limit)) {
      case Step::kGo: break;
      case Step::kPark: return Outcome::kParked;
      case Step::kJoin: return Outcome::kDone;
      case Step::kHalt: return Outcome::kHalted;
    }
    if (c.ownNext < own) limit = std::min(limit, plan_.Target(c.index, c.ownNext));
    if (!enc.RunTo<true>(limit, stop_, c.abandoned)) return Outcome::kHalted;
  }
}

// At the item start pos of chunk c's run: compares with the next snapshot
// of the chunk it runs into; *next is the offset where that is next due.
Step Coordinator::Compare(Chunk& c, uint64_t pos, uint64_t* next) {
  ChunkEncoder& enc = *c.encoder;
  for (;;) {
    if (c.target >= plan_.count) {
      *next = UINT64_MAX;
      return Step::kGo;
    }
    Chunk& t = chunks_[c.target];
    const uint32_t count = plan_.Targets(t.index);
    if (c.targetNext < count) {
      const uint64_t due = plan_.Target(t.index, c.targetNext);
      if (pos < due) {
        *next = due;
        return Step::kGo;
      }
      if (!c.pending) {
        MutexLock lk(mu_);
        if (c.abandoned.load()) return Step::kHalt;
        if (c.targetNext < t.snapshots.size()) {
          c.pending = t.snapshots[c.targetNext];
          if (!c.pending) {
            ++c.targetNext;
            continue;
          }
        } else if (t.finished || t.state == State::kReleased ||
                   (c.head && t.index >= next_ && inFlight_ > 0 && held_ + Reserve(t.index) > Budget(options_))) {
          // No more snapshots come; a chunk that cannot start for want of
          // memory is run through by the output's run.
          c.targetNext = count;
          continue;
        } else {
          // This thread, now free, may be the one to start chunk t.
          Park(c, t.index);
          return Step::kPark;
        }
      }
      if (c.pending->pos < pos) {
        c.pending.reset();
        ++c.targetNext;
        continue;
      }
      if (c.pending->pos > pos) {
        *next = c.pending->pos;
        return Step::kGo;
      }
      std::shared_ptr<const Snapshot> snap = std::move(c.pending);
      ++c.targetNext;
      // A run that met the source's end goes on alone: its zero bytes are
      // the output's from there.
      if (enc.padStart() == kNoPadding && enc.Equals(*snap)) {
        Finish(c, t.index, snap->place);
        return Step::kJoin;
      }
      continue;
    }
    if (pos < plan_.End(t.index)) {
      *next = plan_.End(t.index);
      return Step::kGo;
    }
    // Past chunk t without an equal state: its items are not used.
    MutexLock lk(mu_);
    if (c.abandoned.load()) return Step::kHalt;
    if (!c.head) {
      Park(c, -1);
      return Step::kPark;
    }
    Abandon(t);
    ++c.target;
    c.targetNext = 0;
  }
}

// Hands out the head's items from the published blocks; returns 0 when
// the head is done, 1 to wait for more, -1 when put() failed.
int Coordinator::Consume(Chunk& h) {
  while (!h.blocks.empty() && !Stopped()) {
    std::unique_ptr<Block> b = std::move(h.blocks.front());
    h.blocks.pop_front();
    const uint32_t index = h.blocksDropped++;
    const bool final = h.finished && h.blocks.empty();
    if (index < entry_.block) continue;
    const uint32_t lastItems = final ? h.lastGroupItems : 0;
    const uint32_t lastAt = h.lastGroupAt;
    uint32_t o = index == entry_.block ? entry_.offset : 0;
    uint32_t from = index == entry_.block ? entry_.inGroup : 0;
    mu_.Unlock();
    const bool ok = packer_.AppendBlock(b->bytes, b->used, o, from, lastAt, lastItems);
    mu_.Lock();
    if (!ok) return -1;
  }
  // Stopped with blocks left: not done, whatever the head's state.
  return h.finished && h.blocks.empty() ? 0 : 1;
}

int64_t Coordinator::Run(uint32_t* padded) {
  chunks_[0].head = true;
  // No more threads than chunks the memory lets run at once.
  const size_t fit = plan_.count > 1 ? 1 + Budget(options_) / Reserve(1) : 1;
  const uint32_t workers = static_cast<uint32_t>(
      std::min<size_t>({static_cast<size_t>(options_.threads), plan_.count, std::max<size_t>(fit, 2)}));
  std::vector<std::thread> threads;
  threads.reserve(workers);
  // Fewer threads than asked where the system starts no more; with none
  // the caller encodes on its own thread.
  if (StartWorkerThreads(threads, static_cast<int>(workers), [this] { Worker(); }) == 0) return kNoWorkerStarted;

  int64_t result = 0;
  uint64_t paddedBytes = 0;
  uint64_t entryPos = 0;
  uint32_t joins = 0;
  uint64_t runOn = 0;
  // The workers are joined however the loop ends, memory that runs out on
  // this thread included.
  try {
    MutexLock lk(mu_);
    for (;;) {
      if (outOfMemory_) {
        result = -1;
        break;
      }
      if (Stopped()) {
        result = -2;
        break;
      }
      Chunk& h = chunks_[headIndex_];
      const int r = Consume(h);
      if (r < 0) {
        result = -1;
        break;
      }
      if (r > 0) {
        stitch_.WaitFor(mu_, std::chrono::milliseconds(2));
        continue;
      }
      if (h.padStart < h.exit) paddedBytes += h.exit - std::max(entryPos, h.padStart);
      if (h.exit > plan_.End(h.index)) runOn += h.exit - plan_.End(h.index);
      const int64_t t = h.joinChunk;
      if (t < 0) break;
      entryPos = h.exit;
      entry_ = h.joinPlace;
      ++joins;
      Release(h);
      Chunk& n = chunks_[t];
      n.head = true;
      DropSnapshots(n);
      headIndex_ = static_cast<uint32_t>(t);
      Wake(-1);
      work_.SignalAll();
    }
    shutdown_ = true;
    stop_.store(true);
    work_.SignalAll();
  } catch (const std::bad_alloc&) {
    MutexLock lk(mu_);
    shutdown_ = true;
    stop_.store(true);
    work_.SignalAll();
    result = -1;
  }
  for (auto& th : threads) th.join();
  if (result == 0) {
    if (!packer_.Finish()) return -1;
    result = static_cast<int64_t>(packer_.total());
  }
  if (padded) *padded = static_cast<uint32_t>(paddedBytes);
  if (options_.stats) {
    MutexLock lk(mu_);
    options_.stats->chunks = plan_.count;
    options_.stats->joins = joins;
    options_.stats->fallbacks = fallbacks_;
    options_.stats->runOnBytes = runOn;
    options_.stats->peakReserved = peakHeld_;
    options_.stats->parks = parks_;
  }
  return result;
}

// The chunk size for this many threads within the memory limit: every
// thread's chunk and the output's own held at once. Within that size the
// source is cut into a whole number of chunks per thread, so that the last
// round of chunks keeps every thread busy.
uint32_t ChunkSizeFor(const LzssChunkedOptions& options, uint32_t size) {
  if (options.chunkSize) return (options.chunkSize + 4095) / 4096 * 4096;
  const size_t perChunk = Budget(options) / (static_cast<size_t>(options.threads) + 1);
  const size_t fixed = 1u << 20;
  const size_t chunk = perChunk > fixed ? (perChunk - fixed) * 8 / 9 : 0;
  const uint32_t largest = std::clamp<uint32_t>(
      static_cast<uint32_t>(std::min<size_t>(chunk, kMaxChunk)) / 65536 * 65536, kMinChunk, kMaxChunk);
  const uint64_t threads = static_cast<uint64_t>(options.threads);
  const uint64_t rounds = std::max<uint64_t>(1, (size + threads * largest - 1) / (threads * largest));
  const uint64_t count = rounds * threads;
  const uint64_t even = (size + count - 1) / count;
  // Not so small that the run-on past every cut weighs on the whole.
  const uint32_t smallest = std::min(kMinEvenChunk, largest);
  return std::clamp<uint32_t>(static_cast<uint32_t>((even + 65535) / 65536 * 65536), smallest, largest);
}

}  // namespace

size_t LzssChunkedMemoryFor(int threads, uint64_t physical) {
  const size_t perThread = size_t{16} << 20;
  const size_t wanted = std::max<size_t>(64u << 20, perThread * static_cast<size_t>(std::max(threads, 1)));
  const size_t machine = static_cast<size_t>(std::min<uint64_t>(physical / 8, kLzssChunkedMemoryCap));
  return std::max<size_t>(64u << 20, std::min({wanted, machine, kLzssChunkedMemoryCap}));
}

int64_t LzssEncodeChunked(LzssChunkedSource& src, uint32_t size, const LzssChunkedOptions& options,
                          const std::function<bool(const uint8_t*, size_t)>& put, uint32_t* padded) {
  if (options.stats) *options.stats = LzssChunkedStats{};
  const uint32_t chunk = options.threads > 1 ? ChunkSizeFor(options, size) : 0;
  if (options.threads <= 1 || size <= chunk) {
    if (options.stats) options.stats->chunks = size ? 1 : 0;
    return EncodeSequential(src, size, options, put, padded);
  }
  Coordinator coordinator(src, size, options, chunk, put);
  const int64_t r = coordinator.Run(padded);
  if (r != kNoWorkerStarted) return r;
  if (options.stats) options.stats->chunks = size ? 1 : 0;
  return EncodeSequential(src, size, options, put, padded);
}
