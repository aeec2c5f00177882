// One small file of the selected-file list read once, whole, and
// compressed in memory where that is allowed: the bytes its entry stores,
// their check code, and what the run thread is to say and record about it.
// Nothing here calls a run service; what the encoder reports goes to the
// caller's CodecRun, so packing runs on the run thread or on a worker alike.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "backup/backup_job.h"
#include "backup/selected_file.h"
#include "compression/codec_run.h"
#include "compression/dict_state.h"
#include "compression/lzss_state.h"
#include "platform/file.h"
#include "platform/owned_file.h"
#include "platform/source_tree.h"

// Files up to this size are read and compressed in memory; larger ones go
// through a temporary file.
constexpr uint32_t kInMemoryLimit = 1u << 20;
// The limit in force (tests lower it).
uint32_t InMemoryLimit();
void SetInMemoryLimitForTesting(uint32_t bytes);  // 0: kInMemoryLimit

// How opening a source went.
enum class SourceOpening : uint8_t {
  kOpen,
  kLink,    // the name became a symbolic link after the listing: passed over
  kFailed,  // any other failure
};

// Opens the entry's source for reading through the cursor: neither the
// file nor a directory on its way may be a link now.
SourceOpening OpenEntrySource(const SelectedFile& entry, SourceCursor& sources, OwnedFile* source);

// The codec states a thread encodes with.
struct EncoderStates {
  LzssEncoderState* lzss;
  DictState* dict;
};

// What the run thread needs to write the entry and to judge its source.
struct PackedEntry {
  bool stopped = false;           // watch.Stop() ended the encoder: the run stops
  uint16_t method = 0;
  std::vector<uint8_t> data;      // the entry's data: the listed size stored, or the packed form
  uint16_t checkCode = 0;
  uint32_t missing = 0;           // zero bytes in place of a source shorter than listed
  int readError = 0;              // the error a read of the source met (the rest is zeros), or 0
  bool grew = false;              // the source is longer than listed (cut to its size)
  // Size and last-write time as listed once read: the archive bit may be
  // cleared, for the file of this identity.
  bool unchanged = false;
  FileStatus status{};
  std::string hostPath;
};

// What packing tells its caller: the encoder's progress and stop
// questions (as a CodecRun), and Compressing(true/false) when the encoder
// starts and ends.
class PackWatch : public CodecRun {
 public:
  virtual void Compressing(bool on) = 0;
};

// Reads the open source (listed size + 1 bytes, to see growth, in one read
// where the system allows), takes its status once, closes it, and
// compresses the bytes when the job and the rules allow and the size is as
// listed. A source of another size is stored at its listed size: cut, or
// padded with zero bytes. `watch` hears what the encoder reports.
void PackEntry(const SelectedFile& entry, const BackupJob& job, OwnedFile& source,
               const EncoderStates& states, PackWatch& watch, PackedEntry* out);

// The compression rules of the job and the size window, without the source.
bool CompressionAllowed(const SelectedFile& entry, const BackupJob& job);

// Whether a source read whole still is what the entry was listed as: a
// regular file of the listed size and last-write time. Only then is its
// archive bit cleared.
inline bool SourceUnchanged(const FileStatus& status, const SelectedFile& entry) {
  return status.regular && status.size == entry.size && status.lastWrite == entry.lastWriteTime;
}

// The most bytes either codec makes of n bytes: 9 bits a byte, and room
// for the last group.
constexpr size_t PackedWorstCase(size_t n) { return n / 8 * 9 + 64; }
