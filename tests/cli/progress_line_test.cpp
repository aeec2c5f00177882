/*
 * Checks the text of the progress display: cutting to a width, byte counts, the bar with its
 * totals, and how often a redraw is due. The run tally lives outside the line object, so the tests
 * that draw a line reset it first. Clock points are computed and passed in, so nothing sleeps.
 */
#include "cli/progress_line.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ProgressLineTest, FitColumnsCutsBetweenCharactersCountingWideOnesTwice) {
  struct Case {
    std::string text;
    int columns;
    std::string fitted;
  };
  // At 3 columns "ab" leaves one free, too few for this character, so the cut falls before it.
  const std::string kana = "\xE3\x81\x82";  // あ, two columns
  const Case cases[] = {
      {"abcdef", 4, "abcd"},
      {"abc", 10, "abc"},
      {"ab" + kana + "c", 3, "ab"},
      {"ab" + kana + "c", 4, "ab" + kana},
      {kana + kana, 3, kana},
      {"x", 0, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FitColumns(c.text, c.columns), c.fitted) << c.text << " " << c.columns;
}

TEST(ProgressLineTest, ByteTextUsesBinaryUnits) {
  EXPECT_EQ(ByteText(0), "0 B");
  EXPECT_EQ(ByteText(1023), "1023 B");
  EXPECT_EQ(ByteText(1536), "1.5 KiB");
  EXPECT_EQ(ByteText(7.6 * 1024 * 1024), "7.6 MiB");
}

// The bar shows the whole run from the tally; the fraction of the entry in
// progress counts its share of that entry's bytes.
TEST(ProgressLineTest, TheBarCoversTheWholeRunAndTheSummaryItsTotals) {
  ResetRunTally();
  PlanRunTally(4, 4000);
  TallyDirectory();
  TallyEntryBegin(1000);
  TallyEntryEnd(1000, 250, 250, 1000);
  TallyEntryBegin(2000);
  ProgressLine line;
  line.Start(-1);
  line.EntryFraction(1, 2);
  const auto later = ProgressLine::Clock::now() + std::chrono::seconds(2);
  // The finished 1000 bytes plus half of 2000 make 2000 of 4000, which is 50% or 12 of 24 cells.
  const std::string text = line.Text(later);
  EXPECT_NE(text.find("[############............]  50%"), std::string::npos) << text;
  EXPECT_NE(text.find(" 2/4 entries"), std::string::npos) << text;
  EXPECT_NE(text.find("2.0 KiB/3.9 KiB"), std::string::npos) << text;
  EXPECT_NE(text.find(" left"), std::string::npos) << text;
  const std::string summary = line.Summary(later);
  // The half-done entry's bytes are not counted here. The comparison stops after "2." because the
  // following digits depend on real time elapsed since Start.
  EXPECT_EQ(summary.compare(0, 60, "2 entries, 1000 B read, 250 B written (compressed 25.0%), 2."), 0) << summary;
  ResetRunTally();
}

TEST(ProgressLineTest, ItIsDueAtMostEveryTenthOfASecond) {
  ResetRunTally();
  ProgressLine line;
  line.Start(100);
  const auto t0 = ProgressLine::Clock::now();
  int drawn = 0;
  for (int ms = 0; ms <= 1000; ms += 5) drawn += !line.Due(t0 + std::chrono::milliseconds(ms)).empty();
  EXPECT_GE(drawn, 9);
  EXPECT_LE(drawn, 10);
}

}  // namespace
