#include "shell/run_history.h"

#include <cstdio>
#include <cstdlib>

#include "platform/line_journal.h"
#include "platform/system.h"

namespace {

LineJournal HistoryJournal() {
  const std::string folder = SettingsFolderHost();
  return LineJournal{folder + "/history.jsonl", folder + "/history.lock", kRunHistoryRuns};
}

}  // namespace

std::string IsoLocalTime(time_t when) {
  struct tm local;
  if (localtime_r(&when, &local) == nullptr) return "";
  char text[40];
  if (strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local) == 0) return "";
  const long offset = local.tm_gmtoff / 60;
  char zone[32];
  std::snprintf(zone, sizeof zone, "%c%02ld:%02ld", offset < 0 ? '-' : '+', labs(offset) / 60, labs(offset) % 60);
  return std::string(text) + zone;
}

std::string RunHistoryLine(const RunOutcome& outcome, const char* frontEnd, time_t when) {
  JsonLine line;
  line.Text("time", IsoLocalTime(when)).Text("front_end", frontEnd);
  AddOutcomeFields(line, outcome);
  line.Text("procedure", outcome.procedure).Text("recipe", outcome.recipe);
  return line.Finish();
}

bool AppendRunHistory(const RunOutcome& outcome, const char* frontEnd) {
  return AppendJournalLine(HistoryJournal(), RunHistoryLine(outcome, frontEnd, time(nullptr)));
}

bool ReadRunHistory(std::vector<JsonFields>* runs) {
  runs->clear();
  std::vector<std::string> lines;
  if (!ReadJournalLines(HistoryJournal(), &lines)) return false;
  for (const std::string& text : lines) {
    JsonFields fields;
    if (ReadJsonFields(text, &fields)) runs->push_back(std::move(fields));
  }
  return true;
}
