// A step of a run that may run out of memory. Allocations in the engine
// are the standard library's, which throw std::bad_alloc; a run's step
// passed here ends instead as a failed run with the line that memory ran
// out, and never ends the process.
#pragma once
#include <functional>

#include "shell/message_ids.h"

// step's result, or 2 (kRunFailed) after the line that memory ran out and
// then the line `then` (none for kMsgNone: the run's end says it).
int UnlessMemoryRunsOut(const std::function<int()>& step, MessageId then = kMsgRunStopped);
