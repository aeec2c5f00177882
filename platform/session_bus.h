// Where the user's session bus is, for a program started without one in
// its environment (by cron or a systemd timer).
#pragma once
#include <string>

// DBUS_SESSION_BUS_ADDRESS when set and not empty; else
// "unix:path=$XDG_RUNTIME_DIR/bus" when that socket exists; else
// "unix:path=/run/user/<uid>/bus" when that socket exists and belongs to
// this user; else empty (no session bus).
std::string SessionBusAddress();
