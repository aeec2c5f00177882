// The confirmations a restore asks before it writes an entry.
#pragma once
#include <cstdint>

#include "shell/run_services.h"

// 1 restore, 0 do not restore; asks the questions the flags ask for.
// exists: something stands at the destination now (links not followed).
// *asked (when given): a question was put to the user.
int AskBeforeRestore(Window owner, const char* destination, uint32_t storedAttributes,
                     uint32_t flags, bool exists, bool* asked = nullptr);
