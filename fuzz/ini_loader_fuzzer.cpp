// The INI reader on any bytes: parsing, lookups and a rewrite never fault,
// and what is written parses back to the same text; the profile-string
// calls and the drive table read the same bytes from a file.
#include "fuzz/fuzz_files.h"
#include "platform/drives.h"
#include "platform/ini_file.h"
#include "platform/profile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  IniFile ini;
  ini.Parse(bytes);
  std::string value;
  for (const std::string& section : ini.Sections())
    for (const std::string& key : ini.Keys(section)) ini.Get(section, key, &value);
  const std::string once = ini.Serialize();
  IniFile again;
  again.Parse(once);
  if (again.Serialize() != once) __builtin_trap();
  ini.Set("Generic", "CodePage", "932");
  ini.DeleteKey("Drives", "C");
  ini.DeleteSection("Log");
  ini.Serialize();

  const std::string path = fuzz::Folder() + "/IN.INI";
  if (!fuzz::WriteHostFile(path, data, size)) return 0;
  const std::string windows = fuzz::WindowsPath(path);
  char out[300];
  GetPrivateProfileString("Generic", "CodePage", "", out, sizeof out, windows.c_str());
  GetPrivateProfileInt("Log", "Enabled", 0, windows.c_str());
  WritePrivateProfileString("Generic", "Key", "value", windows.c_str());
  LoadDriveTableFromIni(path);
  RefusedDriveLines();
  // Back to the default table (Z: is "/") for the next input.
  const std::string empty = fuzz::Folder() + "/EMPTY.INI";
  fuzz::WriteHostFile(empty, nullptr, 0);
  LoadDriveTableFromIni(empty);
  return 0;
}
