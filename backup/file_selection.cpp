/*
 * Builds the list of directories and files that a backup job takes from its source tree.
 * SelectFiles expands the source path, makes its drive current and runs a Selection, which walks
 * the tree depth first with its own stack instead of recursion. Each directory gets an entry of
 * its own, then its listing is split between NoteSubdirectory, which queues further directories,
 * and ConsiderFile, which filters files. What the job's filters reject is left out without a name,
 * while wanted items that cannot be taken go to notTaken with a reason. The job and the list are
 * held by reference and must outlive the walk.
 */
#include "backup/file_selection.h"

#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "backup/date_range.h"
#include "backup/exclusion_rules.h"
#include "platform/attributes.h"
#include "platform/code_page.h"
#include "platform/file_time.h"
#include "platform/find_file.h"
#include "platform/path.h"
#include "platform/system.h"

SelectedFiles SelectedFileList;

namespace {

constexpr size_t kMaxPathBytes = kMaxPath - 1;
// Directories below the source that are still listed for subdirectories;
// those found one level deeper are selected from but not entered.
constexpr int kDeepestListedLevel = 32;

// Compared without regard to case against what FileExtension returns, so each needs its dot.
const char* const kArchiveExtensions[] = {".LZH", ".ZIP", ".ARC", ".LZS", ".PAK",
                                          ".ZOO", ".JPG", ".GIF", ".UUE"};

// GetWindowsDirectoryA with a trailing backslash.
std::string WindowsDirectory() {
  char buffer[kMaxPath] = {};
  GetWindowsDirectory(buffer, sizeof buffer);
  std::string dir = buffer;
  const char* last = FindLastChar(dir.c_str(), '\\');
  // FindLastChar is used because the last byte may be the 0x5C trail byte of a double-byte
  // character, which is no separator.
  if (last == nullptr || last != dir.c_str() + dir.size() - 1) dir += '\\';
  return dir;
}

// What the exclusions say about one directory, worked out once for all
// of its files.
struct DirectoryExclusions {
  bool driveRoot;
  bool windowsDirectory;
  bool savePath;
  bool compressPath;
};

DirectoryExclusions ExclusionsFor(const char* directoryPath, const std::string& windowsDirectory) {
  DirectoryExclusions d;
  // True for "C:\" and false for "C:\X\". The test for an empty path keeps directoryPath + 1 from
  // pointing past the NUL.
  d.driveRoot = directoryPath[0] != '\0' && std::strcmp(directoryPath + 1, ":\\") == 0;
  d.windowsDirectory = EqualNoCase(directoryPath, windowsDirectory.c_str());
  d.savePath = SavePathExcluded(directoryPath);
  d.compressPath = CompressPathExcluded(directoryPath);
  return d;
}

bool SaveExcluded(const DirectoryExclusions& d, const char* name) {
  // The two swap files are left out only in the directory they belong to; a "pagefile.sys" in a
  // subdirectory is treated like any other file.
  if (d.driveRoot && EqualNoCase(name, "pagefile.sys")) return true;
  if (d.windowsDirectory && EqualNoCase(name, "win386.swp")) return true;
  return d.savePath || SaveExtExcluded(name);
}

// Gives 1 when the file is to be stored uncompressed, which ConsiderFile puts in storeOnly. The
// size bounds CompressSizeUpper and CompressSizeLower play no part here.
uint32_t CompressExcluded(const DirectoryExclusions& d, const BackupJob& job, const char* name) {
  if (job.flags & BJ_ARCHIVES_STORED) {
    const char* ext = FileExtension(name);
    if (ext != nullptr) {
      for (const char* archive : kArchiveExtensions) {
        if (EqualNoCase(ext, archive)) return 1;
      }
    }
  }
  return (d.compressPath || CompressExtExcluded(name)) ? 1 : 0;
}

bool AttributesPass(uint32_t flags, uint32_t attributes) {
  if ((flags & BJ_NO_SYSTEM) && (attributes & FILE_ATTRIBUTE_SYSTEM)) return false;
  if ((flags & BJ_NO_HIDDEN) && (attributes & FILE_ATTRIBUTE_HIDDEN)) return false;
  if ((flags & BJ_NO_READONLY) && (attributes & FILE_ATTRIBUTE_READONLY)) return false;
  return true;
}

NotTakenReason ReasonFor(NotTaken n) {
  switch (n) {
    case NotTaken::kNameNotRepresentable: return NotTakenReason::kNotRepresentable;
    case NotTaken::kDirectoryLink: return NotTakenReason::kDirectoryLink;
    case NotTaken::kFileLink: return NotTakenReason::kFileLink;
    // Also takes in kNone, so callers must rule that out first, as both do.
    default: return NotTakenReason::kNotRegularFile;
  }
}

// The folder and file name of the save set's volumes ("D:\SETS\" and
// "NAME"), for leaving them out of the selection; empty when the name does
// not expand.
struct VolumeNames {
  std::string directory;
  std::string baseName;
};

VolumeNames VolumeNamesOf(const char* saveSetName) {
  VolumeNames v;
  char full[kMaxPath] = {};
  const size_t length = strnlen(saveSetName, kMaxPath - 1);
  const std::string name(saveSetName, length);
  // A relative name expands against the current directory, so the result depends on when this is
  // called.
  const uint32_t n = GetFullPathName(name.c_str(), sizeof full, full, nullptr);
  if (n == 0 || n >= sizeof full) return v;
  const char* slash = FindLastChar(full, '\\');
  // A name ending in a backslash gives a folder but no file name; v stays empty and IsVolumeName
  // then matches nothing.
  if (slash == nullptr || slash[1] == '\0') return v;
  v.directory.assign(full, static_cast<size_t>(slash - full) + 1);
  v.baseName = slash + 1;
  return v;
}

// NAME.nnn: the base name, a dot and three or more digits.
bool IsVolumeName(const VolumeNames& v, const std::string& directory, const char* name) {
  if (v.baseName.empty() || !EqualNoCase(directory.c_str(), v.directory.c_str())) return false;
  const size_t base = v.baseName.size();
  // The length test comes first so that name[base] is inside the name. With "NAME" at least 8
  // bytes are needed: "NAME.001" and "NAME.1000" go on, "NAME.01" fails.
  if (std::strlen(name) < base + 4 || name[base] != '.') return false;
  if (!EqualNoCase(std::string(name, base).c_str(), v.baseName.c_str())) return false;
  for (const char* p = name + base + 1; *p; ++p) {
    if (*p < '0' || *p > '9') return false;
  }
  return true;
}

struct PendingDirectory {
  std::string path;  // full path with its trailing backslash
  int depth;         // 0 for the source directory
  // The directory it was listed in and its host name there: it is opened
  // through them, so neither the full path is walked again nor a link put
  // in its place followed. Null for the source directory.
  std::shared_ptr<OpenDirectory> parent;
  std::string hostName;
};

class Selection {
 public:
  // The date range is resolved once from now, so a walk running past midnight still judges each
  // file by the same range.
  Selection(SelectedFiles& list, const BackupJob& job, time_t now, std::string windowsDirectory,
            VolumeNames volumes)
      : list_(list),
        job_(job),
        range_(ResolveDateRange(job, now)),
        windowsDirectory_(std::move(windowsDirectory)),
        volumes_(std::move(volumes)) {
    size_t n = strnlen(job.fileMask, kMaxPath - 1);
    mask_.assign(job.fileMask, n);
    // Names are matched here, so each directory is read once for both its
    // files and its subdirectories. A mask naming another directory
    // ("SUB\*.TXT") matches no name: listing it would put that
    // directory's files under this directory's path.
    if (FindLastChar(mask_.c_str(), '\\') != nullptr ||
        mask_.find_first_of("/:") != std::string::npos) {
      // With an empty mask no file is considered, yet directories are still walked and entered in
      // the list.
      mask_.clear();
    }
  }

  // Walks the tree below root (with its trailing backslash). Returns the
  // result SelectFiles gives.
  int32_t Run(const std::string& root) {
    bool recurse = (job_.flags & BJ_DIRSCAN) != 0;
    std::vector<PendingDirectory> stack;
    stack.push_back({root, 0, nullptr, {}});
    std::vector<PendingDirectory> subdirectories;
    while (!stack.empty()) {
      // Moved out before the pop, which destroys the stack's element.
      PendingDirectory d = std::move(stack.back());
      stack.pop_back();
      // A directory at depth 32 still queues its children. Those at depth 33 have their files
      // selected, but their own subdirectories are recorded as kTooDeep.
      bool listSubdirectories = recurse && d.depth <= kDeepestListedLevel;
      // Below the deepest level walked, each subdirectory is named.
      const bool tooDeep = recurse && !listSubdirectories;
      subdirectories.clear();
      // SelectFiles returns failure_ when memory runs out: -1 while this directory's entries are
      // being built, 0 while subdirectories are being noted or queued.
      failure_ = -1;
      AddDirectoryEntry(d.path);
      ScanDirectory(d, listSubdirectories ? &subdirectories : nullptr, tooDeep);
      failure_ = 0;
      // Pushed in reverse so that the first one listed is popped first. For A and B, B is pushed
      // before A, and all of A's subtree is walked before B.
      for (size_t i = subdirectories.size(); i-- > 0;) stack.push_back(std::move(subdirectories[i]));
    }
    // The source directory counts too, so a completed walk gives at least 1 even when nothing in
    // it could be listed.
    return directories_ + files_;
  }

  int32_t failure() const { return failure_; }
  int32_t directories() const { return directories_; }
  int32_t files() const { return files_; }

 private:
  void AddDirectoryEntry(const std::string& path) {
    SelectedFile& e = list_.entries.emplace_back();
    e.isDirectory = 1;
    // Drops the trailing backslash, so the root "C:\" is entered as "C:".
    e.path.assign(path, 0, path.size() - 1);
    ++directories_;
  }

  void RecordNotTaken(std::string path, NotTakenReason reason, uint32_t isDirectory,
                      std::string hostPath = {}) {
    list_.notTaken.push_back({std::move(path), reason, isDirectory, std::move(hostPath)});
  }

  // The entry's path with its host name, when its name in the code page
  // stands for another (lossy); empty otherwise.
  static std::string HostPathIfLossy(const std::string& dir, const FindData& fd, const char* hostName) {
    if (fd.notTaken != NotTaken::kNameNotRepresentable || hostName == nullptr) return {};
    return AnsiToUtf8Lossy(dir) + hostName;
  }

  void ScanDirectory(const PendingDirectory& d, std::vector<PendingDirectory>* subdirectories, bool tooDeep) {
    const std::string& dir = d.path;
    DirectoryExclusions exclusions = ExclusionsFor(dir.c_str(), windowsDirectory_);
    DirectoryListing listing;
    FindData fd;
    if (!listing.FirstIn(d.parent, d.hostName.c_str(), (dir + "*").c_str(), &fd)) {
      // A first lookup that fails for another cause is not recorded; the directory keeps its entry
      // and simply adds no files.
      if (listing.Unreadable()) RecordNotTaken(dir.substr(0, dir.size() - 1), NotTakenReason::kUnlistable, 1);
      return;
    }
    do {
      if (fd.attributes & FILE_ATTRIBUTE_DIRECTORY) {
        // When the job does not ask for recursion neither condition holds, and subdirectories are
        // passed over without a record.
        if (subdirectories || tooDeep) NoteSubdirectory(d, listing, fd, subdirectories);
      } else if (!mask_.empty() && WildcardMatch(mask_.c_str(), fd.name)) {
        ConsiderFile(dir, exclusions, fd, listing.HostName());
      }
    } while (listing.Next(&fd));
  }

  // subdirectories null: the directory lies below the deepest level walked.
  void NoteSubdirectory(const PendingDirectory& d, const DirectoryListing& listing, const FindData& fd,
                        std::vector<PendingDirectory>* subdirectories) {
    const std::string& dir = d.path;
    int32_t saved = failure_;
    // Held at 0 until the end of this method, where the old value is put back for the rest of the
    // listing. An exception on the way skips that, so SelectFiles sees the 0.
    failure_ = 0;
    std::string path = dir + fd.name;
    if (fd.name[0] == '.') {
      // The dot test comes before the others, so a dot name that is also lossy gets this reason
      // and still carries its host path.
      RecordNotTaken(std::move(path), NotTakenReason::kDotDirectory, 1,
                     HostPathIfLossy(dir, fd, listing.HostName()));
    } else if (fd.notTaken != NotTaken::kNone) {
      RecordNotTaken(std::move(path), ReasonFor(fd.notTaken), 1, HostPathIfLossy(dir, fd, listing.HostName()));
    } else if (path.size() + 1 > kMaxPathBytes) {
      // The extra byte is for the backslash appended below: with a limit of 259, a path of 258
      // bytes is queued and one of 259 is recorded.
      RecordNotTaken(std::move(path), NotTakenReason::kPathTooLong, 1);
    } else if (subdirectories == nullptr) {
      RecordNotTaken(std::move(path), NotTakenReason::kTooDeep, 1);
    } else {
      path += '\\';
      // The child shares its parent's open directory, which therefore lives until the last child
      // queued from it has been scanned.
      subdirectories->push_back({std::move(path), d.depth + 1, listing.Directory(), listing.HostName()});
    }
    failure_ = saved;
  }

  // The job's own filters run first and the obstacles after them, so notTaken names only files
  // that the job would otherwise have saved.
  void ConsiderFile(const std::string& dir, const DirectoryExclusions& exclusions,
                    const FindData& fd, const char* hostName) {
    // Starts as the unconverted time, so there is a defined value should the conversion leave
    // local untouched.
    FileTime local = fd.lastWriteTime;
    FileTimeToLocalFileTime(fd.lastWriteTime, &local);
    uint16_t dosDate = 0;
    uint16_t dosTime = 0;
    FileTimeToDosDateTime(local, &dosDate, &dosTime);
    // Only the local calendar date counts; the time of day is not compared.
    if (!DatePasses(range_, DosDateKey(dosDate))) return;
    if (!AttributesPass(job_.flags, fd.attributes)) return;
    if (SaveExcluded(exclusions, fd.name)) return;
    // Windows sets the archive attribute when a file is changed, so a clear one means unchanged.
    // Such files are counted only after passing the date, attribute and exclusion tests.
    if ((job_.flags & BJ_DIFFERENTIAL) && !(fd.attributes & FILE_ATTRIBUTE_ARCHIVE)) {
      ++list_.unchangedFiles;
      return;
    }

    size_t nameLength = strnlen(fd.name, kMaxPath);
    if (fd.notTaken != NotTaken::kNone) {
      RecordNotTaken(dir + fd.name, ReasonFor(fd.notTaken), 0, HostPathIfLossy(dir, fd, hostName));
      return;
    }
    // dir already includes its backslash, so the sum is the length of the whole path.
    if (dir.size() + nameLength > kMaxPathBytes) {
      RecordNotTaken(dir + fd.name, NotTakenReason::kPathTooLong, 0);
      return;
    }
    // A non-zero high half means 4 GiB or more, and the entry's size is filled from the low half
    // alone.
    if (fd.sizeHigh != 0) {
      RecordNotTaken(dir + fd.name, NotTakenReason::kTooLarge, 0);
      return;
    }
    // A backup that stored its own volumes would grow with every run.
    if (IsVolumeName(volumes_, dir, fd.name)) {
      RecordNotTaken(dir + fd.name, NotTakenReason::kOwnVolume, 0);
      return;
    }
    // The entry joins the list before it is filled. If the path allocation below throws,
    // SelectFiles discards the whole list, so no half-filled entry is left.
    SelectedFile& e = list_.entries.emplace_back();
    e.isDirectory = 0;
    e.storeOnly = CompressExcluded(exclusions, job_, fd.name);
    e.size = fd.sizeLow;
    e.storedSize = 0;
    e.attributes = fd.attributes;
    e.dosTime = dosTime;
    e.dosDate = dosDate;
    e.creationTime = fd.creationTime;
    e.lastAccessTime = fd.lastAccessTime;
    e.lastWriteTime = fd.lastWriteTime;
    // Reserved at full length so that the two steps below need no second allocation.
    e.path.reserve(dir.size() + nameLength);
    e.path.assign(dir);
    e.path.append(fd.name, nameLength);
    ++files_;
  }

  SelectedFiles& list_;
  const BackupJob& job_;
  DateRange range_;
  std::string windowsDirectory_;
  VolumeNames volumes_;
  std::string mask_;
  // The starting value covers the push of the source directory in Run, before the loop sets it.
  int32_t failure_ = -1;
  int32_t directories_ = 0;
  int32_t files_ = 0;
};

// Makes the drive of path current for the walk and the previous drive
// current again afterwards.
class CurrentDriveSwitch {
 public:
  explicit CurrentDriveSwitch(char drive) {
    char current[kMaxPath] = {};
    // Only a current directory of the form "X:..." is remembered. With a network path previous_
    // stays 0 and the destructor changes nothing.
    if (GetCurrentDirectory(sizeof current, current) != 0 && current[1] == ':') {
      previous_ = current[0];
    }
    const char target[3] = {drive, ':', '\0'};
    SetCurrentDirectory(target);
  }
  ~CurrentDriveSwitch() {
    if (previous_ == 0) return;
    // In Windows "D:" without a backslash means the current directory of drive D, not its root.
    const char target[3] = {previous_, ':', '\0'};
    SetCurrentDirectory(target);
  }
  // A copy would switch the drive back a second time when destroyed.
  CurrentDriveSwitch(const CurrentDriveSwitch&) = delete;
  CurrentDriveSwitch& operator=(const CurrentDriveSwitch&) = delete;

 private:
  char previous_ = 0;
};

}  // namespace

// Entries are appended and the list is not emptied first; the result and both counts cover this
// walk alone. A path that does not expand, or is too long, gives 0.
int32_t SelectFiles(SelectedFiles& list, const BackupJob& job, int32_t* directoryCount,
                    int32_t* fileCount) {
  // Cleared up front so that every early return, including the one for exhausted memory, leaves
  // them at 0.
  if (directoryCount) *directoryCount = 0;
  if (fileCount) *fileCount = 0;

  char source[kMaxPath];
  size_t sourceLength = strnlen(job.sourcePath, kMaxPath - 1);
  std::memcpy(source, job.sourcePath, sourceLength);
  source[sourceLength] = '\0';
  char rootBuffer[kMaxPath] = {};
  uint32_t n = GetFullPathName(source, sizeof rootBuffer, rootBuffer, nullptr);
  if (n == 0) return 0;
  // When the expanded path does not fit, n is the size needed and the buffer is unusable; the path
  // as given then serves only to name the source in notTaken.
  std::string root = n < sizeof rootBuffer ? std::string(rootBuffer, n) : std::string(source);
  const char* last = FindLastChar(root.c_str(), '\\');
  // Removed and added again so that "C:\DATA" and "C:\DATA\" both become "C:\DATA\", the form that
  // the walk and the path rules compare.
  if (last != nullptr && last == root.c_str() + root.size() - 1) root.pop_back();
  root += '\\';
  if (n >= sizeof rootBuffer || root.size() > kMaxPathBytes) {
    list.notTaken.push_back({std::move(root), NotTakenReason::kPathTooLong, 1, {}});
    return 0;
  }

  // Expanded as the run will expand it, before the walk's drive is made current.
  VolumeNames volumes = VolumeNamesOf(job.saveSetName);
  char drive = root[0];
  if (drive >= 'a' && drive <= 'z') drive = static_cast<char>(drive - 'a' + 'A');
  // Lives until the function returns, so the former drive comes back after a failed walk as well.
  CurrentDriveSwitch driveSwitch(drive);

  list.sources = std::make_shared<const SourceTree>(root.c_str());
  Selection selection(list, job, ClockNow(), WindowsDirectory(), std::move(volumes));
  int32_t result = 0;
  try {
    result = selection.Run(root);
  } catch (const std::bad_alloc&) {
    // Frees everything in the list, including entries that were there before this call.
    FreeSelectedFiles(list);
    return selection.failure();
  }
  if (directoryCount) *directoryCount = selection.directories();
  if (fileCount) *fileCount = selection.files();
  return result;
}

int32_t SelectFiles(const BackupJob& job, int32_t* directoryCount, int32_t* fileCount) {
  return SelectFiles(SelectedFileList, job, directoryCount, fileCount);
}

SelectedFile* SelectedFileAt(SelectedFiles& list, int32_t n) {
  if (n < 0 || static_cast<size_t>(n) >= list.entries.size()) return nullptr;
  // The pointer is into the vector, so it holds only until the list grows or is freed.
  return &list.entries[static_cast<size_t>(n)];
}

SelectedFile* SelectedFileAt(int32_t n) { return SelectedFileAt(SelectedFileList, n); }

bool SourceIsDirectory(const char* sourcePath) {
  char full[kMaxPath] = {};
  const uint32_t n = GetFullPathName(sourcePath, sizeof full, full, nullptr);
  if (n == 0 || n >= sizeof full) return false;
  const uint32_t a = GetFileAttributes(full);
  // The invalid value has the directory bit set, so it must be ruled out before the bit is tested.
  return a != kInvalidFileAttributes && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

int64_t SelectedBytes(const SelectedFiles& list) {
  // Summed in 64 bits, since files that each stay below 4 GiB can together exceed 32 bits.
  int64_t bytes = 0;
  for (const SelectedFile& e : list.entries) bytes += e.isDirectory ? 0 : e.size;
  return bytes;
}

void FreeSelectedFiles(SelectedFiles& list) {
  // Swapping with an empty vector gives the memory back at once, where clear would keep the
  // capacity.
  std::vector<SelectedFile>().swap(list.entries);
  std::vector<NotTakenName>().swap(list.notTaken);
  list.sources.reset();
  list.unchangedFiles = 0;
}

void FreeSelectedFiles() { FreeSelectedFiles(SelectedFileList); }

// directoryPath needs its trailing backslash, because the drive root, Windows directory and path
// rule tests all compare against that form.
bool IsSaveExcluded(const char* directoryPath, const char* fileName) {
  return SaveExcluded(ExclusionsFor(directoryPath, WindowsDirectory()), fileName);
}

// Whether archive extensions count depends on the job's BJ_ARCHIVES_STORED flag, so the same file
// can get different answers for two jobs.
uint32_t IsCompressExcluded(const char* directoryPath, const BackupJob& job,
                            const char* fileName) {
  return CompressExcluded(ExclusionsFor(directoryPath, WindowsDirectory()), job, fileName);
}
