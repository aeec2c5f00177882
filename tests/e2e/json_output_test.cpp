// tlbx --json: every line on stdout is one JSON object, an entry per
// file, a line object for every other line, and a last summary whose
// exit status is the process's, for each command that takes it.
#include <regex>
#include <set>

#include "tests/e2e/json_lines.h"
#include "tests/e2e/tlbx_fixture.h"
#include "tests/support/save_set_bytes.h"

namespace e2e {
namespace {

using Members = std::map<std::string, JsonValue>;

// Every stdout line read strictly; a failure names the line.
std::vector<Members> Objects(const RunResult& r) {
  std::vector<Members> objects;
  JsonReader reader;
  for (const std::string& line : r.Lines()) {
    Members m;
    EXPECT_TRUE(reader.ReadObject(line, &m)) << reader.Error() << ": " << line;
    objects.push_back(m);
  }
  return objects;
}

bool Is(const Members& m, const std::string& key, JsonValue::Kind kind) {
  auto it = m.find(key);
  return it != m.end() && it->second.kind == kind;
}

// The objects' shapes: the fields each type has, with their kinds.
void ExpectWellFormed(const std::vector<Members>& objects, const std::string& command, int status,
                      const std::string& label) {
  ASSERT_FALSE(objects.empty()) << label;
  const std::regex iso(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)");
  const std::set<std::string> results = {"ok", "skipped", "failed", "mismatch"};
  for (size_t i = 0; i < objects.size(); ++i) {
    const Members& m = objects[i];
    ASSERT_TRUE(Is(m, "type", JsonValue::kString)) << label;
    const std::string type = m.at("type").text;
    if (type == "entry") {
      EXPECT_TRUE(Is(m, "name", JsonValue::kString)) << label;
      for (const char* k : {"size", "stored"}) EXPECT_TRUE(Is(m, k, JsonValue::kNumber)) << label << k;
      for (const char* k : {"method", "mtime", "result", "message"})
        EXPECT_TRUE(Is(m, k, JsonValue::kString)) << label << k;
      if (Is(m, "mtime", JsonValue::kString)) {
        EXPECT_TRUE(std::regex_match(m.at("mtime").text, iso)) << label;
      }
      if (Is(m, "result", JsonValue::kString)) {
        EXPECT_EQ(results.count(m.at("result").text), 1u) << label;
      }
    } else if (type == "line") {
      EXPECT_TRUE(Is(m, "id", JsonValue::kNumber)) << label;
      EXPECT_TRUE(Is(m, "text", JsonValue::kString)) << label;
    } else {
      ASSERT_EQ(type, "summary") << label;
      EXPECT_EQ(i, objects.size() - 1) << label << ": the summary comes last";
      EXPECT_EQ(m.at("command").text, command) << label;
      EXPECT_EQ(m.at("exit_status").text, std::to_string(status)) << label;
      for (const char* k : {"entries", "bytes_read", "bytes_written", "seconds"})
        EXPECT_TRUE(Is(m, k, JsonValue::kNumber)) << label << k;
      for (const char* k : {"save_set", "result"}) EXPECT_TRUE(Is(m, k, JsonValue::kString)) << label << k;
      EXPECT_TRUE(Is(m, "shortfalls", JsonValue::kArray)) << label;
    }
  }
  EXPECT_EQ(objects.back().at("type").text, "summary") << label;
}

std::vector<Members> OfType(const std::vector<Members>& objects, const std::string& type) {
  std::vector<Members> out;
  for (const Members& m : objects)
    if (m.at("type").text == type) out.push_back(m);
  return out;
}

TEST_F(TlbxTest, EachCommandGivesOneObjectPerLineAndASummary) {
  WriteAll(C("src/a.txt"), TextBytes(20000, 1));
  WriteAll(C("src/b.bin"), RandomBytes(3000, 2));
  WriteAll(C("src/sub/日本語.txt"), "名前は Shift-JIS");
  const std::string prc = C("P.PRC").string();
  ASSERT_EQ(Run({"procedure", "create", prc}).status, 0);
  ASSERT_EQ(Run({"procedure", "add", prc, "daily", C("set/R").string(), C("src").string()}).status, 0);
  const std::string kDone = "処理は正常に終了しました";
  struct Case {
    std::vector<std::string> words;
    std::string command;
    size_t entries;     // entry objects
    std::string done;   // the last line: the run's end, and its message id
    std::string doneId;
  };
  const Case cases[] = {
      {{"backup", C("set/S").string(), C("src").string(), "--speed", "--json"}, "backup", 3, kDone, "2038"},
      {{"view", C("set/S").string(), "--json"}, "view", 3, kDone, "2038"},
      {{"test", C("set/S").string(), "--json"}, "test", 3, kDone, "2038"},
      {{"restore", C("set/S").string(), C("out").string(), "--json"}, "restore", 3, kDone, "2038"},
      {{"run", "--json", prc}, "run", 3, "設定項目 'daily' が終了しました", "2093"},
  };
  for (const Case& c : cases) {
    const RunResult r = Run(c.words);
    EXPECT_EQ(r.status, 0) << c.command << "\n" << r.out << r.err;
    const std::vector<Members> objects = Objects(r);
    ExpectWellFormed(objects, c.command, r.status, c.command);
    const std::vector<Members> entries = OfType(objects, "entry");
    EXPECT_EQ(entries.size(), c.entries) << c.command << "\n" << r.out;
    std::set<std::string> names;
    for (const Members& e : entries) names.insert(e.at("name").text);
    // Names come from the code page as UTF-8.
    EXPECT_EQ(names.count("C:\\src\\sub\\日本語.txt"), 1u) << c.command << "\n" << r.out;
    // The lines between the entries are objects too, with their message ids.
    const std::vector<Members> lines = OfType(objects, "line");
    bool done = false;
    for (const Members& l : lines) done |= l.at("text").text == c.done && l.at("id").text == c.doneId;
    // A line with a number in its message has that message's id too.
    if (c.command == "run") {
      bool counted = false;
      for (const Members& l : lines) counted |= l.at("text").text == "処理対象ファイル数は 5 個です" && l.at("id").text != "0";
      EXPECT_TRUE(counted) << r.out;
    }
    EXPECT_TRUE(done) << c.command << "\n" << r.out;
    // Nothing but objects on stdout, and no text summary on stderr.
    EXPECT_EQ(r.err.find(" entries, "), std::string::npos) << r.err;
  }
  // The backup's entries say how each file was stored.
  const RunResult view = Run({"view", C("set/S").string(), "--json"});
  for (const Members& e : OfType(Objects(view), "entry")) {
    if (e.at("name").text == "C:\\src\\a.txt") {
      EXPECT_EQ(e.at("size").text, "20000");
      EXPECT_EQ(e.at("method").text, "dict");
      EXPECT_LT(std::stol(e.at("stored").text), 20000);
    }
  }
}

TEST_F(TlbxTest, JsonSaysWhatFailedAndGivesUnconvertibleNamesAsBytes) {
  support::SaveSetBytes set;
  support::FileEntry good{"C:\\D\\good.txt", {'o', 'k'}, 2};
  support::FileEntry bad{"C:\\D\\bad.txt", {'x', 'y'}, 2};
  bad.checkCode = 0x1234;
  // 0x81 0x7F: a lead byte with a trail byte Shift-JIS does not have.
  support::FileEntry odd{"C:\\D\\odd\x81\x7F.txt", {'z'}, 1};
  set.Header().Dir("C:\\D").File(good).File(bad).File(odd).End();
  WriteAll(C("set/M.001"), set.String());
  const RunResult r = Run({"test", C("set/M").string(), "--json"});
  EXPECT_EQ(r.status, 3) << r.out;
  const std::vector<Members> objects = Objects(r);
  ExpectWellFormed(objects, "test", 3, "test");
  const std::vector<Members> entries = OfType(objects, "entry");
  ASSERT_EQ(entries.size(), 3u) << r.out;
  EXPECT_EQ(entries[0].at("result").text, "ok");
  EXPECT_EQ(entries[1].at("result").text, "mismatch");
  ASSERT_EQ(entries[2].count("name_hex"), 1u) << r.out;
  EXPECT_EQ(entries[2].at("name_hex").text, "433a5c445c6f6464817f2e747874");
  EXPECT_EQ(objects.back().at("result").text, "mismatch");
}

TEST_F(TlbxTest, JsonIsRefusedWhereNoCommandTakesIt) {
  EXPECT_EQ(Run({"exclude", "list", "--json"}).status, 2);
  EXPECT_EQ(Run({"index", "list", C("x.idx").string(), "--json"}).status, 2);
}

}  // namespace
}  // namespace e2e
