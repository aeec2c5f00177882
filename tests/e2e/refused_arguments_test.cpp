// Mistyped and hostile command lines: each is refused before the run with
// exit status 2 and a message naming the fault, and leaves nothing behind.
#include "tests/e2e/tlbx_fixture.h"

namespace e2e {
namespace {

// Runs command lines that tlbx must refuse and checks the exit status, the text on stderr and that
// the files they name are neither made nor changed. The fixture gives every test one good save set
// S with its index list s.idx, a text file that is neither, a removable drive A with nothing
// mounted and a drive M without a folder. Larger tests walk a table of argument lists and look for
// leftovers after the loop. A few accepted commands mark where refusal ends.
class RefusedArgumentsTest : public TlbxTest {
 protected:
  void SetUp() override {
    TlbxTest::SetUp();
    WriteAll(C("src/a.txt"), "data");
    WriteAll(C("src/sub/report.txt"), "report");
    fs::create_directories(Root() / "stick");  // a removable drive, nothing mounted
    SetDrive("A", (Root() / "stick").string() + ",removable");
    SetDrive("M", (Root() / "nowhere").string());  // its folder does not exist
    fs::create_directories(C("set"));
    // The tests read both outputs of this backup, the set and its index list. A fatal failure in
    // SetUp keeps googletest from running the test body, so no test goes on without them.
    ASSERT_EQ(Run({"backup", C("set/S").string(), C("src").string(), "--index-out", C("s.idx").string()})
                  .status,
              0);
    // Serves as an existing file that procedure create must not replace, and as a file that index
    // list cannot read.
    WriteAll(C("notes.txt"), "not an index list\n");
  }
};

// The cases run one after another on the same fixture. Those that would write mostly name set/N,
// p.prc or dest, so one look after the loop shows whether a refused command left something there.
TEST_F(RefusedArgumentsTest, EachIsExitTwoWithAMessageNamingIt) {
  const std::string set = C("set/N").string(), src = C("src").string();
  struct Case {
    std::vector<std::string> args;
    std::string named;  // a text the message on stderr must hold
  };
  // Many cases sit just beyond a rule. 2023 is no leap year, so 2023/2/29 is no date; 3000000000
  // is above the signed 32-bit maximum of 2147483647; the mask of 300 letters plus ".txt" is 304
  // bytes against the 259 in the message. In "--mask" "--differential" the second word must not be
  // swallowed as the mask. "--threads=-1" is expected back as "--threads -1", so the message does
  // not follow the spelling with the equals sign.
  const std::vector<Case> cases = {
      {{"backup", set, C("no-such-folder").string()}, "no-such-folder"},
      {{"backup", set, C("src/a.txt").string()}, "a.txt"},
      {{"backup", C("set/").string(), src}, "no file name"},
      {{"backup", "", src}, "no file name"},
      {{"backup", "Q:\\SET", src}, "Q:"},
      {{"backup", "A:\\SET", src}, (Root() / "stick").string()},
      {{"backup", set, src, "--from=2026/13/45"}, "2026/13/45"},
      {{"backup", set, src, "--from", "yesterdayish"}, "yesterdayish"},
      {{"backup", set, src, "--to", "2023/2/29"}, "2023/2/29"},
      {{"backup", set, src, "--mask=\xF0\x9F\x98\x80.txt"}, "\xF0\x9F\x98\x80.txt"},
      {{"backup", set, src, "--mask"}, "--mask"},
      {{"backup", set, src, "--differentail"}, "--differentail"},
      {{"backup", set, src, "--differential=yes"}, "--differential"},
      {{"backup", set, src, "--wait-first", "--no-wait-first"}, "--wait-first"},
      {{"backup", set}, "SOURCE"},
      {{"view", "--yes", "--no", set}, "--no"},
      {{"view", set, "extra"}, "SAVESET"},
      {{"restore", C("set/S").string(), C("dest").string(), "--confirm-everything"}, "--confirm-everything"},
      {{"restore", C("dest").string(), "--index", C("s.idx").string(), "--select", "*.none"}, "*.none"},
      {{"restore", C("dest").string(), "--select", "*.txt"}, "--index"},
      {{"exclude", "size", "abc", "10"}, "abc"},
      {{"exclude", "size", "1k", "10"}, "1k"},
      {{"exclude", "size", "10", "3000000000"}, "3000000000"},
      {{"exclude", "size", "-5", "0"}, "-5"},
      {{"exclude", "add", "save-ext", "\xF0\x9F\x98\x80"}, "\xF0\x9F\x98\x80"},
      {{"procedure", "add", C("p.prc").string(), "t", set, C("gone").string()}, "gone"},
      {{"frobnicate"}, "frobnicate"},
      {{"backup", set, src, "--mask", std::string(300, 'm') + ".txt"}, "259 bytes"},
      {{"procedure", "add", C("p.prc").string(), std::string(100, 't'), set, src}, "title"},
      {{"backup", "M:\\SET", src}, (Root() / "nowhere").string()},
      {{"restore", C("set/S").string(), "M:\\OUT"}, "M:"},
      {{"restore", C("set/S").string(), ""}, "empty path"},
      {{"backup", set, ""}, "empty path"},
      {{"backup", set, src, "--from", "2026/5/1", "--to=2026/4/1"}, "2026/5/1"},
      {{"backup", set, src, "--index-out", C("missing/n.idx").string()}, "missing/n.idx"},
      {{"exclude", "remove", ".nothing"}, ".nothing"},
      {{"exclude", "add", "save-ext", ""}, "設定されていません"},
      {{"index", "list", C("nothere.idx").string()}, "nothere.idx"},
      {{"restore", C("dest").string(), "--index", C("nothere.idx").string()}, "nothere.idx"},
      {{"run", C("nothere.prc").string()}, "nothere.prc"},
      {{"procedure", "list", C("nothere.prc").string()}, "nothere.prc"},
      {{"backup", set, src, "--speed", "--no-speed"}, "--no-speed"},
      {{"backup", set, src, "--index-out", C("set").string()}, "is a directory"},
      {{"backup", set, src, "--mask", "sub\\*.txt"}, "sub\\*.txt"},
      {{"backup", set, src, "--mask=docs/*.txt"}, "docs/*.txt"},
      {{"procedure", "add", C("p.prc").string(), "", set, src}, "設定さていません"},
      {{"view", C("set/MISSING").string()}, "MISSING.001"},
      {{"restore", C("set/MISSING").string(), C("dest").string()}, "MISSING.001"},
      {{"restore", C("set/S").string(), C("src/a.txt").string()}, "a.txt"},
      {{"backup", set, "A:\\DATA"}, (Root() / "stick").string()},
      {{"restore", C("set/S").string(), "A:\\OUT"}, (Root() / "stick").string()},
      {{"index", "create", C("set/S").string(), "A:\\S.IDX"}, (Root() / "stick").string()},
      {{"procedure", "create", "A:\\P.PRC"}, (Root() / "stick").string()},
      {{"backup", set, src, "--mask", "--differential"}, "--mask"},
      {{"restore", C("dest").string(), "--index", "--select=*.txt"}, "--index"},
      {{"backup", C("src/a.txt/SET").string(), src}, "a.txt"},
      {{"restore", C("set/MISSING").string(), C("dest").string(), "--index", C("s.idx").string()}, "MISSING.001"},
      {{"exclude", "frob"}, "frob"},
      {{"exclude", "size", "10", "20", "30"}, "wrong arguments for exclude size"},
      {{"index", "bogus", "x"}, "bogus"},
      {{"index", "create", C("set/S").string()}, "wrong arguments for index create"},
      {{"procedure", "quit", C("p.prc").string(), "maybe"}, "wrong arguments for procedure quit"},
      {{"procedure", "create", C("notes.txt").string()}, "already exists"},
      {{"backup", set, src, "--threads", "four"}, "--threads four"},
      {{"backup", set, src, "--threads=-1"}, "--threads -1"},
      {{"backup", set, src, "--threads=2x"}, "--threads 2x"},
      {{"backup", set, src, "--threads=1025"}, "--threads 1025"},
      {{"backup", set, src, "--threads="}, "--threads "},
      {{"backup", set, src, "--threads"}, "--threads"},
      {{"restore", C("set/S").string(), C("dest").string(), "--threads", "99999999999"}, "99999999999"},
      {{"test", C("set/S").string(), "--threads=0.5"}, "--threads 0.5"},
      {{"view", C("set/S").string(), "--threads=2"}, "--threads"},
  };
  for (const Case& c : cases) {
    RunResult r = Run(c.args);
    std::string shown;
    // The quotes make an empty argument visible as '' in a failure message.
    for (const std::string& a : c.args) shown += " '" + a + "'";
    EXPECT_EQ(r.status, 2) << shown << "\n" << r.out << r.err;
    // Only stderr is searched, so a fault reported on stdout would fail the case.
    EXPECT_NE(r.err.find(c.named), std::string::npos) << shown << "\n" << r.err;
  }
  EXPECT_FALSE(fs::exists(C("set/N.001")));
  // The folder of drive A exists and could take the file, so only the check for a mounted medium
  // keeps SET.001 out of it.
  EXPECT_FALSE(fs::exists(Root() / "stick" / "SET.001"));
  EXPECT_FALSE(fs::exists(C("p.prc")));
  EXPECT_FALSE(fs::exists(C("dest")));
}

// Both values name a good folder followed by a setting that is not accepted, the second being
// "removable" with two letters swapped. The backup gives its set by host path, not as B:, and must
// stop all the same, quoting the whole line as B=value.
TEST_F(RefusedArgumentsTest, AMisspeltDrivesLineStopsEveryCommandAndIsNamed) {
  for (const std::string& value : {(Root() / "vol").string() + ",size=10MB",
                                  (Root() / "vol").string() + ",removabel"}) {
    fs::create_directories(Root() / "vol");
    SetDrive("B", value);
    RunResult r = Run({"backup", (Root() / "vol" / "WEEK").string(), C("src").string()});
    EXPECT_EQ(r.status, 2) << value;
    EXPECT_NE(r.err.find("B=" + value), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(Root() / "vol" / "WEEK.001"));
  }
}

// An index list, a text export or a procedure is never written over a
// volume: one of the set the run writes or reads, or any file whose header
// says it is volume nnn of a set.
TEST_F(RefusedArgumentsTest, AnOutputFileNamedAsAVolumeIsRefusedAndNothingIsWritten) {
  // Kept to compare at the end: a refused command must not even have truncated the volume.
  const std::string volume = ReadAll(C("set/S.001"));
  WriteAll(C("other/X.001"), volume);                        // volume 1 of another set
  WriteAll(C("other/Y.002"), volume);                        // says volume 1, named 2: no volume
  WriteAll(C("other/T.001"), "a text file, no save set\n");  // no header
  // A procedure file may bear a volume's name as long as no set claims it. The last case below
  // adds a recipe that backs up to set/W, whose first volume would be this very file, and that is
  // refused.
  ASSERT_EQ(Run({"procedure", "create", C("set/W.001").string()}).status, 0);
  const std::string procedure = ReadAll(C("set/W.001"));
  struct Case {
    std::vector<std::string> args;
    std::string named;  // the word the refusal names
  };
  // A volume is recognised by more than equal spelling. For set N, n.0042 counts despite its case
  // and its leading zero, and N.002 counts although the set is given as C:\set\N and the index
  // list by host path. S.002 and S.003 do not exist, yet are refused, so the name alone is enough
  // there. X.001 belongs to no set in the command and is known by its header.
  const std::vector<Case> cases = {
      {{"backup", C("set/N").string(), C("src").string(), "--index-out", C("set/N.001").string()}, "N.001"},
      {{"backup", C("set/N").string(), C("src").string(), "--index-out", C("set/n.0042").string()}, "n.0042"},
      {{"backup", C("set/S").string(), C("src").string(), "--index-out", C("set/S.001").string()}, "S.001"},
      {{"backup", C("set/N").string(), C("src").string(), "--index-out", C("other/X.001").string()}, "X.001"},
      {{"backup", "C:\\set\\N", C("src").string(), "--index-out", C("set/N.002").string()}, "N.002"},
      {{"index", "create", C("set/S").string(), C("set/S.001").string()}, "S.001"},
      {{"index", "create", C("set/S").string(), C("set/S.003").string()}, "S.003"},
      {{"index", "export", C("s.idx").string(), C("set/S.001").string()}, "S.001"},
      {{"index", "export", C("s.idx").string(), C("set/S.002").string()}, "S.002"},
      {{"index", "export", C("s.idx").string(), C("other/X.001").string()}, "X.001"},
      {{"procedure", "add", C("set/W.001").string(), "t", C("set/W").string(), C("src").string()}, "W.001"},
  };
  const std::string refusal = "はセーブセットのボリュームファイルであるため";
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += " '" + a + "'";
    RunResult r = Run(c.args);
    EXPECT_EQ(r.status, 2) << shown << "\n" << r.out << r.err;
    // The file name must stand directly before the reason, so a message that merely mentions the
    // file elsewhere does not pass.
    EXPECT_NE(r.err.find(c.named + " " + refusal), std::string::npos) << shown << "\n" << r.err;
  }
  EXPECT_EQ(ReadAll(C("set/S.001")), volume);
  EXPECT_EQ(ReadAll(C("other/X.001")), volume);
  EXPECT_EQ(ReadAll(C("set/W.001")), procedure);
  // These names were free before the loop, so a file found here was made by a refused command.
  for (const char* made : {"set/N.001", "set/n.0042", "set/N.002", "set/S.002", "set/S.003"}) {
    EXPECT_FALSE(fs::exists(C(made))) << made;
  }
  // Neither a file whose number is not its header's nor one without a
  // header is a volume.
  EXPECT_EQ(Run({"index", "export", C("s.idx").string(), C("other/Y.002").string()}).status, 0);
  EXPECT_EQ(Run({"index", "export", C("s.idx").string(), C("other/T.001").string()}).status, 0);
  // S.01 has only two digits after the dot, so it is not taken for a volume of S, while n.0042
  // with four digits was.
  EXPECT_EQ(Run({"index", "create", C("set/S").string(), C("set/S.01").string()}).status, 0);
}

// Every reader of a set on a removable drive without its medium says so,
// as the backup does, rather than that the set is not there.
TEST_F(RefusedArgumentsTest, ASetOnAnUnmountedDriveIsSaidToBeNotMounted) {
  // The message names the folder of the drive, not the letter A: that the command used.
  const std::string unmounted = (Root() / "stick").string() + " はマウントされていません";
  // Backup belongs among the readers here because of --append, which has to read the set it
  // extends.
  const std::vector<std::vector<std::string>> cases = {
      {"view", "A:\\SET"},
      {"test", "A:\\SET"},
      {"restore", "A:\\SET", C("dest").string()},
      {"restore", "A:\\SET", C("dest").string(), "--index", C("s.idx").string()},
      {"index", "create", "A:\\SET", C("a.idx").string()},
      {"backup", "A:\\SET", C("src").string(), "--append"},
  };
  for (const std::vector<std::string>& args : cases) {
    RunResult r = Run(args);
    EXPECT_EQ(r.status, 2) << args[0] << " " << args.back() << "\n" << r.err;
    EXPECT_NE(r.err.find(unmounted), std::string::npos) << args[0] << " " << args.back() << "\n" << r.err;
    // The text means "not found". It would send the user looking for a lost set when only the
    // medium is absent.
    EXPECT_EQ(r.err.find("見つかりません"), std::string::npos) << args[0] << "\n" << r.err;
  }
  EXPECT_FALSE(fs::exists(C("dest")));
  EXPECT_FALSE(fs::exists(C("a.idx")));
}

// The drives line holds ten million characters. The message must keep its start, so that the line
// can be recognised, mark the cut with an ellipsis and stay under 400 bytes in all, the path of
// the test folder included. The failure output is cut to 300 bytes for the same reason.
TEST_F(RefusedArgumentsTest, AHugeDrivesLineIsQuotedShort) {
  fs::create_directories(Root() / "vol");
  SetDrive("B", (Root() / "vol").string() + "," + std::string(10'000'000, 'x'));
  RunResult r = Run({"view", (Root() / "vol" / "WEEK").string()});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("B=" + (Root() / "vol").string()), std::string::npos) << r.err.substr(0, 300);
  EXPECT_NE(r.err.find("\u2026"), std::string::npos) << r.err.substr(0, 300);
  EXPECT_LT(r.err.size(), 400u);
}

TEST_F(RefusedArgumentsTest, AnAppendToAFileThatIsNoSaveSetNamesItAndLeavesIt) {
  // The second content needs its explicit length of 3: it begins with a zero byte, and a string
  // built from the bare literal would be empty.
  for (const std::string& bytes : {std::string("not a save set\n"), std::string("\x00\x02\x01", 3)}) {
    WriteAll(C("set/T.001"), bytes);
    RunResult r = Run({"backup", C("set/T").string(), C("src").string(), "--append"});
    EXPECT_EQ(r.status, 2) << r.out << r.err;
    EXPECT_NE(r.err.find("ヘッダブロックが壊れています"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("T.001"), std::string::npos) << r.err;
    // The append has to refuse before it writes, as the file may be something the user wants to
    // keep.
    EXPECT_EQ(ReadAll(C("set/T.001")), bytes);
  }
}

// A file that exists but is no index list ends with status 1, whereas a missing one, such as
// nothere.idx in the table above, ends with 2. An output path in a missing folder is also 2.
TEST_F(RefusedArgumentsTest, IndexFilesThatAreNoneAndFoldersThatAreMissing) {
  std::string shortHeader(100, '\0');
  WriteAll(C("short.idx"), shortHeader);
  for (const char* file : {"notes.txt", "short.idx"}) {
    RunResult r = Run({"index", "list", C(file).string()});
    EXPECT_EQ(r.status, 1) << file;
    EXPECT_NE(r.err.find(file), std::string::npos) << r.err;
    // Nothing may be listed before the file is found to be bad.
    EXPECT_TRUE(r.out.empty());
  }
  RunResult create = Run({"index", "create", C("set/S").string(), C("missing/x.idx").string()});
  EXPECT_EQ(create.status, 2);
  EXPECT_NE(create.err.find("missing/x.idx"), std::string::npos) << create.err;
  RunResult exported = Run({"index", "export", C("s.idx").string(), C("missing/x.txt").string()});
  EXPECT_EQ(exported.status, 2);
  EXPECT_NE(exported.err.find("missing/x.txt"), std::string::npos) << exported.err;
}

TEST_F(RefusedArgumentsTest, ValuesWithASpaceOrAnEqualsSignAlike) {
  // The vector type is spelled out because a range for cannot deduce it from nested braces.
  for (const std::vector<std::string>& mask : {std::vector<std::string>{"--mask", "*.txt"},
                                              std::vector<std::string>{"--mask=*.txt"}}) {
    std::vector<std::string> args = {"backup", C("set/M").string(), C("src").string()};
    args.insert(args.end(), mask.begin(), mask.end());
    // An option after the mask shows that parsing resumes at the right word in both spellings.
    args.push_back("--differential");
    RunResult r = Run(args);
    EXPECT_EQ(r.status, 0) << r.err;
    // Removed so that the second spelling also starts without an existing set.
    fs::remove(C("set/M.001"));
  }
  // Help and version are answers, not refusals: they end with 0 and are looked for on stdout.
  RunResult help = Run({"view", "-h"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("tlbx view SAVESET"), std::string::npos);
  RunResult version = Run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_NE(version.out.find("1.10.02"), std::string::npos);
}

}  // namespace
}  // namespace e2e
