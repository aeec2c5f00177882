// TLBX32.INI in the Windows directory (the settings folder): the settings
// of settings/settings.h in [Generic], [Directory] and [Logfile], window
// positions in [Location], and the platform's CodePage and [Drives].
#pragma once
#include <cstdint>

// The INI file's Windows path into out (260 bytes); false when too long.
bool ConfigFilePath(char* out);

// Reads every key of Generic, Directory and Logfile into the settings. A
// switch is on exactly when its value is "Yes" in any case; Action takes
// the leading digits of its value (0 when there are none); missing keys
// give 0 and empty paths. Threads takes its leading digits too; a value
// outside 0 to kMaxThreads reads as 0 (every core). Notify reads as
// NotifyChoiceOfText, failures for any other text.
void LoadSettings();
// Writes the twelve keys in their fixed order (Threads and Notify, which
// no dialog changes, stay in the file as they are): switches as "Yes"/"No",
// Action as its number (a value outside 0 to 2 as read), paths as they are. False
// when a write failed (the settings in memory stay in force).
bool SaveSettings();

// [Location]: a window's top-left corner as "%d,%d". Load gives false,
// leaving x and y alone, when the key is missing or does not hold two
// integers.
bool LoadLocationValue(const char* key, int* x, int* y);
bool SaveLocationValue(const char* key, int x, int y);

// CodePage in [Generic] and one drive of [Drives] ("/host/dir" with
// ",removable" and ",size=N" as wanted; null removes the drive). They take
// effect at the next PlatformStart.
bool SaveCodePageSetting(int codePage);
bool SaveDriveSetting(char letter, const char* value);
