/*
 * Normalizes host paths by their text alone, tests directories for mounts and creates missing
 * ones. NormalHostPath asks the system for nothing but the working directory, so ".." removes the
 * component before it by name even where that is a symbolic link. IsMountPoint needs this normal
 * form to compare a directory with the mount table, and MakeHostDirectories climbs through
 * HostParent before it creates anything.
 */
#include "platform/host_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

std::string NormalHostPath(const std::string& path) {
  std::string full;
  if (path.empty() || path[0] != '/') {
    char buffer[4096];
    if (getcwd(buffer, sizeof buffer) == nullptr) return std::string();
    full = buffer;
    full += '/';
  }
  full += path;
  std::vector<std::string> parts;
  size_t i = 0;
  while (i <= full.size()) {
    size_t j = full.find('/', i);
    // The end of the text counts as a slash, so the last component goes through the same tests.
    if (j == std::string::npos) j = full.size();
    std::string part = full.substr(i, j - i);
    if (part == "..") {
      // ".." at the root is dropped: "/a/../../b" gives "/b".
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(std::move(part));
    }
    i = j + 1;
  }
  std::string out;
  for (const std::string& p : parts) {
    out += '/';
    out += p;
  }
  return out.empty() ? "/" : out;
}

std::string HostParent(const std::string& path) {
  size_t slash = path.find_last_of('/');
  // MakeHostDirectories stops climbing at this ".", as the working directory needs no creating.
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

namespace {

// Mount points in /proc/self/mountinfo escape space, tab, newline and
// backslash as octal.
std::string Unescape(const char* s) {
  std::string out;
  for (; *s; ++s) {
    // A first digit of at most 3 keeps the value within one byte; "\040" gives 0 * 64 + 4 * 8 + 0
    // = 32, a space.
    if (s[0] == '\\' && s[1] >= '0' && s[1] <= '3' && s[2] >= '0' && s[2] <= '7' && s[3] >= '0' &&
        s[3] <= '7') {
      out += static_cast<char>((s[1] - '0') * 64 + (s[2] - '0') * 8 + (s[3] - '0'));
      s += 3;
    } else {
      out += *s;
    }
  }
  return out;
}

}  // namespace

bool IsMountPoint(const std::string& dir) {
  struct stat self, parent;
  if (stat(dir.c_str(), &self) != 0 || !S_ISDIR(self.st_mode)) return false;
  if (dir == "/") return true;
  if (stat((dir + "/..").c_str(), &parent) == 0 && parent.st_dev != self.st_dev) return true;
  // Bind mounts share the device of their parent; the mount table knows them.
  FILE* f = fopen("/proc/self/mountinfo", "re");
  if (f == nullptr) return false;
  std::string wanted = NormalHostPath(dir);
  char* line = nullptr;
  size_t capacity = 0;
  bool found = false;
  while (!found && getline(&line, &capacity, f) > 0) {
    // id parent major:minor root mount-point ...
    char* save = nullptr;
    char* field = strtok_r(line, " ", &save);
    // The id is already taken, so four more tokens lead to the fifth field.
    for (int k = 0; field != nullptr && k < 4; ++k) field = strtok_r(nullptr, " ", &save);
    if (field != nullptr && Unescape(field) == wanted) found = true;
  }
  free(line);
  fclose(f);
  return found;
}

bool MakeHostDirectories(const std::string& dir) {
  struct stat st;
  if (stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  std::string parent = HostParent(dir);
  if (parent != dir && parent != "." && !MakeHostDirectories(parent)) return false;
  // Another process may create the directory between the stat and the mkdir, so EEXIST is no
  // failure.
  return mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}
