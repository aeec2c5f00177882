/*
 * Recognises a host path by its first characters, puts HOME in place of "~", and maps the result
 * to a Windows path. The code page check comes before the drive lookup, so a name that fails both
 * gets kMsgDropNotRepresentable.
 */
#include "shell/typed_path.h"

#include <cstdlib>

#include "platform/code_page.h"
#include "platform/path.h"
#include "platform/types.h"

bool IsTypedHostPath(const std::string& utf8) {
  return (!utf8.empty() && utf8[0] == '/') || utf8 == "~" || utf8.compare(0, 2, "~/") == 0;
}

MessageId HostPathToTyped(const std::string& utf8, std::string* out) {
  std::string host = utf8;
  if (host[0] == '~') {
    const char* home = getenv("HOME");
    host = std::string(home ? home : "") + host.substr(1);
  }
  // "/" alone is the root, not a trailing slash.
  const bool trailing = host.size() > 1 && host.back() == '/';
  std::string ansi;
  if (!HostToAnsi(host, &ansi)) return kMsgDropNotRepresentable;
  char windows[kMaxPath];
  if (!FromHostPath(host, windows, kMaxPath)) return kMsgDropNoDrive;
  *out = windows;
  if (trailing && !out->empty() && out->back() != '\\') {
    // The added backslash must still leave room for a NUL within kMaxPath.
    if (out->size() + 1 >= static_cast<size_t>(kMaxPath)) return kMsgDropNoDrive;
    out->push_back('\\');
  }
  return kMsgNone;
}
