#include "cli/translation.h"

#include <libintl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#ifndef TLBX_LOCALE_DIR
#define TLBX_LOCALE_DIR "/usr/share/locale"
#endif

namespace {

constexpr const char* kDomain = "tlbx";

std::string& Folder() {
  static std::string folder;
  return folder;
}

// A folder holding the Japanese catalogue, the one tlbx is shipped with.
bool HoldsCatalogue(const std::string& folder) {
  struct stat st;
  return stat((folder + "/ja/LC_MESSAGES/tlbx.mo").c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string ProgramFolder() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "";
  std::string exe(path, static_cast<size_t>(n));
  const size_t slash = exe.rfind('/');
  return slash == std::string::npos ? "" : exe.substr(0, slash);
}

// The locale the environment names for messages, as setlocale reads it.
std::string MessagesLocaleName() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = getenv(name);
    if (value != nullptr && value[0] != '\0') return value;
  }
  return "";
}

}  // namespace

const char* Tr(const char* english) { return dgettext(kDomain, english); }

const char* TrN(const char* singular, const char* plural, unsigned long n) {
  return dngettext(kDomain, singular, plural, n);
}

namespace {

std::string Formatted(const char* format, va_list args) {
  va_list again;
  va_copy(again, args);
  const int size = vsnprintf(nullptr, 0, format, args);
  std::string text(size > 0 ? static_cast<size_t>(size) : 0, '\0');
  if (size > 0) vsnprintf(text.data(), text.size() + 1, format, again);
  va_end(again);
  return text;
}

}  // namespace

std::string TrFormat(const char* english, ...) {
  va_list args;
  va_start(args, english);
  std::string text = Formatted(Tr(english), args);
  va_end(args);
  return text;
}

std::string TrNFormat(const char* singular, const char* plural, unsigned long n, ...) {
  va_list args;
  va_start(args, n);
  std::string text = Formatted(TrN(singular, plural, n), args);
  va_end(args);
  return text;
}

void StartTranslation() {
  setlocale(LC_CTYPE, "");
  if (setlocale(LC_MESSAGES, "") == nullptr) {
    // The named locale is not generated on this system. gettext still
    // finds its language's catalogue through LANGUAGE under a locale that
    // is not "C"; the texts are kept in UTF-8 below, whatever LC_CTYPE is.
    const std::string name = MessagesLocaleName();
    const std::string language = name.substr(0, name.find_first_of(".@"));
    if (!language.empty() && language != "C" && language != "POSIX" &&
        setlocale(LC_MESSAGES, "C.UTF-8") != nullptr) {
      const char* given = getenv("LANGUAGE");
      if (given == nullptr || given[0] == '\0') setenv("LANGUAGE", language.c_str(), 1);
    }
  }
  setlocale(LC_NUMERIC, "C");

  const std::string program = ProgramFolder();
  std::string folder;
  for (const std::string& candidate :
       {program.empty() ? std::string() : program + "/locale",
        program.empty() ? std::string() : program + "/../share/locale", std::string(TLBX_LOCALE_DIR)}) {
    if (!candidate.empty() && HoldsCatalogue(candidate)) {
      folder = candidate;
      break;
    }
  }
  Folder() = folder;
  if (!folder.empty()) bindtextdomain(kDomain, folder.c_str());
  // The lines go out in UTF-8 (the terminal's encoding as tlbx writes it).
  bind_textdomain_codeset(kDomain, "UTF-8");
}

const std::string& TranslationFolder() { return Folder(); }
