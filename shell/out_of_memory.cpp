#include "shell/out_of_memory.h"

#include <new>

#include "shell/run_result.h"
#include "shell/run_services.h"

int UnlessMemoryRunsOut(const std::function<int()>& step, MessageId then) {
  try {
    return step();
  } catch (const std::bad_alloc&) {
    InfoLine(msg(kMsgOutOfMemory));
    if (then != kMsgNone) InfoLine(msg(then));
    return kRunFailed;
  }
}
