#include "platform/session_bus.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace {

bool IsSocket(const std::string& path, bool mustBeMine) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) return false;
  return !mustBeMine || st.st_uid == geteuid();
}

// A path inside the address would need D-Bus escaping; the folders it
// comes from never hold such bytes, and one that does is not used.
bool Plain(const std::string& path) {
  for (char c : path) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
                    c == '-' || c == '_' || c == '.';
    if (!ok) return false;
  }
  return true;
}

}  // namespace

std::string SessionBusAddress() {
  const char* given = getenv("DBUS_SESSION_BUS_ADDRESS");
  if (given != nullptr && given[0] != '\0') return given;
  const char* runtime = getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/') {
    const std::string path = std::string(runtime) + "/bus";
    if (Plain(path) && IsSocket(path, false)) return "unix:path=" + path;
  }
  const std::string path = "/run/user/" + std::to_string(geteuid()) + "/bus";
  if (IsSocket(path, true)) return "unix:path=" + path;
  return "";
}
