/*
 * Checks the binary settings file that keeps the exclusion rules and the two size bounds between
 * runs. Small helpers build the expected bytes by hand, so the layout is tested independently of
 * the code that writes it. Loading replaces the global list and bounds and stops at the first
 * damage, keeping what was read before it; saving writes the list back in order. Both report
 * through message boxes, which host_ records. Because the state is global, tests that load
 * repeatedly clear the list and the recorded boxes in between.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "backup/exclusion_rules.h"
#include "backup/exclusion_settings_file.h"
#include "platform/code_page.h"
#include "platform/drives.h"
#include "platform/system.h"
#include "tests/support/engine_test.h"
#include "tests/support/test_host.h"

namespace {

// Puts the lowest byte first whatever the byte order of the machine: 0x01020304 becomes 04 03 02
// 01.
std::string Le32(uint32_t v) {
  std::string s;
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
  return s;
}

// A record is a 2-byte kind, a 4-byte subtree flag, a 4-byte length and the text with its NUL. The
// length counts the NUL, so ".zip" has length 5 and takes 10 + 5 = 15 bytes.
std::string Record(uint16_t kind, uint32_t subtree, const std::string& text) {
  std::string s;
  s.push_back(static_cast<char>(kind));
  s.push_back(static_cast<char>(kind >> 8));
  s += Le32(subtree);
  s += Le32(static_cast<uint32_t>(text.size() + 1));
  s += text;
  s.push_back('\0');
  return s;
}

// The upper bound comes first. The cast keeps the bits of a negative bound, so -3 is stored as FD
// FF FF FF.
std::string Header(int32_t upper, int32_t lower) {
  return Le32(static_cast<uint32_t>(upper)) + Le32(static_cast<uint32_t>(lower));
}

class ExclusionSettingsFileTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    home_ = HomePath().string();
  }
  std::string FilePath() const { return home_ + "/TLBX32.dat"; }
  void WriteFile(const std::string& bytes) const {
    // The unnamed stream is closed at the end of the statement, so the bytes are in the file
    // before a test loads it.
    std::ofstream(FilePath(), std::ios::binary | std::ios::trunc) << bytes;
  }
  std::string ReadFile() const {
    std::ifstream in(FilePath(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The settings file itself begins with "TLBX" too; asking for ".TMP" as well keeps it out of the
  // count.
  int TemporaryFiles() const {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(home_)) {
      std::string name = e.path().filename().string();
      n += name.rfind("TLBX", 0) == 0 && name.find(".TMP") != std::string::npos;
    }
    return n;
  }
  std::string home_;
  TestHost host_;
};

TEST_F(ExclusionSettingsFileTest, PathIsTheModuleNameWithDat) {
  std::string path = ExclusionSettingsPath();
  // The size is asserted first because a shorter path would make the subtraction below wrap
  // around.
  ASSERT_GE(path.size(), 11u);
  EXPECT_EQ(path.substr(path.size() - 11), "\\TLBX32.dat");
}

TEST_F(ExclusionSettingsFileTest, NoFileLeavesEverythingAsItWas) {
  AddExclusionRule(XR_SAVE_EXT, ".bak", 0);
  CompressSizeUpper = 5;
  LoadExclusionSettings(nullptr);
  EXPECT_EQ(ExclusionRuleList.rules.size(), 1u);
  EXPECT_EQ(CompressSizeUpper, 5);
  EXPECT_TRUE(host_.Boxes().empty());
}

TEST_F(ExclusionSettingsFileTest, EightBytesAreTheBoundsOnly) {
  AddExclusionRule(XR_SAVE_EXT, ".old", 0);
  WriteFile(Header(100000, -3));
  LoadExclusionSettings(nullptr);
  // A file without records still replaces the list, so the rule added before loading is gone.
  EXPECT_TRUE(ExclusionRuleList.rules.empty());
  EXPECT_EQ(CompressSizeUpper, 100000);
  EXPECT_EQ(CompressSizeLower, -3);
  EXPECT_TRUE(host_.Boxes().empty());
}

TEST_F(ExclusionSettingsFileTest, FiveBytesAreADamagedFile) {
  // The upper bound is complete, but only one of the four bytes of the lower one is there.
  WriteFile(Le32(7) + std::string(1, '\1'));
  LoadExclusionSettings(nullptr);
  ASSERT_EQ(host_.Boxes().size(), 1u);
  EXPECT_EQ(host_.CountBoxes(2058), 1);
  EXPECT_EQ(host_.Boxes()[0].style, MB_ICONHAND);
  EXPECT_EQ(host_.Boxes()[0].title, kBoxTitle);
  EXPECT_TRUE(ExclusionRuleList.rules.empty());
}

TEST_F(ExclusionSettingsFileTest, RecordsUpToTheEndOrTheDamage) {
  const std::string good = Header(10, 2) + Record(XR_SAVE_PATH, 1, "c:\\temp\\") +
                           Record(XR_COMPRESS_EXT, 0, ".zip");
  const std::string third = Record(XR_SAVE_EXT, 0, ".bak");
  // The third record has its kind at bytes 0-1, subtree at 2-5, length at 6-9 and text from 10. A
  // cut at 2, 6 or 10 falls between fields and counts as a plain end, while a cut inside a field
  // is damage. After a zero length or an unknown kind nothing more is read, so the valid record
  // behind it is not loaded.
  struct Case {
    const char* what;
    std::string bytes;
    size_t rules;
    bool damaged;
  } cases[] = {
      {"whole", good + third, 3, false},
      {"cut after the kind", good + third.substr(0, 2), 2, false},
      {"cut after the subtree word", good + third.substr(0, 6), 2, false},
      {"cut inside the kind", good + third.substr(0, 1), 2, true},
      {"cut inside the subtree word", good + third.substr(0, 4), 2, true},
      {"cut inside the length", good + third.substr(0, 8), 2, true},
      {"cut after the length", good + third.substr(0, 10), 2, false},
      {"cut inside the text", good + third.substr(0, 12), 2, true},
      {"length 0 ends the file", good + std::string(6, '\0') + Le32(0) + third, 2, false},
      {"length over 260", good + third.substr(0, 6) + Le32(261) + std::string(261, 'x'), 2, true},
      {"unknown kind", good + Record(9, 0, ".x") + third, 2, true},
  };
  for (const Case& c : cases) {
    FreeExclusionRules();
    host_.ClearRecords();
    WriteFile(c.bytes);
    LoadExclusionSettings(nullptr);
    EXPECT_EQ(ExclusionRuleList.rules.size(), c.rules) << c.what;
    EXPECT_EQ(host_.CountBoxes(2058), c.damaged ? 1 : 0) << c.what;
    EXPECT_EQ(host_.Boxes().size(), c.damaged ? 1u : 0u) << c.what;
    // The bounds precede the records, so they hold even where a record is damaged.
    EXPECT_EQ(CompressSizeUpper, 10) << c.what;
    EXPECT_EQ(CompressSizeLower, 2) << c.what;
  }
}

TEST_F(ExclusionSettingsFileTest, FieldsAreReadAsStored) {
  // The 259-byte text has length 260 with its NUL, the largest a record may have.
  WriteFile(Header(0, 0) + Record(XR_COMPRESS_PATH, 5, "d:\\pack\\") + Record(XR_SAVE_EXT, 0, ".BAK") +
            Record(XR_SAVE_EXT, 0, std::string(259, 'e')));
  // A text whose last byte is not NUL is cut there.
  std::string bytes = ReadFile() + std::string("\3\0", 2) + Le32(0) + Le32(4) + "abcd";
  WriteFile(bytes);
  LoadExclusionSettings(nullptr);
  ASSERT_EQ(ExclusionRuleList.rules.size(), 4u);
  EXPECT_EQ(ExclusionRuleList.rules[0].kind, XR_COMPRESS_PATH);
  EXPECT_EQ(ExclusionRuleList.rules[0].subtree, 1u);
  EXPECT_EQ(ExclusionRuleList.rules[0].text, "d:\\pack\\");
  // Loading does not fold case; the text keeps the capitals from the file.
  EXPECT_EQ(ExclusionRuleList.rules[1].text, ".BAK");
  EXPECT_EQ(ExclusionRuleList.rules[2].text.size(), 259u);
  // The stored length 4 includes the place of the NUL, so the "d" standing there is dropped.
  EXPECT_EQ(ExclusionRuleList.rules[3].text, "abc");
  EXPECT_TRUE(host_.Boxes().empty());
}

TEST_F(ExclusionSettingsFileTest, AnyBytesLoadAndWhatLoadedSavesBackTheSame) {
  // The fixed seed repeats the same rounds on each run of one build, so the round number printed
  // on failure is enough to find the bytes again.
  std::mt19937 random(20261220);
  for (int round = 0; round < 300; ++round) {
    // Mostly well-formed records with random damage, so that loads get far.
    std::string bytes = Header(static_cast<int32_t>(random()), static_cast<int32_t>(random()));
    int records = static_cast<int>(random() % 6);
    for (int r = 0; r < records; ++r) {
      // Five kind values are drawn for four kinds, so some records are refused by kind.
      bytes += Record(static_cast<uint16_t>(random() % 5), static_cast<uint32_t>(random() % 3),
                      std::string(random() % 40, static_cast<char>('a' + random() % 26)));
    }
    int flips = static_cast<int>(random() % 4);
    for (int f = 0; f < flips && !bytes.empty(); ++f) {
      bytes[random() % bytes.size()] = static_cast<char>(random());
    }
    // The new size runs from 0 to one more than the old: mostly a cut at a random place, at times
    // one added NUL.
    bytes.resize(random() % (bytes.size() + 2));
    WriteFile(bytes);
    FreeExclusionRules();
    host_.ClearRecords();
    LoadExclusionSettings(nullptr);
    // This must be a copy, because the global list is freed and loaded again below.
    const std::vector<ExclusionRule> loaded = ExclusionRuleList.rules;
    const int32_t upper = CompressSizeUpper;
    const int32_t lower = CompressSizeLower;
    for (const ExclusionRule& r : loaded) {
      EXPECT_LE(r.text.size(), 259u);
      EXPECT_LE(r.kind, XR_COMPRESS_EXT);
      EXPECT_LE(r.subtree, 1u);
    }
    ASSERT_TRUE(SaveExclusionSettings(nullptr));
    FreeExclusionRules();
    // Saving shows a box of its own; without this the check that the reload was silent would fail.
    host_.ClearRecords();
    LoadExclusionSettings(nullptr);
    EXPECT_TRUE(host_.Boxes().empty()) << round;
    ASSERT_EQ(ExclusionRuleList.rules.size(), loaded.size()) << round;
    for (size_t i = 0; i < loaded.size(); ++i) {
      EXPECT_EQ(ExclusionRuleList.rules[i].kind, loaded[i].kind);
      EXPECT_EQ(ExclusionRuleList.rules[i].subtree, loaded[i].subtree);
      EXPECT_EQ(ExclusionRuleList.rules[i].text, loaded[i].text);
    }
    if (bytes.size() >= 8) {
      EXPECT_EQ(CompressSizeUpper, upper);
      EXPECT_EQ(CompressSizeLower, lower);
    }
  }
}

TEST_F(ExclusionSettingsFileTest, SavingNothingWritesEightZeroBytes) {
  ASSERT_TRUE(SaveExclusionSettings(nullptr));
  // Eight bytes are the two zero bounds with no record after them.
  EXPECT_EQ(ReadFile(), std::string(8, '\0'));
  ASSERT_EQ(host_.Boxes().size(), 1u);
  EXPECT_EQ(host_.CountBoxes(2024), 1);
  EXPECT_EQ(host_.Boxes()[0].style, MB_ICONINFORMATION);
}

TEST_F(ExclusionSettingsFileTest, SaveWritesRecordsInListOrderAndLoadsBack) {
  CompressSizeUpper = 1000;
  CompressSizeLower = 3;
  AddExclusionRule(XR_SAVE_PATH, "c:\\t\\", 1);
  AddExclusionRule(XR_COMPRESS_EXT, ".lzh", 0);
  WriteFile("old content that must go");
  ASSERT_TRUE(SaveExclusionSettings(nullptr));
  const std::string expected = Header(1000, 3) + Record(XR_SAVE_PATH, 1, "c:\\t\\") +
                               Record(XR_COMPRESS_EXT, 0, ".lzh");
  EXPECT_EQ(ReadFile(), expected);
  EXPECT_EQ(TemporaryFiles(), 0);

  FreeExclusionRules();
  // With list and bounds cleared, the values checked below can come only from the file.
  CompressSizeUpper = CompressSizeLower = 0;
  LoadExclusionSettings(nullptr);
  ASSERT_EQ(ExclusionRuleList.rules.size(), 2u);
  EXPECT_EQ(ExclusionRuleList.rules[0].text, "c:\\t\\");
  EXPECT_EQ(ExclusionRuleList.rules[0].subtree, 1u);
  EXPECT_EQ(ExclusionRuleList.rules[1].kind, XR_COMPRESS_EXT);
  EXPECT_EQ(CompressSizeUpper, 1000);
  EXPECT_EQ(CompressSizeLower, 3);
}

TEST_F(ExclusionSettingsFileTest, FailedSaveReportsAndLeavesNoTemporaryFile) {
  // The settings file's name is taken by a directory: it cannot be replaced.
  std::filesystem::create_directory(FilePath());
  // A file inside keeps the directory from being removed as an empty one.
  std::ofstream(FilePath() + "/keep") << "k";
  AddExclusionRule(XR_SAVE_EXT, ".bak", 0);
  EXPECT_FALSE(SaveExclusionSettings(nullptr));
  EXPECT_EQ(host_.CountBoxes(2060), 1);
  EXPECT_EQ(host_.CountBoxes(2024), 0);
  EXPECT_TRUE(std::filesystem::exists(FilePath() + "/keep"));
  EXPECT_EQ(TemporaryFiles(), 0);
}

}  // namespace
