/*
 * Tests a save set by reading the stored data of its file blocks and comparing a computed check
 * code with the one stored after the data. TestEntries walks the blocks and hands each file's data
 * to TestEntryData, which feeds the shared check-code state and runs the progress bar per entry,
 * not per volume. A mismatch is counted in the run record and the walk goes on; a failed read or a
 * stop ends it.
 */
#include <cstdio>

#include "compression/check_code.h"
#include "inspect/ansi_text.h"
#include "inspect/inspect_run_common.h"
#include "shell/message_ids.h"
#include "shell/run_result.h"
#include "shell/scaled_progress.h"
#include "inspect/view_test_run.h"
#include "savesets/block_reader.h"
#include "savesets/save_set_reader.h"
#include "shell/run_services.h"
#include "shell/run_tally.h"
#include "shell/stat_fields.h"
#include "shell/stop_question.h"
#include "shell/shorten_path.h"

namespace {

constexpr uint32_t kProgressEvery = 32768;
// One static buffer, so two tests must not run at the same time.
uint8_t Chunk[kProgressEvery];

}  // namespace

// The stop flag is tested before every byte in effect: before the byte at
// each progress point (where the host may have raised it) and once before
// the bytes that follow up to the next point, which are taken in one read.
int TestEntryData(uint32_t n, uint16_t* code, const SaveSetSource& src) {
  ScaledProgress(VtStatProgress, 0, n);
  CheckCodeReset();
  int result = kRunOk;
  for (uint32_t i = 0; i < n;) {
    if (UserStops(StatDialog::kVt, src.owner, kMsgStopTest)) return kRunFailed;
    const int b = SaveSetByte(kPurposeTest, src);
    if (b < 0) {
      // A failed read still sets *code and fills the bar below, whereas a stop returns at once and
      // leaves *code untouched.
      result = kRunFailed;
      break;
    }
    CheckCodeUpdate(b);
    if (i % kProgressEvery == 0) ScaledProgress(VtStatProgress, i, n);
    ++i;
    // One byte was just read singly, so the block takes at most 32767 and i lands on a multiple of
    // 32768 again. For n = 70000 the rounds end at 32768, 65536 and 70000, the last with a rest of
    // 4463.
    const uint32_t rest = n - i < kProgressEvery - 1 ? n - i : kProgressEvery - 1;
    // Nothing is left when the single byte was the last one, as for n = 32769; the loop condition
    // then ends the loop.
    if (rest == 0) continue;
    if (UserStops(StatDialog::kVt, src.owner, kMsgStopTest)) return kRunFailed;
    if (SaveSetRead(kPurposeTest, Chunk, static_cast<int32_t>(rest), src) !=
        static_cast<int32_t>(rest)) {
      result = kRunFailed;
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
  char line[1024];
  SaveSetBlock block;
  for (;;) {
    const BlockKind kind = ReadNextBlock(kPurposeTest, &block, src);
    switch (kind) {
      case BlockKind::kFile: {
        const char* name = block.name;
        VtStatText(kVtStatFile, ShortenPath(name, 44));
        std::snprintf(line, sizeof line, msg(kMsgTesting), name);
        EntryLinesBegin();
        InfoLine(line);
        uint16_t computed = 0;
        TallyEntryBegin(block.info.dataSize);
        if (TestEntryData(block.info.dataSize, &computed, src) == kRunFailed) return kRunFailed;
        TallyEntryEnd(block.info.dataSize, 0, block.info.dataSize, block.info.size);
        uint16_t stored;
        if (!ReadStoredCode(kPurposeTest, src, &stored)) return kRunFailed;
        if (stored != computed) ++run.mismatches;
        std::snprintf(line, sizeof line, AnsiText("%s → %s"), name,
                      msg(stored == computed ? kMsgCheckCodeOk : kMsgCheckCodeMismatch));
        InfoLine(line);
        EntryLinesEnd({name, block.info.size, block.info.dataSize, block.info.method, block.info.lastWriteTime,
                       stored == computed ? EntryResult::kOk : EntryResult::kMismatch,
                       stored == computed ? MessageNumber(kMsgCheckCodeOk) : MessageNumber(kMsgCheckCodeMismatch)});
        break;
      }
      case BlockKind::kDirectory:
        std::snprintf(line, sizeof line, "[%s]", block.name);
        InfoLine(line);
        TallyDirectory();
        break;
      case BlockKind::kEnd:
        return kRunOk;
      case BlockKind::kDamaged:
      case BlockKind::kEndMissing:
      case BlockKind::kReadFailed:
        return EndOnBrokenStream(kind, block, src);
    }
  }
}
