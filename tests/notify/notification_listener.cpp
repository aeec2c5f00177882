// A notification server of the tests' own: takes the name
// org.freedesktop.Notifications on the session bus, starts the command
// given after OUTFILE, answers every Notify call while it runs and writes
// each call to OUTFILE, then exits with the command's status.
//   notification_listener OUTFILE COMMAND [ARGS...]
// Per call: app=, icon=, summary=, body= (line ends as \n), urgency=,
// desktop-entry=, then a line "--".
#include <spawn.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

extern char** environ;

namespace {

// Opened by main before the bus is served, so OnNotify can write without checking it.
FILE* g_out = nullptr;
uint32_t g_next = 1;

// Keeps a text of several lines on one line of OUTFILE, so a reader can split the records by line.
std::string OneLine(const char* text) {
  std::string out;
  for (const char* p = text; *p != '\0'; ++p) out += *p == '\n' ? std::string("\\n") : std::string(1, *p);
  return out;
}

// Reads the arguments in the order of the signature susssasa{sv}i. The actions are skipped, and
// the final timeout is left unread.
int OnNotify(sd_bus_message* m, void*, sd_bus_error*) {
  const char *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
  uint32_t replaces = 0;
  if (sd_bus_message_read(m, "susss", &app, &replaces, &icon, &summary, &body) < 0) return -EINVAL;
  if (sd_bus_message_skip(m, "as") < 0) return -EINVAL;
  // Stays -1 in the output when the call has no readable urgency hint; a missing desktop-entry
  // stays empty.
  int urgency = -1;
  std::string entry;
  if (sd_bus_message_enter_container(m, 'a', "{sv}") < 0) return -EINVAL;
  while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
    const char* key = nullptr;
    sd_bus_message_read(m, "s", &key);
    if (strcmp(key, "urgency") == 0) {
      uint8_t u = 0;
      if (sd_bus_message_read(m, "v", "y", &u) >= 0) urgency = u;
    } else if (strcmp(key, "desktop-entry") == 0) {
      const char* s = nullptr;
      if (sd_bus_message_read(m, "v", "s", &s) >= 0) entry = s;
    } else {
      // An unknown hint's value must still be consumed, because sd-bus refuses to leave a
      // container with unread contents.
      sd_bus_message_skip(m, "v");
    }
    sd_bus_message_exit_container(m);
  }
  sd_bus_message_exit_container(m);
  fprintf(g_out, "app=%s\nicon=%s\nsummary=%s\nbody=%s\nurgency=%d\ndesktop-entry=%s\n--\n", app, icon,
          OneLine(summary).c_str(), OneLine(body).c_str(), urgency, entry.c_str());
  // Flushed before the reply goes out, so a caller that has its id can already find the record in
  // OUTFILE.
  fflush(g_out);
  // Ids count up from 1. The id to replace is ignored, so a replacing call gets a new one.
  return sd_bus_reply_method_return(m, "u", g_next++);
}

int OnCapabilities(sd_bus_message* m, void*, sd_bus_error*) {
  return sd_bus_reply_method_return(m, "as", 1, "body");
}

const sd_bus_vtable kVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Notify", "susssasa{sv}i", "u", OnNotify, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetCapabilities", "", "as", OnCapabilities, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END,
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: notification_listener OUTFILE COMMAND [ARGS...]\n");
    return 125;
  }
  g_out = fopen(argv[1], "w");
  if (g_out == nullptr) return 125;
  sd_bus* bus = nullptr;
  // The object is added before the name is taken, and both before the command starts, so its first
  // call finds a server. With flags 0 the request fails if another server owns the name.
  if (sd_bus_open_user(&bus) < 0 ||
      sd_bus_add_object_vtable(bus, nullptr, "/org/freedesktop/Notifications", "org.freedesktop.Notifications",
                               kVtable, nullptr) < 0 ||
      sd_bus_request_name(bus, "org.freedesktop.Notifications", 0) < 0) {
    fprintf(stderr, "notification_listener: no session bus to serve\n");
    return 125;
  }
  pid_t child = -1;
  if (posix_spawnp(&child, argv[2], nullptr, nullptr, argv + 2, environ) != 0) return 126;
  int status = 0;
  for (;;) {
    // Empties the queue before looking at the child; the wait below lasts at most 50 ms, which
    // bounds how late its exit is noticed.
    while (sd_bus_process(bus, nullptr) > 0) {
    }
    const pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child) break;
    sd_bus_wait(bus, 50'000);
  }
  // Handles calls that were still queued when the command exited.
  while (sd_bus_process(bus, nullptr) > 0) {
  }
  fclose(g_out);
  sd_bus_flush_close_unref(bus);
  // A command killed by a signal gives 128 plus its number, as in a shell: signal 9 becomes 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
