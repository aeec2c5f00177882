#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "platform/ini_file.h"
#include "tests/platform/platform_fixture.h"

namespace {

class RegularFileTest : public PlatformFixture {};

// What stands at the name decides, never how it is opened: a FIFO is
// refused at once for reading, writing or both (with O_CREAT too), where a
// plain open would wait for the other end or hang the first read.
TEST_F(RegularFileTest, OnlyARegularFileOpensAndNothingBlocks) {
  MakeDir("dir");
  WriteFile("file", "bytes");
  ASSERT_EQ(mkfifo((Root() + "/fifo").c_str(), 0600), 0);
  struct Case {
    const char* name;
    int flags;
    int error;  // 0: opens
  } cases[] = {
      {"file", O_RDONLY, 0},          {"file", O_RDWR | O_CREAT, 0}, {"new", O_RDWR | O_CREAT, 0},
      {"fifo", O_RDONLY, EACCES},     {"fifo", O_WRONLY, ENXIO},     {"fifo", O_RDWR | O_CREAT, EACCES},
      {"dir", O_RDONLY, EISDIR},      {"none", O_RDONLY, ENOENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.flags));
    errno = 0;
    const int fd = OpenRegularFile((Root() + "/" + c.name).c_str(), c.flags, 0600);
    if (c.error == 0) {
      ASSERT_GE(fd, 0);
      EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
      EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
      close(fd);
    } else {
      EXPECT_LT(fd, 0);
      EXPECT_EQ(errno, c.error);
    }
  }
  std::string bytes;
  EXPECT_TRUE(ReadRegularFile(Root() + "/file", &bytes));
  EXPECT_EQ(bytes, "bytes");
  EXPECT_FALSE(ReadRegularFile(Root() + "/fifo", &bytes));
}

// A settings file that is a FIFO is not updated, and the update returns.
TEST_F(RegularFileTest, AnIniFileThatIsAFifoIsNotUpdated) {
  const std::string path = Root() + "/TLBX32.INI";
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  const bool updated = UpdateIniFile(
      path, [](IniFile& ini, const void*) { ini.Set("Generic", "Threads", "2"); }, nullptr);
  EXPECT_FALSE(updated);
  struct stat st;
  ASSERT_EQ(lstat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

}  // namespace
