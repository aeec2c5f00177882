// tlbx's own texts follow the messages' locale: Japanese under a Japanese
// one (generated on the system or not), English elsewhere, the counted
// texts in the form their count needs.
#include "tests/e2e/tlbx_fixture.h"

namespace e2e {
namespace {

std::string SummaryLine(const std::string& err) {
  const size_t at = err.rfind("tlbx: ");
  return at == std::string::npos ? "" : err.substr(at, err.find('\n', at) - at);
}

TEST_F(TlbxTest, OwnTextsFollowTheMessagesLocale) {
  WriteAll(C("one/a.txt"), TextBytes(1200, 3));
  ASSERT_EQ(Run({"backup", C("set/ONE").string(), C("one").string()}).status, 0);

  struct Case {
    std::vector<std::string> env;
    bool japanese;
  };
  const Case cases[] = {
      {{"LANG=ja_JP.UTF-8"}, true},
      {{"LANG=C.UTF-8", "LC_MESSAGES=ja_JP.UTF-8"}, true},
      {{"LANG=C.UTF-8", "LANGUAGE=ja"}, true},
      {{"LANG=ja_JP.UTF-8", "LC_ALL=C"}, false},
      {{"LANG=C"}, false},
      {{"LANG=en_US.UTF-8"}, false},
      {{"LANG=C.UTF-8"}, false},
  };
  for (const Case& c : cases) {
    extraEnv_ = c.env;
    std::string label;
    for (const std::string& e : c.env) label += e + " ";
    // The source directory and a.txt: two entries.
    const RunResult view = Run({"view", C("set/ONE").string()});
    EXPECT_EQ(view.status, 0) << label;
    const std::string summary = SummaryLine(view.err);
    if (c.japanese) {
      EXPECT_EQ(summary.rfind("tlbx: 2 件、読み込み ", 0), 0u) << label << summary;
      EXPECT_EQ(summary.find("entries"), std::string::npos) << label << summary;
    } else {
      EXPECT_EQ(summary.rfind("tlbx: 2 entries, ", 0), 0u) << label << summary;
    }
  }
}

TEST_F(TlbxTest, TheSummaryCountsOneEntryInTheSingular) {
  // A set holding only its source directory: one entry.
  fs::create_directories(C("empty"));
  Run({"backup", C("set/E").string(), C("empty").string()});
  const RunResult view = Run({"view", C("set/E").string()});
  EXPECT_EQ(SummaryLine(view.err).rfind("tlbx: 1 entry, 0 B ", 0), 0u) << view.err;
  extraEnv_ = {"LANG=ja_JP.UTF-8"};
  EXPECT_EQ(SummaryLine(Run({"view", C("set/E").string()}).err).rfind("tlbx: 1 件、", 0), 0u);
}

}  // namespace
}  // namespace e2e
