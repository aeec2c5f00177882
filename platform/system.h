// The settings folder, the module name, privileges, and start-up.
#pragma once
#include <cstdint>
#include <string>

// $TALLYBOX_HOME, else $XDG_CONFIG_HOME/tallybox, else ~/.config/tallybox;
// created on first use. Host path without a trailing slash.
std::string SettingsFolderHost();
// GetWindowsDirectoryA: the settings folder as a Windows path.
uint32_t GetWindowsDirectory(char* out, uint32_t size);
// GetModuleFileNameA: "<settings folder>\TLBX32.EXE".
uint32_t GetModuleFileName(char* out, uint32_t size);

// Reads [Drives] and CodePage of TLBX32.INI in the settings folder. Call
// once before anything else is opened; again after TALLYBOX_HOME changed.
void PlatformStart();

// True when the process holds the capability that stands for the named
// privilege (SeBackupPrivilege: CAP_DAC_READ_SEARCH, or CAP_DAC_OVERRIDE
// which covers it; SeRestorePrivilege: CAP_DAC_OVERRIDE and CAP_FOWNER).
bool HoldsPrivilege(const char* name);

// The cores this process may run on (its affinity mask), at least 1.
int UsableProcessorCount();

// The machine's physical memory in bytes; 0 when it cannot be told.
uint64_t PhysicalMemoryBytes();

// Blocks of 1 MiB and more are mapped each for itself and given back to
// the system when freed, so that buffers freed by worker threads do not
// stay in their heaps: the process's peak memory then follows what is in
// use. Process-wide; called before work spreads over threads.
void MapLargeBlocksApart();

// RegFlushKey stand-in: sync(2).
void FlushSystemCaches();

// Always 0 here.
inline int IsWindows95() { return 0; }
