/*
 * Turns a finished run's exit status and tally into a RunOutcome and writes that record as JSON
 * members. OutcomeOfRun takes the result word and the shortfall names from the two word functions
 * and leaves saveSet, procedure and recipe empty, so the caller has to set them before it calls
 * AddOutcomeFields.
 */
#include "shell/run_outcome.h"

#include "platform/code_page.h"
#include "platform/path.h"

const char* RunResultWord(int exitStatus, bool stopped) {
  switch (exitStatus) {
    case 0: return "ok";
    case 3: return "mismatch";
    case 4: return "incomplete";
    // Only status 1 looks at the stop flag: a run the user stopped that still ends with status 4
    // is "incomplete".
    case 1: return stopped ? "stopped" : "failed";
    default: return "failed";
  }
}

const char* ShortfallName(Shortfall why) {
  switch (why) {
    case Shortfall::kUnreadable: return "unreadable";
    case Shortfall::kIncomplete: return "incomplete";
    case Shortfall::kNotStorable: return "not_storable";
    case Shortfall::kRefused: return "refused";
    case Shortfall::kSkipped: return "skipped";
    case Shortfall::kNotMatching: return "not_matching";
    case Shortfall::kUnwritten: return "unwritten";
    case Shortfall::kNoLog: return "no_log";
    case Shortfall::kNoFileMatched: return "no_file_matched";
    case Shortfall::kCount: break;
  }
  return "unknown";
}

RunOutcome OutcomeOfRun(const std::string& command, int exitStatus, const RunTally& tally, double seconds) {
  RunOutcome o;
  o.command = command;
  o.exitStatus = exitStatus;
  o.result = RunResultWord(exitStatus, tally.stopped);
  o.entries = tally.entriesDone;
  o.bytesRead = tally.bytesRead;
  o.bytesWritten = tally.bytesWritten;
  o.seconds = seconds;
  // Names come in enum order, once per kind however high its count: 3 for kUnreadable and 1 for
  // kNoLog give "unreadable", "no_log".
  for (int k = 0; k < static_cast<int>(Shortfall::kCount); ++k) {
    if (tally.shortfalls[k] > 0) o.shortfalls.emplace_back(ShortfallName(static_cast<Shortfall>(k)));
  }
  return o;
}

std::string OutcomePath(const char* windowsPath) {
  // A null or empty path gives "" without asking the drive table.
  if (windowsPath == nullptr || windowsPath[0] == '\0') return "";
  std::string host;
  if (ToHostPath(windowsPath, &host)) return host;
  return AnsiToUtf8Lossy(windowsPath);
}

void AddOutcomeFields(JsonLine& line, const RunOutcome& o) {
  line.Text("command", o.command)
      .Text("save_set", o.saveSet)
      .Number("entries", o.entries)
      .Number("bytes_read", o.bytesRead)
      .Number("bytes_written", o.bytesWritten)
      .Real("seconds", o.seconds, 3)
      .Text("result", o.result)
      .Number("exit_status", o.exitStatus)
      .Raw("shortfalls", JsonTextArray(o.shortfalls));
}
