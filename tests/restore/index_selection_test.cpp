/*
 * Builds entries in the global index list and checks the line text, sort order, toggling and
 * detail texts made from them. An entry's selected value decides the mark, and a line carries both
 * its text and a pointer to its entry, so the two have to change together. The marks and texts
 * also depend on the process-wide code page and time zone, which the tests that change them put
 * back.
 */
#include "restore/index_selection.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "inspect/index_list.h"
#include "platform/code_page.h"
#include "platform/file_time.h"
#include "savesets/file_info.h"
#include "tests/support/engine_test.h"

namespace {

const std::string kStar = "\x81\x9A";  // ★ in 932
const std::string kBox = "\x81\xA0";   // □

class IndexSelectionTest : public EngineTest {
 protected:
  // The size is only a filler; the detail test overwrites it through the returned pointer, which
  // refers to the entry in the list.
  IndexEntry* Add(const char* name, uint32_t selected) {
    FileInfo info{};
    info.size = 1234567;
    IndexEntry* e = IndexListAppend(name, 1, 0, info);
    e->selected = selected;
    return e;
  }
};

TEST_F(IndexSelectionTest, TheMarkIsAStarOnlyForSelectedOne) {
  EXPECT_EQ(IndexLineText(*Add("C:\\A.TXT", 1)), kStar + "  C:\\A.TXT");
  EXPECT_EQ(IndexLineText(*Add("C:\\B.TXT", 0)), kBox + "  C:\\B.TXT");
  EXPECT_EQ(IndexLineText(*Add("C:\\C.TXT", 2)), kBox + "  C:\\C.TXT");
}

TEST_F(IndexSelectionTest, LinesSortByMarkThenByNameWithoutCase) {
  Add("C:\\b.txt", 0);
  Add("C:\\Z.TXT", 1);
  Add("C:\\A.TXT", 0);
  Add("C:\\a.txt", 0);  // equal to the one before without case: list order stays
  Add("C:\\C.TXT", 1);
  std::vector<std::string> names;
  for (const IndexLine& line : IndexLinesSorted(TheIndexList)) names.push_back(line.entry->name);
  EXPECT_EQ(names, (std::vector<std::string>{"C:\\C.TXT", "C:\\Z.TXT", "C:\\A.TXT", "C:\\a.txt", "C:\\b.txt"}));
}

TEST_F(IndexSelectionTest, ToggleFlipsTheEntryAndTheMark) {
  IndexEntry* e = Add("C:\\X", 0);
  // The text is built once here; later expectations on line.text show that the toggle rebuilds it.
  IndexLine line{IndexLineText(*e), e};
  ToggleIndexLine(line);
  EXPECT_EQ(e->selected, 1u);
  EXPECT_EQ(line.text, kStar + "  C:\\X");
  ToggleIndexLine(line);
  EXPECT_EQ(e->selected, 0u);
  EXPECT_EQ(line.text, kBox + "  C:\\X");
  e->selected = 5;  // anything but 1 counts as not selected
  line.text = IndexLineText(*e);
  ToggleIndexLine(line);
  EXPECT_EQ(e->selected, 1u);
}

TEST_F(IndexSelectionTest, MarksFollowTheCodePage) {
  SetCodePage(65001);
  IndexEntry* e = Add("C:\\X", 1);
  IndexLine line{IndexLineText(*e), e};
  EXPECT_EQ(line.text, "\u2605  C:\\X");
  ToggleIndexLine(line);
  EXPECT_EQ(line.text, "\u25A1  C:\\X");
  // Back to the code page in which kStar and kBox are written.
  SetCodePage(932);
}

TEST_F(IndexSelectionTest, DetailTexts) {
  const char* oldTz = getenv("TZ");
  // Copied because setenv may invalidate what getenv returned; oldTz serves afterwards only as a
  // null test.
  const std::string savedTz = oldTz ? oldTz : "";
  setenv("TZ", "UTC", 1);
  tzset();
  IndexEntry* e = Add("C:\\DATA\\REPORT.TXT", 0);
  // 3723 seconds is 1 h 2 min 3 s past midnight.
  e->lastWriteTime = FileTimeFromUnix(826070400 + 3723, 0);  // 1996-03-06 01:02:03 UTC
  e->size = 1200000;
  // 0x27 combines all four lettered bits, while 0x10 has no letter.
  struct Case {
    uint32_t attributes;
    const char* text;
  } cases[] = {{0, "----"}, {0x01, "r---"}, {0x02, "-h--"}, {0x04, "--s-"}, {0x20, "---a"}, {0x27, "rhsa"},
               {0x10, "----"}};
  for (const Case& c : cases) {
    e->attributes = c.attributes;
    EXPECT_EQ(IndexEntryDetailTexts(*e).attributes, c.text) << c.attributes;
  }
  const IndexEntryDetails d = IndexEntryDetailTexts(*e);
  EXPECT_EQ(d.lastWrite, "1996-03-06 01:02:03");
  EXPECT_EQ(d.size, "1,200,000");
  EXPECT_EQ(d.name, "C:\\DATA\\REPORT.TXT");
  const std::string longName = "C:\\" + std::string(120, 'x');
  // The 123-character name keeps its first 38 characters, "C:\" and 35 x's, before the gap.
  EXPECT_EQ(IndexEntryDetailTexts(*Add(longName.c_str(), 0)).name.find(" ..... "), size_t(38));
  if (oldTz) setenv("TZ", savedTz.c_str(), 1);
  else unsetenv("TZ");
  tzset();
}

}  // namespace
