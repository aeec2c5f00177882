// Every tlbx example of the README, run as written by /bin/sh in a fresh
// home directory with the default drive table, in the README's order.
#include <regex>

#include "tests/e2e/tlbx_fixture.h"

namespace e2e {
namespace {

// The runnable examples: code spans that begin with "tlbx " in the README's
// table rows and prose (those with a placeholder such as COMMAND left
// out), and crontab lines, taken from their command on.
std::vector<std::string> ReadmeExamples() {
  std::ifstream in(std::string(TALLYBOX_SOURCE_DIR) + "/README.md");
  std::vector<std::string> examples;
  const std::regex span("`(tlbx [^`]*)`");
  const std::regex placeholder("(^| )[A-Z][A-Z.]+( |$)");
  const std::regex cron("^[0-9*,/-]+ [0-9*,/-]+ [0-9*,/-]+ [0-9*,/-]+ [0-9*,/-]+ (tlbx .*)$");
  bool inBlock = false;
  for (std::string line; std::getline(in, line);) {
    if (line.compare(0, 3, "```") == 0) {
      inBlock = !inBlock;
      continue;
    }
    std::smatch m;
    if (inBlock) {
      if (std::regex_match(line, m, cron)) examples.push_back(m[1]);
      continue;
    }
    for (auto it = std::sregex_iterator(line.begin(), line.end(), span); it != std::sregex_iterator(); ++it) {
      const std::string example = (*it)[1];
      if (!std::regex_search(example, placeholder)) examples.push_back(example);
    }
  }
  return examples;
}

TEST_F(TlbxTest, EveryReadmeExampleRunsAsWritten) {
  const std::vector<std::string> examples = ReadmeExamples();
  ASSERT_GE(examples.size(), 20u) << "the README's examples were not found";
  const fs::path home = Root() / "user";
  WriteAll(home / "data" / "docs" / "report1.txt", TextBytes(5000, 1));
  WriteAll(home / "data" / "notes.txt", TextBytes(3000, 2));
  WriteAll(home / "data" / "cache" / "c.tmp", "cached");
  WriteAll(home / ".config" / "app.ini", "[app]\n");
  const char* binary = getenv("TLBX_BINARY");
  ASSERT_NE(binary, nullptr);
  batch_ = false;
  cwd_ = home.string();
  for (const std::string& example : examples) {
    // As a shell runs it: /bin/sh with tlbx on the PATH and HOME set.
    const std::string script = "HOME='" + home.string() + "'; PATH='" +
                               fs::path(binary).parent_path().string() + ":/usr/bin:/bin'; " + example;
    RunResult r = RunProgram({"/bin/sh", "-c", script});
    EXPECT_EQ(r.status, 0) << example << "\n" << r.out << r.err;
    EXPECT_EQ(r.out.find("tlbx: status"), std::string::npos) << example << "\n" << r.out;
  }
  EXPECT_TRUE(fs::exists(home / "backup" / "MONDAY.001"));
  const fs::path restored = home / "restored" / home.relative_path() / "data";
  EXPECT_EQ(ReadAll(restored / "notes.txt"), TextBytes(3000, 2));
  EXPECT_EQ(ReadAll(restored / "docs" / "report1.txt"), TextBytes(5000, 1));
  EXPECT_TRUE(fs::exists(home / "backup" / "DAILY.001"));
  EXPECT_TRUE(fs::exists(home / "backup" / "CONFIG.001"));
  EXPECT_TRUE(fs::exists(home / "backup" / "NIGHTLY.001"));
  EXPECT_TRUE(fs::exists(home / "monday.txt"));
}

}  // namespace
}  // namespace e2e
