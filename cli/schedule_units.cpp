/*
 * Turns a schedule request into text only: a systemd service and timer, or one crontab line, and
 * writes nothing to disk itself. Each target has its own quoting helper, because unit files and
 * cron treat '%', '$' and quotes differently. Control characters are not escaped in commands or
 * plain values, so UnitTextProblem has to pass a request before its text is built. The name from
 * ScheduleUnitName goes into TimerUnitText, and UnitValue reads single settings back out of the
 * finished text.
 */
#include "cli/schedule_units.h"

#include <cstdio>

#include "cli/translation.h"

namespace {

// systemd ignores keys that begin with "X-", so the units can carry the procedure's path for
// UnitValue to read back.
constexpr const char* kProcedureKey = "X-TallyboxProcedure";
// Nice and I/O priority of a backup that should not slow the desktop: the
// same in the units and in the crontab line.
constexpr int kNice = 10;
// ionice takes this class as a number, while ServiceUnitText spells it "best-effort"; change both
// together.
constexpr int kIoClass = 2;  // best effort
// The lowest of the best-effort levels, which run from 0 to 7.
constexpr int kIoPriority = 7;

std::string FileName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Description= text: specifiers expanded there, so '%' is doubled.
std::string DescriptionText(std::string_view text) {
  std::string out;
  for (char c : text) {
    out += c;
    if (c == '%') out += '%';
  }
  return out;
}

// Backslash and quote get a backslash, '%' and, on request, '$' are written twice: with
// doubleDollar, a"$5% becomes "a\"$$5%%".
std::string QuotedWord(std::string_view word, bool doubleDollar) {
  std::string out = "\"";
  for (char c : word) {
    if (c == '\\' || c == '"') out += '\\';
    if (c == '%' || (doubleDollar && c == '$')) out += c;
    out += c;
  }
  return out + "\"";
}

// One word for /bin/sh in a crontab: '...' with ' as '\'' and, since cron
// turns an unescaped '%' into a line end, '%' as \%.
std::string CronWord(std::string_view word) {
  std::string out = "'";
  for (char c : word) {
    if (c == '\'') {
      out += "'\\''";
    } else if (c == '%') {
      out += "\\%";
    } else {
      out += c;
    }
  }
  return out + "'";
}

// Takes exactly HH:MM, so "7:05" fails on length and "24:00" on range. In the range case the
// outputs are already overwritten, so use them only after true.
bool ClockTime(std::string_view text, int* hour, int* minute) {
  if (text.size() != 5 || text[2] != ':') return false;
  for (size_t i : {0, 1, 3, 4}) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  *hour = (text[0] - '0') * 10 + (text[1] - '0');
  *minute = (text[3] - '0') * 10 + (text[4] - '0');
  return *hour < 24 && *minute < 60;
}

}  // namespace

std::string SystemdEscape(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // '-' is not plain: it becomes \x2d, which keeps it distinct from the '-' that stands for '/'.
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ':' ||
                       c == '_' || (c == '.' && i > 0);
    if (c == '/') {
      out += '-';
    } else if (plain) {
      out += static_cast<char>(c);
    } else {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\x%02x", c);
      out += esc;
    }
  }
  return out;
}

uint32_t PathDigest(std::string_view bytes) {
  uint32_t h = 2166136261u;
  for (char c : bytes) {
    h ^= static_cast<unsigned char>(c);
    h *= 16777619u;
  }
  return h;
}

// The digest covers the whole path, so procedures with the same file name in different folders
// normally get different units.
std::string ScheduleUnitName(const std::string& procedurePath) {
  // "tallybox-" + name + "-" + 8 digits + ".service" within 255 bytes.
  constexpr size_t kNameRoom = 255 - 9 - 1 - 8 - 8;
  std::string escaped = SystemdEscape(FileName(procedurePath));
  if (escaped.size() > kNameRoom) {
    size_t cut = kNameRoom;
    // An escape is four bytes; never end inside one.
    const size_t esc = escaped.rfind("\\x", cut);
    // With room for 229 bytes, an escape starting at 227 would end at 231, so the cut moves back
    // to 227; one starting at 225 ends at 229 and stays whole.
    if (esc != std::string::npos && esc + 4 > cut) cut = esc;
    escaped.resize(cut);
  }
  char digits[16];
  std::snprintf(digits, sizeof digits, "%08x", PathDigest(procedurePath));
  return "tallybox-" + escaped + "-" + digits;
}

std::string UnitCommandWord(std::string_view word) { return QuotedWord(word, true); }

std::string UnitProgramWord(std::string_view path) { return QuotedWord(path, false); }

std::string UnitEnvironmentLine(std::string_view name, std::string_view value) {
  std::string assignment(name);
  assignment += '=';
  assignment.append(value);
  return "Environment=" + QuotedWord(assignment, false);
}

std::string UnitTextProblem(const ScheduleRequest& request) {
  const std::pair<const char*, const std::string*> fields[] = {
      {TrNoop("the path of tlbx"), &request.tlbx},
      {TrNoop("the procedure's path"), &request.procedure},
      {TrNoop("the settings folder"), &request.settingsFolder},
      {TrNoop("the time"), &request.calendar},
  };
  for (const auto& [what, text] : fields) {
    for (char c : *text) {
      // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed, and be
      // taken for control characters.
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return TrFormat("%s holds a control character", Tr(what));
    }
  }
  if (request.tlbx.empty() || request.tlbx[0] != '/') return Tr("the path of tlbx is not absolute");
  if (request.tlbx.find_first_of("\"'\\") != std::string::npos) {
    return Tr("the path of tlbx holds a quote or a backslash, which systemd takes in no program's path");
  }
  if (request.procedure.empty() || request.procedure[0] != '/') return Tr("the procedure's path is not absolute");
  return "";
}

std::string ServiceUnitText(const ScheduleRequest& request) {
  std::string t;
  t += "[Unit]\n";
  t += "Description=Tallybox procedure " + DescriptionText(FileName(request.procedure)) + "\n";
  // Written without escaping, so UnitValue returns the path byte for byte.
  t += std::string(kProcedureKey) + "=" + request.procedure + "\n";
  t += "\n[Service]\n";
  // A oneshot service counts as starting until its command exits, so the timer starts no second
  // run beside it.
  t += "Type=oneshot\n";
  t += UnitEnvironmentLine("TALLYBOX_HOME", request.settingsFolder) + "\n";
  t += "ExecStart=" + UnitProgramWord(request.tlbx) + " --batch run " + UnitCommandWord(request.procedure) + "\n";
  t += "Nice=" + std::to_string(kNice) + "\n";
  t += "IOSchedulingClass=best-effort\n";
  t += "IOSchedulingPriority=" + std::to_string(kIoPriority) + "\n";
  return t;
}

std::string TimerUnitText(const ScheduleRequest& request, const std::string& unitName) {
  std::string t;
  t += "[Unit]\n";
  t += "Description=Tallybox procedure " + DescriptionText(FileName(request.procedure)) + " on schedule\n";
  t += std::string(kProcedureKey) + "=" + request.procedure + "\n";
  t += "\n[Timer]\n";
  t += "OnCalendar=" + request.calendar + "\n";
  // A run missed while the machine was off is made up once the timer is active again.
  t += "Persistent=true\n";
  t += "Unit=" + unitName + ".service\n";
  t += "\n[Install]\n";
  t += "WantedBy=timers.target\n";
  return t;
}

std::string UnitValue(std::string_view unitText, std::string_view key) {
  size_t start = 0;
  while (start < unitText.size()) {
    size_t end = unitText.find('\n', start);
    if (end == std::string_view::npos) end = unitText.size();
    const std::string_view line = unitText.substr(start, end - start);
    // The '=' must follow the key at once, so "On" does not match "OnCalendar=". The size test
    // comes first to keep the index in range.
    if (line.size() > key.size() && line.substr(0, key.size()) == key && line[key.size()] == '=') {
      return std::string(line.substr(key.size() + 1));
    }
    start = end + 1;
  }
  return "";
}

bool CrontabTimes(std::string_view when, std::string* fields) {
  // The index is cron's day number, Sunday being 0: "Mon 07:05" gives "5 7 * * 1". Names match by
  // exact case.
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  int hour = 0, minute = 0;
  if (when == "hourly") {
    *fields = "0 * * * *";
  } else if (when == "daily") {
    *fields = "0 0 * * *";
  } else if (when == "weekly") {
    *fields = "0 0 * * 1";  // systemd's weekly: Monday 00:00
  } else if (ClockTime(when, &hour, &minute)) {
    *fields = std::to_string(minute) + " " + std::to_string(hour) + " * * *";
  } else if (when.size() == 9 && when[3] == ' ' && ClockTime(when.substr(4), &hour, &minute)) {
    int day = -1;
    for (int d = 0; d < 7; ++d) {
      if (when.substr(0, 3) == kDays[d]) day = d;
    }
    if (day < 0) return false;
    *fields = std::to_string(minute) + " " + std::to_string(hour) + " * * " + std::to_string(day);
  } else {
    return false;
  }
  return true;
}

std::string CrontabLine(const ScheduleRequest& request, const std::string& fields) {
  return fields + " nice -n " + std::to_string(kNice) + " ionice -c " + std::to_string(kIoClass) + " -n " +
         std::to_string(kIoPriority) + " env " + CronWord("TALLYBOX_HOME=" + request.settingsFolder) + " " +
         CronWord(request.tlbx) + " --batch run " + CronWord(request.procedure);
}
