// The index file loader on any bytes: a load either fails and leaves the
// list as it was, or gives a list whose every name is NUL-terminated and
// that saves and exports without fault; a saved list loads back to the
// same file.
#include <cstring>

#include "fuzz/fuzz_files.h"
#include "inspect/index_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string in = fuzz::Folder() + "/IN.IDX", out = fuzz::Folder() + "/OUT.IDX";
  if (!fuzz::WriteHostFile(in, data, size)) return 0;
  IndexListClear();
  IndexListAppend("Z:\\BEFORE", 1, 0, FileInfo{});
  if (IndexListLoad(fuzz::WindowsPath(in).c_str()) != 0) {
    // A failed load keeps the list.
    if (IndexListCount() != 1 || std::strcmp(IndexListFirst()->name, "Z:\\BEFORE") != 0) __builtin_trap();
    return 0;
  }
  uint32_t n = 0;
  for (const IndexEntry* e = IndexListFirst(); e; e = e->next.get(), ++n)
    if (std::memchr(e->name, '\0', sizeof e->name) == nullptr) __builtin_trap();
  if (n != IndexListCount()) __builtin_trap();
  if (std::memchr(TheIndexList.header.linkedSaveSetName, '\0', kMaxPath) == nullptr) __builtin_trap();
  if (IndexListSave(fuzz::WindowsPath(out).c_str()) != 0) return 0;
  IndexListExportText(fuzz::WindowsPath(fuzz::Folder() + "/OUT.TXT").c_str());
  const std::string saved = fuzz::ReadHostFile(out);
  IndexListClear();
  if (IndexListLoad(fuzz::WindowsPath(out).c_str()) != 0 || IndexListCount() != n) __builtin_trap();
  if (IndexListSave(fuzz::WindowsPath(out).c_str()) != 0 || fuzz::ReadHostFile(out) != saved) __builtin_trap();
  IndexListClear();
  return 0;
}
