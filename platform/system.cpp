/*
 * Works out where the settings live from the environment and answers the Windows-style path
 * queries from that folder, while the remaining functions ask the kernel or the C library about
 * privileges, memory and processors. Both path functions and start-up go through
 * SettingsFolderHost, so each call reads the environment afresh and creates the folder if it is a
 * new one. The only state kept here is the last folder created, under a mutex.
 */
#include "platform/system.h"

#include <malloc.h>
#include <sched.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/attributes.h"
#include "platform/code_page.h"
#include "platform/drives.h"
#include "platform/host_path.h"
#include "platform/ini_file.h"
#include "platform/path.h"
#include "platform/types.h"

namespace {

std::mutex g_mutex;
std::string g_createdFolder;

// An empty variable counts as unset. TALLYBOX_HOME may be relative, but XDG_CONFIG_HOME and HOME
// are used only when absolute; with none of them usable the folder is relative to the current
// directory.
std::string ChooseFolder() {
  const char* home = getenv("TALLYBOX_HOME");
  if (home != nullptr && *home != '\0') return NormalHostPath(home);
  const char* xdg = getenv("XDG_CONFIG_HOME");
  if (xdg != nullptr && *xdg == '/') return NormalHostPath(std::string(xdg) + "/tallybox");
  const char* user = getenv("HOME");
  if (user != nullptr && *user == '/') return NormalHostPath(std::string(user) + "/.config/tallybox");
  return NormalHostPath(".tallybox");
}

// Copies all or nothing: 10 characters need a size of 11, and with 10 the result is 0 and out
// stays untouched.
uint32_t CopyOut(const std::string& s, char* out, uint32_t size) {
  if (out == nullptr || size == 0) return 0;
  if (s.size() + 1 > size) return 0;
  memcpy(out, s.c_str(), s.size() + 1);
  return static_cast<uint32_t>(s.size());
}

// Bits of CapEff in /proc/self/status.
uint64_t EffectiveCapabilities() {
  FILE* f = fopen("/proc/self/status", "re");
  if (f == nullptr) return 0;
  char line[256];
  uint64_t caps = 0;
  while (fgets(line, sizeof line, f) != nullptr) {
    if (strncmp(line, "CapEff:", 7) == 0) {
      caps = strtoull(line + 7, nullptr, 16);
      break;
    }
  }
  fclose(f);
  return caps;
}

constexpr int kCapDacOverride = 1;
constexpr int kCapDacReadSearch = 2;
constexpr int kCapFowner = 3;

}  // namespace

std::string SettingsFolderHost() {
  std::string folder = ChooseFolder();
  std::lock_guard<std::mutex> lock(g_mutex);
  // Only the last folder is remembered, so a changed TALLYBOX_HOME gets its folder created on the
  // next call.
  if (folder != g_createdFolder) {
    MakeHostDirectories(folder);
    g_createdFolder = folder;
  }
  return folder;
}

uint32_t GetWindowsDirectory(char* out, uint32_t size) {
  char windows[kMaxPath];
  if (!FromHostPath(SettingsFolderHost(), windows, sizeof windows)) return 0;
  std::string s = windows;
  if (s.size() > 3 && EndsWithBackslash(s.c_str())) s.pop_back();
  return CopyOut(s, out, size);
}

uint32_t GetModuleFileName(char* out, uint32_t size) {
  char dir[kMaxPath];
  if (GetWindowsDirectory(dir, sizeof dir) == 0) return 0;
  std::string s = dir;
  if (!EndsWithBackslash(s.c_str())) s += '\\';
  s += "TLBX32.EXE";
  if (s.size() > kMaxPath - 1) return 0;
  return CopyOut(s, out, size);
}

void PlatformStart() {
  std::string ini = SettingsFolderHost() + "/TLBX32.INI";
  IniFile file;
  file.Load(ini);
  std::string codePage;
  // A missing entry or any number but 65001 gives 932.
  SetCodePage(file.Get("Generic", "CodePage", &codePage) && atoi(codePage.c_str()) == 65001 ? 65001 : 932);
  LoadDriveTableFromIni(ini);
  ResetCurrentDirectories();
  ResetArchiveStateCache();
}

// A mask of 0x2 (bit 1) grants the backup privilege alone; restoring needs bits 1 and 3, 0xA. An
// unreadable status file gives 0 and so no privilege.
bool HoldsPrivilege(const char* name) {
  if (name == nullptr) return false;
  uint64_t caps = EffectiveCapabilities();
  auto has = [&](int bit) { return (caps >> bit) & 1; };
  // CAP_DAC_OVERRIDE reads everything CAP_DAC_READ_SEARCH does, and more.
  if (strcmp(name, "SeBackupPrivilege") == 0) return has(kCapDacReadSearch) || has(kCapDacOverride);
  if (strcmp(name, "SeRestorePrivilege") == 0) return has(kCapDacOverride) && has(kCapFowner);
  return false;
}

void FlushSystemCaches() { sync(); }

void MapLargeBlocksApart() {
#if defined(__GLIBC__)
  static std::once_flag once;
  // Setting the threshold explicitly also stops glibc from raising it by itself as mapped blocks
  // are freed.
  std::call_once(once, [] { mallopt(M_MMAP_THRESHOLD, 1 << 20); });
#endif
}

uint64_t PhysicalMemoryBytes() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  // sysconf gives -1 on failure, hence the tests; both factors are widened before multiplying.
  return pages > 0 && pageSize > 0 ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize) : 0;
}

int UsableProcessorCount() {
  cpu_set_t set;
  CPU_ZERO(&set);
  // The call can fail where the kernel's mask is larger than cpu_set_t; the online count then
  // serves, ignoring affinity.
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int n = CPU_COUNT(&set);
    if (n >= 1) return n;
  }
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online >= 1 ? static_cast<int>(online) : 1;
}
