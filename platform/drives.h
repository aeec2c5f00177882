// The drive table: drive letters map to host directories. Default Z: = /;
// more drives come from [Drives] of TLBX32.INI: C=/home/me,
// A=/media/me/STICK,removable, B=/srv/vol,size=1457664.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t DRIVE_UNKNOWN = 0;
constexpr uint32_t DRIVE_NO_ROOT_DIR = 1;
constexpr uint32_t DRIVE_REMOVABLE = 2;
constexpr uint32_t DRIVE_FIXED = 3;
constexpr uint32_t DRIVE_REMOTE = 4;
constexpr uint32_t DRIVE_CDROM = 5;

struct Drive {
  char letter;           // 'A'..'Z'
  std::string hostDir;   // without a trailing slash, "/" for the root
  bool removable;
  uint64_t sizeLimit;    // 0: none; else every volume file holds at most this
};

// Replaces the table (Z: = / is kept unless the list names Z itself).
void SetDriveTable(const std::vector<Drive>& drives);
// Reads [Drives] of the given host INI file into the table. A line that
// is not a drive letter with an absolute folder and known options
// ("removable", "size=DIGITS") is left out of the table whole and kept,
// as "KEY=VALUE" in the file's text, for the front end to name.
void LoadDriveTableFromIni(const std::string& hostIniPath);
const std::vector<std::string>& RefusedDriveLines();
const std::vector<Drive>& DriveTable();
const Drive* FindDrive(char letter);

// GetDriveTypeA on "X:\".
uint32_t GetDriveType(const char* root);
// Bitmask of the drives in the table (bit 0 = A:).
uint32_t GetLogicalDrives();
// The drive of the path is in the table and, when removable, its
// directory is a mount point right now.
bool DriveReady(const char* path);
// Free bytes of the file system holding the path's nearest existing
// directory (f_bavail), saturated at 0xFFFFFFFF; with size=N on the drive,
// at most N minus the current size of the file named by path (0 if it
// does not exist).
uint32_t FreeBytesFor(const char* path);
// Best-effort eject of the medium of a removable drive: sync, then the
// eject program started directly. Failures are ignored.
void EjectDrive(char letter);
