#include "desktop/main/display_check.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// The first platform plugin QT_QPA_PLATFORM names ("wayland;xcb" tries
// wayland first), without its options ("vnc:size=800x600").
std::string RequestedPlatform() {
  std::string platform = Environment("QT_QPA_PLATFORM");
  platform = platform.substr(0, platform.find(';'));
  return platform.substr(0, platform.find(':'));
}

bool WaylandSocketThere() {
  std::string name = Environment("WAYLAND_DISPLAY");
  if (name.empty()) name = "wayland-0";
  if (name[0] != '/') {
    const std::string runtime = Environment("XDG_RUNTIME_DIR");
    if (runtime.empty()) return false;
    name = runtime + "/" + name;
  }
  struct stat st;
  return stat(name.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// libxcb is what Qt's X platform talks through; it is loaded only to ask
// whether the server answers, so the program needs no link to it.
bool XServerAnswers() {
  if (Environment("DISPLAY").empty()) return false;
  void* xcb = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
  if (xcb == nullptr) return true;  // cannot ask: let Qt find out
  using Connect = void* (*)(const char*, int*);
  using HasError = int (*)(void*);
  using Disconnect = void (*)(void*);
  auto connect = reinterpret_cast<Connect>(dlsym(xcb, "xcb_connect"));
  auto hasError = reinterpret_cast<HasError>(dlsym(xcb, "xcb_connection_has_error"));
  auto disconnect = reinterpret_cast<Disconnect>(dlsym(xcb, "xcb_disconnect"));
  bool answers = true;
  if (connect != nullptr && hasError != nullptr && disconnect != nullptr) {
    void* connection = connect(nullptr, nullptr);
    answers = hasError(connection) == 0;
    disconnect(connection);  // also frees a connection in its error state
  }
  dlclose(xcb);
  return answers;
}

bool JapaneseMessages() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const std::string value = Environment(name);
    if (!value.empty()) return value.compare(0, 2, "ja") == 0;
  }
  return false;
}

}  // namespace

bool DisplayReachable() {
  const std::string platform = RequestedPlatform();
  if (platform.compare(0, 7, "wayland") == 0) return WaylandSocketThere();
  if (!platform.empty() && platform != "xcb") return true;
  return XServerAnswers();
}

std::string NoDisplayMessage() {
  if (JapaneseMessages()) {
    return "tallybox: ディスプレイが見つかりません (DISPLAY が設定されていないか、その X サーバーに接続できません)。\n"
           "ディスプレイのない環境では tlbx でバックアップ、リストア、閲覧、テスト、プロシジャの実行ができます "
           "(tlbx --help)。\n";
  }
  return "tallybox: no display was found (DISPLAY is not set, or its X server cannot be reached).\n"
         "Without a display, tlbx runs backups, restores, views, tests and procedures (tlbx --help).\n";
}
