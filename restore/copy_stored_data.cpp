#include "restore/copy_stored_data.h"

#include "compression/check_code.h"
#include "compression/output_buffer.h"
#include "inspect/ansi_text.h"
#include "shell/message_ids.h"
#include "shell/run_result.h"
#include "shell/scaled_progress.h"
#include "savesets/save_set_reader.h"
#include "shell/run_services.h"
#include "shell/scaled_progress.h"
#include "shell/stat_fields.h"
#include "shell/stop_question.h"

namespace {

constexpr uint32_t kPiece = 65536;
uint8_t Piece[kPiece];

}  // namespace

namespace {

// Reads an entry's data piece by piece under the activity text; when
// copying, the pieces go into the check code and to the output file.
int ReadStoredPieces(const char* activity, bool copy, FileHandle out, uint32_t dataSize,
                     const SaveSetSource& src) {
  LoadStatText(kLoadStatActivity, activity);
  ScaledProgress(LoadStatProgress, 0, dataSize);
  uint32_t done = 0;
  for (uint32_t left = dataSize; left > 0;) {
    uint32_t n = left < kPiece ? left : kPiece;
    // The question comes before each whole piece only, as the last, partial
    // piece is read without one.
    if (n == kPiece && UserStops(StatDialog::kLoad, src.owner, kMsgStopRestore)) return kRunFailed;
    if (SaveSetRead(kPurposeRestore, Piece, static_cast<int32_t>(n), src) != static_cast<int32_t>(n))
      return kRunFailed;
    if (copy) {
      CheckCodeUpdateBlock(Piece, n);
      if (OutBytes(out, Piece, static_cast<int32_t>(n)) != static_cast<int32_t>(n)) return kRunFailed;
    }
    done += n;
    left -= n;
    if (n == kPiece) ScaledProgress(LoadStatProgress, done, dataSize);
  }
  LoadStatText(kLoadStatActivity, "");
  ScaledProgress(LoadStatProgress, dataSize, dataSize);
  return kRunOk;
}

}  // namespace

int CopyStoredData(FileHandle out, uint32_t dataSize, const SaveSetSource& src) {
  CheckCodeReset();
  return ReadStoredPieces(AnsiText("転送中..."), true, out, dataSize, src);
}

int SkipEntryData(uint32_t dataSize, const SaveSetSource& src) {
  return ReadStoredPieces(AnsiText("スキップ中..."), false, kInvalidFile, dataSize, src);
}
