/*
 * Caches each conversion in a map keyed by literal address and code page; entries are never
 * erased, so returned pointers stay valid.
 */
#include "inspect/ansi_text.h"

#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "platform/code_page.h"

const char* AnsiText(const char* utf8) {
  static std::mutex lock;
  static std::map<std::pair<const char*, int>, std::string> texts;
  std::lock_guard<std::mutex> hold(lock);
  auto key = std::make_pair(utf8, CodePage());
  auto it = texts.find(key);
  if (it == texts.end()) it = texts.emplace(key, Utf8ToAnsiLossy(utf8)).first;
  return it->second.c_str();
}
