// tlbx --json: one JSON object per line on stdout instead of the text
// lines. A file entry is one "entry" object (its lines taken as the
// entry's), every other line a "line" object with the id of its message
// (0 for a line that is no message of the table), and the run ends with
// one "summary" object.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "shell/run_outcome.h"
#include "shell/run_services.h"

class JsonOutput {
 public:
  explicit JsonOutput(FILE* out) : out_(out) {}

  void EntryLinesBegin();
  // A line of the run (ANSI): kept while an entry's lines are open.
  void Line(const char* ansi);
  // A line naming a host file by its host name (UTF-8); ansi: the same
  // line as the log gets it.
  void LineUtf8(const char* utf8, const char* ansi);
  void EntryLinesEnd(const EntryRecord& entry);
  // A line of tlbx's own, in UTF-8.
  void OwnLine(const std::string& utf8);
  void Summary(const RunOutcome& outcome);

  // The id of the message whose text (with a name for its "%s") the
  // line is, or 0.
  static int MessageIdOf(const char* ansi);
  // FILETIME as ISO 8601 in UTC: "2021-03-04T05:06:07Z".
  static std::string IsoTime(uint64_t fileTime);

 private:
  void Flush();
  void Put(const std::string& object);
  void PutLine(int id, const std::string& utf8);

  FILE* out_;
  bool inEntry_ = false;
  std::vector<std::string> held_;  // an entry's lines, UTF-8
  std::vector<int> heldIds_;
};
