/*
 * Lists and edits the exclusion rules and the window of compressed sizes from the command line.
 * The first word picks the verb, and the number of words must fit it too. Each changing verb
 * checks its words, changes the settings through the shared edit functions and then saves them, so
 * refused input never reaches the save.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "backup/exclusion_edit.h"
#include "backup/exclusion_rules.h"
#include "backup/exclusion_settings_file.h"
#include "cli/commands.h"
#include "cli/translation.h"
#include "platform/types.h"

namespace {

struct KindName {
  const char* name;
  uint16_t kind;
};

// Ties the KIND words of the command line to the rule kinds; the order here is also the order in
// which list prints them.
const KindName kKinds[] = {
    {"save-path", XR_SAVE_PATH},
    {"compress-path", XR_COMPRESS_PATH},
    {"save-ext", XR_SAVE_EXT},
    {"compress-ext", XR_COMPRESS_EXT},
};

int ListRules() {
  for (const KindName& k : kKinds) {
    for (const std::string& entry : ExclusionRuleEntries(k.kind)) {
      printf("%-14s %s\n", k.name, TerminalHost::ForTerminal(entry.c_str()).c_str());
    }
  }
  printf("%-14s %d\n", "size-upper", CompressSizeUpper);
  printf("%-14s %d\n", "size-lower", CompressSizeLower);
  return kExitOk;
}

// A change that was accepted but could not be written still ends with status 1.
int Save() { return SaveExclusionSettings(nullptr) ? kExitOk : kExitFailed; }


// A size bound as tlbx takes it: decimal digits only, within the 32-bit
// range the settings file holds.
bool SizeArgument(const std::string& word, std::string* error) {
  // The length and digit tests must come before std::stoll, which throws on text without a number
  // or out of range. An 11-digit word stops at the length, "-5" at the digits, and 2147483648
  // passes both but fails the comparison.
  if (word.empty() || word.size() > 10 || word.find_first_not_of("0123456789") != std::string::npos ||
      std::stoll(word) > 2147483647LL) {
    *error = TrFormat("size %s is not a number of bytes from 0 to 2147483647", word.c_str());
    return false;
  }
  return true;
}

}  // namespace

int ExcludeSubcommand(Arguments& args, TerminalHost&) {
  bool subtree = args.Flag("subtree");
  int leftover = LeftoverOptions("exclude", args);
  if (leftover >= 0) return leftover;
  const std::vector<std::string>& words = args.Positionals();
  if (words.empty()) return UsageError("exclude", TrFormat("no %s command given", "exclude"));
  const std::string& verb = words[0];
  if (verb == "list" && words.size() == 1) return ListRules();
  if (verb == "add" && words.size() == 3) {
    const KindName* kind = nullptr;
    for (const KindName& k : kKinds) {
      if (words[1] == k.name) kind = &k;
    }
    if (kind == nullptr) return UsageError("exclude", TrFormat("unknown kind %s", words[1].c_str()));
    std::string text;
    if (!TypedArgument(words[2], &text)) return kExitUsage;
    // Path rules are stored as Windows paths, so the converted form replaces the typed text;
    // extension rules keep the text as typed.
    if (kind->kind == XR_SAVE_PATH || kind->kind == XR_COMPRESS_PATH) {
      char windows[kMaxPath];
      if (!WindowsPathArgument(words[2], windows)) return kExitUsage;
      text = windows;
    }
    // Refused as the dialog refuses it (2021 empty or too long, 2022 a
    // rule with the text exists); only running out of memory (2020) fails.
    const int refused = AddExclusionRuleFromText(nullptr, kind->kind, text.c_str(),
                                                 subtree && kind->kind <= XR_COMPRESS_PATH);
    // Any code but 2020 is the input's fault and gives 2; nothing is saved in either case.
    if (refused != 0) return refused == 2020 ? kExitFailed : kExitUsage;
    return Save();
  }
  if (verb == "remove" && words.size() == 2) {
    std::string text;
    if (!TypedArgument(words[1], &text)) return kExitUsage;
    if (!RemoveExclusionRuleEntry(text.c_str())) {
      fprintf(stderr, "tlbx: %s\n", TrFormat("no rule has the text %s", words[1].c_str()).c_str());
      return kExitUsage;
    }
    return Save();
  }
  if (verb == "size" && words.size() == 3) {
    std::string error;
    // Both bounds are checked before either is stored, so a bad LOWER does not leave a new UPPER
    // behind.
    if (!SizeArgument(words[1], &error) || !SizeArgument(words[2], &error)) {
      return UsageError("exclude", error);
    }
    StoreCompressSizeTexts(words[1].c_str(), words[2].c_str());
    return Save();
  }
  // Also reached by a known verb with the wrong number of words, such as "add" without a text.
  return BadVerb("exclude", words, {"list", "add", "remove", "size"});
}
