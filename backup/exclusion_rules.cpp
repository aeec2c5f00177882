/*
 * Holds the rule list and size bounds shared by the whole process and decides whether a directory
 * or file name is covered by a rule. Edits and matches all compare text through EqualNoCase or
 * StartsWithNoCase, so they agree on which texts are the same. The four Excluded tests each pick
 * one kind and pass the shared list to PathRuleMatches or ExtRuleMatches.
 */
#include "backup/exclusion_rules.h"

#include <new>

#include "platform/code_page.h"
#include "shell/file_results.h"

ExclusionRules ExclusionRuleList;
int32_t CompressSizeUpper = 0;
int32_t CompressSizeLower = 0;

namespace {

unsigned char Fold(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }

}  // namespace

bool StartsWithNoCase(const char* text, const char* prefix) {
  const unsigned char* a = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* b = reinterpret_cast<const unsigned char*>(prefix);
  while (*b != '\0') {
    if (IsLeadByte(*b)) {
      // Both bytes of a double-byte character compare exactly.
      if (a[0] != b[0]) return false;
      // A prefix ending in a lone lead byte counts as matched here; stepping two bytes would jump
      // over its NUL.
      if (b[1] == '\0') return true;
      if (a[1] != b[1]) return false;
      a += 2;
      b += 2;
      continue;
    }
    // Where the text is shorter, *a is its NUL, which differs from the non-zero prefix byte, so
    // the loop stops there.
    if (Fold(*a) != Fold(*b)) return false;
    ++a;
    ++b;
  }
  return true;
}

bool EqualNoCase(const char* a, const char* b) {
  // Each must be a prefix of the other: ".cpp" starts with ".c", but ".c" does not start with
  // ".cpp", so they differ.
  return StartsWithNoCase(a, b) && StartsWithNoCase(b, a);
}

const char* FileExtension(const char* fileName) { return FindLastChar(fileName, '.'); }

int AddExclusionRule(uint16_t kind, const char* text, uint32_t subtree) {
  try {
    ExclusionRuleList.rules.push_back(ExclusionRule{kind, subtree != 0 ? 1u : 0u, text});
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
  return 0;
}

bool FindExclusionRuleText(const char* text) {
  for (const ExclusionRule& r : ExclusionRuleList.rules) {
    if (EqualNoCase(r.text.c_str(), text)) return true;
  }
  return false;
}

bool RemoveExclusionRuleText(const char* text) {
  if (text[0] == '@') ++text;
  auto& rules = ExclusionRuleList.rules;
  for (auto it = rules.begin(); it != rules.end(); ++it) {
    if (EqualNoCase(it->text.c_str(), text)) {
      // erase invalidates the iterator, so the loop must end here.
      rules.erase(it);
      return true;
    }
  }
  return false;
}

void FreeExclusionRules() {
  ExclusionRuleList.rules.clear();
  ExclusionRuleList.rules.shrink_to_fit();
}

bool PathRuleMatches(const ExclusionRules& list, uint16_t kind, const char* directoryPath) {
  for (const ExclusionRule& r : list.rules) {
    if (r.kind != kind) continue;
    // The closing backslash keeps a subtree rule to whole names: "c:\temp\" covers "C:\TEMP\SUB\"
    // but not "C:\TEMPLATE\".
    bool match = r.subtree ? StartsWithNoCase(directoryPath, r.text.c_str())
                           : EqualNoCase(directoryPath, r.text.c_str());
    if (match) return true;
  }
  return false;
}

bool ExtRuleMatches(const ExclusionRules& list, uint16_t kind, const char* fileName) {
  if (list.rules.empty()) return false;
  // For "a.tar.gz" this is ".gz", so a rule ".tar.gz" does not match it.
  const char* ext = FileExtension(fileName);
  if (ext == nullptr) return false;
  for (const ExclusionRule& r : list.rules) {
    if (r.kind == kind && EqualNoCase(ext, r.text.c_str())) return true;
  }
  return false;
}

bool SavePathExcluded(const char* directoryPath) {
  return PathRuleMatches(ExclusionRuleList, XR_SAVE_PATH, directoryPath);
}

bool CompressPathExcluded(const char* directoryPath) {
  return PathRuleMatches(ExclusionRuleList, XR_COMPRESS_PATH, directoryPath);
}

bool SaveExtExcluded(const char* fileName) {
  return ExtRuleMatches(ExclusionRuleList, XR_SAVE_EXT, fileName);
}

bool CompressExtExcluded(const char* fileName) {
  return ExtRuleMatches(ExclusionRuleList, XR_COMPRESS_EXT, fileName);
}

