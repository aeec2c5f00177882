// What the exclusion dialogs (and tlbx) do to the rules, without any
// window: adding and removing a rule as the user typed or picked it, the
// entries of a rule list, and the size window's texts. Every change takes
// effect in memory at once.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "shell/run_services.h"

// The text a rule would be stored as: path kinds expanded to a full path
// with a trailing backslash, a bare extension given without its dot with
// one ("log" -> ".log"; a text holding '.', '\\', '/' or ':' stays), then single-byte letters lowered. False when the text
// does not fit 259 bytes.
bool ExclusionRuleTextFor(uint16_t kind, const char* typed, std::string* text);

// Adds a rule from a typed text. Messages (exclamation icon): 2021 when the
// text is empty, 2022 when any rule already has the text, 2020 when memory
// ran out. Returns the message number shown, or 0 when the rule was added.
int AddExclusionRuleFromText(Window owner, uint16_t kind, const char* typed, uint32_t subtree);
// Removes the rule behind a list entry ("@text" for a subtree rule).
bool RemoveExclusionRuleEntry(const char* entry);
// The entries a rule list shows for one kind, in rule order: "@" and the
// text for a subtree rule, the text alone otherwise.
std::vector<std::string> ExclusionRuleEntries(uint16_t kind);

// The title message of the rule dialog for a kind (2015, 2014, 2017, 2016).
int ExclusionDialogTitleMessage(uint16_t kind);

// A leading signed decimal number (leading blanks allowed; no digits gives
// 0; saturated at the 32-bit range).
int32_t ReadSizeText(const char* text);
// Sets the size window from the two texts (the first 39 bytes of each).
void StoreCompressSizeTexts(const char* upper, const char* lower);
