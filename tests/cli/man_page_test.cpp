// The man page says what the help says: every option, command and exit
// status that tlbx --help prints is in tlbx(1), in English and in
// Japanese, with the same texts; and man shows either language.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "cli/man_page.h"

namespace {

std::string Output(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
  pclose(p);
  return out;
}

std::string Help(const std::string& lang) {
  const char* tlbx = getenv("TLBX_BINARY");
  if (tlbx == nullptr) return "";
  return Output("env -i LANG=" + lang + " TALLYBOX_HOME=/nonexistent " + tlbx + " --help");
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::set<std::string> Options(const std::string& text) {
  std::set<std::string> found;
  const std::regex option(R"((^|[^a-z-])(--[a-z][a-z-]*))");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), option); it != std::sregex_iterator(); ++it)
    found.insert((*it)[2]);
  return found;
}

// The man page's text as the help's: troff's escapes undone, requests dropped.
std::string Plain(const std::string& troff) {
  std::string out;
  std::istringstream in(troff);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(".SH ", 0) == 0 || line.rfind(".B ", 0) == 0) line = line.substr(line.find(' ') + 1);
    if (line.empty() || line[0] == '.' || line[0] == '\'') continue;
    line = std::regex_replace(line, std::regex(R"(\\f[BIR])"), "");
    line = std::regex_replace(line, std::regex(R"(\\-)"), "-");
    line = std::regex_replace(line, std::regex(R"(\\e)"), "\\");
    line = std::regex_replace(line, std::regex(R"(\\&)"), "");
    out += line + "\n";
  }
  return out;
}

struct Language {
  const char* lang;
  const char* page;
  const char* statusHeading;
};
const Language kLanguages[] = {
    {"C", TALLYBOX_MAN_DIR "/man1/tlbx.1", "EXIT STATUS"},
    {"ja_JP.UTF-8", TALLYBOX_MAN_DIR "/ja/man1/tlbx.1", "終了ステータス"},
};

TEST(ManPageTest, TheManPageHoldsEveryOptionAndTextOfTheHelp) {
  for (const Language& l : kLanguages) {
    const std::string help = Help(l.lang);
    const std::string page = Plain(ReadFile(l.page));
    ASSERT_FALSE(help.empty()) << l.lang;
    ASSERT_FALSE(page.empty()) << l.page;
    EXPECT_EQ(Options(help), Options(page)) << l.lang;
    for (const char* needed : {"--quiet", "--version", "--threads", "--wait-first", "--batch", "--differential"})
      EXPECT_EQ(Options(page).count(needed), 1u) << l.page << " " << needed;
    EXPECT_NE(page.find(l.statusHeading), std::string::npos) << l.page;
    // Each option's text on the help's own line is a text of the page:
    // the same words in the same language.
    std::istringstream in(help);
    int compared = 0;
    for (std::string line; std::getline(in, line);) {
      std::smatch m;
      if (std::regex_match(line, m, std::regex(R"(  (--[a-z-]+(, --[a-z-]+)?( [A-Z.]+)?) {2,}(.+))"))) {
        EXPECT_NE(page.find(m[4].str()), std::string::npos) << l.lang << ": " << line;
        ++compared;
      }
      // The exit statuses, 0 to 4, with their texts.
      if (std::regex_match(line, m, std::regex(R"(  ([0-4])   (.+))"))) {
        EXPECT_NE(page.find(m[2].str()), std::string::npos) << l.lang << ": " << line;
        ++compared;
      }
    }
    EXPECT_GT(compared, 30) << l.lang;
  }
  // The help under a Japanese locale is Japanese, not the English again.
  EXPECT_NE(Help("ja_JP.UTF-8"), Help("C"));
}

TEST(ManPageTest, ManShowsTheEnglishAndTheJapanesePage) {
  struct stat st;
  if (stat("/usr/bin/man", &st) != 0) GTEST_SKIP() << "no man on this machine";
  const std::string base = "env -i PATH=/usr/bin:/bin MANPATH=" TALLYBOX_MAN_DIR " MANPAGER=cat MANWIDTH=80 ";
  const std::string english = Output(base + "LANG=C man tlbx 2>/dev/null");
  EXPECT_NE(english.find("EXIT STATUS"), std::string::npos) << english.substr(0, 300);
  EXPECT_NE(english.find("--wait-first"), std::string::npos);
  const std::string japanese = Output(base + "LANG=C.UTF-8 man -L ja tlbx 2>/dev/null");
  EXPECT_NE(japanese.find("終了ステータス"), std::string::npos) << japanese.substr(0, 300);
  EXPECT_NE(japanese.find("--wait-first"), std::string::npos);
}

TEST(ManPageTest, TextsAreEscapedForTroff) {
  EXPECT_EQ(TroffText("--mask C:\\DATA"), "\\-\\-mask C:\\eDATA");
  EXPECT_EQ(TroffText(".001 is dropped\n'quoted"), "\\&.001 is dropped\n\\&'quoted");
  EXPECT_EQ(TroffWords("--index FILE.IDX"), "\\fB\\-\\-index\\fR \\fIFILE.IDX\\fR");
  EXPECT_EQ(TroffWords("procedure create FILE.PRC [--quit]"),
            "\\fBprocedure\\fR \\fBcreate\\fR \\fIFILE.PRC\\fR [\\fB\\-\\-quit\\fR]");
}

}  // namespace
