// The block reads of a save set on any bytes, as a restore walks them: the
// stream is cut into up to three volume files, read buffered or direct, and
// every file block's data is decoded (methods 1 and 2), read or skipped. Nothing
// may read or write outside its buffers or loop without end.
//
// Input: byte 0 bit 0 = read through the input buffer, bits 1-2 = number of
// cuts; then two bytes per cut (the length of that volume); then the stream.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "compression/check_code.h"
#include "compression/dict.h"
#include "compression/lzss.h"
#include "compression/output_buffer.h"
#include "platform/file.h"
#include "savesets/block_reader.h"
#include "savesets/file_info.h"
#include "savesets/input_buffer.h"
#include "savesets/media_volume.h"
#include "savesets/save_set.h"
#include "savesets/save_set_reader.h"
#include "shell/run_services.h"

namespace {

// Accepts a following volume when its file exists; everything else is quiet.
class FuzzHost : public RunHost {
 public:
  int MessageBox(Window, const char*, const char*, uint32_t) override { return IDNO; }
  void MediaRequest(Window, SaveSet& s) override {
    s.status = FormVolumeName(s.directory, s.baseName, s.volumeNumber, s.fileName) && FileExists(s.fileName)
                   ? 1
                   : 2;
  }
};

std::string& Dir() {
  static std::string dir = [] {
    char tmpl[] = "/tmp/tlbx_fuzz_XXXXXX";
    const char* made = mkdtemp(tmpl);
    return std::string(made ? made : "/tmp");
  }();
  return dir;
}

std::string WinPath(const std::string& host) {
  std::string p = "Z:" + host;
  for (char& c : p)
    if (c == '/') c = '\\';
  return p;
}

void WriteVolume(int k, const uint8_t* data, size_t n) {
  char name[32];
  std::snprintf(name, sizeof name, "/SET.%03d", k);
  FILE* f = std::fopen((Dir() + name).c_str(), "wb");
  if (!f) return;
  if (n) std::fwrite(data, 1, n, f);
  std::fclose(f);
}

void WalkBlocks(const SaveSetSource& src, FileHandle out) {
  const uint32_t purpose = kPurposeRestore;
  if (ReadHeaderBlock(purpose, src) != 1) return;
  static SaveSetBlock block;
  for (int blocks = 0; blocks < 10000; ++blocks) {
    const BlockKind kind = ReadNextBlock(purpose, &block, src);
    if (kind == BlockKind::kFile) {
      const FileInfo& info = block.info;
      if (info.method == kMethodLzss) {
        if (LzssDecode(out, info.dataSize, info.size, 16384, nullptr, src) < 0) return;
        OutFlush(out);
      } else if (info.method == kMethodDict) {
        if (DictDecode(out, info.dataSize, info.size, 16384, nullptr, src) < 0) return;
        OutFlush(out);
      } else if (!ReadBuffered) {
        if (SaveSetSkip(purpose, info.dataSize, src) != 1) return;
      } else {
        static uint8_t chunk[65536];
        uint32_t left = info.dataSize;
        while (left > 0) {
          int32_t n = left < sizeof chunk ? static_cast<int32_t>(left) : static_cast<int32_t>(sizeof chunk);
          if (SaveSetRead(purpose, chunk, n, src) != n) return;
          CheckCodeUpdateBlock(chunk, static_cast<size_t>(n));
          left -= static_cast<uint32_t>(n);
        }
      }
      uint8_t code[2];
      if (SaveSetRead(purpose, code, 2, src) != 2) return;
    } else if (kind != BlockKind::kDirectory) {
      return;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzHost host;
  static bool installed = (InstallRunHost(&host), true);
  (void)installed;
  if (size < 1 || size > (1u << 20)) return 0;
  const bool buffered = data[0] & 1;
  const int cuts = (data[0] >> 1) & 3;
  size_t at = 1;
  std::vector<size_t> lengths;
  for (int i = 0; i < cuts && at + 2 <= size; ++i, at += 2) lengths.push_back(data[at] | (size_t{data[at + 1]} << 8));
  const uint8_t* stream = data + at;
  size_t left = size - at;
  int k = 1;
  for (size_t n : lengths) {
    n = n < left ? n : left;
    WriteVolume(k++, stream, n);
    stream += n;
    left -= n;
  }
  WriteVolume(k, stream, left);
  char next[32];
  std::snprintf(next, sizeof next, "/SET.%03d", k + 1);
  unlink((Dir() + next).c_str());

  const std::string setName = WinPath(Dir() + "/SET");
  uint32_t flags = 0;
  SaveSet s{};
  s.file = kInvalidFile;
  ResetMediaState();
  if (OpenVolume(nullptr, s, flags, 1, kPurposeRestore, setName.c_str()) == 1) {
    ReadBuffered = buffered ? 1 : 0;
    SrcReset();
    static const std::string outName = WinPath(Dir() + "/out");
    FileHandle out = FileOpen(outName.c_str(), GENERIC_WRITE, 0, CREATE_ALWAYS, 0);
    SaveSetSource src{nullptr, &flags, setName.c_str(), &s};
    WalkBlocks(src, out);
    if (IsOpenFile(out)) FileClose(out);
  }
  if (IsOpenFile(s.file)) FileClose(s.file);
  ReadBuffered = 0;
  return 0;
}
