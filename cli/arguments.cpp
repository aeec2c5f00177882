#include "cli/arguments.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/code_page.h"
#include "platform/path.h"
#include "platform/types.h"

Arguments::Arguments(int argc, char** argv, int first) {
  for (int i = first; i < argc; ++i) words_.emplace_back(argv[i]);
}

Arguments::Arguments(std::vector<std::string> words) : words_(std::move(words)) {}

bool Arguments::Flag(const char* name) {
  std::string wanted = std::string("--") + name;
  for (size_t i = 0; i < words_.size(); ++i) {
    if (words_[i] == "--") break;
    if (words_[i] == wanted) {
      words_.erase(words_.begin() + static_cast<long>(i));
      return true;
    }
  }
  return false;
}

bool Arguments::Option(const char* name, std::string* value) {
  std::string wanted = std::string("--") + name;
  for (size_t i = 0; i < words_.size(); ++i) {
    if (words_[i] == "--") break;
    if (words_[i] == wanted) {
      if (i + 1 >= words_.size()) {
        bad_ = true;
        words_.erase(words_.begin() + static_cast<long>(i));
        return false;
      }
      *value = words_[i + 1];
      words_.erase(words_.begin() + static_cast<long>(i), words_.begin() + static_cast<long>(i) + 2);
      return true;
    }
    if (words_[i].compare(0, wanted.size() + 1, wanted + "=") == 0) {
      *value = words_[i].substr(wanted.size() + 1);
      words_.erase(words_.begin() + static_cast<long>(i));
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

std::vector<std::string> Arguments::Positionals() const {
  std::vector<std::string> out;
  bool literal = false;
  for (const std::string& w : words_) {
    if (!literal && w == "--") {
      literal = true;
      continue;
    }
    if (literal || w.compare(0, 2, "--") != 0) out.push_back(w);
  }
  return out;
}

std::string Arguments::UnknownOption() const {
  for (const std::string& w : words_) {
    if (w == "--") break;
    if (w.compare(0, 2, "--") == 0) return w;
  }
  return "";
}

std::string AnsiFromTerminal(const std::string& text) {
  std::string ansi;
  if (HostToAnsi(text, &ansi)) return ansi;
  return Utf8ToAnsiLossy(text);
}

namespace {

bool HasDriveLetter(const std::string& word) {
  return word.size() >= 2 && ((word[0] >= 'A' && word[0] <= 'Z') || (word[0] >= 'a' && word[0] <= 'z')) &&
         word[1] == ':';
}

std::string AbsoluteHostPath(const std::string& word) {
  std::string path = word;
  if (path == "~" || path.compare(0, 2, "~/") == 0) {
    const char* home = getenv("HOME");
    path = std::string(home ? home : "") + path.substr(1);
  }
  if (!path.empty() && path[0] == '/') return path;
  char cwd[4096];
  if (getcwd(cwd, sizeof cwd) == nullptr) return path;
  std::string base = cwd;
  if (path.empty() || path == ".") return base;
  return base + (base == "/" ? "" : "/") + path;
}

}  // namespace

bool WindowsPathArgument(const std::string& word, char* out) {
  if (HasDriveLetter(word)) {
    std::string ansi = AnsiFromTerminal(word);
    if (ansi.size() >= static_cast<size_t>(kMaxPath)) {
      fprintf(stderr, "tlbx: path too long: %s\n", word.c_str());
      return false;
    }
    memcpy(out, ansi.c_str(), ansi.size() + 1);
    return true;
  }
  std::string host = AbsoluteHostPath(word);
  // Keep a trailing slash: it tells a directory (and becomes a backslash).
  bool trailing = host.size() > 1 && host.back() == '/';
  if (!FromHostPath(host, out, kMaxPath)) {
    fprintf(stderr, "tlbx: no drive of the drive table holds %s, or the name is too long\n",
            word.c_str());
    return false;
  }
  size_t len = strlen(out);
  if (trailing && len > 0 && out[len - 1] != '\\' && len + 1 < static_cast<size_t>(kMaxPath)) {
    out[len] = '\\';
    out[len + 1] = '\0';
  }
  return true;
}

bool SaveSetArgument(const std::string& word, char* out) {
  std::string name = word;
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".001") == 0) name.resize(name.size() - 4);
  return WindowsPathArgument(name, out);
}
