// Every reading run on a save set whose stream stops early: a volume that
// is missing or cancelled ends the run with a line naming that volume file
// and never goes on with a later volume; a set that stops after a whole
// block at the end of its last volume (a backup stopped before its end
// block) is read to its last entry and ends with the line saying so.
#include <algorithm>
#include <cstdio>
#include <functional>

#include "inspect/index_list.h"
#include "inspect/index_list_run.h"
#include "inspect/view_test_run.h"
#include "restore/restore_run.h"
#include "shell/message_ids.h"
#include "tests/inspect/reader_fixture.h"

namespace reader_test {
namespace {

using Lines = std::vector<std::string>;

const char* kStopped = "ユーザー要求またはエラーなどの理由で処理は中止されました";

// Header (8), directory C:\D (9), then A, B and C of 353, 353 and 56
// bytes: A at 17, B at 370 (its FileInfo at 381), C at 723, the end block
// at 779.
SaveSetBytes ThreeFiles(bool withEnd = true) {
  SaveSetBytes set;
  set.Header().Dir("C:\\D");
  set.Stored("C:\\D\\A", std::string(300, 'a'));
  set.Stored("C:\\D\\B", std::string(300, 'b'));
  set.Stored("C:\\D\\C", "ccc");
  if (withEnd) set.End();
  return set;
}

struct Reader {
  const char* what;
  std::function<int()> run;
  // The line each reader writes for an entry it has handled.
  std::function<bool(const Lines&, const std::string&)> handled;
};

class MissingVolumeTest : public ReaderTest {
 protected:
  std::vector<Reader> Readers() {
    auto anyLineWith = [](const Lines& lines, const std::string& name) {
      return std::any_of(lines.begin(), lines.end(),
                         [&](const std::string& l) { return l.find(name) != std::string::npos; });
    };
    auto indexed = [](const Lines&, const std::string& name) {
      for (const IndexEntry* e = IndexListFirst(); e; e = e->next.get())
        if (name == e->name) return true;
      return false;
    };
    return {
        {"view", [this] { return ViewWorker(&viewRun_); }, anyLineWith},
        {"test", [this] { return TestWorker(&viewRun_); }, anyLineWith},
        {"restore", [this] { return FullRestoreWorker(&restoreRun_); },
         [this](const Lines&, const std::string& name) {
           return fs::exists(Out("D/" + name.substr(name.rfind('\\') + 1)));
         }},
        {"index creation", [this] { return CreateIndexWorker(&viewRun_); }, indexed},
    };
  }
  void Reset() {
    host_.ClearRecords();
    IndexListClear();
    fs::remove_all(Out("D"));
  }
  std::string Line(MessageId n, const char* name) {
    char line[1024];
    std::snprintf(line, sizeof line, msg(n), name);
    return line;
  }
  static int Count(const Lines& lines, const std::string& line) {
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
  }
};

struct Layout {
  const char* what;
  bool withEnd;
  std::vector<size_t> cuts;   // volume sizes but the last
  int removed;                // volume file removed, 0: none
  size_t cutLast;             // bytes cut off the last volume
  const char* namedVolume;    // the volume the line names
  bool endMissing;            // the line is the one for the missing end block
  std::vector<std::string> handled, notHandled;
};

TEST_F(MissingVolumeTest, EachLayoutEndsWithTheLineThatNamesWhatIsMissing) {
  const std::vector<Layout> layouts = {
      // Volume 1 ends inside B's FileInfo; volume 3 starts with C's head.
      {"missing middle volume, cut inside a FileInfo", true, {400, 323}, 2, 0, "D:\\SET.002", false,
       {"C:\\D\\A"}, {"C:\\D\\B", "C:\\D\\C"}},
      {"missing middle volume, cut between blocks", true, {370, 353}, 2, 0, "D:\\SET.002", false,
       {"C:\\D\\A"}, {"C:\\D\\B", "C:\\D\\C"}},
      {"last volume cut inside a block", true, {400}, 0, 30, "D:\\SET.003", false,
       {"C:\\D\\A", "C:\\D\\B"}, {"C:\\D\\C"}},
      {"set stopped before its end block", false, {400}, 0, 0, "D:\\SET.002", true,
       {"C:\\D\\A", "C:\\D\\B", "C:\\D\\C"}, {}},
  };
  for (const Layout& l : layouts) {
    fs::remove_all(root_ / "sets");
    fs::create_directories(root_ / "sets");
    WriteSet(ThreeFiles(l.withEnd), l.cuts);
    if (l.removed) fs::remove(Sets("SET.00" + std::to_string(l.removed)));
    if (l.cutLast) {
      const fs::path last = Sets("SET.00" + std::to_string(l.cuts.size() + 1));
      fs::resize_file(last, fs::file_size(last) - l.cutLast);
    }
    for (const Reader& r : Readers()) {
      SCOPED_TRACE(std::string(l.what) + ": " + r.what);
      Reset();
      host_.PressCancel();
      EXPECT_EQ(r.run(), 2);
      const Lines lines = host_.InfoLines();
      const std::string endLine = Line(kMsgEndBlockMissing, l.namedVolume),
                        volumeLine = Line(kMsgVolumeNotOpened, l.namedVolume);
      // Index creation ends with its box alone, the others with line 2036.
      if (r.what != std::string("index creation")) {
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), A(kStopped));
      }
      EXPECT_EQ(Count(lines, l.endMissing ? endLine : volumeLine), 1) << lines.size();
      EXPECT_EQ(Count(lines, l.endMissing ? volumeLine : endLine), 0);
      for (const std::string& name : l.handled) EXPECT_TRUE(r.handled(lines, name)) << name;
      for (const std::string& name : l.notHandled) EXPECT_FALSE(r.handled(lines, name)) << name;
      // No volume after the one that was not had is ever asked for.
      const uint32_t unopened = static_cast<uint32_t>(l.namedVolume[9] - '0') + (l.endMissing ? 1 : 0);
      for (const auto& call : host_.MediaCalls()) EXPECT_LE(call.volumeNumber, unopened);
    }
  }
}

}  // namespace
}  // namespace reader_test
