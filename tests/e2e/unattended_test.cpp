// Unattended runs: schedules, the run history and the desktop
// notification of a procedure run.
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/e2e/tlbx_fixture.h"

namespace e2e {
namespace {

// Runs the schedule, run, history and notification features over temporary trees and checks exit
// statuses, printed lines and written files. UnattendedTest supplies a one-recipe procedure and a
// unit folder under the test root; NotificationTest adds a private session bus whose listener
// writes the calls it gets to a file. A run is made to fail by removing the source folder, which
// has to happen after Procedure, because that creates it. Tests that need a system program are
// skipped where HaveProgram does not find it; it looks in four fixed folders, not in PATH.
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
    // These 11 bytes, with the folder and the file as two entries, are the "2 entries, 11 B read"
    // that the history test expects.
    WriteAll(C("data/a.txt"), "some bytes\n");
    const std::string prc = C(name).string();
    fs::create_directories(C(name).parent_path());
    // EXPECT is used because a failing ASSERT returns without a value, which a function returning
    // a string cannot do.
    EXPECT_EQ(Run({"procedure", "create", prc}).status, 0);
    EXPECT_EQ(Run({"procedure", "add", prc, title, C("set/S").string(), C("data").string()}).status, 0);
    return prc;
  }
  // Only names the folder; the schedule test relies on it not existing until an add succeeds.
  std::string Units() const { return (Root() / "units").string(); }
};

TEST_F(UnattendedTest, AScheduleIsAddedListedWithItsLastRunAndRemoved) {
  if (!HaveProgram("systemd-analyze")) GTEST_SKIP() << "systemd-analyze is not installed";
  // The blank and the percent sign both need care in units, where % starts a specifier. The copy
  // made next has the same file name in another folder, so names built from the file name alone
  // would clash.
  const std::string daily = Procedure("work/DAILY 100%.PRC");
  fs::create_directories(C("other"));
  fs::copy_file(daily, C("other/DAILY 100%.PRC"));

  // A time systemd does not take is refused before anything is written.
  RunResult bad = Run({"schedule", "add", daily, "every day at three", "--unit-dir", Units()});
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("not a systemd calendar time"), std::string::npos) << bad.err;
  EXPECT_FALSE(fs::exists(Units()));

  // The time is given without seconds and is expected back in full form, as 03:00:00.
  RunResult add = Run({"schedule", "add", daily, "Mon *-*-* 03:00", "--unit-dir", Units()});
  ASSERT_EQ(add.status, 0) << add.err;
  EXPECT_NE(add.out.find("Mon *-*-* 03:00:00, next run Mon "), std::string::npos) << add.out;
  ASSERT_EQ(Run({"schedule", "add", C("other/DAILY 100%.PRC").string(), "daily", "--unit-dir", Units()}).status, 0);
  std::vector<std::string> timers, services;
  for (auto& e : fs::directory_iterator(Units())) {
    // Whatever is not a .timer counts as a service, so a stray file in the folder would break the
    // count of two.
    const std::string name = e.path().filename().string();
    (e.path().extension() == ".timer" ? timers : services).push_back(e.path().string());
  }
  ASSERT_EQ(timers.size(), 2u);  // the two DAILY 100%.PRC do not collide
  ASSERT_EQ(services.size(), 2u);
  for (const std::string& t : timers) {
    // systemd writes a blank as \x20 and a percent sign as \x25 in unit names. rfind from position
    // 0 tests for a prefix; what follows the last dash tells the two timers apart.
    EXPECT_EQ(fs::path(t).filename().string().rfind("tallybox-DAILY\\x20100\\x25.PRC-", 0), 0u) << t;
    // Drops the six characters of ".timer", so x.timer leads to x.service.
    const std::string service = t.substr(0, t.size() - 6) + ".service";
    RunResult verify = RunProgram({"/usr/bin/systemd-analyze", "verify", service, t});
    EXPECT_EQ(verify.status, 0) << verify.out << verify.err;
    // As a user's manager would load them (it needs a runtime folder).
    fs::create_directories(Root() / "runtime");
    // The XDG rules want a runtime folder that only its owner can access.
    fs::permissions(Root() / "runtime", fs::perms::owner_all);
    extraEnv_ = {"XDG_RUNTIME_DIR=" + (Root() / "runtime").string()};
    RunResult user = RunProgram({"/usr/bin/systemd-analyze", "--user", "verify", service, t});
    extraEnv_.clear();
    EXPECT_EQ(user.status, 0) << user.out << user.err;
    // With Persistent=true systemd makes up for a start that was missed while the timer was
    // inactive, for example with the machine off.
    EXPECT_NE(ReadAll(t).find("Persistent=true\n"), std::string::npos);
    // C("") ends in a slash, so this prefix stops before "work/" or "other/" and one check fits
    // both services.
    EXPECT_NE(ReadAll(service).find(" --batch run \"" + C("").string()), std::string::npos);
    // A service does not inherit the environment of the shell that added it, so the settings
    // folder has to stand in the unit.
    EXPECT_NE(ReadAll(service).find("Environment=\"TALLYBOX_HOME=" + (Root() / "home").string() + "\"\n"),
              std::string::npos);
  }

  RunResult before = Run({"schedule", "list", "--unit-dir", Units()});
  ASSERT_EQ(before.status, 0);
  EXPECT_EQ(before.Count("last run: none in the run history"), 2) << before.out;
  fs::remove_all(C("data"));  // the run fails
  // The failed run must show up for this procedure alone: the count of schedules without a run
  // goes from 2 to 1, although both files have the same name.
  EXPECT_EQ(Run({"run", daily, "--notify", "never"}).status, 1);
  RunResult after = Run({"schedule", "list", "--unit-dir", Units()});
  EXPECT_EQ(after.Count("last run: none in the run history"), 1) << after.out;
  EXPECT_EQ(after.Count(", failed, exit status 1"), 1) << after.out;
  EXPECT_EQ(after.Count("  when: Mon *-*-* 03:00:00"), 1) << after.out;
  EXPECT_EQ(after.Count("  next run: "), 2) << after.out;

  ASSERT_EQ(Run({"schedule", "remove", daily, "--unit-dir", Units()}).status, 0);
  RunResult left = Run({"schedule", "list", "--unit-dir", Units()});
  EXPECT_EQ(left.Count(": " + C("other/DAILY 100%.PRC").string()), 1) << left.out;
  EXPECT_EQ(left.Count(": " + daily), 0) << left.out;
  // A second removal finds nothing left to remove and fails.
  EXPECT_EQ(Run({"schedule", "remove", daily, "--unit-dir", Units()}).status, 1);
}

TEST_F(UnattendedTest, WithoutSystemdTheCrontabLineIsGiven) {
  struct stat st;
  // This folder exists only while systemd is the running init, which having its programs installed
  // does not prove. The add below names no unit folder, so with systemd it would act outside the
  // test root.
  if (stat("/run/systemd/system", &st) == 0) GTEST_SKIP() << "systemd runs here; the timer would be made";
  const std::string prc = Procedure("D.PRC");
  RunResult cron = Run({"schedule", "add", prc, "Sun 04:15"});
  EXPECT_EQ(cron.status, 1);
  EXPECT_NE(cron.err.find("no systemd"), std::string::npos) << cron.err;
  // Crontab fields run minute, hour, day, month, weekday: "Sun 04:15" becomes 15 4 * * 0.
  EXPECT_EQ(cron.out.rfind("15 4 * * 0 nice -n 10 ionice -c 2 -n 7 env 'TALLYBOX_HOME=", 0), 0u) << cron.out;
  EXPECT_NE(cron.out.find(" --batch run '" + prc + "'\n"), std::string::npos) << cron.out;
  RunResult refused = Run({"schedule", "add", prc, "Mon..Fri 03:00"});
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("has no crontab form"), std::string::npos) << refused.err;
  // The refusal goes to stderr only, so stdout holds no line that could be taken for a crontab
  // entry.
  EXPECT_EQ(refused.out, "");
}

TEST_F(UnattendedTest, EveryRunGoesIntoTheHistory) {
  const std::string prc = Procedure("H.PRC", "週次");
  ASSERT_EQ(Run({"run", prc}).status, 0);
  ASSERT_EQ(Run({"test", C("set/S").string()}).status, 0);
  RunResult refused = Run({"view", C("set/nothing").string()});
  ASSERT_EQ(refused.status, 2) << refused.err;  // refused: no run, no line
  ASSERT_EQ(Run({"restore", C("set/S").string(), C("back").string()}).status, 0);
  ASSERT_EQ(Run({"compare", C("set/S").string(), C("back").string()}).status, 0);
  RunResult history = Run({"history"});
  ASSERT_EQ(history.status, 0);
  // The run, test, restore and compare make four lines, oldest first; the refused view adds none.
  ASSERT_EQ(history.Lines().size(), 4u) << history.out;
  EXPECT_NE(history.Lines()[0].find("tlbx run  ok, exit status 0  2 entries, 11 B read"), std::string::npos)
      << history.out;
  EXPECT_NE(history.Lines()[0].find(prc), std::string::npos) << history.out;
  EXPECT_NE(history.Lines()[1].find("tlbx test  ok, exit status 0"), std::string::npos) << history.out;
  EXPECT_NE(history.Lines()[1].find(C("set/S").string()), std::string::npos) << history.out;
  EXPECT_NE(history.Lines()[2].find("tlbx restore  ok"), std::string::npos) << history.out;
  EXPECT_NE(history.Lines()[3].find("tlbx compare  ok"), std::string::npos) << history.out;
  EXPECT_NE(history.Lines()[3].find(C("set/S").string()), std::string::npos) << history.out;
  RunResult last = Run({"history", "--last", "1"});
  EXPECT_EQ(last.Lines().size(), 1u);
  EXPECT_EQ(Run({"history", "--last", "0"}).status, 2);
  // A line of the file that is cut off or no JSON does not stop the rest.
  const fs::path file = Root() / "home" / "history.jsonl";
  // ReadAll is evaluated before WriteAll truncates the same file. The four good lines end up
  // between a line that is no JSON and a record cut off without a newline.
  WriteAll(file, "garbage\n" + ReadAll(file) + "{\"half\":");
  EXPECT_EQ(Run({"history"}).Lines().size(), 4u);
}

class NotificationTest : public UnattendedTest {
 protected:
  void SetUp() override {
    UnattendedTest::SetUp();
    // A skip in SetUp keeps the test body from running, so listener_ is set whenever a body uses
    // it.
    if (!HaveProgram("dbus-run-session")) GTEST_SKIP() << "dbus-run-session is not installed (Debian package dbus)";
    listener_ = NOTIFICATION_LISTENER;
  }
  // tlbx ARGS on a session bus of its own with the listener; the calls
  // it received, as the listener wrote them.
  std::string Notified(const std::vector<std::string>& args, int* status, const std::vector<std::string>& before = {}) {
    // The listener takes its output file first and then the command to start, so the words nest:
    // the bus starts the listener, the listener starts tlbx. Run cannot be used, as it puts the
    // binary first.
    const fs::path out = Root() / "notified.txt";
    std::vector<std::string> words = {"/usr/bin/dbus-run-session", "--", listener_, out.string()};
    words.insert(words.end(), before.begin(), before.end());
    words.push_back(getenv("TLBX_BINARY"));
    words.push_back("--batch");
    words.insert(words.end(), args.begin(), args.end());
    RunResult r = RunProgram(words);
    *status = r.status;
    EXPECT_NE(r.status, 125) << r.err;
    // An empty result means that no call was written, which is how tests see that nothing was
    // shown.
    return ReadAll(out);
  }
  std::string listener_;
};

TEST_F(NotificationTest, AProcedureRunThatFailedIsShownWithItsRecipe) {
  const std::string prc = Procedure("N.PRC", "日次");
  fs::remove_all(C("data"));
  int status = 0;
  const std::string calls = Notified({"run", prc}, &status);
  EXPECT_EQ(status, 1);
  // Comparing the whole text also proves that there was just one call. The body's line break
  // appears as a backslash and an n; urgency 2 is "critical" in the desktop notification
  // specification.
  EXPECT_EQ(calls,
            "app=Tallybox\nicon=tallybox\nsummary=手順ファイル N.PRC の実行は失敗しました\n"
            "body=設定項目 '日次'\\n" + prc + "\nurgency=2\ndesktop-entry=tallybox\n--\n");
}

TEST_F(NotificationTest, TheChoiceOfOptionAndSettingDecides) {
  const std::string prc = Procedure("C.PRC");
  struct Case {
    const char* setting;  // Notify= in [Generic], nullptr: none
    const char* option;   // --notify, nullptr: none
    bool fails;
    bool shown;
  };
  // With neither setting nor option, only a failure is shown. The option beats the setting:
  // "always" with "failures" stays silent on success, "never" with "always" shows the failure.
  // "Always" checks that the setting's case does not matter.
  const Case cases[] = {
      {nullptr, nullptr, false, false},   {nullptr, nullptr, true, true},     {nullptr, "always", false, true},
      {nullptr, "never", true, false},    {"never", nullptr, true, false},    {"Always", nullptr, false, true},
      {"always", "failures", false, false}, {"never", "always", true, true},
  };
  for (const Case& c : cases) {
    extraIni_ = c.setting ? std::string("[Generic]\r\nNotify=") + c.setting + "\r\n" : "";
    // Each case needs the file rewritten, also to drop the Notify line of the case before.
    WriteIni();
    if (c.fails) {
      fs::remove_all(C("data"));
    } else {
      // Brings back the folder that a failing case before it removed.
      WriteAll(C("data/a.txt"), "x");
    }
    std::vector<std::string> args = {"run", prc};
    if (c.option) args.insert(args.end(), {"--notify", c.option});
    int status = 0;
    const std::string calls = Notified(args, &status);
    EXPECT_EQ(status, c.fails ? 1 : 0);
    EXPECT_EQ(calls.empty(), !c.shown) << (c.setting ? c.setting : "-") << " " << (c.option ? c.option : "-");
    if (c.shown && !c.fails) {
      EXPECT_NE(calls.find("の実行は正常に終了しました\n"), std::string::npos) << calls;
    }
  }
  EXPECT_EQ(Run({"run", prc, "--notify", "sometimes"}).status, 2);
}

TEST_F(NotificationTest, WithoutTheBusAddressTheRuntimeFolderSocketIsUsed) {
  const std::string prc = Procedure("R.PRC");
  fs::remove_all(C("data"));
  // A bus whose socket is $XDG_RUNTIME_DIR/bus; tlbx runs without the
  // address the session gives.
  const fs::path runtime = Root() / "runtime";
  // The bus creates its socket in this folder, so the folder has to be there first.
  fs::create_directories(runtime);
  WriteAll(Root() / "bus.conf",
           "<busconfig><type>session</type><listen>unix:path=" + (runtime / "bus").string() +
               "</listen><auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\" "
               "eavesdrop=\"true\"/><allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
  const fs::path out = Root() / "notified.txt";
  // env removes the address for tlbx alone; the listener is started ahead of it and still has the
  // one from the session.
  RunResult r = RunProgram({"/usr/bin/dbus-run-session", "--config-file=" + (Root() / "bus.conf").string(), "--",
                            listener_, out.string(), "/usr/bin/env", "-u", "DBUS_SESSION_BUS_ADDRESS",
                            "XDG_RUNTIME_DIR=" + runtime.string(), getenv("TLBX_BINARY"), "--batch", "run", prc});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(ReadAll(out).find("summary=手順ファイル R.PRC の実行は失敗しました\n"), std::string::npos) << r.err;
  // No bus at all: the run's status and lines are its own.
  extraEnv_ = {"XDG_RUNTIME_DIR=" + (Root() / "nothing").string()};
  // The folder "nothing" is never made and RunProgram passes no bus address on, so neither way to
  // a bus is open.
  RunResult alone = Run({"run", prc});
  EXPECT_EQ(alone.status, 1);
  EXPECT_EQ(alone.err.find("bus"), std::string::npos) << alone.err;
}

}  // namespace
}  // namespace e2e
