/*
 * Decides in two steps whether a path is a save-set volume. The path is made absolute and split
 * into folder, stem and number, and a name of another shape is turned down at once. A match with
 * the given set's folder and base name is enough without touching the file; otherwise the header
 * of the file on disk decides, which also finds volumes of other sets.
 */
#include "savesets/volume_name.h"

#include <cstdint>
#include <string>

#include "platform/code_page.h"
#include "platform/file.h"
#include "platform/path.h"
#include "platform/types.h"

namespace {

// The full path's folder (with its backslash) and file name; false when
// the path has no file name.
bool SplitFullPath(const char* path, std::string* folder, std::string* name) {
  char full[kMaxPath * 4];
  const uint32_t n = GetFullPathName(path, sizeof full, full, nullptr);
  // GetFullPathName returns the size it needs when the buffer is too small, so a result at or
  // above the size means no path was stored.
  if (n == 0 || n >= sizeof full) return false;
  const char* slash = FindLastChar(full, '\\');
  if (slash == nullptr || slash[1] == '\0') return false;
  folder->assign(full, static_cast<size_t>(slash - full) + 1);
  *name = slash + 1;
  return true;
}

// NAME.nnn: the stem before the last dot and the number after it, which
// must be three digits or more.
bool SplitVolumeName(const std::string& name, std::string* stem, uint32_t* number) {
  const char* dot = FindLastChar(name.c_str(), '.');
  if (dot == nullptr || dot == name.c_str()) return false;
  size_t digits = 0;
  uint32_t value = 0;
  for (const char* p = dot + 1; *p != '\0'; ++p, ++digits) {
    if (*p < '0' || *p > '9') return false;
    // Stops growing above 100000, so long digit strings cannot overflow: 1234567 stays at 123456.
    // The header number has 16 bits, so such a value never matches it.
    value = value > 100000 ? value : value * 10 + static_cast<uint32_t>(*p - '0');
  }
  if (digits < 3) return false;
  stem->assign(name.c_str(), static_cast<size_t>(dot - name.c_str()));
  *number = value;
  return true;
}

bool HasVolumeHeader(const char* path, uint32_t number) {
  const FileHandle f = FileOpen(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING, 0);
  if (!IsOpenFile(f)) return false;
  uint8_t head[4];
  const int32_t n = FileRead(f, head, sizeof head);
  FileClose(f);
  return n == static_cast<int32_t>(sizeof head) && head[1] == 0x02 &&
         static_cast<uint32_t>(head[2] | head[3] << 8) == number;
}

}  // namespace

bool NamesSaveSetVolume(const char* path, const char* saveSetName) {
  std::string folder, name, stem;
  uint32_t number = 0;
  if (path == nullptr || !SplitFullPath(path, &folder, &name) || !SplitVolumeName(name, &stem, &number))
    return false;
  // The set name carries no number, so its whole file name is compared with the stem: SET for
  // SET.001.
  std::string setFolder, setBase;
  if (saveSetName != nullptr && saveSetName[0] != '\0' && SplitFullPath(saveSetName, &setFolder, &setBase) &&
      CompareNoCase(stem.c_str(), setBase.c_str()) == 0 &&
      (CompareNoCase(folder.c_str(), setFolder.c_str()) == 0 ||
       IsSameDirectory(folder.c_str(), setFolder.c_str())))
    return true;
  return HasVolumeHeader((folder + name).c_str(), number);
}
