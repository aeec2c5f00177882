// A worker that gets no memory for its decoders ends the run with the
// out-of-memory line, as memory running out anywhere else does; it never
// takes the process down. The allocations are failed by this program's own
// operator new, armed for one size and for threads other than the test's.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <thread>

#include "compression/dict_memory.h"
#include "compression/dict_state.h"
#include "compression/lzss_memory.h"
#include "compression/lzss_state.h"
#include "restore/restore_run.h"
#include "restore/save_set_compare.h"
#include "shell/message_ids.h"
#include "shell/run_result.h"
#include "tests/inspect/reader_fixture.h"

namespace {

// Zero means disarmed. Only a request of exactly this many bytes can fail, so other allocations on
// the worker threads still succeed.
std::atomic<size_t> g_failSize{0};
std::atomic<int> g_failed{0};
// Compared only after a request has matched the armed size, which is why the constructor sets it
// before g_failSize.
std::thread::id g_armedBy;

void* Allocate(size_t n) {
  if (n == g_failSize.load(std::memory_order_relaxed) && n != 0 && std::this_thread::get_id() != g_armedBy) {
    g_failed.fetch_add(1);
    throw std::bad_alloc();
  }
  // malloc(0) may return null, which would look like exhausted memory, so an empty request asks
  // for one byte.
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}

// Allocations of `size` fail on every thread but this one while it lives.
struct FailWorkerAllocations {
  explicit FailWorkerAllocations(size_t size) {
    g_armedBy = std::this_thread::get_id();
    g_failed = 0;
    g_failSize = size;
  }
  ~FailWorkerAllocations() { g_failSize = 0; }
};

}  // namespace

// Replacing the global operators reaches every plain new in the program, including those inside
// make_unique and the containers. Memory comes from malloc, so each delete form below has to use
// free.
void* operator new(size_t n) { return Allocate(n); }
void* operator new[](size_t n) { return Allocate(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

namespace reader_test {
namespace {

FileEntry DictEntry(const std::string& name, int k) {
  std::string text;
  // The length is checked before each append, so the text ends at 20000 bytes or less than one
  // line beyond.
  for (int i = 0; text.size() < 20000; ++i) text += "entry " + std::to_string(k) + " line " + std::to_string(i) + "\n";
  FileEntry e;
  e.name = name;
  e.size = static_cast<uint32_t>(text.size());
  e.method = 2;
  e.lastWrite = When(k);
  auto state = std::make_unique<DictState>();
  // The encoder needs a DictState too, the very size armed later. The entries are built before
  // arming and on the test's own thread, so this allocation is not failed.
  DictEncodeBuffer(*state, reinterpret_cast<const uint8_t*>(text.data()), e.size, &e.data);
  return e;
}

using Lines = std::vector<std::string>;

class WorkerMemoryTest : public ReaderTest {};

TEST_F(WorkerMemoryTest, AWorkerWithoutMemoryForItsDecodersEndsTheRunWithTheLine) {
  SaveSetBytes set;
  set.Header().Dir("C:\\D");
  for (int k = 0; k < 40; ++k) set.File(DictEntry("C:\\D\\F" + std::to_string(k) + ".TXT", k));
  set.End();
  WriteSet(set);
  TheRestoreJob.flags = RJ_NO_WAIT_FIRST_MEDIUM;

  struct Case {
    const char* label;
    std::function<int()> run;
  } cases[] = {
      {"restore",
       [&] {
         // Built inside the lambda so that RunThreadCount() is read after ScopedThreads has been
         // set up for the current pass, and the counters start from zero.
         restoreRun_ = RestoreRunRecord{nullptr, &TheRestoreJob, 0, 0, 0, RunThreadCount()};
         return FullRestoreWorker(&restoreRun_);
       }},
      {"compare",
       [&] {
         CompareJob job;
         job.flags = RJ_NO_WAIT_FIRST_MEDIUM;
         std::strcpy(job.saveSetName, "D:\\SET");
         std::strcpy(job.directory, "R:\\");
         return CompareSaveSet(nullptr, job, [](const CompareResult&) {});
       }},
  };
  for (const Case& c : cases) {
    for (int threads : {2, 0}) {
      SCOPED_TRACE(std::string(c.label) + ", threads " + std::to_string(threads));
      fs::remove_all(Out(""));
      fs::create_directories(Out(""));
      TestHost host;
      const ScopedThreads scoped(threads, restoreRun_);
      int result;
      {
        const FailWorkerAllocations failing(sizeof(DictState));
        result = c.run();
        // The size match is exact: decoders allocated as part of a larger object would not trip
        // it. This check tells that case apart from a failure the run handled wrongly.
        EXPECT_GT(g_failed.load(), 0) << "no worker asked for decoders";
      }
      EXPECT_EQ(result, kRunFailed);
      const Lines lines = host.InfoLines();
      // Several workers may fail in one run, yet the line must appear exactly once.
      EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string(msg(kMsgOutOfMemory))), 1) << ::testing::PrintToString(lines);
    }
  }
}

}  // namespace
}  // namespace reader_test
