/*
 * Checks the rule list below the dialogs: AddExclusionRule appends a rule, and four questions ask
 * whether a directory or a file name is excluded from saving or from compression. Each question
 * looks only at rules of its own kind. Directories are passed with their trailing backslash, and
 * names are compared from the last dot. Single-byte letters match in either case, double-byte
 * characters only exactly. The list is global, and the tests expect it empty at their start.
 */
#include <gtest/gtest.h>

#include "backup/exclusion_rules.h"
#include "platform/code_page.h"
#include "tests/support/engine_test.h"

namespace {

class ExclusionRulesTest : public EngineTest {};

TEST_F(ExclusionRulesTest, NoRulesMatchNothing) {
  EXPECT_FALSE(SavePathExcluded("C:\\"));
  EXPECT_FALSE(CompressPathExcluded("C:\\TEMP\\"));
  EXPECT_FALSE(SaveExtExcluded("A.BAK"));
  EXPECT_FALSE(CompressExtExcluded("A.ZIP"));
}

TEST_F(ExclusionRulesTest, PathRulesWithAndWithoutSubtree) {
  ASSERT_EQ(AddExclusionRule(XR_SAVE_PATH, "c:\\temp\\", 1), 0);
  ASSERT_EQ(AddExclusionRule(XR_SAVE_PATH, "c:\\data\\", 0), 0);
  ASSERT_EQ(AddExclusionRule(XR_COMPRESS_PATH, "d:\\pack\\", 7), 0);
  // Any subtree value other than zero is kept as 1; here 7 was passed.
  EXPECT_EQ(ExclusionRuleList.rules[2].subtree, 1u);
  // The backslash at the end of a rule keeps "c:\temp\" from matching C:\TEMPORARY\, and also
  // C:\TEMP given without one. The data rule has no subtree, so it covers its directory but not
  // OLD below it.
  struct Case {
    const char* dir;
    bool save;
    bool compress;
  } cases[] = {
      {"C:\\TEMP\\", true, false},      {"C:\\Temp\\A\\", true, false},
      {"C:\\TEMPORARY\\", false, false}, {"C:\\TEMP", false, false},
      {"C:\\DATA\\", true, false},      {"c:\\data\\OLD\\", false, false},
      {"D:\\PACK\\X\\Y\\", false, true}, {"C:\\PACK\\", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SavePathExcluded(c.dir), c.save) << c.dir;
    EXPECT_EQ(CompressPathExcluded(c.dir), c.compress) << c.dir;
  }
}

TEST_F(ExclusionRulesTest, PathMatchingComparesDoubleByteCharactersExactly) {
  // 表 is 0x95 0x5C; its trail byte must not fold or split the path.
  ASSERT_EQ(AddExclusionRule(XR_SAVE_PATH, "c:\\\x95\x5C\\", 1), 0);
  EXPECT_TRUE(SavePathExcluded("C:\\\x95\x5C\\SUB\\"));
  // ａ (0x82 0x81) and Ａ (0x82 0x60) are different characters, and a trail
  // byte in the letter range is never folded.
  ASSERT_EQ(AddExclusionRule(XR_SAVE_PATH, "c:\\\x82\x81\\", 0), 0);
  EXPECT_TRUE(SavePathExcluded("C:\\\x82\x81\\"));
  EXPECT_FALSE(SavePathExcluded("C:\\\x82\x60\\"));
  ASSERT_EQ(AddExclusionRule(XR_SAVE_PATH, "c:\\\x83\x61\\", 0), 0);  // ア-range lead with trail 'a'
  // The trail bytes 0x61 and 0x41 are "a" and "A" when seen alone; folding byte by byte would make
  // these two paths equal.
  EXPECT_FALSE(SavePathExcluded("C:\\\x83\x41\\"));
}

TEST_F(ExclusionRulesTest, ExtensionRulesMatchTheTextFromTheLastDot) {
  ASSERT_EQ(AddExclusionRule(XR_SAVE_EXT, ".bak", 0), 0);
  ASSERT_EQ(AddExclusionRule(XR_SAVE_EXT, "tmp", 0), 0);  // without its dot: never matches
  ASSERT_EQ(AddExclusionRule(XR_COMPRESS_EXT, ".zip", 0), 0);
  // Only the last extension counts: "A.BAK.TXT" is saved, and "DATA.ZIP.BAK" falls under the .bak
  // rule but not the .zip rule. A name that is nothing but ".bak" matches as well.
  struct Case {
    const char* name;
    bool save;
    bool compress;
  } cases[] = {
      {"A.BAK", true, false},    {"a.bak", true, false},      {"A.BAK.TXT", false, false},
      {"A.TXT.Bak", true, false}, {"BAK", false, false},       {"A.TMP", false, false},
      {"TMP", false, false},     {"DATA.ZIP", false, true},   {"DATA.ZIP.BAK", true, false},
      {".bak", true, false},     {"\x95\x5C.bak", true, false}, {"A.\x95\x5C", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SaveExtExcluded(c.name), c.save) << c.name;
    EXPECT_EQ(CompressExtExcluded(c.name), c.compress) << c.name;
  }
}

TEST_F(ExclusionRulesTest, FindAndRemoveByTextOfAnyKind) {
  AddExclusionRule(XR_SAVE_PATH, "c:\\a\\", 1);
  AddExclusionRule(XR_COMPRESS_EXT, ".lzh", 0);
  AddExclusionRule(XR_SAVE_EXT, ".lzh", 0);  // only the dialogs refuse a repeated text
  EXPECT_TRUE(FindExclusionRuleText("C:\\A\\"));
  EXPECT_TRUE(FindExclusionRuleText(".LZH"));
  // The whole text must agree, so the path without its trailing backslash is not found.
  EXPECT_FALSE(FindExclusionRuleText("c:\\a"));
  // One leading "@", the subtree mark of the dialog's entries, is dropped before the search.
  EXPECT_TRUE(RemoveExclusionRuleText("@C:\\a\\"));
  EXPECT_FALSE(FindExclusionRuleText("c:\\a\\"));
  EXPECT_TRUE(RemoveExclusionRuleText(".LZH"));  // the first of the two
  ASSERT_EQ(ExclusionRuleList.rules.size(), 1u);
  // The compress rule was added first and is the one removed, so the save rule is left.
  EXPECT_EQ(ExclusionRuleList.rules[0].kind, XR_SAVE_EXT);
  EXPECT_FALSE(RemoveExclusionRuleText("@@.lzh"));  // only one "@" is dropped
  EXPECT_FALSE(RemoveExclusionRuleText(".none"));
  FreeExclusionRules();
  EXPECT_TRUE(ExclusionRuleList.rules.empty());
}

// The order matters to callers: removal by text takes the first match.
TEST_F(ExclusionRulesTest, RulesKeepTheOrderTheyWereAddedIn) {
  const char* texts[] = {".c", ".a", ".b"};
  for (const char* t : texts) AddExclusionRule(XR_SAVE_EXT, t, 0);
  ASSERT_EQ(ExclusionRuleList.rules.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ExclusionRuleList.rules[i].text, texts[i]);
}

}  // namespace
