// The desktop notification of the desktop application: a freedesktop
// Notify call over the session bus (QtDBus). No session bus, or nobody
// taking the call, is no error: nothing is shown and nothing is said.
#pragma once
#include "procedures/procedure_notice.h"

// True when the notification server took the call. Any thread.
bool SendDesktopNotification(const ProcedureNotice& notice);
