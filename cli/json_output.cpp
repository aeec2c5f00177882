/*
 * Writes a run's output as JSON objects, one per line. Outside an entry a line is printed at once;
 * between EntryLinesBegin and EntryLinesEnd it is held, its text in held_ and its message id at
 * the same index of heldIds_. EntryLinesEnd folds the held text into the entry's object, while
 * Flush prints held lines as ordinary ones when something else comes first. The two vectors must
 * therefore grow and empty together.
 */
#include "cli/json_output.h"

#include <cstring>
#include <ctime>

#include "platform/code_page.h"
#include "shell/json_line.h"
#include "shell/message_ids.h"

namespace {

// FILETIME counts steps of 100 nanoseconds from 1601-01-01 UTC; this is its value at 1970-01-01
// UTC, where time_t starts.
constexpr uint64_t kUnixEpochAsFileTime = 116444736000000000ULL;

const char* MethodName(uint16_t method) {
  switch (method) {
    case 0: return "stored";
    case 1: return "lzss";
    case 2: return "dict";
  }
  return "unknown";
}

const char* ResultName(EntryResult r) {
  switch (r) {
    case EntryResult::kOk: return "ok";
    case EntryResult::kSkipped: return "skipped";
    case EntryResult::kFailed: return "failed";
    case EntryResult::kMismatch: return "mismatch";
  }
  return "failed";
}

// The text matches the format: the same text, or with one conversion
// ("%s", "%d", "%4lu") in it standing for anything (a name, a number).
bool Matches(const char* format, const char* text) {
  const char* percent = strchr(format, '%');
  if (percent == nullptr) return strcmp(format, text) == 0;
  const char* conversion = percent + 1;
  while (*conversion != '\0' && strchr("-+ #0123456789.lhz", *conversion) != nullptr) ++conversion;
  if (*conversion == '\0' || strchr("sduxXc", *conversion) == nullptr) return false;
  // Only one conversion can stand for free text, so a format with a second percent sign never
  // matches.
  if (strchr(conversion + 1, '%') != nullptr) return false;
  const size_t head = static_cast<size_t>(percent - format);
  const size_t tail = strlen(conversion + 1);
  const size_t n = strlen(text);
  // For "Cannot open %s." head is 12 and tail is 1, so the text needs at least 13 characters. That
  // test keeps the two parts from overlapping. A format that is nothing but a conversion is
  // refused, as it would match every line.
  return n >= head + tail && strncmp(text, format, head) == 0 && strcmp(text + n - tail, conversion + 1) == 0 &&
         (head + tail > 0);
}

}  // namespace

int JsonOutput::MessageIdOf(const char* ansi) {
  // The lowest matching number wins when several formats fit the line.
  for (int n = 1; n < 150; ++n) {
    const char* format = msg(n);
    if (format[0] != '\0' && Matches(format, ansi)) return kMessageBase + n;
  }
  return 0;
}

std::string JsonOutput::IsoTime(uint64_t fileTime) {
  // The subtraction below is unsigned and would wrap for earlier times, so they are given as the
  // epoch itself.
  if (fileTime < kUnixEpochAsFileTime) return "1970-01-01T00:00:00Z";
  const time_t seconds = static_cast<time_t>((fileTime - kUnixEpochAsFileTime) / 10000000ULL);
  struct tm t {};
  gmtime_r(&seconds, &t);
  char text[32];
  strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &t);
  return text;
}

void JsonOutput::Put(const std::string& object) {
  fputs(object.c_str(), out_);
  fputc('\n', out_);
}

void JsonOutput::Flush() {
  for (size_t i = 0; i < held_.size(); ++i) PutLine(heldIds_[i], held_[i]);
  held_.clear();
  heldIds_.clear();
  inEntry_ = false;
}

void JsonOutput::PutLine(int id, const std::string& utf8) {
  Put(JsonLine().Text("type", "line").Number("id", id).Text("text", utf8).Finish());
}

void JsonOutput::EntryLinesBegin() {
  Flush();
  inEntry_ = true;
}

void JsonOutput::Line(const char* ansi) { LineUtf8(AnsiToUtf8Lossy(ansi).c_str(), ansi); }

void JsonOutput::LineUtf8(const char* utf8, const char* ansi) {
  // The id is looked up by the ANSI text, the form Matches compares with msg(), while the UTF-8
  // text is what gets printed.
  const int id = MessageIdOf(ansi);
  if (inEntry_) {
    held_.emplace_back(utf8);
    heldIds_.push_back(id);
    return;
  }
  PutLine(id, utf8);
}

void JsonOutput::EntryLinesEnd(const EntryRecord& e) {
  JsonLine line;
  line.Text("type", "entry");
  std::string name;
  if (AnsiToHost(e.name, &name) && IsUtf8(name)) {
    line.Text("name", name);
  } else {
    line.Text("name", AnsiToUtf8Lossy(e.name)).Text("name_hex", HexBytes(e.name));
  }
  // The entry's message: the line that says its result, else the lines
  // other than the bare name.
  std::string message;
  if (e.message != 0) {
    // The entry carries the full id, as MessageIdOf returns it, so the base is taken off before
    // the table is asked.
    message = AnsiToUtf8Lossy(msg(e.message - kMessageBase));
  } else {
    const std::string shownName = AnsiToUtf8Lossy(e.name);
    for (const std::string& held : held_) {
      if (held == shownName || held.rfind("  ", 0) == 0) continue;
      message += (message.empty() ? "" : "\n") + held;
    }
  }
  line.Number("size", e.size)
      .Number("stored", e.stored)
      .Text("method", MethodName(e.method))
      .Text("mtime", IsoTime(e.lastWrite))
      .Text("result", ResultName(e.result))
      .Text("message", message);
  // Cleared here without Flush, which would print the held lines again beside the entry.
  held_.clear();
  heldIds_.clear();
  inEntry_ = false;
  Put(line.Finish());
}

void JsonOutput::OwnLine(const std::string& utf8) {
  Flush();
  PutLine(0, utf8);
}

void JsonOutput::Summary(const RunOutcome& outcome) {
  Flush();
  JsonLine line;
  line.Text("type", "summary");
  AddOutcomeFields(line, outcome);
  Put(line.Finish());
  fflush(out_);
}
