/*
 * Shows a procedure's notice on the desktop through one blocking Notify call on the user's session
 * bus. The connection is private to the call and is closed on every way out by the guard types,
 * and any failure simply returns false.
 */
#include "cli/desktop_notification.h"

#include <systemd/sd-bus.h>

#include <cstdint>
#include <string>

#include "platform/session_bus.h"

namespace {

// Five seconds, the longest sd_bus_call waits for the server's reply.
constexpr uint64_t kCallMicroseconds = 5'000'000;

struct Bus {
  sd_bus* bus = nullptr;
  ~Bus() {
    if (bus != nullptr) sd_bus_flush_close_unref(bus);
  }
};

struct Message {
  sd_bus_message* m = nullptr;
  ~Message() { sd_bus_message_unref(m); }
};

}  // namespace

bool SendDesktopNotification(const ProcedureNotice& notice) {
  const std::string address = SessionBusAddress();
  if (address.empty()) return false;
  Bus b;
  if (sd_bus_new(&b.bus) < 0 || sd_bus_set_address(b.bus, address.c_str()) < 0 ||
      sd_bus_set_bus_client(b.bus, 1) < 0 || sd_bus_start(b.bus) < 0) {
    return false;
  }
  // Declared after the bus so that it is released before the connection closes.
  Message call;
  if (sd_bus_message_new_method_call(b.bus, &call.m, "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                     "org.freedesktop.Notifications", "Notify") < 0) {
    return false;
  }
  const uint8_t urgency = notice.failure ? 2 : 1;  // critical, normal
  // The arguments must follow Notify's signature susssasa{sv}i: replaced id 0 makes a new
  // notification, the action list is empty, and the final -1 leaves the expiry to the server.
  bool ok = sd_bus_message_append(call.m, "susss", "Tallybox", 0u, "tallybox", notice.summary.c_str(),
                                  notice.body.c_str()) >= 0 &&
            sd_bus_message_append(call.m, "as", 0) >= 0 && sd_bus_message_open_container(call.m, 'a', "{sv}") >= 0 &&
            sd_bus_message_append(call.m, "{sv}", "urgency", "y", urgency) >= 0 &&
            sd_bus_message_append(call.m, "{sv}", "desktop-entry", "s", "tallybox") >= 0 &&
            sd_bus_message_close_container(call.m) >= 0 && sd_bus_message_append(call.m, "i", -1) >= 0;
  if (!ok) return false;
  sd_bus_error error = SD_BUS_ERROR_NULL;
  Message reply;
  const int r = sd_bus_call(b.bus, call.m, kCallMicroseconds, &error, &reply.m);
  sd_bus_error_free(&error);
  return r >= 0;
}
