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

namespace e2e {
namespace {

// Usage errors, refusals and listings are tlbx's own texts too; the names
// they quote stay as typed.
TEST_F(TlbxTest, UsageErrorsAndListingsFollowTheMessagesLocale) {
  const std::string prc = C("P.PRC").string();
  ASSERT_EQ(Run({"procedure", "create", prc}).status, 0);
  struct Case {
    std::vector<std::string> words;
    int status;
    std::string english;
    std::string japanese;
  };
  const Case cases[] = {
      {{"backup", C("set/S").string()}, 2, "SAVESET and SOURCE are needed", "SAVESET と SOURCE が必要です"},
      {{"view", C("set/S").string(), "--bogus"}, 2, "unknown option --bogus", "オプション --bogus はありません"},
      {{"frobnicate"}, 2, "unknown command frobnicate", "コマンド frobnicate はありません"},
      {{"test", C("set/S").string(), "--threads", "x"}, 2, "--threads x is not a thread count",
       "--threads x はスレッドの数ではありません"},
      {{"procedure", "list", prc}, 0, "quit after procedure: off", "プロシージャ後に終了: オフ"},
  };
  for (const Case& c : cases) {
    for (const bool japanese : {false, true}) {
      extraEnv_ = {japanese ? "LANG=ja_JP.UTF-8" : "LANG=C.UTF-8"};
      const RunResult r = Run(c.words);
      EXPECT_EQ(r.status, c.status) << c.words[0];
      const std::string& text = japanese ? c.japanese : c.english;
      EXPECT_NE((r.out + r.err).find(text), std::string::npos) << text << "\n" << r.out << r.err;
    }
  }
}

}  // namespace
}  // namespace e2e
