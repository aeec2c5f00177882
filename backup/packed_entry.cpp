/*
 * Turns one listed file into the bytes its entry stores. OpenEntrySource opens the source, and
 * PackEntry reads it through ReadSource, records what changed since the listing, closes it, asks
 * CompressionAllowed and keeps the packed form if that is smaller. The open handle passes into
 * PackEntry and is closed there, before the slow encoding starts. The one state shared between
 * calls here is the in-memory limit, an atomic.
 */
#include "backup/packed_entry.h"

#include <cerrno>
#include <cstring>
#include <memory>

#include "backup/exclusion_rules.h"
#include "compression/check_code.h"
#include "compression/dict_memory.h"
#include "compression/lzss_memory.h"
#include "savesets/file_info.h"

namespace {

std::atomic<uint32_t> g_inMemoryLimit{kInMemoryLimit};

// The encoders report progress every 32,768 bytes of input.
constexpr uint32_t kPackProgressStep = 32768;

// Up to n bytes, as few read calls as the file allows: one, unless the
// status says a short read was not its end.
uint32_t ReadSource(FileHandle f, uint8_t* to, uint32_t n, FileStatus* status, bool* statusOk) {
  int32_t got = FileReadOnce(f, to, n);
  uint32_t done = got > 0 ? static_cast<uint32_t>(got) : 0;
  *statusOk = FileStatusOf(f, status);
  // A file of 5000 bytes is asked for 5001 and gives 5000; the status size, 5000, is not above
  // that, so the short read was the end and no second read is made.
  if (got < 0 || done == n || !*statusOk || status->size <= done) return done;
  while (done < n) {
    got = FileReadOnce(f, to + done, n - done);
    if (got <= 0) break;
    done += static_cast<uint32_t>(got);
  }
  *statusOk = FileStatusOf(f, status);
  return done;
}

}  // namespace

uint32_t InMemoryLimit() { return g_inMemoryLimit.load(std::memory_order_relaxed); }

void SetInMemoryLimitForTesting(uint32_t bytes) {
  g_inMemoryLimit.store(bytes == 0 ? kInMemoryLimit : bytes, std::memory_order_relaxed);
}

SourceOpening OpenEntrySource(const SelectedFile& entry, SourceCursor& sources, OwnedFile* source) {
  source->Reset(sources.OpenFile(entry.path.c_str(), FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_SEQUENTIAL_SCAN));
  if (source->IsOpen()) return SourceOpening::kOpen;
  return LastError() == ELOOP ? SourceOpening::kLink : SourceOpening::kFailed;
}

bool CompressionAllowed(const SelectedFile& entry, const BackupJob& job) {
  if (job.flags & BJ_NO_COMPRESS) return false;
  if (entry.size <= 3) return false;
  if (entry.storeOnly != 0) return false;
  const int64_t size = entry.size;
  const int64_t upper = CompressSizeUpper;
  const int64_t lower = CompressSizeLower;
  // The upper bound is exclusive and the lower one too: with a lower bound of 1000, a file of 1000
  // bytes is stored and one of 1001 may be packed. A bound below 1 is switched off.
  if (upper >= 1 && size >= upper) return false;
  if (lower >= 1 && size <= lower) return false;
  return true;
}

void PackEntry(const SelectedFile& entry, const BackupJob& job, OwnedFile& source,
               const EncoderStates& states, PackWatch& watch, PackedEntry* out) {
  const uint32_t size = entry.size;
  // One byte more than listed tells a file that grew without a second read.
  std::vector<uint8_t>& raw = out->data;
  raw.resize(static_cast<size_t>(size) + 1);
  bool statusOk = false;
  const uint32_t got = ReadSource(source.get(), raw.data(), size + 1, &out->status, &statusOk);
  if (statusOk) out->hostPath = FileHostPath(source.get());
  // The host path and the read error come from the open handle, so both are fetched before Close.
  out->readError = FileReadError(source.get());
  source.Close();
  out->grew = got > size || (statusOk && out->status.size > size);
  // With 100 bytes listed and 60 read, missing is 40 and bytes 60 to 99 are cleared. The vector
  // may carry old contents through resize, so the zeros are written explicitly.
  out->missing = got < size ? size - got : 0;
  if (out->missing != 0) std::memset(raw.data() + got, 0, out->missing);
  raw.resize(size);
  out->unchanged = statusOk && got == size && out->readError == 0 && SourceUnchanged(out->status, entry);
  out->method = kMethodStored;

  if (got == size && out->readError == 0 && CompressionAllowed(entry, job)) {
    const bool speed = (job.flags & BJ_SPEED_PRIORITY) != 0;
    std::vector<uint8_t> packed;
    // The worst case at once (9 bits a byte): the window is charged for
    // it, and the packed bytes are never copied while they grow.
    packed.reserve(PackedWorstCase(size));
    watch.Compressing(true);
    const int64_t r =
        speed ? DictEncodeBuffer(*states.dict, raw.data(), size, &packed, kPackProgressStep, watch)
              : LzssEncodeBuffer(*states.lzss, raw.data(), size, &packed, kPackProgressStep, watch);
    watch.Compressing(false);
    if (r == -2) {
      out->stopped = true;
      out->data.clear();
      out->data.shrink_to_fit();
      return;
    }
    // Equal size counts as no gain. On any other negative result, too, the data still holds the
    // raw bytes and the method stays stored.
    if (r >= 0 && static_cast<uint32_t>(r) < size) {
      out->method = speed ? kMethodDict : kMethodLzss;
      packed.shrink_to_fit();
      out->data.swap(packed);
    }
  }
  // The code covers the bytes as stored, so it is taken after the swap, over the packed form where
  // there is one.
  out->checkCode =
      static_cast<uint16_t>(CheckCodeAdvance(0xFFFF, out->data.data(), out->data.size()) ^ 0xFFFF);
}
