#include <cstdio>

#include "compression/check_code.h"
#include "inspect/ansi_text.h"
#include "inspect/block_damage.h"
#include "inspect/inspect_run_common.h"
#include "inspect/scaled_progress.h"
#include "inspect/view_test_run.h"
#include "savesets/save_set_reader.h"
#include "shell/run_services.h"
#include "shell/shorten_path.h"

namespace {

constexpr uint32_t kProgressEvery = 32768;
uint8_t Chunk[kProgressEvery];

}  // namespace

// The stop flag is tested before every byte in effect: before the byte at
// each progress point (where the host may have raised it) and once before
// the bytes that follow up to the next point, which are taken in one read.
int TestEntryData(uint32_t n, uint16_t* code, const SaveSetSource& src) {
  ScaledProgress(VtStatProgress, 0, n);
  CheckCodeReset();
  int result = 1;
  for (uint32_t i = 0; i < n;) {
    if (InspectStopAsked(src.owner, 49)) return 2;
    const int b = SaveSetByte(kPurposeTest, src);
    if (b < 0) {
      result = 2;
      break;
    }
    CheckCodeUpdate(b);
    if (i % kProgressEvery == 0) ScaledProgress(VtStatProgress, i, n);
    ++i;
    const uint32_t rest = n - i < kProgressEvery - 1 ? n - i : kProgressEvery - 1;
    if (rest == 0) continue;
    if (InspectStopAsked(src.owner, 49)) return 2;
    if (SaveSetRead(kPurposeTest, Chunk, static_cast<int32_t>(rest), src) !=
        static_cast<int32_t>(rest)) {
      result = 2;
      break;
    }
    CheckCodeUpdateBlock(Chunk, rest);
    i += rest;
  }
  *code = CheckCodeValue();
  ScaledProgress(VtStatProgress, n, n);
  return result;
}

int TestEntries(const SaveSetSource& src, ViewTestRunRecord& run) {
  const SaveSet& s = *src.saveSet;
  char name[kMaxPath];
  char line[1024];
  for (;;) {
    BlockHead head;
    if (ReadBlockHead(kPurposeTest, &head, src) != 1) return 2;
    if (head.id == kFileBlockId) {
      if (NameLengthDamaged(head.nameLength)) {
        ShowBadBlockId(src.owner, s, head.id);
        return 2;
      }
      FileInfo info;
      bool damaged = false;
      if (ReadFileEntry(kPurposeTest, &info, name, head.nameLength, src, &damaged) != 1) {
        if (!damaged) continue;
        ShowBadBlockId(src.owner, s, head.id);
        return 2;
      }
      VtStatText(770, ShortenPath(name, 44));
      std::snprintf(line, sizeof line, msg(117), name);
      InfoLine(line);
      uint16_t computed = 0;
      if (TestEntryData(info.dataSize, &computed, src) == 2) return 2;
      uint16_t stored;
      if (!ReadStoredCode(kPurposeTest, src, &stored)) return 2;
      if (stored != computed) ++run.mismatches;
      std::snprintf(line, sizeof line, AnsiText("%s → %s"), name, msg(stored == computed ? 46 : 45));
      InfoLine(line);
    } else if (head.id == kDirBlockId) {
      if (NameLengthDamaged(head.nameLength)) {
        ShowBadBlockId(src.owner, s, head.id);
        return 2;
      }
      if (SaveSetRead(kPurposeTest, name, head.nameLength, src) != head.nameLength) return 2;
      if (!NameTerminated(name, head.nameLength)) {
        ShowBadBlockId(src.owner, s, head.id);
        return 2;
      }
      std::snprintf(line, sizeof line, "[%s]", name);
      InfoLine(line);
    } else if (head.id == kEndBlockId) {
      return 1;
    } else {
      ShowBadBlockId(src.owner, s, head.id);
      return 2;
    }
  }
}
