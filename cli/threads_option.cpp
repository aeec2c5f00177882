#include <string>

#include "cli/commands.h"
#include "cli/translation.h"
#include "settings/settings.h"

int TakeThreadsOption(const char* subcommand, Arguments& args) {
  std::string value;
  if (!args.Option("threads", &value)) return -1;
  // Digits only, so that "4x", "-1" and " 4" are refused rather than read
  // as the number they begin with.
  const bool digits = !value.empty() && value.size() <= 5 &&
                      value.find_first_not_of("0123456789") == std::string::npos;
  const long n = digits ? std::stol(value) : -1;
  if (n < 0 || n > kMaxThreads) {
    return UsageError(subcommand, TrFormat("--threads %s is not a thread count (0 for every core, or 1 to %d)",
                                           value.c_str(), kMaxThreads));
  }
  Threads = static_cast<int32_t>(n);
  return -1;
}
