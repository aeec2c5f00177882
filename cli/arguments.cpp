/*
 * Sorts the words of a command into options and positionals, and turns typed paths into the
 * engine's Windows paths. The constructor does the sorting; Flag, Option and Options then mark
 * what a command asks for as taken, and Problem reports the first option left over, so it belongs
 * after the last of them. Path words are checked for the code page first, then either copied as
 * drive paths or made absolute and mapped through the drive table. The path functions write their
 * own message to stderr before they return false.
 */
#include "cli/arguments.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cli/terminal_host.h"
#include "cli/translation.h"
#include "platform/code_page.h"
#include "platform/drives.h"
#include "platform/path.h"
#include "platform/typed_text.h"
#include "platform/types.h"
#include "shell/message_ids.h"

namespace {

// The parser needs this list to know that the next word is a value. A valued option not named here
// would work in its "=" form alone, with the word after it counted as a positional.
const char* const kValuedOptions[] = {"mask",   "from",     "to",     "index-out", "index",
                                      "select", "threads",  "notify", "unit-dir",  "last"};

// Two characters are enough, so "C:" counts, and so does a host file name such as "a:b", which
// then needs a leading "./" to be read as a host path.
bool HasDriveLetter(const std::string& word) {
  return word.size() >= 2 && ((word[0] >= 'A' && word[0] <= 'Z') || (word[0] >= 'a' && word[0] <= 'z')) &&
         word[1] == ':';
}

}  // namespace

bool IsValuedOption(const std::string& name) {
  for (const char* v : kValuedOptions) {
    if (name == v) return true;
  }
  return false;
}

Arguments::Arguments(std::vector<std::string> words) {
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& w = words[i];
    if (w == "--") {
      positionals_.insert(positionals_.end(), words.begin() + static_cast<long>(i) + 1, words.end());
      break;
    }
    if (w == "-h") {
      options_.push_back({"h", "", false, false});
    } else if (w.compare(0, 2, "--") == 0) {
      size_t eq = w.find('=');
      // For "--mask=*.txt" the "=" is at 6, so the name is the 4 characters from 2 on and the
      // value starts at 7. "--mask=" gives an empty value that still counts as given.
      Given g{w.substr(2, eq == std::string::npos ? std::string::npos : eq - 2), "", false, false};
      if (eq != std::string::npos) {
        g.value = w.substr(eq + 1);
        g.hasValue = true;
      } else if (IsValuedOption(g.name)) {
        // An option word is no value: "--mask --differential" lacks its mask.
        if (i + 1 >= words.size() || words[i + 1].compare(0, 2, "--") == 0) {
          // The first such option is kept for Problem and is not stored in options_. The word
          // after it is read on its own in the next turn.
          if (missingValue_.empty()) missingValue_ = w;
          continue;
        }
        g.value = words[++i];
        g.hasValue = true;
      }
      options_.push_back(g);
    } else if (w.size() > 1 && w[0] == '-') {
      // One dash works like two for names without a value, so "-append" is found by
      // Flag("append"). A lone "-" is a positional.
      options_.push_back({w.substr(1), "", false, false});
    } else {
      positionals_.push_back(w);
    }
  }
}

// Takes repeated copies together, so giving a flag twice is no error. A copy with a value is not
// matched and stays for Problem to report.
bool Arguments::Flag(const char* name) {
  bool found = false;
  for (Given& g : options_) {
    if (!g.taken && !g.hasValue && g.name == name) g.taken = found = true;
  }
  return found;
}

// Takes the first copy not taken yet, so a second call gets the next one, which is what Options
// relies on. value is left alone when there is none.
bool Arguments::Option(const char* name, std::string* value) {
  for (Given& g : options_) {
    if (!g.taken && g.hasValue && g.name == name) {
      g.taken = true;
      *value = g.value;
      return true;
    }
  }
  return false;
}

std::vector<std::string> Arguments::Options(const char* name) {
  std::vector<std::string> values;
  std::string value;
  while (Option(name, &value)) values.push_back(value);
  return values;
}

std::string Arguments::Problem() const {
  if (!missingValue_.empty()) return TrFormat("option %s needs a value", missingValue_.c_str());
  for (const Given& g : options_) {
    if (g.taken) continue;
    std::string shown = (g.name.size() == 1 ? "-" : "--") + g.name;
    if (g.hasValue && !IsValuedOption(g.name)) {
      // A known flag given a value, or an unknown option.
      return TrFormat("unknown option %s=%s (or it takes no value)", shown.c_str(), g.value.c_str());
    }
    return TrFormat("unknown option %s", shown.c_str());
  }
  return "";
}

void ReportWithName(MessageId message, const std::string& name) {
  fprintf(stderr, "tlbx: %s\n", TerminalHost::MessageWithName(message, name).c_str());
}

bool TypedArgument(const std::string& word, std::string* ansi) {
  if (TerminalHost::TerminalTextToAnsi(word, ansi)) return true;
  ReportWithName(kMsgTextNotRepresentable, word);
  return false;
}

std::string AbsoluteHostPath(const std::string& word) {
  std::string path = word;
  if (path == "~" || path.compare(0, 2, "~/") == 0) {
    const char* home = getenv("HOME");
    // Just "~" and "~/..." are expanded; "~name" stays an ordinary relative name.
    path = std::string(home ? home : "") + path.substr(1);
  }
  if (!path.empty() && path[0] == '/') return path;
  char cwd[4096];
  if (getcwd(cwd, sizeof cwd) == nullptr) return path;
  std::string base = cwd;
  if (path.empty() || path == ".") return base;
  // In the root directory the base already ends in a slash, so "x" becomes "/x" and not "//x".
  return base + (base == "/" ? "" : "/") + path;
}

bool WindowsPathArgument(const std::string& word, char* out) {
  if (word.empty()) {
    fprintf(stderr, "tlbx: %s\n", Tr("an empty path was given"));
    return false;
  }
  std::string ansi;
  if (!TypedArgument(word, &ansi)) return false;
  if (HasDriveLetter(word)) {
    if (FindDrive(word[0]) == nullptr) {
      ReportWithName(kMsgDriveNotInTable, word.substr(0, 2));
      return false;
    }
    // Equal length is refused too, because the terminating zero needs the last byte.
    if (ansi.size() >= static_cast<size_t>(kMaxPath)) {
      fprintf(stderr, "tlbx: %s\n", TrFormat("path too long: %s", word.c_str()).c_str());
      return false;
    }
    memcpy(out, ansi.c_str(), ansi.size() + 1);
    return true;
  }
  std::string host = AbsoluteHostPath(word);
  // Keep a trailing slash: it tells a directory (and becomes a backslash).
  bool trailing = host.size() > 1 && host.back() == '/';
  if (!FromHostPath(host, out, kMaxPath)) {
    fprintf(stderr, "tlbx: %s\n",
            TrFormat("no drive of the drive table holds %s, or the name is too long", word.c_str()).c_str());
    return false;
  }
  size_t len = strlen(out);
  // The backslash is added when the mapping has not left one and there is room for it and the
  // zero; otherwise the path stays without it.
  if (trailing && len > 0 && !EndsWithBackslash(out) && len + 1 < static_cast<size_t>(kMaxPath)) {
    out[len] = '\\';
    out[len + 1] = '\0';
  }
  return true;
}

bool SaveSetArgument(const std::string& word, char* out) {
  std::string name = word;
  // "/data/SET.001" becomes "/data/SET", while a bare ".001" is kept. This comes before the tests
  // below, so "DIR/.001" is cut to "DIR/" and refused.
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".001") == 0) name.resize(name.size() - 4);
  // An empty name is treated as ending in a slash, so the same test refuses it.
  const char last = name.empty() ? '/' : name.back();
  if (last == '/' || last == '\\' || last == ':' || name == "." || name == ".." || name == "~" ||
      (name.size() >= 2 && name.compare(name.size() - 2, 2, "/.") == 0) ||
      (name.size() >= 3 && name.compare(name.size() - 3, 3, "/..") == 0)) {
    fprintf(stderr, "tlbx: %s\n", TrFormat("the save set name '%s' has no file name of its own", word.c_str()).c_str());
    return false;
  }
  return WindowsPathArgument(name, out);
}
