// Throughput of the two codecs and of the check code, with gzip -6, gzip -1,
// zstd -3 and lz4 timed on the same inputs in the same run: the text files
// of the system (those of bench/pipeline_bench's text tree) and generated
// samples.
//
//   codec_bench [--runs N] [--mib M] [--inputs NAME,...]
//                                        the comparison (medians of N runs)
//                                        on the inputs named (all of them:
//                                        textfiles, text, binary, runs, random)
//   codec_bench encode lzss|dict IN OUT  IN's bytes as entry data in OUT
//   codec_bench decode lzss|dict IN OUT SIZE
//                                        entry data IN back to SIZE bytes
//   codec_bench chunked [--runs N] [--mib M] [--threads T] [--memory L,...]
//                       [--file F] [--no-single]
//                                        the chunked LZSS encoder on one
//                                        large mixed file (1024 MiB) or F,
//                                        with 1 thread and with T (all
//                                        cores) within each limit L MiB
//                                        (auto: the encoder's own choice
//                                        for T threads on this machine);
//                                        --no-single: without the one-thread
//                                        runs (and so without speed-ups)
//
// The codecs run as the backup and the restore run them: source file through
// the input buffer, entry data read as a save set, output through the output
// buffer to a file. The programs run as child processes on files.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "compression/check_code.h"
#include "compression/dict.h"
#include "compression/lzss.h"
#include "compression/lzss_chunked.h"
#include "compression/output_buffer.h"
#include "platform/file.h"
#include "savesets/input_buffer.h"
#include "savesets/save_set.h"
#include "tests/compression/lzss_samples.h"

// Handed to the spawned programs so that they run with this process's environment, PATH included.
extern char** environ;

namespace {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

// A host path as the Windows path of drive Z: = /.
std::string WinPath(const fs::path& host) {
  // Normalising is purely textual: /tmp/a/../b becomes Z:\tmp\b, and symbolic links are not
  // resolved. A relative path is first completed with the current directory.
  std::string p = "Z:" + fs::absolute(host).lexically_normal().string();
  for (char& c : p)
    if (c == '/') c = '\\';
  return p;
}

// Any other name counts as LZSS, so main checks the codec name before it calls EncodeFile or
// DecodeFile.
bool IsDict(const std::string& codec) { return codec == "dict"; }

// Encodes the file IN into OUT; the codec's result.
int64_t EncodeFile(const std::string& codec, const fs::path& in, const fs::path& out) {
  std::error_code ec;
  const int64_t size = static_cast<int64_t>(fs::file_size(in, ec));
  if (ec) return -1;
  { std::ofstream create(out, std::ios::binary | std::ios::trunc); }
  // Both handles are opened with OPEN_EXISTING, which does not create a file. The stream above has
  // therefore made OUT already, and emptied it, so that a longer result of an earlier run leaves
  // no tail behind.
  FileHandle src = FileOpen(WinPath(in).c_str(), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING,
                            FILE_FLAG_SEQUENTIAL_SCAN);
  FileHandle dst = FileOpen(WinPath(out).c_str(), GENERIC_WRITE, 0, OPEN_EXISTING, 0);
  int64_t r = -1;
  if (IsOpenFile(src) && IsOpenFile(dst)) {
    r = IsDict(codec) ? DictEncode(nullptr, src, size, dst, 32768)
                      : LzssEncode(nullptr, src, static_cast<uint32_t>(size), dst, 32768);
  }
  // Either open may have failed alone, so each handle is tested before it is closed; r is then
  // still -1.
  if (IsOpenFile(src)) FileClose(src);
  if (IsOpenFile(dst)) FileClose(dst);
  return r;
}

// Decodes the entry data in IN (all of it stored) into OUT.
int64_t DecodeFile(const std::string& codec, const fs::path& in, const fs::path& out, uint32_t size) {
  std::error_code ec;
  const int64_t stored = static_cast<int64_t>(fs::file_size(in, ec));
  if (ec) return -1;
  { std::ofstream create(out, std::ios::binary | std::ios::trunc); }
  SaveSet s{};
  s.file = FileOpen(WinPath(in).c_str(), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING,
                    FILE_FLAG_SEQUENTIAL_SCAN);
  FileHandle dst = FileOpen(WinPath(out).c_str(), GENERIC_WRITE, 0, OPEN_EXISTING, 0);
  int64_t r = -1;
  if (IsOpenFile(s.file) && IsOpenFile(dst)) {
    uint32_t flags = 0;
    // No further volume: a read past IN's end fails the entry.
    SaveSetSource source{nullptr, &flags, "", &s};
    // ReadBuffered and the input buffer are global state that outlives a call. The buffer is reset
    // before decoding so that bytes of the previous input are not taken for this one, and the flag
    // goes back to 0 afterwards.
    ReadBuffered = 1;
    SrcReset();
    r = IsDict(codec) ? DictDecode(dst, stored, size, 16384, nullptr, source)
                      : LzssDecode(dst, static_cast<uint32_t>(stored), size, 16384, nullptr, source);
    ReadBuffered = 0;
  }
  if (IsOpenFile(s.file)) FileClose(s.file);
  if (IsOpenFile(dst)) FileClose(dst);
  return r;
}

// Wall and CPU seconds of one run. The CPU time (user + system, of this
// process or of the child) is what the figures use: the machine is shared,
// and waiting for a core is not the codec's cost.
struct Times {
  double wall = 0;
  double cpu = 0;
};

// This clock adds up the time of all threads of the process. For the chunked encoder with several
// threads the CPU seconds can therefore exceed the wall seconds.
double CpuNow() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// A timeval holds whole seconds and microseconds apart: 1 s and 500000 us of user time plus 0 s
// and 250000 us of system time give 1.75.
double ChildCpu(const rusage& u) {
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// Takes the wall time around f, while f itself returns the CPU seconds, because they come from
// different places: InProcess reads this process's clock, Run the usage of a child. For the
// external programs the wall time thus includes starting the process.
Times Measure(const std::function<double()>& f) {
  auto t0 = std::chrono::steady_clock::now();
  // f has to finish before the clock is read again, so its result goes into a variable first.
  double cpu = f();
  return {std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), cpu};
}

// Runs f in this process; its CPU seconds.
double InProcess(const std::function<void()>& f) {
  double c0 = CpuNow();
  f();
  return CpuNow() - c0;
}

// Sorts its own copy, so the caller's order survives. An even count averages the middle two: 4, 1,
// 3, 2 gives 2.5. The list must not be empty; main keeps the number of runs at 1 or more.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Runs argv with stdin from IN and stdout to OUT; true on exit status 0.
// *cpu gets the child's CPU seconds.
bool Run(const std::vector<std::string>& args, const fs::path& in, const fs::path& out, double* cpu) {
  // The pointers lead into args, which must stay alive and unchanged until the spawn has returned.
  // The closing null ends the list for the new program.
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child opens its own descriptors 0 and 1 on the two files, so no data passes through this
  // process. Its error output still goes where the benchmark's goes.
  posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid;
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  int status = 0;
  rusage usage{};
  // wait4 gives the usage of this one child. The total over all children would mix in the programs
  // run earlier.
  if (wait4(pid, &status, 0, &usage) != pid) return false;
  *cpu = ChildCpu(usage);
  // A child ended by a signal has no exit status, so WIFEXITED is tested first and such an end
  // counts as failure.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A file that cannot be opened gives an empty result and no error. The builders of the inputs
// simply move on to the next file, while in Compare an empty result differs from the input and
// marks the row as failed.
Bytes ReadAll(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void WriteAll(const fs::path& p, const Bytes& data) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

struct Result {
  std::string what;
  double encodeMBs = 0;  // CPU time
  double decodeMBs = 0;
  double encodeWallMBs = 0;
  double decodeWallMBs = 0;
  // The packed size in bytes, except in the checkcode row, where Compare keeps the 16-bit check
  // value here for printing.
  uint64_t packed = 0;
  bool ok = true;
};

// Turns the times of all runs into rates. CPU and wall medians are taken separately and may stem
// from different runs. An input of 16 MiB is 16.78 MB, so a median of 0.5 s gives 33.6 MB/s.
void Fill(Result& r, const std::vector<Times>& enc, const std::vector<Times>& dec, double megabytes) {
  std::vector<double> ec, ew, dc, dw;
  for (const Times& t : enc) {
    ec.push_back(t.cpu);
    ew.push_back(t.wall);
  }
  for (const Times& t : dec) {
    dc.push_back(t.cpu);
    dw.push_back(t.wall);
  }
  r.encodeMBs = megabytes / Median(ec);
  r.encodeWallMBs = megabytes / Median(ew);
  r.decodeMBs = megabytes / Median(dc);
  r.decodeWallMBs = megabytes / Median(dw);
}

// The files of /usr/include and /usr/share/doc (not the compressed ones)
// one after another, as the text tree of bench/pipeline_bench holds them;
// generated text where the system has too few.
Bytes RealText(size_t n) {
  Bytes out;
  out.reserve(n);
  for (const char* root : {"/usr/include", "/usr/share/doc"}) {
    std::vector<fs::path> files;
    std::error_code ec;
    // For a root that does not exist the constructor sets ec and yields the end iterator, so the
    // loop is skipped and the other root or the generated text fills the gap.
    for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
         it != end; it.increment(ec)) {
      if (ec) break;
      if (it->is_regular_file(ec) && !it->is_symlink(ec) && it->path().extension() != ".gz")
        files.push_back(it->path());
    }
    // Directory order is unspecified. Sorting makes the input the same in every run on a machine
    // whose files have not changed.
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files) {
      if (out.size() >= n) break;
      const Bytes b = ReadAll(f);
      // The last file is cut to fit: with n at 100 and 90 bytes collected, a file of 30 bytes
      // gives 10.
      out.insert(out.end(), b.begin(), b.begin() + static_cast<std::ptrdiff_t>(std::min(b.size(), n - out.size())));
    }
  }
  if (out.size() < n) {
    const Bytes fill = lzss_samples::Text(n - out.size(), 5);
    out.insert(out.end(), fill.begin(), fill.end());
  }
  return out;
}

// A program to compare with, as two argument lists. The first word is looked up in PATH, and both
// commands must read standard input and write standard output, as Run connects them to files.
struct Tool {
  const char* name;
  std::vector<std::string> compress;
  std::vector<std::string> expand;
};

// Writes each input to a file, then lets every codec and program pack it and unpack it again,
// timing both ways. Returns 0 if each row succeeded and gave the input back, else 1.
int Compare(int runs, size_t mib, const std::string& only) {
  // The process number in the name keeps two benchmarks running at once out of each other's files.
  const fs::path dir = fs::temp_directory_path() / ("codec_bench." + std::to_string(getpid()));
  fs::create_directories(dir);
  const size_t n = mib << 20;
  struct Input {
    const char* name;
    Bytes data;
  };
  std::vector<Input> inputs;
  inputs.push_back({"textfiles", RealText(n)});
  inputs.push_back({"text", lzss_samples::Text(n, 1)});
  inputs.push_back({"binary", lzss_samples::Binary(n, 2)});
  inputs.push_back({"runs", lzss_samples::Runs(n, 3)});
  inputs.push_back({"random", lzss_samples::Random(n, 4)});
  if (!only.empty()) {
    // With commas on both sides only whole names match: ",text," is not found in ",textfiles,", so
    // asking for textfiles does not select text as well.
    const std::string list = "," + only + ",";
    inputs.erase(std::remove_if(inputs.begin(), inputs.end(),
                                [&](const Input& i) { return list.find("," + std::string(i.name) + ",") == std::string::npos; }),
                 inputs.end());
  }
  // The -T1 holds zstd to one compression thread, to match codecs that are timed on one.
  const std::vector<Tool> tools = {
      {"gzip -6", {"gzip", "-6", "-c"}, {"gzip", "-d", "-c"}},
      {"gzip -1", {"gzip", "-1", "-c"}, {"gzip", "-d", "-c"}},
      {"zstd -3", {"zstd", "-3", "-T1", "-q", "-c"}, {"zstd", "-d", "-q", "-c"}},
      {"lz4", {"lz4", "-1", "-q", "-c"}, {"lz4", "-d", "-q", "-c"}},
  };
  const double megabytes = static_cast<double>(n) / 1e6;
  std::printf("inputs of %zu MiB, medians of %d runs; MB/s = 10^6 input bytes per second of CPU time\n"
              "(user + system), and per second of wall time in brackets\n\n", mib, runs);
  std::printf("%-9s %-10s %10s %10s %10s %10s %12s %8s\n", "input", "codec", "enc MB/s", "(wall)", "dec MB/s",
              "(wall)", "packed", "ratio");
  bool allOk = true;
  for (const Input& input : inputs) {
    const fs::path src = dir / input.name;
    const fs::path packed = dir / "packed";
    const fs::path back = dir / "back";
    WriteAll(src, input.data);
    std::vector<Result> results;
    for (const char* codec : {"lzss", "dict"}) {
      Result r{codec};
      std::vector<Times> enc, dec;
      for (int i = 0; i < runs; ++i) {
        int64_t got = 0;
        // The lambdas hold got by reference, so the codec's result comes out while Measure
        // collects the times. Opening and closing the files is part of the figure.
        enc.push_back(Measure([&] { return InProcess([&] { got = EncodeFile(codec, src, packed); }); }));
        r.ok = r.ok && got >= 0;
        r.packed = static_cast<uint64_t>(got);
        dec.push_back(Measure([&] {
          return InProcess([&] { got = DecodeFile(codec, packed, back, static_cast<uint32_t>(n)); });
        }));
        r.ok = r.ok && got == static_cast<int64_t>(n);
      }
      // The comparison stays outside the timed part and looks at the output of the last run; for
      // the earlier runs the returned size alone is checked.
      r.ok = r.ok && ReadAll(back) == input.data;
      Fill(r, enc, dec, megabytes);
      results.push_back(r);
    }
    {
      Result r{"checkcode"};
      std::vector<Times> t;
      uint16_t value = 0;
      for (int i = 0; i < runs; ++i) {
        t.push_back(Measure([&] {
          return InProcess([&] {
            // The check code is kept in global state, so without the reset a second run would
            // continue from the first one's value.
            CheckCodeReset();
            CheckCodeUpdateBlock(input.data.data(), input.data.size());
            value = CheckCodeValue();
          });
        }));
      }
      // There is no decoding here. The same times fill both halves, and the decode columns are
      // printed as dashes.
      Fill(r, t, t, megabytes);
      r.packed = value;
      results.push_back(r);
    }
    for (const Tool& tool : tools) {
      Result r{tool.name};
      std::vector<Times> enc, dec;
      for (int i = 0; i < runs; ++i) {
        bool ok = true;
        enc.push_back(Measure([&] {
          double cpu = 0;
          ok = Run(tool.compress, src, packed, &cpu);
          return cpu;
        }));
        r.ok = r.ok && ok;
        dec.push_back(Measure([&] {
          double cpu = 0;
          ok = Run(tool.expand, packed, back, &cpu);
          return cpu;
        }));
        r.ok = r.ok && ok;
      }
      // All rows write to the same packed file, so its size must be read before the next program
      // overwrites it.
      r.packed = fs::file_size(packed);
      r.ok = r.ok && ReadAll(back) == input.data;
      Fill(r, enc, dec, megabytes);
      results.push_back(r);
    }
    for (const Result& r : results) {
      allOk = allOk && r.ok;
      if (r.what == "checkcode") {
        std::printf("%-9s %-10s %10.1f %10.1f %10s %10s %12s %8s  (value %04X)\n", input.name, r.what.c_str(),
                    r.encodeMBs, r.encodeWallMBs, "-", "-", "-", "-", static_cast<unsigned>(r.packed));
        continue;
      }
      std::printf("%-9s %-10s %10.1f %10.1f %10.1f %10.1f %12llu %8.3f%s\n", input.name, r.what.c_str(),
                  r.encodeMBs, r.encodeWallMBs, r.decodeMBs, r.decodeWallMBs,
                  static_cast<unsigned long long>(r.packed),
                  static_cast<double>(r.packed) / static_cast<double>(n), r.ok ? "" : "  FAILED");
    }
    // The name must be that of a row added above, since the result of the search is dereferenced
    // without a test. The explicit return type hands out the row itself and not a copy.
    auto find = [&](const char* what) -> const Result& {
      return *std::find_if(results.begin(), results.end(), [&](const Result& r) { return r.what == what; });
    };
    const Result& lz = find("lzss");
    const Result& dc = find("dict");
    const Result& gz = find("gzip -6");
    // The gzip -d figures are the decode side of the gzip -6 row. Ratios use CPU rates, so a value
    // above 1 means the first one named is faster.
    std::printf("%-9s ratios: dict/lzss enc %.2f, lzss enc/gzip -6 %.2f, lzss dec/gzip -d %.2f, "
                "dict enc/gzip -6 %.2f, dict dec/gzip -d %.2f\n\n",
                input.name, dc.encodeMBs / lz.encodeMBs, lz.encodeMBs / gz.encodeMBs,
                lz.decodeMBs / gz.decodeMBs, dc.encodeMBs / gz.encodeMBs, dc.decodeMBs / gz.decodeMBs);
    std::fflush(stdout);
  }
  // With an error code the removal does not throw, and a directory left behind does not change the
  // exit status.
  std::error_code ec;
  fs::remove_all(dir, ec);
  return allOk ? 0 : 1;
}

// The large mixed file: pieces of real text (/usr/include, /usr/share/doc),
// binaries (/usr/lib) and compressed files (*.gz) in turn, 4 MiB each;
// generated samples of the same kinds where the system has too few.
void BuildMixed(const fs::path& to, size_t bytes) {
  // Index 0 holds text, 1 binaries and 2 compressed files; the piece number modulo 3 picks among
  // them below.
  std::vector<std::vector<fs::path>> kinds(3);
  // Gathers paths until their sizes add up to want, so that a large tree is not walked to its end.
  // The count starts at 0 in each call, so the two text roots add to one list under separate
  // limits.
  auto collect = [](const fs::path& root, auto keep, std::vector<fs::path>& into, size_t want) {
    std::error_code ec;
    size_t have = 0;
    for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
         it != end && have < want; it.increment(ec)) {
      if (ec) break;
      if (!it->is_regular_file(ec) || it->is_symlink(ec)) continue;
      const std::string name = it->path().filename().string();
      if (!keep(name)) continue;
      into.push_back(it->path());
      have += static_cast<size_t>(it->file_size(ec));
    }
  };
  auto ends = [](const std::string& s, const char* e) {
    const size_t n = std::strlen(e);
    // The length is tested first, because for a name shorter than the ending the subtraction would
    // wrap around.
    return s.size() >= n && s.compare(s.size() - n, n, e) == 0;
  };
  collect("/usr/include", [&](const std::string& n) { return ends(n, ".h"); }, kinds[0], 96u << 20);
  collect("/usr/share/doc", [&](const std::string& n) { return !ends(n, ".gz"); }, kinds[0], 128u << 20);
  collect("/usr/lib", [&](const std::string& n) { return n.find(".so") != std::string::npos; }, kinds[1],
          256u << 20);
  collect("/usr/share", [&](const std::string& n) { return ends(n, ".gz"); }, kinds[2], 64u << 20);
  std::ofstream out(to, std::ios::binary | std::ios::trunc);
  // The position in each list carries on from piece to piece and wraps at the end, so files repeat
  // only after the whole list has been used.
  std::vector<size_t> next(3, 0);
  size_t written = 0;
  uint64_t seed = 1;
  for (size_t piece = 0; written < bytes; ++piece) {
    const size_t kind = piece % 3;
    // The last piece is shortened to fit: 10 MiB become pieces of 4, 4 and 2 MiB.
    const size_t want = std::min<size_t>(4u << 20, bytes - written);
    Bytes p;
    // Whole files are joined until the piece is full, and what exceeds it is dropped at the write.
    // The limit on tries ends the loop when the files listed are empty or unreadable.
    for (int tries = 0; p.size() < want && !kinds[kind].empty() && tries < 100000; ++tries) {
      Bytes f = ReadAll(kinds[kind][next[kind]++ % kinds[kind].size()]);
      p.insert(p.end(), f.begin(), f.end());
    }
    // A piece that is still short is replaced entirely by a generated one. The seed rises each
    // time, so that generated pieces do not repeat one another.
    if (p.size() < want) {
      p = kind == 0 ? lzss_samples::Text(want, ++seed)
                    : kind == 1 ? lzss_samples::Binary(want, ++seed) : lzss_samples::Random(want, ++seed);
    }
    out.write(reinterpret_cast<const char*>(p.data()), static_cast<std::streamsize>(want));
    written += want;
  }
}

struct FileSource : LzssChunkedSource {
  int fd;
  uint32_t ReadAt(uint64_t offset, uint8_t* to, uint32_t n) override {
    uint32_t done = 0;
    while (done < n) {
      // pread takes the offset with the call and leaves the descriptor's position alone, so reads
      // do not disturb one another. It may return less than asked, hence the loop; a result below
      // n means the end of the file or an error.
      const ssize_t k = pread(fd, to + done, n - done, static_cast<off_t>(offset + done));
      if (k <= 0) break;
      done += static_cast<uint32_t>(k);
    }
    return done;
  }
};

// The child writes this struct into a pipe as raw bytes, and the parent reads it back. It must
// therefore hold plain values: a string, a vector or a pointer would mean nothing in the other
// process. That goes for the stats member too.
struct ChunkedRun {
  double wall = 0;
  double cpu = 0;
  int64_t packed = 0;
  uint64_t hash = 0;
  LzssChunkedStats stats;
  long maxRssKiB = 0;  // the process's peak (VmHWM)
  // Context switches: waits of its own (voluntary) and a core taken by
  // another process (involuntary), which tell a stall from a busy machine.
  long voluntary = 0;
  long involuntary = 0;
  double load = 0;  // the machine's load average over one minute at its end
};

// One encoding, reported on the descriptor `to`.
int ChunkedChild(const fs::path& file, uint32_t size, int threads, size_t memoryMiB, int to) {
  ChunkedRun r;
  FileSource src;
  src.fd = open(file.c_str(), O_RDONLY);
  if (src.fd < 0) return 1;
  LzssChunkedOptions options;
  options.threads = threads;
  options.memoryLimit = memoryMiB << 20;
  options.stats = &r.stats;
  // A hash of the output in whole words, whatever the blocks handed out.
  uint64_t h = 1469598103934665603ull;
  // Collects output until 64 KiB are full. As that is a multiple of 8, the words hashed fall at
  // the same places however the output is split into blocks.
  Bytes stage;
  stage.reserve(1u << 16);
  auto hashWords = [&](size_t n) {
    for (size_t i = 0; i + 8 <= n; i += 8) {
      uint64_t w;
      std::memcpy(&w, stage.data() + i, 8);
      h = (h ^ w) * 1099511628211ull;
    }
  };
  const Times t = Measure([&] {
    return InProcess([&] {
      r.packed = LzssEncodeChunked(
          src, size, options,
          [&](const uint8_t* p, size_t n) {
            while (n) {
              // Two blocks of 40000 bytes: the first is staged, 25536 of the second fill the stage
              // to 65536 and are hashed with it, and 14464 stay for the next round.
              const size_t k = std::min(n, (1u << 16) - stage.size());
              stage.insert(stage.end(), p, p + k);
              p += k;
              n -= k;
              if (stage.size() == (1u << 16)) {
                hashWords(stage.size());
                stage.clear();
              }
            }
            return true;
          },
          nullptr);
    });
  });
  // The rest is padded with zeros to whole words, 13 bytes to 16. Outputs that differ just in
  // trailing zeros could then hash alike, which is why the packed size is compared as well.
  stage.resize((stage.size() + 7) / 8 * 8, 0);
  hashWords(stage.size());
  r.wall = t.wall;
  r.cpu = t.cpu;
  r.hash = h;
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    // The 6 skips the label; atol passes over the blanks and stops at the unit. The peak covers
    // the whole life of the process, which is why each encoding gets its own.
    if (line.rfind("VmHWM:", 0) == 0) r.maxRssKiB = std::atol(line.c_str() + 6);
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  r.voluntary = usage.ru_nvcsw;
  r.involuntary = usage.ru_nivcsw;
  double loads[1] = {0};
  if (getloadavg(loads, 1) == 1) r.load = loads[0];
  return write(to, &r, sizeof r) == static_cast<ssize_t>(sizeof r) ? 0 : 1;
}

// One encoding in a fresh process of this program, so that its peak memory
// is its own.
bool RunChunked(const fs::path& file, uint32_t size, int threads, size_t memoryMiB, ChunkedRun* run) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  // A spawned program inherits the pipe, so the number of its write end can go along as text. The
  // order of these words must match what main reads for chunked-child.
  const std::vector<std::string> args = {"codec_bench", "chunked-child", file.string(), std::to_string(size),
                                         std::to_string(threads), std::to_string(memoryMiB),
                                         std::to_string(fds[1])};
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  const int rc = posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv.data(), environ);
  // The parent's copy of the write end has to go before the read. Otherwise a child that died
  // without reporting would leave the read waiting for ever, as the pipe would never come to its
  // end.
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    return false;
  }
  // The read blocks until the child reports or ends; the child is collected afterwards, so that it
  // does not stay behind as a zombie.
  const ssize_t got = read(fds[0], run, sizeof *run);
  close(fds[0]);
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  return got == static_cast<ssize_t>(sizeof *run) && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// One encoding per memory limit (0: the encoder's own choice for the
// threads and this machine) and one with a single thread in every round.
int CompareChunked(int runs, size_t mib, int threads, const std::vector<size_t>& limits, const std::string& given,
                   bool withOne) {
  const fs::path dir = fs::temp_directory_path() / ("codec_bench." + std::to_string(getpid()));
  fs::create_directories(dir);
  fs::path file = dir / "mixed";
  // The encoder is given a 32-bit size, so 4096 MiB is cut to 4294967295 bytes, and a larger given
  // file is encoded up to there.
  size_t bytes = std::min<size_t>(mib << 20, 0xFFFFFFFFu);
  if (given.empty()) {
    BuildMixed(file, bytes);
  } else {
    file = given;
    bytes = std::min<size_t>(fs::file_size(file), 0xFFFFFFFFu);
  }
  const uint32_t size = static_cast<uint32_t>(bytes);
  const double megabytes = static_cast<double>(size) / 1e6;
  const uint64_t physical =
      static_cast<uint64_t>(sysconf(_SC_PHYS_PAGES)) * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
  const long nproc = sysconf(_SC_NPROCESSORS_ONLN);
  std::printf("chunked LZSS encoder, %s of %.0f MiB, nproc %ld, %d threads, medians of %d runs (interleaved)\n",
              given.empty() ? "one mixed file" : given.c_str(), static_cast<double>(size) / 1048576, nproc, threads,
              runs);
  struct Config {
    int threads;
    size_t memoryMiB;
    std::vector<ChunkedRun> runs;
  };
  std::vector<Config> configs;
  // The single-thread runs must come first: the summary takes the base of its speed-ups from
  // configs[0] and prints the lines in order.
  if (withOne) configs.push_back({1, 64, {}});
  for (size_t m : limits) {
    const size_t chosen = m ? m : LzssChunkedMemoryFor(threads, physical) >> 20;
    configs.push_back({threads, chosen, {}});
  }
  bool ok = true;
  // Every round runs all settings once, so a slow spell of the machine falls on all of them and
  // not on one alone.
  for (int i = 0; i < runs; ++i) {
    for (Config& c : configs) {
      ChunkedRun r;
      // RunChunked stands first in the condition, so that it still runs after an earlier failure
      // has made ok false.
      ok = RunChunked(file, size, c.threads, c.memoryMiB, &r) && ok && r.packed > 0;
      c.runs.push_back(r);
      std::printf("  run %d, threads %2d, limit %4zu MiB: %6.2f s wall, %6.2f s cpu, switches %ld own %ld taken, "
                  "parks %u, load %.1f, %lld bytes, hash %016llx\n",
                  i + 1, c.threads, c.memoryMiB, r.wall, r.cpu, r.voluntary, r.involuntary, r.stats.parks, r.load,
                  static_cast<long long>(r.packed), static_cast<unsigned long long>(r.hash));
      std::fflush(stdout);
    }
  }
  // Stays 0 without the single-thread runs, and the speed-up columns then show 0.
  double oneWall = 0;
  for (const Config& c : configs) {
    std::vector<double> wall, cpu, rss;
    for (const ChunkedRun& r : c.runs) {
      wall.push_back(r.wall);
      cpu.push_back(r.cpu);
      rss.push_back(static_cast<double>(r.maxRssKiB));
      // Size and hash of each run are held against the very first run, since threads and memory
      // limit must not change the output.
      ok = ok && r.packed == configs[0].runs[0].packed && r.hash == configs[0].runs[0].hash;
    }
    const double w = Median(wall);
    if (c.threads == 1 && &c == &configs[0] && withOne) oneWall = w;
    // Chunks, joins and the other counters come from the last run, while times and peak memory are
    // medians. With 40 s for one thread and 5 s here on 8 cores, the line shows 8.00x and 1.00 x
    // nproc.
    const ChunkedRun& r = c.runs.back();
    std::printf("threads %2d, limit %4zu MiB: %6.2f s wall, %6.2f s cpu, %7.1f MB/s, speed-up %5.2fx (%.2f x nproc), "
                "peak RSS %4.0f MiB (reserved %4.0f MiB); chunks %u, joins %u, fallbacks %u, run on %.1f MiB, parks %u\n",
                c.threads, c.memoryMiB, w, Median(cpu), megabytes / w, oneWall / w,
                oneWall / w / static_cast<double>(nproc), Median(rss) / 1024,
                static_cast<double>(r.stats.peakReserved) / 1048576, r.stats.chunks, r.stats.joins,
                r.stats.fallbacks, static_cast<double>(r.stats.runOnBytes) / 1048576, r.stats.parks);
  }
  std::printf("packed %.3f of the input%s\n", static_cast<double>(configs[0].runs[0].packed) / megabytes / 1e6,
              ok ? ", the same bytes in every run" : "  FAILED: the outputs differ or a run failed");
  std::error_code ec;
  fs::remove_all(dir, ec);
  return ok ? 0 : 1;
}

int Usage() {
  std::fprintf(stderr,
               "usage: codec_bench [--runs N] [--mib M] [--inputs textfiles,text,binary,runs,random]\n"
               "       codec_bench encode lzss|dict IN OUT\n"
               "       codec_bench decode lzss|dict IN OUT SIZE\n"
               "       codec_bench chunked [--runs N] [--mib M] [--threads T] [--memory L,...|auto] [--file F]\n"
               "                            [--no-single]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // The single-file commands are told apart by the first word; anything that matches no command
  // falls through to the options of the comparison, where an unknown word prints the usage.
  if (!args.empty() && (args[0] == "encode" || args[0] == "decode")) {
    const bool encode = args[0] == "encode";
    if (args.size() != (encode ? 4u : 5u) || (args[1] != "lzss" && args[1] != "dict")) return Usage();
    int64_t r;
    if (encode) {
      r = EncodeFile(args[1], args[2], args[3]);
    } else {
      char* end = nullptr;
      unsigned long long size = std::strtoull(args[4].c_str(), &end, 10);
      // The number must fill the whole argument, so "12k" is refused, as is a size that does not
      // fit in 32 bits.
      if (!end || *end || size > 0xFFFFFFFFull) return Usage();
      r = DecodeFile(args[1], args[2], args[3], static_cast<uint32_t>(size));
    }
    if (r < 0) {
      std::fprintf(stderr, "codec_bench: %s failed (%lld)\n", args[0].c_str(), static_cast<long long>(r));
      return 1;
    }
    return 0;
  }
  // Meant for RunChunked, which starts this program again with these six words; the last is the
  // descriptor on which the child reports.
  if (args.size() == 6 && args[0] == "chunked-child") {
    return ChunkedChild(args[1], static_cast<uint32_t>(std::strtoul(args[2].c_str(), nullptr, 10)),
                        std::atoi(args[3].c_str()), std::strtoul(args[4].c_str(), nullptr, 10),
                        std::atoi(args[5].c_str()));
  }
  if (!args.empty() && args[0] == "chunked") {
    int runs = 3;
    size_t mib = 1024;
    int threads = static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN));
    // The 0 stands for auto and becomes a real limit in CompareChunked.
    std::vector<size_t> limits = {0};
    std::string file;
    bool withOne = true;
    for (size_t i = 1; i < args.size(); ++i) {
      // An option that needs a value but comes last fails its length test and ends in the usage
      // text. Counts below 1, or text that is no number, become 1.
      if (args[i] == "--runs" && i + 1 < args.size()) runs = std::max(1, std::atoi(args[++i].c_str()));
      else if (args[i] == "--mib" && i + 1 < args.size()) mib = std::max(1, std::atoi(args[++i].c_str()));
      else if (args[i] == "--threads" && i + 1 < args.size()) threads = std::max(1, std::atoi(args[++i].c_str()));
      else if (args[i] == "--file" && i + 1 < args.size()) file = args[++i];
      else if (args[i] == "--no-single") withOne = false;
      else if (args[i] == "--memory" && i + 1 < args.size()) {
        limits.clear();
        // The comma added at the end lets the loop treat the last item like the others: "64,auto"
        // becomes "64,auto," and gives the limits 64 and 0.
        const std::string list = args[++i] + ",";
        for (size_t at = 0, comma; (comma = list.find(',', at)) != std::string::npos; at = comma + 1) {
          const std::string item = list.substr(at, comma - at);
          limits.push_back(item == "auto" ? 0 : static_cast<size_t>(std::max(1, std::atoi(item.c_str()))));
        }
      } else {
        return Usage();
      }
    }
    return CompareChunked(runs, mib, threads, limits, file, withOne);
  }
  int runs = 5;
  size_t mib = 16;
  std::string only;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--runs" && i + 1 < args.size()) runs = std::max(1, std::atoi(args[++i].c_str()));
    else if (args[i] == "--mib" && i + 1 < args.size()) mib = std::max(1, std::atoi(args[++i].c_str()));
    else if (args[i] == "--inputs" && i + 1 < args.size()) only = args[++i];
    else return Usage();
  }
  return Compare(runs, mib, only);
}
