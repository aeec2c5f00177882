#include "savesets/volume_name.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/engine_test.h"

namespace {

class VolumeNameTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // D: and E: are one folder; F: another.
    UseDrives({{'D', "sets"}, {'E', "sets"}, {'F', "other"}});
    PutHostFile("sets/OLD.001", std::string("\x00\x02\x01\x00\x00\x00\x00\x00\xFF\xFF\x00\x00", 12));
    PutHostFile("sets/TWO.002", std::string("\x00\x02\x02\x00", 4));
    PutHostFile("sets/ONE.002", std::string("\x00\x02\x01\x00\x00\x00\x00\x00", 8));
    PutHostFile("sets/TEXT.001", "no header here");
    PutHostFile("sets/SHORT.001", std::string("\x00\x02\x01", 3));
    std::filesystem::create_directories(Below("sets/SET.001.D"));
  }
};

TEST_F(VolumeNameTest, VolumesOfTheSetAndFilesWithAVolumeHeader) {
  struct Case {
    const char* path;
    const char* saveSet;
    bool volume;
  };
  const Case cases[] = {
      {"D:\\SET.001", "D:\\SET", true},       // not there yet: the set's own
      {"D:\\set.017", "D:\\SET", true},
      {"D:\\SET.1000", "D:\\SET", true},
      {"E:\\SET.002", "D:\\SET", true},       // the same folder by another drive
      {"F:\\SET.001", "D:\\SET", false},      // another folder
      {"D:\\SET.01", "D:\\SET", false},       // two digits make no volume name
      {"D:\\SET.IDX", "D:\\SET", false},
      {"D:\\SETS.001", "D:\\SET", false},
      {"D:\\SET.001.D\\X.IDX", "D:\\SET", false},
      {"D:\\OLD.001", nullptr, true},         // header: 0x02 and volume 1
      {"E:\\OLD.001", "F:\\OTHER", true},
      {"D:\\TWO.002", "", true},              // header says volume 2
      {"D:\\ONE.002", nullptr, false},        // header says volume 1, name 2
      {"D:\\TEXT.001", nullptr, false},
      {"D:\\SHORT.001", nullptr, false},
      {"D:\\NONE.001", nullptr, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NamesSaveSetVolume(c.path, c.saveSet), c.volume) << c.path << " / " << (c.saveSet ? c.saveSet : "-");
  }
}

}  // namespace
