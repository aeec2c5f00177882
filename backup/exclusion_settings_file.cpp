/*
 * Stores the size bounds and exclusion rules in a little-endian binary file and reads them back.
 * After two 32-bit bounds comes one record per rule: 16-bit kind, 32-bit subtree switch, 32-bit
 * text length and the text with its NUL. There is no record count, so the end of the file ends the
 * list. Loading writes straight into the globals as it reads, whereas saving builds the whole
 * image in memory before the file is replaced. ReadRules and SaveExclusionSettings must keep the
 * same field order and widths.
 */
#include "backup/exclusion_settings_file.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "backup/exclusion_rules.h"
#include "platform/code_page.h"
#include "platform/file.h"
#include "platform/le_bytes.h"
#include "platform/system.h"
#include "platform/write_replacing.h"
#include "shell/message_ids.h"

namespace {

constexpr uint32_t kMaxTextLength = kMaxPath;  // the text's read buffer, NUL included

// Field reads over a buffered file: each answers how many of the wanted
// bytes it got, so a field cut by the end of the file is told from a file
// that ends at a field boundary.
class FieldReader {
 public:
  // The handle is borrowed: LoadExclusionSettings opens and closes it.
  explicit FieldReader(FileHandle f) : file_(f) {}

  // Bytes got (0..n), or -1 when the file could not be read.
  int32_t Read(void* out, uint32_t n) {
    uint8_t* dst = static_cast<uint8_t*>(out);
    uint32_t got = 0;
    // The loop refills as often as needed, so a field that straddles two buffer loads still
    // arrives whole.
    while (got < n) {
      if (pos_ == count_) {
        if (ended_) break;
        int32_t r = FileRead(file_, buffer_, sizeof buffer_);
        if (r < 0) return -1;
        pos_ = 0;
        count_ = static_cast<uint32_t>(r);
        if (r == 0) {
          // The end is remembered, so later reads answer 0 without asking the file again.
          ended_ = true;
          break;
        }
      }
      uint32_t take = count_ - pos_;
      if (take > n - got) take = n - got;
      std::memcpy(dst + got, buffer_ + pos_, take);
      pos_ += take;
      got += take;
    }
    return static_cast<int32_t>(got);
  }

 private:
  FileHandle file_;
  uint8_t buffer_[65536];
  uint32_t pos_ = 0;
  uint32_t count_ = 0;
  bool ended_ = false;
};

enum class Field { kWhole, kEnded, kDamaged };

// For a 4-byte field, 4 bytes got is whole, 0 is a clean end, and 1 to 3 or a read error (-1) is
// damage. The wanted size must be at least 1, or a zero count would look like the end.
Field ReadField(FieldReader& reader, void* out, uint32_t n) {
  int32_t got = reader.Read(out, n);
  if (got == 0) return Field::kEnded;
  if (got != static_cast<int32_t>(n)) return Field::kDamaged;
  return Field::kWhole;
}


void Put32(std::vector<uint8_t>& out, uint32_t v) {
  uint8_t bytes[4];
  PutU32(bytes, v);
  out.insert(out.end(), bytes, bytes + 4);
}

void ShowError(Window owner, MessageId message) {
  msgbox(owner, msg(message), kBoxTitle, MB_ICONHAND);
}

// kMsgNone when the file was read to its end, else the message to show.
MessageId ReadRules(FileHandle f) {
  // The reader carries a 64 KiB buffer, so it is kept on the heap rather than the stack.
  auto reader = std::make_unique<FieldReader>(f);
  uint8_t word[4];
  if (ReadField(*reader, word, 4) != Field::kWhole) return kMsgSettingsDamaged;
  CompressSizeUpper = static_cast<int32_t>(GetU32(word));
  if (ReadField(*reader, word, 4) != Field::kWhole) return kMsgSettingsDamaged;
  CompressSizeLower = static_cast<int32_t>(GetU32(word));

  char text[kMaxTextLength];
  for (;;) {
    uint8_t kind[2];
    Field r = ReadField(*reader, kind, 2);
    if (r == Field::kEnded) return kMsgNone;
    if (r == Field::kDamaged) return kMsgSettingsDamaged;
    uint8_t subtree[4];
    r = ReadField(*reader, subtree, 4);
    // A file that stops between two fields of a record also ends quietly; the unfinished record is
    // dropped.
    if (r == Field::kEnded) return kMsgNone;
    if (r == Field::kDamaged) return kMsgSettingsDamaged;
    uint8_t length[4];
    r = ReadField(*reader, length, 4);
    if (r == Field::kEnded) return kMsgNone;
    if (r == Field::kDamaged) return kMsgSettingsDamaged;
    uint32_t n = GetU32(length);
    // A zero length ends the list like the end of the file. SaveExclusionSettings does not write
    // one, since its lengths include the NUL.
    if (n == 0) return kMsgNone;
    // This must come before the text is read, because n is also the number of bytes copied into
    // the fixed buffer.
    if (n > kMaxTextLength) return kMsgSettingsDamaged;
    r = ReadField(*reader, text, n);
    if (r == Field::kEnded) return kMsgNone;
    if (r == Field::kDamaged) return kMsgSettingsDamaged;
    // The last byte is overwritten, so the text is terminated even when the file holds something
    // else there.
    text[n - 1] = '\0';
    uint16_t k = static_cast<uint16_t>(kind[0] | (kind[1] << 8));
    // A kind no dialog knows belongs to another version of the file.
    if (k > XR_COMPRESS_EXT) return kMsgSettingsDamaged;
    if (AddExclusionRule(k, text, GetU32(subtree) != 0 ? 1 : 0) != 0) return kMsgSettingsOutOfMemory;
  }
}

}  // namespace

std::string ExclusionSettingsPath() {
  char module[kMaxPath] = {};
  GetModuleFileName(module, sizeof module);
  std::string path = module;
  const char* dot = FindLastChar(module, '.');
  // "C:\APP\TOOL.EXE" becomes "C:\APP\TOOL" here and "C:\APP\TOOL.dat" below.
  if (dot != nullptr) path.resize(static_cast<size_t>(dot - module));
  path += ".dat";
  return path;
}

void LoadExclusionSettings(Window owner) {
  std::string path = ExclusionSettingsPath();
  FileHandle f = FileOpen(path.c_str(), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, 0);
  if (!IsOpenFile(f)) return;
  // The old rules go only after the file has opened, so a missing file leaves them alone and a
  // repeated load does not add them twice.
  FreeExclusionRules();
  MessageId message = ReadRules(f);
  FileClose(f);
  if (message != kMsgNone) ShowError(owner, message);
}

bool SaveExclusionSettings(Window owner) {
  std::string path = ExclusionSettingsPath();
  std::vector<uint8_t> bytes;
  Put32(bytes, static_cast<uint32_t>(CompressSizeUpper));
  Put32(bytes, static_cast<uint32_t>(CompressSizeLower));
  for (const ExclusionRule& r : ExclusionRuleList.rules) {
    bytes.push_back(static_cast<uint8_t>(r.kind));
    bytes.push_back(static_cast<uint8_t>(r.kind >> 8));
    Put32(bytes, r.subtree);
    // The length counts the NUL: ".log" is written as 5, followed by 5 bytes.
    Put32(bytes, static_cast<uint32_t>(r.text.size() + 1));
    bytes.insert(bytes.end(), r.text.begin(), r.text.end());
    bytes.push_back(0);
  }

  const ReplaceResult r = WriteFileReplacing(path.c_str(), [&bytes](FileHandle f) {
    return FileWriteAll(f, bytes.data(), static_cast<uint32_t>(bytes.size()));
  });
  if (r != ReplaceResult::kDone) {
    ShowError(owner, r == ReplaceResult::kWriteFailed ? kMsgSettingsSaveFailed : kMsgSettingsCannotOpen);
    return false;
  }
  msgbox(owner, msg(kMsgSettingsSaved), kBoxTitle, MB_ICONINFORMATION);
  return true;
}
