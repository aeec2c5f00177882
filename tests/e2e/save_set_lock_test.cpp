// Two runs on one save set never overlap, whatever settings folders and
// environments they run with: a process holding the set's lock keeps tlbx
// from writing it (and, writing it, from reading it).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "platform/drives.h"
#include "platform/save_set_lock.h"
#include "tests/e2e/tlbx_fixture.h"

namespace e2e {
namespace {

// Another process holding the lock of a save set, started from the test
// with an environment of its own, until it is ended.
class LockHolder {
 public:
  LockHolder(const std::string& hostSetName, bool exclusive, const std::vector<std::string>& env) {
    int ready[2], end[2];
    if (pipe(ready) != 0 || pipe(end) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      close(end[1]);
      clearenv();
      for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
      SetDriveTable({});  // Z: = /
      std::string name = "Z:" + hostSetName;
      for (char& c : name) c = c == '/' ? '\\' : c;
      SaveSetLock lock;
      const SaveSetUse use = exclusive ? SaveSetUse::kAlone : SaveSetUse::kShared;
      const char held = lock.Acquire(name.c_str(), use) == SaveSetLock::Result::kHeld ? 'y' : 'n';
      if (write(ready[1], &held, 1) != 1) _exit(1);
      char c;
      while (read(end[0], &c, 1) < 0) {
      }
      _exit(0);
    }
    close(ready[1]);
    close(end[0]);
    end_ = end[1];
    char held = 'n';
    if (pid_ > 0 && read(ready[0], &held, 1) == 1) held_ = held == 'y';
    close(ready[0]);
  }
  ~LockHolder() {
    if (end_ >= 0) close(end_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }
  bool Held() const { return held_; }

 private:
  pid_t pid_ = -1;
  int end_ = -1;
  bool held_ = false;
};

TEST_F(TlbxTest, ASetHeldByARunOfAnotherSettingsFolderAndEnvironmentIsRefused) {
  WriteAll(C("D/X"), "abc");
  ASSERT_EQ(Run({"backup", C("set/S").string(), C("D").string()}).status, 0);
  const std::string before = ReadAll(C("set/S.001"));
  const std::string set = C("set/S").string();
  const std::string home1 = "TALLYBOX_HOME=" + (Root() / "home1").string();
  const std::string run1 = "XDG_RUNTIME_DIR=" + (Root() / "run1").string();
  const std::string run2 = "XDG_RUNTIME_DIR=" + (Root() / "run2").string();
  fs::create_directories(Root() / "run1");
  fs::create_directories(Root() / "run2");
  struct Case {
    const char* label;
    std::vector<std::string> holderEnv;
    bool holderWrites;
    std::vector<std::string> runnerEnv;  // beside its own settings folder
    const char* command;
    int status;  // 0: the run went ahead beside the holder
  } cases[] = {
      {"a backup beside a desktop session's backup, as a cron job", {home1, run1}, true,
       {"TALLYBOX_HOME=" + (Root() / "home2").string()}, "backup", 1},
      {"a backup beside a reader of another runtime folder", {home1}, false,
       {"TALLYBOX_HOME=" + (Root() / "home3").string(), run2}, "backup", 1},
      {"a view beside a backup of another settings folder", {home1, run1}, true,
       {"TALLYBOX_HOME=" + (Root() / "home4").string(), run2}, "view", 1},
      {"a view beside another reader", {home1, run1}, false,
       {"TALLYBOX_HOME=" + (Root() / "home5").string()}, "view", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    LockHolder holder(set, c.holderWrites, c.holderEnv);
    ASSERT_TRUE(holder.Held());
    extraEnv_ = c.runnerEnv;
    const RunResult r = std::strcmp(c.command, "backup") == 0 ? Run({"backup", set, C("D").string()})
                                                               : Run({"view", set});
    extraEnv_.clear();
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    const bool refused = (r.out + r.err).find("他の処理で使用中です") != std::string::npos;
    EXPECT_EQ(refused, c.status != 0) << r.out << r.err;
    EXPECT_EQ(ReadAll(C("set/S.001")), before);
  }
}

}  // namespace
}  // namespace e2e
