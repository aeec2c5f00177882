/*
 * Checks how a schedule request becomes systemd unit text and a crontab line, with the real tools
 * as judges where they are installed. Plain tests cover escaping, unit names and the crontab
 * forms. The fixture builds one request whose paths are full of characters that systemd, cron or a
 * shell treat specially, and its tests hand that request to the text builders. The results are
 * compared word for word, given to systemd-analyze, or run by /bin/sh after cron's own reading is
 * undone. Tests that need a missing tool skip, so a pass without systemd covers less.
 */
#include "cli/schedule_units.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli/child_process.h"

namespace {

namespace fs = std::filesystem;

// Takes off the line end that systemd-escape prints behind its result; empty text comes back
// empty.
std::string Dequoted(std::string text) {
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

TEST(ScheduleUnits, EscapingIsSystemdEscapes) {
  const std::string names[] = {"DAILY.PRC", ".hidden.prc", "my backup-1.prc", "日次.PRC", "a:b_c%d$e\\f\"g'h", "x/y"};
  if (FindProgram("systemd-escape").empty()) GTEST_SKIP() << "systemd-escape is not installed";
  for (const std::string& name : names) {
    // The "--" ends the options, so the name is taken as text whatever it begins with.
    const ChildResult r = RunChild({"systemd-escape", "--", name});
    ASSERT_EQ(r.status, 0) << name;
    EXPECT_EQ(SystemdEscape(name), Dequoted(r.out)) << name;
  }
}

TEST(ScheduleUnits, NamesTellFoldersApartAndFitAFileName) {
  const std::string a = ScheduleUnitName("/home/me/work/DAILY.PRC");
  const std::string b = ScheduleUnitName("/home/me/private/DAILY.PRC");
  // Both files are called DAILY.PRC, so the difference has to come from the folder.
  EXPECT_NE(a, b);
  EXPECT_EQ(a.rfind("tallybox-DAILY.PRC-", 0), 0u) << a;
  EXPECT_EQ(a.size(), std::string("tallybox-DAILY.PRC-").size() + 8);
  EXPECT_EQ(a, ScheduleUnitName("/home/me/work/DAILY.PRC"));
  // 80 Japanese characters: 960 bytes escaped, cut to fit with its suffix.
  std::string longName;
  for (int i = 0; i < 80; ++i) longName += "日";
  const std::string c = ScheduleUnitName("/data/" + longName + ".PRC");
  EXPECT_LE(c.size() + std::string(".service").size(), 255u);
  // Drops "tallybox-" in front and the hyphen with its 8 characters behind, 9 each. What stays is
  // made of four-character escapes such as \xe6, one for each UTF-8 byte, so a length that 4 does
  // not divide means a cut inside an escape. The limit leaves 255 - 8 - 18 = 229 characters, room
  // for 57 whole escapes.
  const std::string middle = c.substr(9, c.size() - 9 - 9);
  EXPECT_EQ(middle.size() % 4, 0u) << "an escape was cut: " << middle;
  EXPECT_NE(c, ScheduleUnitName("/data2/" + longName + ".PRC"));
}

struct CronCase {
  const char* when;
  const char* fields;  // nullptr: refused
};

TEST(ScheduleUnits, CrontabFormsAndTheOnesItRefuses) {
  // The fields are minute, hour, day, month and weekday, with leading zeros dropped and Sunday as
  // 0: "Mon 03:30" gives "30 3 * * 1". The refusals hold the match to the exact form: two-digit
  // hours, a capital in the day, a single day and no blank behind.
  const CronCase cases[] = {
      {"hourly", "0 * * * *"},   {"daily", "0 0 * * *"},        {"weekly", "0 0 * * 1"},
      {"03:00", "0 3 * * *"},    {"23:59", "59 23 * * *"},      {"Mon 03:30", "30 3 * * 1"},
      {"Sun 00:05", "5 0 * * 0"}, {"Sat 12:00", "0 12 * * 6"},
      {"24:00", nullptr},        {"3:00", nullptr},             {"monthly", nullptr},
      {"Mon *-*-* 03:00", nullptr}, {"mon 03:00", nullptr},     {"Mon 03:60", nullptr},
      {"Mon,Tue 03:00", nullptr}, {"", nullptr},                {"daily ", nullptr},
  };
  for (const CronCase& c : cases) {
    std::string fields;
    const bool taken = CrontabTimes(c.when, &fields);
    EXPECT_EQ(taken, c.fields != nullptr) << c.when;
    // A null fields must not reach the string comparison, even when a form was wrongly taken.
    if (taken && c.fields != nullptr) {
      EXPECT_EQ(fields, c.fields) << c.when;
    }
  }
}

// Paths as users make them: blanks, '%' (a specifier in units, a line end
// in crontabs), '$', quotes and a backslash.
class ScheduleUnitFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = getenv("TMPDIR");
    // The process id keeps test processes that run at once out of each other's folder; the removal
    // that follows clears what an earlier process with the same id left.
    root_ = fs::path(tmp != nullptr ? tmp : "/tmp") / ("schedule_units_" + std::to_string(getpid()));
    fs::remove_all(root_);
    odd_ = root_ / "My Backups 100% $HOME \"q\" 'a' b\\c";
    fs::create_directories(odd_);
    // A program that prints its arguments and TALLYBOX_HOME, one a line,
    // in a folder with what systemd takes in a program's path.
    const fs::path bin = root_ / "bin 100% $HOME";
    fs::create_directories(bin);
    program_ = (bin / "tl bx%h").string();
    // The stream is a temporary, closed at the end of this statement, so the script is complete
    // before it runs; Linux refuses to execute a file still open for writing. printf repeats its
    // format for each argument, which puts each word on its own line.
    std::ofstream(program_) << "#!/bin/sh\nprintf '%s\\n' \"$TALLYBOX_HOME\" \"$@\"\n";
    chmod(program_.c_str(), 0755);
    request_.tlbx = program_;
    request_.procedure = (odd_ / "DAILY 50%.PRC").string();
    request_.settingsFolder = (odd_ / "home %i").string();
    request_.calendar = "*-*-* 03:00:00";
  }
  void TearDown() override { fs::remove_all(root_); }

  // Writes the units in a folder of their own; the result of verifying.
  ChildResult Verify(const std::string& service, const std::string& timer) {
    const fs::path units = root_ / "units";
    fs::create_directories(units);
    // The name comes from request_ and not from the texts, so a second call overwrites the files
    // of the first.
    const std::string name = ScheduleUnitName(request_.procedure);
    std::ofstream(units / (name + ".service")) << service;
    std::ofstream(units / (name + ".timer")) << timer;
    return RunChild({"systemd-analyze", "verify", (units / (name + ".service")).string(),
                     (units / (name + ".timer")).string()});
  }

  fs::path root_;
  fs::path odd_;
  std::string program_;
  ScheduleRequest request_;
};

TEST_F(ScheduleUnitFiles, TheUnitsSayWhatTheScheduleIs) {
  ASSERT_EQ(UnitTextProblem(request_), "");
  const std::string name = ScheduleUnitName(request_.procedure);
  const std::string service = ServiceUnitText(request_);
  const std::string timer = TimerUnitText(request_, name);
  EXPECT_EQ(UnitValue(timer, "OnCalendar"), "*-*-* 03:00:00");
  EXPECT_EQ(UnitValue(timer, "Persistent"), "true");
  EXPECT_EQ(UnitValue(timer, "Unit"), name + ".service");
  EXPECT_EQ(UnitValue(timer, "WantedBy"), "timers.target");
  EXPECT_EQ(UnitValue(timer, "X-TallyboxProcedure"), request_.procedure);
  EXPECT_EQ(UnitValue(service, "Type"), "oneshot");
  EXPECT_EQ(UnitValue(service, "Nice"), "10");
  EXPECT_EQ(UnitValue(service, "IOSchedulingClass"), "best-effort");
  // With PrivateTmp the service would see a /tmp of its own instead of the one the user's paths
  // mean.
  EXPECT_EQ(service.find("PrivateTmp"), std::string::npos);
  // The quotes around the whole assignment keep its blanks. '%' is doubled against specifiers, but
  // '$' stays single because systemd expands no variables in Environment=.
  EXPECT_EQ(UnitValue(service, "Environment"),
            "\"TALLYBOX_HOME=" + root_.string() + "/My Backups 100%% $HOME \\\"q\\\" 'a' b\\\\c/home %%i\"");
  // The two paths are quoted differently: the program's keeps a single '$', while in an argument
  // systemd replaces variables, so the procedure's '$' is doubled.
  EXPECT_EQ(UnitValue(service, "ExecStart"),
            "\"" + root_.string() + "/bin 100%% $HOME/tl bx%%h\" --batch run \"" + root_.string() +
                "/My Backups 100%% $$HOME \\\"q\\\" 'a' b\\\\c/DAILY 50%%.PRC\"");
  EXPECT_EQ(UnitCommandWord("a b%c$d\"e\\f"), "\"a b%%c$$d\\\"e\\\\f\"");
  EXPECT_EQ(UnitProgramWord("/a b%c$d"), "\"/a b%%c$d\"");
}

TEST_F(ScheduleUnitFiles, SystemdTakesTheUnitsAndFindsTheProgramThroughTheQuoting) {
  if (FindProgram("systemd-analyze").empty()) GTEST_SKIP() << "systemd-analyze is not installed";
  const std::string name = ScheduleUnitName(request_.procedure);
  const ChildResult good = Verify(ServiceUnitText(request_), TimerUnitText(request_, name));
  EXPECT_EQ(good.status, 0) << good.out << good.err;
  // The same units with the program's path written as it is: systemd
  // reads another path from it (the check above can fail).
  std::string naive = ServiceUnitText(request_);
  const size_t at = naive.find("ExecStart=");
  // Without quotes the program's path ends at its first blank, so ".../bin 100% $HOME/tl bx%h" is
  // read as ".../bin", which does not exist.
  naive.replace(at, naive.find('\n', at) - at, "ExecStart=" + request_.tlbx + " --batch run x");
  const ChildResult bad = Verify(naive, TimerUnitText(request_, name));
  EXPECT_NE(bad.status, 0) << bad.err;
  // A calendar systemd does not take is refused by the check as well.
  ScheduleRequest wrong = request_;
  wrong.calendar = "every day";
  EXPECT_NE(Verify(ServiceUnitText(wrong), TimerUnitText(wrong, name)).status, 0);
}

TEST_F(ScheduleUnitFiles, TheCrontabLineGivesTheProgramItsWordsThroughCronAndTheShell) {
  std::string fields;
  ASSERT_TRUE(CrontabTimes("Mon 03:30", &fields));
  const std::string line = CrontabLine(request_, fields);
  ASSERT_EQ(line.rfind("30 3 * * 1 ", 0), 0u) << line;
  std::string command = line.substr(std::string("30 3 * * 1 ").size());
  // What cron does with the command: an unescaped '%' would end it, "\%"
  // is a '%'.
  std::string cron;
  // Only a backslash right before '%' is dropped; the '%' follows in the next round, where the
  // look back at that backslash lets it pass. So "50\%.PRC" becomes "50%.PRC", and other
  // backslashes stay for the shell.
  for (size_t i = 0; i < command.size(); ++i) {
    ASSERT_FALSE(command[i] == '%' && (i == 0 || command[i - 1] != '\\')) << "unescaped % at " << i << ": " << command;
    if (command[i] == '\\' && i + 1 < command.size() && command[i + 1] == '%') continue;
    cron += command[i];
  }
  // Skipping this late lets the '%' check above run even where the two programs are missing.
  if (FindProgram("ionice").empty() || FindProgram("nice").empty()) GTEST_SKIP() << "nice or ionice missing";
  const ChildResult r = RunChild({"/bin/sh", "-c", cron});
  ASSERT_EQ(r.status, 0) << r.err << "\n" << cron;
  // The script prints TALLYBOX_HOME first, then its arguments. A path split at a blank would add
  // lines, and an expanded '$HOME' would change one.
  EXPECT_EQ(r.out, request_.settingsFolder + "\n--batch\nrun\n" + request_.procedure + "\n");
}

// Each case starts again from the good request, so a single field is wrong at a time. The line end
// matters most: the text behind it would stand in the unit as a setting of its own, here
// ExecStartPre. A tab and a path without a folder are refused too.
TEST_F(ScheduleUnitFiles, ALineEndInAPathIsRefused) {
  ScheduleRequest s = request_;
  s.procedure = "/home/me/a\nExecStartPre=/bin/rm -rf ~/x.prc";
  EXPECT_NE(UnitTextProblem(s), "");
  s = request_;
  s.settingsFolder = "/home/me/\t";
  EXPECT_NE(UnitTextProblem(s), "");
  s = request_;
  s.procedure = "DAILY.PRC";
  EXPECT_NE(UnitTextProblem(s), "");
  s = request_;
  // A single quote is refused in the program's path alone; the fixture's procedure holds 'a' and
  // passes.
  s.tlbx = "/opt/it's/tlbx";
  EXPECT_NE(UnitTextProblem(s), "");
}

}  // namespace
