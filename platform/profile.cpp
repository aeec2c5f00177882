/*
 * Answers profile queries by loading the INI file for each call and copying the result into the
 * caller's buffer, cut to size. A file name that has no host path reads as an empty file, so the
 * caller gets the default, while a write to it fails. Integer reads go through the string reader,
 * and changes travel as a small record through a callback to UpdateIniFile.
 */
#include "platform/profile.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/code_page.h"
#include "platform/ini_file.h"
#include "platform/path.h"
#include "platform/system.h"

namespace {

// A bare file name lives in the Windows directory, as on Windows.
bool HostIniPath(const char* file, std::string* host) {
  if (file == nullptr || *file == '\0') return false;
  // Only a name without separator or drive colon goes to the settings folder: "A.INI" does, while
  // "C:A.INI" and "\A.INI" go through the drive table.
  if (FindLastChar(file, '\\') == nullptr && FindLastChar(file, '/') == nullptr &&
      !(file[0] != '\0' && file[1] == ':')) {
    std::string name;
    if (!AnsiToHost(file, &name)) return false;
    *host = SettingsFolderHost() + "/" + name;
    return true;
  }
  return ToHostPath(file, host);
}

uint32_t CopyValue(const std::string& value, char* out, uint32_t size) {
  if (out == nullptr || size == 0) return 0;
  // The value ends at its first NUL even when the string holds more, so the returned length agrees
  // with strlen(out).
  size_t n = strnlen(value.c_str(), value.size());
  if (n > size - 1) n = size - 1;
  memcpy(out, value.data(), n);
  out[n] = '\0';
  return static_cast<uint32_t>(n);
}

// Names each followed by NUL, the whole list by a second NUL; truncated
// lists end with two NULs and report size - 2.
uint32_t CopyList(const std::vector<std::string>& names, char* out, uint32_t size) {
  if (out == nullptr || size == 0) return 0;
  if (size == 1) {
    out[0] = '\0';
    return 0;
  }
  uint32_t at = 0;
  for (const std::string& name : names) {
    size_t n = strnlen(name.c_str(), name.size());
    if (at + n + 1 > size - 1) {
      uint32_t room = size - 2 - at;
      memcpy(out + at, name.data(), room);
      out[size - 2] = '\0';
      out[size - 1] = '\0';
      return size - 2;
    }
    memcpy(out + at, name.data(), n);
    at += static_cast<uint32_t>(n);
    out[at++] = '\0';
  }
  out[at] = '\0';
  // An empty list still needs two NULs, so that a caller looking for the double NUL stops at once.
  if (at == 0 && size > 1) out[1] = '\0';
  return at;
}

struct Change {
  const char* section;
  const char* key;
  const char* value;
};

void ApplyChange(IniFile& ini, const void* context) {
  const Change* c = static_cast<const Change*>(context);
  // The key is tested first: a null key deletes the section whatever value holds.
  if (c->key == nullptr)
    ini.DeleteSection(c->section);
  else if (c->value == nullptr)
    ini.DeleteKey(c->section, c->key);
  else
    ini.Set(c->section, c->key, c->value);
}

}  // namespace

uint32_t GetPrivateProfileString(const char* section, const char* key, const char* def, char* out,
                                 uint32_t size, const char* file) {
  std::string host;
  IniFile ini;
  if (HostIniPath(file, &host)) ini.Load(host);
  if (section == nullptr) return CopyList(ini.Sections(), out, size);
  if (key == nullptr) return CopyList(ini.Keys(section), out, size);
  std::string value;
  if (ini.Get(section, key, &value)) return CopyValue(value, out, size);
  // Trailing spaces are cut from the default only; a stored value is copied as Get returned it.
  std::string fallback = def != nullptr ? def : "";
  while (!fallback.empty() && fallback.back() == ' ') fallback.pop_back();
  return CopyValue(fallback, out, size);
}

int GetPrivateProfileInt(const char* section, const char* key, int def, const char* file) {
  char value[64];
  if (section == nullptr || key == nullptr) return def;
  // The empty default turns a missing key into an empty string, which fails the digit test below
  // and so yields def.
  GetPrivateProfileString(section, key, "", value, sizeof value, file);
  const char* p = value;
  bool negative = false;
  if (*p == '-') {
    negative = true;
    ++p;
  }
  if (*p < '0' || *p > '9') return def;
  int64_t n = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    n = n * 10 + (*p - '0');
    // Past INT_MAX the running value is pinned to 0x80000000, so further digits cannot overflow 64
    // bits. "-9999999999" thus ends as -2147483648, and the same digits without the sign are cut
    // to 2147483647.
    if (n > 0x7FFFFFFF) n = 0x80000000ll;
  }
  n = negative ? -n : n;
  if (n > 0x7FFFFFFF) n = 0x7FFFFFFF;
  if (n < -0x7FFFFFFF - 1) n = -0x7FFFFFFF - 1;
  return static_cast<int>(n);
}

bool WritePrivateProfileString(const char* section, const char* key, const char* value, const char* file) {
  std::string host;
  if (section == nullptr || !HostIniPath(file, &host)) return false;
  struct stat st;
  if ((key == nullptr || value == nullptr) && stat(host.c_str(), &st) != 0) return true;  // nothing to delete
  Change change{section, key, value};
  return UpdateIniFile(host, ApplyChange, &change);
}
