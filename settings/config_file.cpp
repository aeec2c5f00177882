/*
 * Moves the settings between their global variables and the INI file. Each public function builds
 * the path anew with ConfigFilePath and gives up when that fails, which for LoadSettings means
 * that the settings keep their current values. The switches are read and written through one
 * table, while the other keys are handled one by one. Window positions, the code page and the
 * drives are written singly and do not pass through the settings variables.
 */
#include "settings/config_file.h"

#include <cstdio>
#include <cstring>

#include "platform/code_page.h"
#include "platform/profile.h"
#include "platform/system.h"
#include "settings/settings.h"

namespace {

const char kIniName[] = "TLBX32.INI";
const char kGeneric[] = "Generic";
const char kDirectory[] = "Directory";
const char kLogfile[] = "Logfile";
const char kLocation[] = "Location";

// Ties an INI key to the variable it fills, so a new switch needs just one more row for both
// loading and saving.
struct Switch {
  const char* key;
  int32_t* value;
};

// In the order they are written.
const Switch kSwitches[] = {
    {"SaveCheckOnExit", &SaveCheckOnExit},
    {"BeepOnMediaExchange", &BeepOnMediaExchange},
    {"IndexListAutoGen", &IndexListAutoGen},
    {"UseSystemMessageBox", &UseSystemMessageBox},
    {"NoExitCheckOnExit", &NoExitCheckOnExit},
    {"CompressSpeed", &CompressSpeed},
    {"MediaEjectOnMediaChange", &MediaEjectOnMediaChange},
};

// The runtime's text-to-integer conversion: blanks, a sign, leading digits.
int32_t TextToInt(const char* s) {
  while (*s == ' ' || *s == '\t') ++s;
  bool negative = false;
  // One sign at most is taken: "+-5" stops at the minus and gives 0.
  if (*s == '-' || *s == '+') negative = *s++ == '-';
  int64_t v = 0;
  for (; *s >= '0' && *s <= '9'; ++s) {
    v = v * 10 + (*s - '0');
    // The cap is one above the largest int32_t so that -2147483648 still comes out exactly; a
    // positive value at the cap is lowered to 2147483647 below.
    if (v > 0x80000000LL) v = 0x80000000LL;  // saturate instead of overflowing
  }
  if (negative) v = -v;
  if (v > 0x7FFFFFFFLL) v = 0x7FFFFFFFLL;
  return static_cast<int32_t>(v);
}

bool ParseLocation(const char* s, int* x, int* y) {
  int a = 0, b = 0;
  // Both numbers must convert before x and y are touched: "100" alone fails, while text after the
  // second number is ignored.
  if (sscanf(s, "%d,%d", &a, &b) != 2) return false;
  *x = a;
  *y = b;
  return true;
}

}  // namespace

bool ConfigFilePath(char* out) {
  char dir[kMaxPath];
  uint32_t n = GetWindowsDirectory(dir, sizeof dir);
  if (n == 0 || n >= sizeof dir) return false;
  const char* sep = (n > 0 && dir[n - 1] == '\\' && FindLastChar(dir, '\\') == dir + n - 1) ? "" : "\\";
  int written = snprintf(out, kMaxPath, "%s%s%s", dir, sep, kIniName);
  // snprintf returns the full length wanted, so kMaxPath or more means the path was cut.
  return written > 0 && written < kMaxPath;
}

void LoadSettings() {
  char ini[kMaxPath];
  if (!ConfigFilePath(ini)) return;
  char value[20];
  for (const Switch& s : kSwitches) {
    GetPrivateProfileString(kGeneric, s.key, "", value, sizeof value, ini);
    *s.value = CompareNoCase(value, "Yes") == 0 ? 1 : 0;
  }
  // Threads: a number as Action is; anything else than 1 to kMaxThreads
  // means every core.
  GetPrivateProfileString(kGeneric, "Threads", "", value, sizeof value, ini);
  Threads = TextToInt(value);
  if (Threads < 0 || Threads > kMaxThreads) Threads = 0;
  GetPrivateProfileString(kGeneric, "Notify", "", value, sizeof value, ini);
  const int32_t notify = NotifyChoiceOfText(value);
  // NotifyChoiceOfText gives -1 for unknown or missing text, which must not reach Notify.
  Notify = notify < 0 ? kNotifyFailures : notify;
  GetPrivateProfileString(kDirectory, "Procedure", "", ProcedureDirectory, kMaxPath, ini);
  GetPrivateProfileString(kDirectory, "IndexList", "", IndexListDirectory, kMaxPath, ini);
  GetPrivateProfileString(kLogfile, "Action", "", value, sizeof value, ini);
  LogAction = TextToInt(value);
  GetPrivateProfileString(kLogfile, "AutoPath", "", LogAutoPath, kMaxPath - 1, ini);
  GetPrivateProfileString(kLogfile, "LogName", "", LogName, kMaxPath - 1, ini);
}

bool SaveSettings() {
  char ini[kMaxPath];
  if (!ConfigFilePath(ini)) return false;
  // The &= operator does not short-circuit, so the remaining keys are still written after one has
  // failed.
  bool ok = true;
  for (const Switch& s : kSwitches)
    ok &= WritePrivateProfileString(kGeneric, s.key, *s.value ? "Yes" : "No", ini);
  ok &= WritePrivateProfileString(kDirectory, "Procedure", ProcedureDirectory, ini);
  ok &= WritePrivateProfileString(kDirectory, "IndexList", IndexListDirectory, ini);
  // Any other value than 0, 1 and 2 (only an edited file holds one) is
  // written back as it was read: the log treats it as automatic.
  char action[16];
  snprintf(action, sizeof action, "%d", static_cast<int>(LogAction));
  ok &= WritePrivateProfileString(kLogfile, "Action", action, ini);
  ok &= WritePrivateProfileString(kLogfile, "AutoPath", LogAutoPath, ini);
  ok &= WritePrivateProfileString(kLogfile, "LogName", LogName, ini);
  return ok;
}

bool LoadLocationValue(const char* key, int* x, int* y) {
  char ini[kMaxPath];
  if (!ConfigFilePath(ini)) return false;
  char value[128];
  GetPrivateProfileString(kLocation, key, "", value, sizeof value, ini);
  if (value[0] == '\0') return false;
  return ParseLocation(value, x, y);
}

bool SaveLocationValue(const char* key, int x, int y) {
  char ini[kMaxPath];
  if (!ConfigFilePath(ini)) return false;
  // Two int values of 11 characters each, the comma and the NUL take 24 bytes at most.
  char value[32];
  snprintf(value, sizeof value, "%d,%d", x, y);
  return WritePrivateProfileString(kLocation, key, value, ini);
}

bool SaveCodePageSetting(int codePage) {
  char ini[kMaxPath];
  if (!ConfigFilePath(ini)) return false;
  // Every number other than 65001 is stored as 932.
  return WritePrivateProfileString(kGeneric, "CodePage", codePage == 65001 ? "65001" : "932", ini);
}

bool SaveDriveSetting(char letter, const char* value) {
  char ini[kMaxPath];
  if (!ConfigFilePath(ini)) return false;
  // Folded to upper case before the range check, so 'd' (100) becomes 'D' (68) and both write the
  // same key.
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 32);
  if (letter < 'A' || letter > 'Z') return false;
  char key[2] = {letter, '\0'};
  return WritePrivateProfileString("Drives", key, value, ini);
}
