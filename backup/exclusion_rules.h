// The user's exclusion rules: directories and extensions whose files are
// never saved or never compressed, and the size window outside which files
// are stored uncompressed. Rules keep the order they were added in; all
// comparisons ignore the case of single-byte letters and respect double-
// byte characters. The matching operations answer false while no rule
// exists.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr uint16_t XR_SAVE_PATH = 0;
constexpr uint16_t XR_COMPRESS_PATH = 1;
constexpr uint16_t XR_SAVE_EXT = 2;
constexpr uint16_t XR_COMPRESS_EXT = 3;

struct ExclusionRule {
  uint16_t kind;
  uint32_t subtree;  // path rules: 1 also covers every directory below
  std::string text;  // path rules: a full path ending in a backslash
};

struct ExclusionRules {
  std::vector<ExclusionRule> rules;
};

// The process-wide rules and size window (0: no bound on that side).
extern ExclusionRules ExclusionRuleList;
extern int32_t CompressSizeUpper;
extern int32_t CompressSizeLower;

// Appends a rule (subtree 1 when the switch is non-zero); 0, or 8 when
// memory ran out (nothing is added then).
int AddExclusionRule(uint16_t kind, const char* text, uint32_t subtree);
// Any rule of any kind has this text.
bool FindExclusionRuleText(const char* text);
// Drops one leading "@", then removes the first rule of any kind with that
// text; true when one was removed.
bool RemoveExclusionRuleText(const char* text);
void FreeExclusionRules();

// Directory paths end in a backslash. A path rule without subtree matches
// its own directory only; with subtree, every directory whose path begins
// with the rule's text.
bool SavePathExcluded(const char* directoryPath);
bool CompressPathExcluded(const char* directoryPath);
// The name's extension (from its last ".", dot included) equals a rule's
// text; a name without a dot matches nothing.
bool SaveExtExcluded(const char* fileName);
bool CompressExtExcluded(const char* fileName);

// The same tests on any rule set.
bool PathRuleMatches(const ExclusionRules& list, uint16_t kind, const char* directoryPath);
bool ExtRuleMatches(const ExclusionRules& list, uint16_t kind, const char* fileName);

// The extension of a name (from its last "." on, lead bytes respected), or
// null when it has none.
const char* FileExtension(const char* fileName);
// Case-insensitive equality and prefix test over single-byte letters,
// stepping over double-byte characters whole.
bool EqualNoCase(const char* a, const char* b);
bool StartsWithNoCase(const char* text, const char* prefix);
