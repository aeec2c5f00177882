// The desktop notification of tlbx: a freedesktop Notify call over the
// session bus (sd-bus). No session bus, or nobody taking the call, is no
// error: nothing is shown and nothing is said.
#pragma once
#include "procedures/procedure_notice.h"

// True when the notification server took the call.
bool SendDesktopNotification(const ProcedureNotice& notice);
