#include "backup/exclusion_edit.h"

#include <algorithm>
#include <cctype>
#include <climits>

#include "backup/exclusion_rules.h"
#include "platform/code_page.h"
#include "platform/path.h"
#include "platform/types.h"
#include "shell/message_ids.h"

namespace {

void ShowWarning(Window owner, MessageId message) {
  msgbox(owner, msg(message), kBoxTitle, MB_ICONEXCLAMATION);
}

bool IsPathKind(uint16_t kind) { return kind == XR_SAVE_PATH || kind == XR_COMPRESS_PATH; }

// Whether s holds '.', '\\', '/' or ':' as a character of its own, not as the
// trail byte of a double-byte character (表 and ソ end in 0x5C).
bool HasDotOrSeparator(const char* s) {
  for (const char* p = s; *p != '\0'; p = CharNext(p)) {
    if (*p == '.' || *p == '\\' || *p == '/' || *p == ':') return true;
  }
  return false;
}

}  // namespace

bool ExclusionRuleTextFor(uint16_t kind, const char* typed, std::string* text) {
  // Only the first 259 bytes of the edit field count.
  std::string input(typed, std::min<size_t>(std::char_traits<char>::length(typed), kMaxPath - 1));
  if (IsPathKind(kind)) {
    char full[kMaxPath];
    uint32_t n = GetFullPathName(input.c_str(), sizeof full, full, nullptr);
    if (n == 0 || n >= sizeof full) return false;
    input = full;
    const char* last = FindLastChar(input.c_str(), '\\');
    if (last == nullptr || last != input.c_str() + input.size() - 1) input += '\\';
  } else if (!input.empty() && !HasDotOrSeparator(input.c_str())) {
    // An extension matches with its dot; "log" typed alone means ".log".
    input.insert(0, 1, '.');
  }
  // The settings file holds a text of at most 259 bytes and its NUL.
  if (input.size() > kMaxPath - 1) return false;
  // Only single-byte letters are lowered: matching folds no others, so a
  // lowered double-byte letter would never match its own directory again.
  std::vector<char> buffer(input.begin(), input.end());
  buffer.push_back('\0');
  LowerCaseInPlace(buffer.data());
  *text = buffer.data();
  return true;
}

int AddExclusionRuleFromText(Window owner, uint16_t kind, const char* typed, uint32_t subtree) {
  if (typed == nullptr || typed[0] == '\0') {
    ShowWarning(owner, kMsgNoData);
    return MessageNumber(kMsgNoData);
  }
  std::string text;
  if (!ExclusionRuleTextFor(kind, typed, &text)) {
    ShowWarning(owner, kMsgNoData);
    return MessageNumber(kMsgNoData);
  }
  // The kind plays no part here: ".log" set for XR_SAVE_EXT also blocks ".log" for
  // XR_COMPRESS_EXT. Removal goes by text alone too, and so relies on a text being present once.
  if (FindExclusionRuleText(text.c_str())) {
    ShowWarning(owner, kMsgDataExists);
    return MessageNumber(kMsgDataExists);
  }
  if (AddExclusionRule(kind, text.c_str(), IsPathKind(kind) ? subtree : 0) != 0) {
    ShowWarning(owner, kMsgWorkingSetLow);
    return MessageNumber(kMsgWorkingSetLow);
  }
  return 0;
}

bool RemoveExclusionRuleEntry(const char* entry) { return RemoveExclusionRuleText(entry); }

std::vector<std::string> ExclusionRuleEntries(uint16_t kind) {
  std::vector<std::string> entries;
  for (const ExclusionRule& r : ExclusionRuleList.rules) {
    if (r.kind != kind) continue;
    entries.push_back(r.subtree ? "@" + r.text : r.text);
  }
  return entries;
}

int ExclusionDialogTitleMessage(uint16_t kind) {
  switch (kind) {
    case XR_SAVE_PATH: return MessageNumber(kMsgTitleNoSavePaths);
    case XR_COMPRESS_PATH: return MessageNumber(kMsgTitleNoCompressPaths);
    case XR_SAVE_EXT: return MessageNumber(kMsgTitleNoSaveExtensions);
    case XR_COMPRESS_EXT: return MessageNumber(kMsgTitleNoCompressExtensions);
    default: return 0;
  }
}

int32_t ReadSizeText(const char* text) {
  const char* p = text ? text : "";
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  long long v = 0;
  while (std::isdigit(static_cast<unsigned char>(*p))) {
    v = v * 10 + (*p++ - '0');
    // Clamping at 2147483648 keeps the next multiplication far from overflow and still lets a
    // minus sign reach the lowest 32-bit value: "-3000000000" gives -2147483648, while
    // "3000000000" is cut to 2147483647 below.
    if (v > static_cast<long long>(INT_MAX) + 1) v = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) v = -v;
  if (v > INT_MAX) v = INT_MAX;
  return static_cast<int32_t>(v);
}

void StoreCompressSizeTexts(const char* upper, const char* lower) {
  // A size field holds 39 bytes.
  auto field = [](const char* text) {
    std::string s = text ? text : "";
    if (s.size() > 39) s.resize(39);
    return ReadSizeText(s.c_str());
  };
  CompressSizeUpper = field(upper);
  CompressSizeLower = field(lower);
}
