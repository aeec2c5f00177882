// Throughput of SaveSetWrite and SaveSetRead against `cp` copying the same
// amount from file to file, all through the page cache, in one run.
// Usage: saveset_bench [MiB] [repetitions]; prints the median of each.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "backup/backup_job.h"
#include "platform/drives.h"
#include "platform/file.h"
#include "platform/system.h"
#include "savesets/input_buffer.h"
#include "savesets/media_dialog.h"
#include "savesets/media_volume.h"
#include "savesets/save_set_reader.h"
#include "savesets/save_set_writer.h"

extern char** environ;

namespace {

// Unit of the in-memory writes, the file reads and the save set reads. The total is a whole number
// of MiB, 16 pieces each, so the loops that step by it never meet a partial piece.
constexpr uint32_t kPiece = 65536;

// A media dialog without a window. It remembers only the directory text and hands it back on
// request, so the folder that was offered is the one that gets accepted.
class BenchDialog final : public MediaDialogView {
 public:
  Window Handle() override { return this; }
  void SetText(int id, const char* text) override {
    if (id == IDC_MEDIA_DIRECTORY) directory = text;
  }
  // Returns the length actually stored, which is shorter than the directory if that had to be cut
  // to fit.
  uint32_t GetText(int, char* out, uint32_t size) override {
    std::snprintf(out, size, "%s", directory.c_str());
    return static_cast<uint32_t>(std::strlen(out));
  }
  void Enable(bool) override {}
  void FocusDirectory() override {}
  void Beep() override {}
  void Present() override {}
  std::string directory;
};

// Accepts every medium in the offered folder; shows nothing.
class BenchHost final : public RunHost {
 public:
  // Answers every question with IDNO, so no message can stop the run to wait for a user.
  int MessageBox(Window, const char* text, const char*, uint32_t) override {
    std::fprintf(stderr, "message: %s\n", text);
    return IDNO;
  }
  void MediaRequest(Window, SaveSet& s) override {
    BenchDialog dialog;
    // A result of 1 ends the request here. Otherwise the offered folder is confirmed at once, and
    // the request is cancelled if that does not return 1.
    if (MediaDialogInit(dialog, s) == 1) return;
    if (MediaDialogContinue(dialog, s) != 1) MediaDialogCancel(dialog, s);
  }
};

// Work that returns false ends the whole program, so a failed run never enters a median.
double Seconds(const std::function<bool()>& work) {
  auto start = std::chrono::steady_clock::now();
  if (!work()) {
    std::fprintf(stderr, "run failed\n");
    std::exit(1);
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Succeeds only if cp ended normally with exit code 0. posix_spawnp returns an error number
// directly, hence the test against 0.
bool RunCp(const std::string& from, const std::string& to) {
  const char* argv[] = {"cp", from.c_str(), to.c_str(), nullptr};
  pid_t pid;
  if (posix_spawnp(&pid, "cp", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
    return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const uint64_t mib = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 512;
  const int reps = argc > 2 ? std::atoi(argv[2]) : 7;
  const uint64_t total = mib << 20;

  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tlbx-bench-XXXXXX";
  // mkdtemp replaces the X characters in place, so pattern holds the real folder name from here
  // on.
  if (!mkdtemp(pattern.data())) return 1;
  const std::filesystem::path root = pattern;
  std::filesystem::create_directories(root / "home");
  std::filesystem::create_directories(root / "c");
  setenv("TALLYBOX_HOME", (root / "home").c_str(), 1);
  PlatformStart();
  // Drive C is the folder c under the temporary root. C:\SOURCE.BIN and the host path in source
  // are therefore the same file.
  SetDriveTable({Drive{'C', (root / "c").string(), false, 0}});
  BenchHost host;
  InstallRunHost(&host);

  std::vector<uint8_t> data(total);
  uint32_t x = 12345;
  // The generator has a fixed start value, so each run sees the same bytes. The top byte is used
  // because the low bits of a generator modulo a power of two repeat after short periods.
  for (auto& b : data) b = static_cast<uint8_t>((x = x * 1103515245u + 12345u) >> 24);
  const std::string source = (root / "c" / "SOURCE.BIN").string();
  {
    int fd = open(source.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || write(fd, data.data(), data.size()) != static_cast<ssize_t>(data.size())) return 1;
    close(fd);
  }

  BackupJob job{};
  std::strcpy(job.saveSetName, "C:\\BENCH");
  // Holds a pointer to job.flags, not a copy, so the flags set again before each run reach the
  // writer too.
  const WriterContext run{nullptr, &job.flags, job.saveSetName};
  const std::string volume = (root / "c" / "BENCH.001").string();

  std::vector<double> cpTimes, writeTimes, copyTimes, readBuffered, readDirect;
  for (int rep = 0; rep < reps; ++rep) {
    const std::string copy = (root / "c" / "COPY.BIN").string();
    // Removed outside the timer, so cp creates a new file each time instead of overwriting the old
    // one.
    std::filesystem::remove(copy);
    cpTimes.push_back(Seconds([&] { return RunCp(source, copy); }));
    std::filesystem::remove(copy);

    // SaveSetWrite of data already in memory (what the encoders hand it).
    std::filesystem::remove(volume);
    writeTimes.push_back(Seconds([&] {
      SaveSet& s = BackupSaveSet;
      // The save set is a global shared by all the write runs. Each run starts it afresh and marks
      // it as having no open file before a volume is opened.
      s = SaveSet{};
      s.file = kInvalidFile;
      job.flags = BJ_NO_WAIT_FIRST_MEDIUM;
      if (OpenVolume(nullptr, s, job.flags, 1, kPurposeBackup, job.saveSetName) != 1) return false;
      for (uint64_t at = 0; at < total; at += kPiece)
        if (SaveSetWrite(data.data() + at, kPiece, run, s) != 1) return false;
      // Closing is part of the measured time, and a failed close fails the run.
      return FileClose(s.file) == 0;
    }));

    // File to save set, as cp does it: FileRead 64 KiB, SaveSetWrite it.
    std::filesystem::remove(volume);
    copyTimes.push_back(Seconds([&] {
      SaveSet& s = BackupSaveSet;
      s = SaveSet{};
      s.file = kInvalidFile;
      job.flags = BJ_NO_WAIT_FIRST_MEDIUM;
      if (OpenVolume(nullptr, s, job.flags, 1, kPurposeBackup, job.saveSetName) != 1) return false;
      FileHandle in = FileOpen("C:\\SOURCE.BIN", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING,
                               FILE_FLAG_SEQUENTIAL_SCAN);
      std::vector<uint8_t> piece(kPiece);
      for (;;) {
        // A negative count is an error and 0 is the end of the file. A shorter count is passed on
        // as it is, so n and not kPiece goes to the writer.
        int32_t n = FileRead(in, piece.data(), kPiece);
        if (n < 0) return false;
        if (n == 0) break;
        if (SaveSetWrite(piece.data(), static_cast<uint32_t>(n), run, s) != 1) return false;
      }
      FileClose(in);
      return FileClose(s.file) == 0;
    }));

    // Both passes read the volume that the file to save set run has just left behind, first
    // through the input buffer and then directly.
    for (int buffered = 1; buffered >= 0; --buffered) {
      std::vector<uint8_t> into(kPiece);
      (buffered ? readBuffered : readDirect).push_back(Seconds([&] {
        SaveSet& s = RestoreSaveSet;
        s = SaveSet{};
        s.file = kInvalidFile;
        uint32_t flags = 0;
        if (OpenVolume(nullptr, s, flags, 1, kPurposeRestore, job.saveSetName) != 1) return false;
        // A global switch, so it is set for this pass before the first read and cleared again
        // afterwards. SrcReset drops what an earlier pass may have left in the input state.
        ReadBuffered = buffered;
        SrcReset();
        SaveSetSource src{nullptr, &flags, job.saveSetName, &s};
        uint64_t sum = 0;
        for (uint64_t at = 0; at < total; at += kPiece) {
          // The set holds at least total bytes, so a short piece counts as a failure just like an
          // error.
          if (SaveSetRead(kPurposeRestore, into.data(), kPiece, src) != static_cast<int32_t>(kPiece))
            return false;
          sum += into[0];
        }
        ReadBuffered = 0;
        FileClose(s.file);
        return sum != 1;  // keeps the reads from being optimised away
      }));
    }
  }

  auto report = [&](const char* what, const std::vector<double>& t) {
    // 512 MiB in a median of 0.25 s is reported as 2048 MiB/s.
    double m = Median(t);
    std::printf("%-44s median %8.3f s  %8.0f MiB/s\n", what, m, static_cast<double>(mib) / m);
  };
  std::printf("%llu MiB, %d repetitions, folder %s\n", static_cast<unsigned long long>(mib), reps,
              root.c_str());
  report("cp file to file", cpTimes);
  report("SaveSetWrite, 64 KiB pieces from memory", writeTimes);
  report("FileRead + SaveSetWrite, file to save set", copyTimes);
  report("SaveSetRead through the input buffer", readBuffered);
  report("SaveSetRead direct", readDirect);
  // The host is a local of main, so it is uninstalled before it goes. The temporary root then goes
  // with the source, the copies and the volumes.
  InstallRunHost(nullptr);
  std::filesystem::remove_all(root);
  return 0;
}
