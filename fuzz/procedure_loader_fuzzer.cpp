// The procedure file loader on any bytes: a load either fails and keeps
// the procedure in memory, or succeeds and saves back byte for byte (the
// records are kept raw, the bytes after a text's NUL included), but for the
// four bytes without meaning that open each record.
#include "fuzz/fuzz_files.h"
#include "procedures/procedure_file.h"
#include "procedures/recipe.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string in = fuzz::Folder() + "/IN.PRC", out = fuzz::Folder() + "/OUT.PRC";
  if (!fuzz::WriteHostFile(in, data, size)) return 0;
  FreeRecipes();
  QuitAfterProcedure = 7;
  if (LoadProcedure(fuzz::WindowsPath(in).c_str()) != kProcedureOk) {
    if (QuitAfterProcedure != 7) __builtin_trap();
    return 0;
  }
  if (SaveProcedure(fuzz::WindowsPath(out).c_str()) != kProcedureOk) return 0;
  // An empty file keeps the quit flag, so it saves as that flag alone. The
  // first 4 bytes of each record mean nothing and are written as 0.
  std::string expected(reinterpret_cast<const char*>(data), size);
  for (size_t at = 4; at + kRecipeSize <= expected.size(); at += kRecipeSize) expected.replace(at, 4, 4, '\0');
  if (size > 0 && fuzz::ReadHostFile(out) != expected) __builtin_trap();
  FreeRecipes();
  return 0;
}
