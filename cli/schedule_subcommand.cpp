// tlbx schedule: systemd timers that run a procedure unattended.
#include <dirent.h>
#include <pwd.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "cli/child_process.h"
#include "cli/commands.h"
#include "cli/schedule_units.h"
#include "cli/translation.h"
#include "platform/host_path.h"
#include "platform/path.h"
#include "platform/regular_file.h"
#include "platform/types.h"
#include "platform/system.h"
#include "procedures/procedure_file.h"
#include "shell/run_history.h"

namespace {

// Settled once by UnitPlace and then passed to every verb. The last two fields are independent:
// root with --unit-dir has system set but tellSystemd clear.
struct Place {
  std::string folder;    // where the units are
  bool tellSystemd;      // false with --unit-dir: the files only
  bool system;           // root: the system instance
};

// The first rule that fits wins: --unit-dir, the system folder for root, an absolute
// XDG_CONFIG_HOME, then the home folder, so a HOME of "/home/u" gives
// "/home/u/.config/systemd/user". A relative XDG_CONFIG_HOME is ignored, as the XDG rules ask.
Place UnitPlace(Arguments& args) {
  std::string dir;
  if (args.Option("unit-dir", &dir)) return {AbsoluteHostPath(dir), false, geteuid() == 0};
  if (geteuid() == 0) return {"/etc/systemd/system", true, true};
  const char* config = getenv("XDG_CONFIG_HOME");
  if (config != nullptr && config[0] == '/') return {std::string(config) + "/systemd/user", true, false};
  // As systemd finds the user's units: $HOME, else the password entry's.
  std::string home = getenv("HOME") != nullptr ? getenv("HOME") : "";
  if (home.empty() || home[0] != '/') {
    const passwd* entry = getpwuid(geteuid());
    home = entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : "";
  }
  return {home + "/.config/systemd/user", true, false};
}

// Builds the argument list for RunChild, adding --user outside the system instance:
// {"daemon-reload"} becomes systemctl --user daemon-reload.
std::vector<std::string> Systemctl(const Place& place, std::initializer_list<std::string> words) {
  std::vector<std::string> argv = {"systemctl"};
  if (!place.system) argv.push_back("--user");
  argv.insert(argv.end(), words);
  return argv;
}

// A systemd instance of this user (or the system's, as root) is there to
// take the units.
bool InstanceRuns(const Place& place) {
  struct stat st;
  // This directory exists only where systemd is the running init. That alone says nothing about a
  // manager for this user, so the user case also needs an answer from one below.
  if (stat("/run/systemd/system", &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  if (place.system) return true;
  return RunChild(Systemctl(place, {"show-environment"})).status == 0;
}

std::string FirstLine(const std::string& text) {
  const size_t nl = text.find('\n');
  return nl == std::string::npos ? text : text.substr(0, nl);
}

// systemd-analyze's normalized form and next elapse of WHEN; false with
// the reason when it refuses the text or is not there.
bool AnalyzeCalendar(const std::string& when, std::string* normalized, std::string* next, std::string* error) {
  if (FindProgram("systemd-analyze").empty()) {
    *error = Tr("systemd-analyze is not installed (Debian package systemd)");
    return false;
  }
  const ChildResult r = RunChild({"systemd-analyze", "calendar", when});
  if (r.status != 0) {
    *error = TrFormat("'%s' is not a systemd calendar time (systemd-analyze: %s)", when.c_str(), FirstLine(r.err).c_str());
    return false;
  }
  std::istringstream lines(r.out);
  std::string line;
  while (std::getline(lines, line)) {
    // Splits at the first colon followed by a space, which passes over the colons inside a clock
    // time. "    Next elapse: never" yields the key "Next elapse" and the value "never". A colon
    // found also means that start is found, at or before it.
    const size_t colon = line.find(": ");
    if (colon == std::string::npos) continue;
    size_t start = line.find_first_not_of(' ');
    const std::string key = line.substr(start, colon - start);
    if (key == "Normalized form") *normalized = line.substr(colon + 2);
    if (key == "Next elapse") *next = line.substr(colon + 2);
  }
  if (normalized->empty()) {
    *error = TrFormat("systemd-analyze gave no normalized form for '%s'", when.c_str());
    return false;
  }
  // A time that lies wholly in the past is valid but has no next elapse; the caller passes next in
  // empty, so an empty one here means no such line came.
  if (next->empty()) *next = "never";
  return true;
}

// The procedure's full host path from a typed word (host or drive path);
// empty with a message on stderr when it is no procedure file.
std::string ProcedureHostPath(const std::string& word, bool mustLoad) {
  char path[kMaxPath];
  if (!WindowsPathArgument(word, path)) return "";
  std::string host;
  if (!ToHostPath(path, &host)) host = AbsoluteHostPath(word);
  // Add asks for a file that exists and loads; Remove passes false, since the procedure may have
  // been deleted after it was scheduled.
  if (mustLoad) {
    if (!InputFileExists(path, word)) return "";
    if (LoadProcedure(path) != kProcedureOk) {
      fprintf(stderr, "tlbx: %s\n", TrFormat("%s is not a procedure file that can be read", word.c_str()).c_str());
      return "";
    }
  }
  char resolved[PATH_MAX];
  // Resolving links gives one path for a file however it was typed, and the unit name is derived
  // from that path. realpath fails when the file is gone, and then the path is only normalized as
  // text.
  if (realpath(host.c_str(), resolved) != nullptr) return resolved;
  return NormalHostPath(host);
}

std::string ProgramPath() {
  char resolved[PATH_MAX];
  // The link gives the absolute path of the running program, which the units can name whatever
  // folder or PATH they start with. readlink adds no terminator, so one byte is kept back for it.
  const ssize_t n = readlink("/proc/self/exe", resolved, sizeof resolved - 1);
  if (n <= 0) return "";
  resolved[n] = '\0';
  return resolved;
}

bool ReadText(const std::string& path, std::string* text) { return ReadRegularFile(path, text); }

// Written through a temporary file in the folder, made afresh (whatever
// stood at its name is removed, never written through), and renamed over it.
bool WriteUnit(const std::string& path, const std::string& text) {
  const std::string temp = path + ".tmp";
  // A temporary file left by an interrupted write would make the O_EXCL open below fail.
  unlink(temp.c_str());
  const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = true;
  // write may take only part of the text, so the loop goes on from done. An interrupted call is
  // tried again, while a result of 0 or another error ends the loop as a failure.
  for (size_t done = 0; ok && done < text.size();) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  // close stands first so that it runs even after a failed write; its own failure also counts, as
  // it can report a late write error.
  ok = close(fd) == 0 && ok;
  // The mode given to open is reduced by the umask: with 077 the file would be 0600, so the mode
  // is set again.
  fchmodat(AT_FDCWD, temp.c_str(), 0644, 0);
  // rename swaps the file in one step, so a reader of path finds either the old unit or the
  // complete new one.
  if (!ok || rename(temp.c_str(), path.c_str()) != 0) {
    unlink(temp.c_str());
    return false;
  }
  return true;
}

// Refuses before it writes: the procedure, the time and the unit text are all accepted before the
// first file is made. Where systemd should be told but no instance runs, it writes no unit and
// offers a crontab line instead.
int Add(const Place& place, const std::string& word, const std::string& when) {
  ScheduleRequest request;
  request.procedure = ProcedureHostPath(word, true);
  if (request.procedure.empty()) return kExitUsage;
  request.tlbx = ProgramPath();
  request.settingsFolder = SettingsFolderHost();
  request.calendar = when;
  for (char c : when) {
    // The cast keeps UTF-8 bytes of 0x80 and above from counting as negative and so as control
    // characters. A line break let through would split the line of the unit or crontab that holds
    // the time.
    if (static_cast<unsigned char>(c) < 0x20) {
      fprintf(stderr, "tlbx: %s\n", Tr("the time holds a control character"));
      return kExitUsage;
    }
  }
  const bool runs = place.tellSystemd && InstanceRuns(place);
  if (place.tellSystemd && !runs) {
    std::string fields;
    fprintf(stderr, "tlbx: %s\n",
            place.system ? Tr("no systemd system instance runs here, so no timer was made")
                         : Tr("no systemd user instance runs here, so no timer was made"));
    if (!CrontabTimes(when, &fields)) {
      fprintf(stderr, "tlbx: %s\n",
              TrFormat("'%s' has no crontab form; for cron give hourly, daily, weekly, HH:MM or DOW HH:MM "
                       "(DOW: Mon ... Sun)",
                       when.c_str())
                  .c_str());
      return kExitUsage;
    }
    if (std::string problem = UnitTextProblem(request); !problem.empty()) {
      fprintf(stderr, "tlbx: %s\n", problem.c_str());
      return kExitUsage;
    }
    fprintf(stderr, "tlbx: %s\n", Tr("this crontab line does the same (add it with crontab -e):"));
    // The line alone goes to stdout and the explanation to stderr, so it can be piped on its own.
    // The status is still a failure, because nothing was scheduled.
    printf("%s\n", CrontabLine(request, fields).c_str());
    return kExitFailed;
  }
  std::string next, error;
  // Replaces request.calendar by the normalized form, which is why the unit text is checked only
  // after this.
  if (!AnalyzeCalendar(when, &request.calendar, &next, &error)) {
    fprintf(stderr, "tlbx: %s\n", error.c_str());
    return kExitUsage;
  }
  if (std::string problem = UnitTextProblem(request); !problem.empty()) {
    fprintf(stderr, "tlbx: %s\n", problem.c_str());
    return kExitUsage;
  }
  // The name depends on the procedure's path alone, so adding the same procedure again replaces
  // its units, and Remove can work the name out from the path.
  const std::string name = ScheduleUnitName(request.procedure);
  if (!MakeHostDirectories(place.folder)) {
    fprintf(stderr, "tlbx: %s\n", TrFormat("the folder %s cannot be made", place.folder.c_str()).c_str());
    return kExitFailed;
  }
  const std::string base = place.folder + "/" + name;
  // The service is written first and the timer only if that succeeded, so a failure does not leave
  // a new timer without its service.
  if (!WriteUnit(base + ".service", ServiceUnitText(request)) ||
      !WriteUnit(base + ".timer", TimerUnitText(request, name))) {
    fprintf(stderr, "tlbx: %s\n", TrFormat("the units cannot be written in %s", place.folder.c_str()).c_str());
    return kExitFailed;
  }
  if (runs) {
    // The reload has to precede enable, or systemd might still go by units it read earlier. Both
    // results are checked together, and the text from enable is preferred for the message.
    const ChildResult reload = RunChild(Systemctl(place, {"daemon-reload"}));
    const ChildResult enable = RunChild(Systemctl(place, {"enable", "--now", name + ".timer"}));
    if (reload.status != 0 || enable.status != 0) {
      fprintf(stderr, "tlbx: %s\n",
              TrFormat("systemctl could not start %s.timer: %s", name.c_str(),
                       FirstLine(enable.err.empty() ? reload.err : enable.err).c_str())
                  .c_str());
      return kExitFailed;
    }
  }
  printf("%s\n", TrFormat("%s.timer: %s, next run %s", name.c_str(), request.calendar.c_str(), next.c_str()).c_str());
  if (!runs) printf("%s\n", TrFormat("written to %s; systemd was not told", place.folder.c_str()).c_str());
  return kExitOk;
}

// One timer as read back from its unit file; no separate list of schedules is kept.
struct Schedule {
  std::string name;       // without the suffix
  std::string procedure;
  std::string calendar;
};

std::vector<Schedule> Schedules(const Place& place) {
  std::vector<Schedule> found;
  DIR* dir = opendir(place.folder.c_str());
  if (dir == nullptr) return found;
  while (dirent* e = readdir(dir)) {
    const std::string file = e->d_name;
    const std::string suffix = ".timer";
    // The size test comes before compare, because a name shorter than the suffix would make the
    // subtraction wrap. "tallybox-x.timer" passes and is listed as "tallybox-x".
    if (file.rfind("tallybox-", 0) != 0 || file.size() <= suffix.size() ||
        file.compare(file.size() - suffix.size(), suffix.size(), suffix) != 0) {
      continue;
    }
    std::string text;
    if (!ReadText(place.folder + "/" + file, &text)) continue;
    // systemd ignores keys that begin with X-, so the timer can carry the procedure's path for
    // this listing.
    found.push_back({file.substr(0, file.size() - suffix.size()), UnitValue(text, "X-TallyboxProcedure"),
                     UnitValue(text, "OnCalendar")});
  }
  closedir(dir);
  // readdir returns names in no set order; sorting keeps the listing stable.
  std::sort(found.begin(), found.end(), [](const Schedule& a, const Schedule& b) { return a.name < b.name; });
  return found;
}

int List(const Place& place) {
  std::vector<JsonFields> runs;
  const bool haveHistory = ReadRunHistory(&runs);
  const std::vector<Schedule> schedules = Schedules(place);
  if (schedules.empty()) printf("%s\n", TrFormat("no schedules in %s", place.folder.c_str()).c_str());
  for (const Schedule& s : schedules) {
    std::string normalized, next, error;
    // A time that cannot be analyzed, for instance without systemd-analyze, spoils only this one
    // line and not the listing.
    if (!AnalyzeCalendar(s.calendar, &normalized, &next, &error)) next = TrFormat("unknown (%s)", error.c_str());
    printf("%s: %s\n", s.name.c_str(), s.procedure.c_str());
    printf("  %s\n", TrFormat("when: %s", s.calendar.c_str()).c_str());
    printf("  %s\n", TrFormat("next run: %s", next.c_str()).c_str());
    const JsonFields* last = nullptr;
    for (const JsonFields& run : runs) {
      // Later matches overwrite earlier ones, so the last in the history's order is shown. The
      // procedure must match as an exact string with the path stored in the timer.
      if (FieldOr(run, "command", "") == "run" && FieldOr(run, "procedure", "") == s.procedure) last = &run;
    }
    if (last != nullptr) {
      printf("  %s\n", TrFormat("last run: %s, %s, exit status %s", FieldOr(*last, "time", "?").c_str(),
                                FieldOr(*last, "result", "?").c_str(), FieldOr(*last, "exit_status", "?").c_str())
                           .c_str());
    } else {
      printf("  %s\n", haveHistory ? Tr("last run: none in the run history")
                                    : Tr("last run: unknown (the run history cannot be read)"));
    }
  }
  return kExitOk;
}

int Remove(const Place& place, const std::string& word) {
  // By the unit's name, or by the procedure's path (which may be gone).
  std::string name = word;
  for (const char* suffix : {".timer", ".service"}) {
    const std::string s = suffix;
    if (name.size() > s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0) name.resize(name.size() - s.size());
  }
  // The test for '/' keeps a path such as "tallybox-jobs/daily" from being taken for a unit name,
  // and keeps the name within the unit folder.
  const bool byName = name.rfind("tallybox-", 0) == 0 && name.find('/') == std::string::npos;
  if (!byName) {
    // Uses word and not name, which may have lost a suffix above that belongs to the file's real
    // name.
    const std::string procedure = ProcedureHostPath(word, false);
    if (procedure.empty()) return kExitUsage;
    name = ScheduleUnitName(procedure);
  }
  const std::string base = place.folder + "/" + name;
  struct stat st;
  const bool timer = lstat((base + ".timer").c_str(), &st) == 0;
  const bool service = lstat((base + ".service").c_str(), &st) == 0;
  // Either file is enough to go on, so a schedule with only half of its units left can still be
  // removed.
  if (!timer && !service) {
    fprintf(stderr, "tlbx: %s\n", TrFormat("no schedule %s in %s", name.c_str(), place.folder.c_str()).c_str());
    return kExitFailed;
  }
  const bool runs = place.tellSystemd && InstanceRuns(place);
  // Done while the unit files still exist, so that systemd can stop the timer and drop its
  // enablement link. The result isn't looked at: whether the files go decides the outcome.
  if (runs) RunChild(Systemctl(place, {"disable", "--now", name + ".timer"}));
  bool removed = true;
  // &= evaluates its right side in every case, so the service is still removed when the timer
  // could not be.
  if (timer) removed &= unlink((base + ".timer").c_str()) == 0;
  if (service) removed &= unlink((base + ".service").c_str()) == 0;
  if (runs) RunChild(Systemctl(place, {"daemon-reload"}));
  if (!removed) {
    fprintf(stderr, "tlbx: %s\n",
            TrFormat("the units of %s cannot be removed from %s", name.c_str(), place.folder.c_str()).c_str());
    return kExitFailed;
  }
  printf("%s\n", TrFormat("%s removed", name.c_str()).c_str());
  return kExitOk;
}

}  // namespace

int ScheduleSubcommand(Arguments& args, TerminalHost& host) {
  // Has to precede LeftoverOptions, because it takes --unit-dir from the arguments.
  const Place place = UnitPlace(args);
  int leftover = LeftoverOptions("schedule", args);
  if (leftover >= 0) return leftover;
  const std::vector<std::string>& words = args.Positionals();
  // The time must arrive as one word: "Mon 03:00" in quotes makes three words in all, but without
  // them there are four and the command ends at BadVerb.
  if (words.size() == 3 && words[0] == "add") return Add(place, words[1], words[2]);
  if (words.size() == 1 && words[0] == "list") return List(place);
  if (words.size() == 2 && words[0] == "remove") return Remove(place, words[1]);
  return BadVerb("schedule", words, {"add", "list", "remove"});
}
