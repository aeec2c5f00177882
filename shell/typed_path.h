// A path typed into a dialog field: a Windows path as the engine takes it,
// or a host path ("/home/me/data", "~/data") mapped through the drive
// table, as tlbx maps its path arguments.
#pragma once
#include <string>

#include "shell/message_ids.h"

// True when the typed text (UTF-8) is a host path: it begins with "/" or
// "~/" (or is "~").
bool IsTypedHostPath(const std::string& utf8);
// A host path as a Windows path in *out, a trailing "/" kept as a
// backslash: kMsgNone, or the message that refuses it (kMsgDropNotRepresentable:
// the code page cannot hold the name, kMsgDropNoDrive: no drive holds it
// or it is too long; both take the name for their "%s").
MessageId HostPathToTyped(const std::string& utf8, std::string* out);
