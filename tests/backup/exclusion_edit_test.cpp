/*
 * Follows typed text on its way to an exclusion rule: ExclusionRuleTextFor brings it into its
 * stored form, and AddExclusionRuleFromText adds it to the global ExclusionRuleList or refuses it.
 * Adding returns 0 or the number of the message shown in a box, 2021 for text that cannot be used
 * and 2022 for text already in the list. The entries made for the dialog are also the handle by
 * which a rule is removed. The two size bounds for compression are read from text here as well.
 * The tests count rules from an empty list.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backup/exclusion_edit.h"
#include "backup/exclusion_rules.h"
#include "platform/code_page.h"
#include "platform/drives.h"
#include "platform/path.h"
#include "tests/support/engine_test.h"
#include "tests/support/test_host.h"

namespace {

class ExclusionEditTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Paths are made full against a drive, so C: has to exist.
    UseDrives({{'C', "c"}});
  }
  TestHost host_;
};

TEST_F(ExclusionEditTest, PathIsStoredFullWithBackslashInLowerCase) {
  EXPECT_EQ(AddExclusionRuleFromText(nullptr, XR_SAVE_PATH, "C:\\Temp", 1), 0);
  ASSERT_EQ(ExclusionRuleList.rules.size(), 1u);
  EXPECT_EQ(ExclusionRuleList.rules[0].text, "c:\\temp\\");
  EXPECT_EQ(ExclusionRuleList.rules[0].subtree, 1u);
  EXPECT_EQ(ExclusionRuleList.rules[0].kind, XR_SAVE_PATH);
  // The same text again, in any of the four kinds, is refused.
  for (uint16_t kind : {XR_SAVE_PATH, XR_COMPRESS_PATH}) {
    // Case, the trailing backslash and the subtree mark make no difference: the text becomes
    // "c:\temp\" again and is found.
    EXPECT_EQ(AddExclusionRuleFromText(nullptr, kind, "C:\\TEMP\\", 0), 2022);
  }
  for (uint16_t kind : {XR_SAVE_EXT, XR_COMPRESS_EXT}) {
    // As an extension the text is not expanded, only put in lower case, and so it meets the stored
    // path. The search for repeats goes over all kinds.
    EXPECT_EQ(AddExclusionRuleFromText(nullptr, kind, "c:\\TEMP\\", 0), 2022);
  }
  EXPECT_EQ(host_.CountBoxes(2022), 4);
  EXPECT_EQ(host_.Boxes()[0].style, MB_ICONEXCLAMATION);
  EXPECT_EQ(ExclusionRuleList.rules.size(), 1u);
}

TEST_F(ExclusionEditTest, RelativePathsAndDotsAreExpanded) {
  // "C:Data" has no backslash after the colon and so starts from the current directory of C:. With
  // the root there, "C:Data\..\Pack" becomes "c:\pack\".
  ASSERT_TRUE(SetCurrentDirectory("C:\\"));
  std::string text;
  ASSERT_TRUE(ExclusionRuleTextFor(XR_COMPRESS_PATH, "C:Data\\..\\Pack", &text));
  EXPECT_EQ(text, "c:\\pack\\");
  // The root has its backslash already and gets no second one.
  ASSERT_TRUE(ExclusionRuleTextFor(XR_SAVE_PATH, "C:\\", &text));
  EXPECT_EQ(text, "c:\\");
  // 表 ends in the byte of a backslash, which is not a trailing backslash.
  ASSERT_TRUE(ExclusionRuleTextFor(XR_SAVE_PATH, "C:\\\x95\x5C", &text));
  EXPECT_EQ(text, "c:\\\x95\x5C\\");
}

TEST_F(ExclusionEditTest, ExtensionsAreTakenAsTypedInLowerCase) {
  EXPECT_EQ(AddExclusionRuleFromText(nullptr, XR_SAVE_EXT, ".BAK", 1), 0);
  EXPECT_EQ(AddExclusionRuleFromText(nullptr, XR_COMPRESS_EXT, "\x82\x60.LZH", 0), 0);
  ASSERT_EQ(ExclusionRuleList.rules.size(), 2u);
  EXPECT_EQ(ExclusionRuleList.rules[0].text, ".bak");
  EXPECT_EQ(ExclusionRuleList.rules[0].subtree, 0u);  // never for an extension
  // Double-byte letters stay as typed: matching folds single-byte letters only.
  EXPECT_EQ(ExclusionRuleList.rules[1].text, "\x82\x60.lzh");
  // An extension cannot be both save- and compress-forbidden.
  EXPECT_EQ(AddExclusionRuleFromText(nullptr, XR_COMPRESS_EXT, ".Bak", 0), 2022);
}

TEST_F(ExclusionEditTest, EmptyTextIsRefused) {
  EXPECT_EQ(AddExclusionRuleFromText(nullptr, XR_SAVE_EXT, "", 0), 2021);
  EXPECT_EQ(host_.CountBoxes(2021), 1);
  EXPECT_TRUE(ExclusionRuleList.rules.empty());
}

TEST_F(ExclusionEditTest, APathThatWouldNotFitTheSettingsFileIsRefused) {
  // 259 bytes in all, so the trailing backslash would make 260.
  std::string longPath = "C:\\" + std::string(256, 'p');
  EXPECT_EQ(AddExclusionRuleFromText(nullptr, XR_SAVE_PATH, longPath.c_str(), 0), 2021);
  EXPECT_TRUE(ExclusionRuleList.rules.empty());
  // 258 bytes typed and 259 with the backslash, the longest text that still fits.
  std::string fitting = "C:\\" + std::string(255, 'p');
  EXPECT_EQ(AddExclusionRuleFromText(nullptr, XR_SAVE_PATH, fitting.c_str(), 0), 0);
  EXPECT_EQ(ExclusionRuleList.rules[0].text.size(), 259u);
}

TEST_F(ExclusionEditTest, EntriesShowSubtreeRulesWithAnAtAndDeleteByEntry) {
  AddExclusionRuleFromText(nullptr, XR_SAVE_PATH, "C:\\B", 1);
  AddExclusionRuleFromText(nullptr, XR_SAVE_PATH, "C:\\A", 0);
  AddExclusionRuleFromText(nullptr, XR_COMPRESS_PATH, "C:\\C", 1);
  // Entries come in the order of adding, not sorted: b stands before a.
  EXPECT_EQ(ExclusionRuleEntries(XR_SAVE_PATH), (std::vector<std::string>{"@c:\\b\\", "c:\\a\\"}));
  EXPECT_EQ(ExclusionRuleEntries(XR_COMPRESS_PATH), (std::vector<std::string>{"@c:\\c\\"}));
  EXPECT_TRUE(ExclusionRuleEntries(XR_SAVE_EXT).empty());
  // The entry is passed back just as it was shown, mark included. A second removal finds nothing
  // and returns false.
  EXPECT_TRUE(RemoveExclusionRuleEntry("@c:\\b\\"));
  EXPECT_EQ(ExclusionRuleEntries(XR_SAVE_PATH), (std::vector<std::string>{"c:\\a\\"}));
  EXPECT_FALSE(RemoveExclusionRuleEntry("@c:\\b\\"));
}

TEST_F(ExclusionEditTest, DialogTitles) {
  EXPECT_EQ(ExclusionDialogTitleMessage(XR_SAVE_PATH), 2015);
  EXPECT_EQ(ExclusionDialogTitleMessage(XR_COMPRESS_PATH), 2014);
  EXPECT_EQ(ExclusionDialogTitleMessage(XR_SAVE_EXT), 2017);
  EXPECT_EQ(ExclusionDialogTitleMessage(XR_COMPRESS_EXT), 2016);
}

TEST_F(ExclusionEditTest, SizeTextsAreLeadingSignedNumbers) {
  // Blanks and a sign may lead, and reading ends at the first character that is no digit. Text
  // without a number gives 0, and a number too large for 32 bits is held at the nearest limit.
  struct Case {
    const char* text;
    int32_t value;
  } cases[] = {{"1000", 1000}, {"  -5", -5}, {"+7kb", 7}, {"abc", 0}, {"", 0},
               {"99999999999", 2147483647}, {"-99999999999", -2147483647 - 1}, {"12 34", 12}};
  for (const Case& c : cases) EXPECT_EQ(ReadSizeText(c.text), c.value) << c.text;
  StoreCompressSizeTexts("65536", "x");
  EXPECT_EQ(CompressSizeUpper, 65536);
  EXPECT_EQ(CompressSizeLower, 0);
  // The field holds 39 characters. 38 blanks and "12" make 40, so the "2" is lost; 37 blanks and
  // "-9" make 39 and are read whole.
  StoreCompressSizeTexts((std::string(38, ' ') + "12").c_str(), (std::string(37, ' ') + "-9").c_str());
  EXPECT_EQ(CompressSizeUpper, 1);  // the field ends after the "1"
  EXPECT_EQ(CompressSizeLower, -9);
}

}  // namespace

namespace {

// A dot is put in front only when the text has no dot, colon or backslash of its own. The search
// for these must go by whole characters, or the second byte of 表 would pass for a backslash and
// the dot would be left out.
TEST_F(ExclusionEditTest, ABareExtensionGetsItsDot) {
  struct Case {
    const char* typed;
    const char* stored;
  };
  const Case cases[] = {
      {"log", ".log"}, {"LOG", ".log"}, {".Log", ".log"}, {"tar.gz", "tar.gz"}, {"a:b", "a:b"},
      // The trail byte 0x5C of 表, ソ and 能 is no backslash; 報 has none.
      {"\x95\x5C", ".\x95\x5C"}, {"\x83\x5C", ".\x83\x5C"}, {"\x94\x5C", ".\x94\x5C"},
      {"\x95\xF1", ".\x95\xF1"}, {"a\\b", "a\\b"}, {"\x95\x5C\\", "\x95\x5C\\"},
  };
  for (const Case& c : cases) {
    std::string text;
    ASSERT_TRUE(ExclusionRuleTextFor(XR_SAVE_EXT, c.typed, &text)) << c.typed;
    EXPECT_EQ(text, c.stored) << c.typed;
  }
  EXPECT_EQ(AddExclusionRuleFromText(nullptr, XR_COMPRESS_EXT, "tmp", 0), 0);
  // Without the added dot the rule would match no file, because names are compared from their last
  // dot on.
  EXPECT_TRUE(CompressExtExcluded("a.TMP"));
  EXPECT_EQ(AddExclusionRuleFromText(nullptr, XR_SAVE_EXT, "\x95\x5C", 0), 0);
  EXPECT_TRUE(SaveExtExcluded("a.\x95\x5C"));
  // "tmp" was stored as ".tmp", so typing the dot now repeats that rule, though it is of the other
  // kind.
  EXPECT_EQ(AddExclusionRuleFromText(nullptr, XR_SAVE_EXT, ".tmp", 0), 2022);
}

}  // namespace
