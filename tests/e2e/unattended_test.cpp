// Unattended runs: schedules and the run history.
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/e2e/tlbx_fixture.h"

namespace e2e {
namespace {

bool HaveProgram(const char* name) {
  for (const char* dir : {"/usr/bin/", "/bin/", "/usr/sbin/", "/sbin/"}) {
    if (access((std::string(dir) + name).c_str(), X_OK) == 0) return true;
  }
  return false;
}

class UnattendedTest : public TlbxTest {
 protected:
  // A procedure of one recipe backing up C:\data (a file in it) to C:\set\S.
  std::string Procedure(const std::string& name, const std::string& title = "日次") {
    WriteAll(C("data/a.txt"), "some bytes\n");
    const std::string prc = C(name).string();
    fs::create_directories(C(name).parent_path());
    EXPECT_EQ(Run({"procedure", "create", prc}).status, 0);
    EXPECT_EQ(Run({"procedure", "add", prc, title, C("set/S").string(), C("data").string()}).status, 0);
    return prc;
  }
  std::string Units() const { return (Root() / "units").string(); }
};

TEST_F(UnattendedTest, AScheduleIsAddedListedWithItsLastRunAndRemoved) {
  if (!HaveProgram("systemd-analyze")) GTEST_SKIP() << "systemd-analyze is not installed";
  const std::string daily = Procedure("work/DAILY 100%.PRC");
  fs::create_directories(C("other"));
  fs::copy_file(daily, C("other/DAILY 100%.PRC"));

  // A time systemd does not take is refused before anything is written.
  RunResult bad = Run({"schedule", "add", daily, "every day at three", "--unit-dir", Units()});
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("not a systemd calendar time"), std::string::npos) << bad.err;
  EXPECT_FALSE(fs::exists(Units()));

  RunResult add = Run({"schedule", "add", daily, "Mon *-*-* 03:00", "--unit-dir", Units()});
  ASSERT_EQ(add.status, 0) << add.err;
  EXPECT_NE(add.out.find("Mon *-*-* 03:00:00, next run Mon "), std::string::npos) << add.out;
  ASSERT_EQ(Run({"schedule", "add", C("other/DAILY 100%.PRC").string(), "daily", "--unit-dir", Units()}).status, 0);
  std::vector<std::string> timers, services;
  for (auto& e : fs::directory_iterator(Units())) {
    const std::string name = e.path().filename().string();
    (e.path().extension() == ".timer" ? timers : services).push_back(e.path().string());
  }
  ASSERT_EQ(timers.size(), 2u);  // the two DAILY 100%.PRC do not collide
  ASSERT_EQ(services.size(), 2u);
  for (const std::string& t : timers) {
    EXPECT_EQ(fs::path(t).filename().string().rfind("tallybox-DAILY\\x20100\\x25.PRC-", 0), 0u) << t;
    const std::string service = t.substr(0, t.size() - 6) + ".service";
    RunResult verify = RunProgram({"/usr/bin/systemd-analyze", "verify", service, t});
    EXPECT_EQ(verify.status, 0) << verify.out << verify.err;
    EXPECT_NE(ReadAll(t).find("Persistent=true\n"), std::string::npos);
    EXPECT_NE(ReadAll(service).find(" --batch run \"" + C("").string()), std::string::npos);
    EXPECT_NE(ReadAll(service).find("Environment=\"TALLYBOX_HOME=" + (Root() / "home").string() + "\"\n"),
              std::string::npos);
  }

  RunResult before = Run({"schedule", "list", "--unit-dir", Units()});
  ASSERT_EQ(before.status, 0);
  EXPECT_EQ(before.Count("last run: none in the run history"), 2) << before.out;
  fs::remove_all(C("data"));  // the run fails
  EXPECT_EQ(Run({"run", daily}).status, 1);
  RunResult after = Run({"schedule", "list", "--unit-dir", Units()});
  EXPECT_EQ(after.Count("last run: none in the run history"), 1) << after.out;
  EXPECT_EQ(after.Count(", failed, exit status 1"), 1) << after.out;
  EXPECT_EQ(after.Count("  when: Mon *-*-* 03:00:00"), 1) << after.out;
  EXPECT_EQ(after.Count("  next run: "), 2) << after.out;

  ASSERT_EQ(Run({"schedule", "remove", daily, "--unit-dir", Units()}).status, 0);
  RunResult left = Run({"schedule", "list", "--unit-dir", Units()});
  EXPECT_EQ(left.Count(": " + C("other/DAILY 100%.PRC").string()), 1) << left.out;
  EXPECT_EQ(left.Count(": " + daily), 0) << left.out;
  EXPECT_EQ(Run({"schedule", "remove", daily, "--unit-dir", Units()}).status, 1);
}

TEST_F(UnattendedTest, WithoutSystemdTheCrontabLineIsGiven) {
  struct stat st;
  if (stat("/run/systemd/system", &st) == 0) GTEST_SKIP() << "systemd runs here; the timer would be made";
  const std::string prc = Procedure("D.PRC");
  RunResult cron = Run({"schedule", "add", prc, "Sun 04:15"});
  EXPECT_EQ(cron.status, 1);
  EXPECT_NE(cron.err.find("no systemd"), std::string::npos) << cron.err;
  EXPECT_EQ(cron.out.rfind("15 4 * * 0 nice -n 10 ionice -c 2 -n 7 env 'TALLYBOX_HOME=", 0), 0u) << cron.out;
  EXPECT_NE(cron.out.find(" --batch run '" + prc + "'\n"), std::string::npos) << cron.out;
  RunResult refused = Run({"schedule", "add", prc, "Mon..Fri 03:00"});
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("has no crontab form"), std::string::npos) << refused.err;
  EXPECT_EQ(refused.out, "");
}

TEST_F(UnattendedTest, EveryRunGoesIntoTheHistory) {
  const std::string prc = Procedure("H.PRC", "週次");
  ASSERT_EQ(Run({"run", prc}).status, 0);
  ASSERT_EQ(Run({"test", C("set/S").string()}).status, 0);
  RunResult refused = Run({"view", C("set/nothing").string()});
  ASSERT_EQ(refused.status, 2) << refused.err;  // refused: no run, no line
  ASSERT_EQ(Run({"restore", C("set/S").string(), C("back").string()}).status, 0);
  RunResult history = Run({"history"});
  ASSERT_EQ(history.status, 0);
  ASSERT_EQ(history.Lines().size(), 3u) << history.out;
  EXPECT_NE(history.Lines()[0].find("tlbx run  ok, exit status 0  2 entries, 11 B read"), std::string::npos)
      << history.out;
  EXPECT_NE(history.Lines()[0].find(prc), std::string::npos) << history.out;
  EXPECT_NE(history.Lines()[1].find("tlbx test  ok, exit status 0"), std::string::npos) << history.out;
  EXPECT_NE(history.Lines()[1].find(C("set/S").string()), std::string::npos) << history.out;
  EXPECT_NE(history.Lines()[2].find("tlbx restore  ok"), std::string::npos) << history.out;
  RunResult last = Run({"history", "--last", "1"});
  EXPECT_EQ(last.Lines().size(), 1u);
  EXPECT_EQ(Run({"history", "--last", "0"}).status, 2);
  // A line of the file that is cut off or no JSON does not stop the rest.
  const fs::path file = Root() / "home" / "history.jsonl";
  WriteAll(file, "garbage\n" + ReadAll(file) + "{\"half\":");
  EXPECT_EQ(Run({"history"}).Lines().size(), 3u);
}

}  // namespace
}  // namespace e2e
