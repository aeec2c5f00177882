/*
 * Checks how a progress bar's right edge and percent text follow from done and total, how the last
 * drawn edge is remembered, and how seconds become a clock text.
 */
#include "shell/progress_bar.h"

#include <gtest/gtest.h>

#include "shell/clock_text.h"

namespace {

TEST(ProgressBarTest, EdgesAndTexts) {
  struct Case {
    int32_t total, done, right;
    const char* text;
  } cases[] = {
      {0, 0, 150, "100%"}, {-5, 3, 150, "100%"}, {3, 1, 50, "33%"},
      {3, 2, 100, "66%"},  {3, 3, 150, "100%"},  {1000, 0, 0, "0%"},
  };
  // A total of zero or less counts as finished, and percent is cut, not rounded: 2 of 3 gives 66%.
  for (const Case& c : cases) {
    const ProgressBar bar = ComputeProgressBar(0, 150, c.total, c.done);
    EXPECT_EQ(bar.right, c.right) << c.total << "/" << c.done;
    EXPECT_EQ(bar.text, c.text);
  }
  // A third of the width 150 is 50, added to the left edge 2.
  EXPECT_EQ(ComputeProgressBar(2, 152, 3, 1).right, 52);
}

TEST(ProgressBarTest, AFullBarIsForgottenSoTheNextOneDrawsAgain) {
  ResetProgressEdge();
  EXPECT_EQ(LastProgressEdge(), -1);
  NoteProgressDrawn(50, 150);
  EXPECT_EQ(LastProgressEdge(), 50);
  NoteProgressDrawn(150, 150);
  EXPECT_EQ(LastProgressEdge(), -1);
}

TEST(ClockTextTest, ElapsedTimes) {
  EXPECT_EQ(ElapsedTimeText(0), "0:00:00");
  EXPECT_EQ(ElapsedTimeText(3599), "0:59:59");
  EXPECT_EQ(ElapsedTimeText(3600), "1:00:00");
  EXPECT_EQ(ElapsedTimeText(3725), "1:02:05");
  EXPECT_EQ(ElapsedTimeText(360000), "100:00:00");
}

}  // namespace
