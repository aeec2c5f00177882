// The texts of a schedule: the systemd timer and service that run a
// procedure with tlbx, their name, and the crontab line that does the
// same where no systemd runs.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// As `systemd-escape TEXT` prints it: letters, digits, ':', '_' and '.'
// kept (a leading '.' escaped), '/' as '-', every other byte as \xNN.
std::string SystemdEscape(std::string_view text);
// 32-bit FNV-1a of the bytes.
uint32_t PathDigest(std::string_view bytes);
// "tallybox-<escaped file name>-<8 hex digits of the digest of the full
// path>", without a suffix; the escaped name is cut (never inside an
// escape) so that the unit's file name stays within 255 bytes.
std::string ScheduleUnitName(const std::string& procedurePath);

// One word of a unit's command line, double-quoted with \\ and \" escaped,
// '%' doubled (a specifier otherwise) and '$' doubled (a variable).
std::string UnitCommandWord(std::string_view word);
// The program's path at the head of a command line: double-quoted, '%'
// doubled; no variables are expanded there, and systemd refuses quotes
// and backslashes in it (UnitTextProblem).
std::string UnitProgramWord(std::string_view path);
// Environment="NAME=VALUE" with \\, \" escaped and '%' doubled.
std::string UnitEnvironmentLine(std::string_view name, std::string_view value);

struct ScheduleRequest {
  std::string tlbx;            // absolute host path of the program
  std::string procedure;       // absolute host path of FILE.PRC
  std::string settingsFolder;  // TALLYBOX_HOME of the runs
  std::string calendar;        // OnCalendar= value, as systemd normalized it
};

// Texts the paths may not hold: a control character (a line end would
// cut a unit's line), a quote or backslash in the program's path, a path
// that is not absolute. Empty when they are fine, else the fault.
std::string UnitTextProblem(const ScheduleRequest& request);

std::string ServiceUnitText(const ScheduleRequest& request);
std::string TimerUnitText(const ScheduleRequest& request, const std::string& unitName);

// The value of `key` in a unit file written by TimerUnitText or
// ServiceUnitText (first such line), or empty.
std::string UnitValue(std::string_view unitText, std::string_view key);

// The five time fields of a crontab line for WHEN: hourly, daily, weekly,
// HH:MM, or DOW HH:MM (Mon ... Sun, as systemd names the days). False for
// every other form.
bool CrontabTimes(std::string_view when, std::string* fields);
// The crontab line running the procedure at those times: the command for
// /bin/sh, each word single-quoted, '%' escaped for cron.
std::string CrontabLine(const ScheduleRequest& request, const std::string& fields);
