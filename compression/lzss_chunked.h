// The LZSS encoder for large sources on several threads. The source is cut
// into chunks; each chunk is encoded by an encoder started a little before
// its cut, and the run of the preceding chunk goes on past its end until
// both encoders hold the same state at the start of an item, from where the
// successor's items are taken. Where no equal state is found the preceding
// run simply goes on. The output is therefore always exactly the sequential
// encoder's (LzssEncodeBuffer) for the same bytes.
//
// No run services and nothing shared between calls: the source is read from
// the encoder threads, put() is called on the calling thread only.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class ThreadBudget;

struct LzssChunkedSource {  // called from any thread, concurrently
  virtual ~LzssChunkedSource() = default;
  // Up to n bytes at offset; fewer only where the source ends (a short read
  // marks the end).
  virtual uint32_t ReadAt(uint64_t offset, uint8_t* to, uint32_t n) = 0;
};

// What a run did, for tests and benchmarks.
struct LzssChunkedStats {
  uint32_t chunks = 0;     // chunks the source was cut into
  uint32_t joins = 0;      // cuts where the successor's items were taken
  uint32_t fallbacks = 0;  // chunks whose own encoding was not used
  uint64_t runOnBytes = 0; // input encoded past chunk ends to find a join
  size_t peakReserved = 0; // most memory the chunks held at once, as reserved
  uint32_t parks = 0;      // runs put aside: ahead of the output and over their budget,
                           // past a chunk to become the output, or for snapshots not yet taken
};

struct LzssChunkedOptions {
  int threads = 1;                           // encoder threads to use (1 = the sequential encoder)
  uint32_t chunkSize = 0;                    // 0 = the encoder's choice; tests set small sizes
  size_t memoryLimit = 64u << 20;            // input and output held at once, at most
  const std::atomic<bool>* stop = nullptr;   // set: return -2 promptly
  uint32_t progressStep = 0;                 // with progress: the values the sequential encoder's
  std::vector<uint32_t>* progress = nullptr; //   Run::Progress(done, total) receives, in order (done only)
  LzssChunkedStats* stats = nullptr;         // filled when given
  // Set: the threads are shared with other work of the run; each encoder
  // thread encodes only while it holds a share of the budget.
  ThreadBudget* budget = nullptr;
};

// The memory limit for `threads` encoder threads on a machine of
// `physical` bytes: 16 MiB a thread, so that chunks are about 10 MB
// whatever the threads (the run-on to a common state then costs a few per
// cent), at least the 64 MiB default, at most an eighth of the machine and
// never above kLzssChunkedMemoryCap.
constexpr size_t kLzssChunkedMemoryCap = size_t{1} << 30;
size_t LzssChunkedMemoryFor(int threads, uint64_t physical);

// Encodes exactly `size` bytes of src (zero bytes for what the source no
// longer delivers past its first short read, counted in *padded) into
// exactly the bytes the sequential encoder gives for them. The packed
// output is handed to put() in order, on the calling thread, as soon as it
// is final. Returns the bytes output, -1 when put returned false, -2 when
// stopped (every encoder thread has ended by then).
int64_t LzssEncodeChunked(LzssChunkedSource& src, uint32_t size, const LzssChunkedOptions& options,
                          const std::function<bool(const uint8_t*, size_t)>& put, uint32_t* padded);
