// tlbx at a terminal, through a pseudo-terminal: the progress line, wait
// notes and the summary on stderr, and the media prompt.
#include <poll.h>
#include <pty.h>
#include <termios.h>

#include <chrono>
#include <cstring>

#include "platform/code_page.h"
#include "tests/e2e/tlbx_fixture.h"
#include "tests/support/save_set_bytes.h"

namespace e2e {
namespace {

struct PtyResult {
  int status = -1;
  std::string output;  // stdout and stderr as the terminal received them
  double seconds = 0;
};

struct Reply {
  std::string after;  // sent once the output holds this text
  std::string text;
  int signal = 0;     // sent to the program instead of the text when not 0
};

class TerminalTest : public TlbxTest {
 protected:
  PtyResult RunAtTerminal(const std::vector<std::string>& args, std::vector<Reply> replies = {},
                          int columns = 200) {
    PtyResult r;
    const char* binary = getenv("TLBX_BINARY");
    if (binary == nullptr) {
      ADD_FAILURE() << "TLBX_BINARY is not set";
      return r;
    }
    std::vector<std::string> words = {binary};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<std::string> env = {"TALLYBOX_HOME=" + (Root() / "home").string(), "TZ=UTC",
                                    "LANG=C.UTF-8", "PATH=/usr/bin:/bin", "TERM=xterm"};
    struct winsize size {};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = 40;
    const auto start = std::chrono::steady_clock::now();
    int master = -1;
    pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid == 0) {
      std::vector<char*> argv, envp;
      for (auto& w : words) argv.push_back(w.data());
      argv.push_back(nullptr);
      for (auto& e : env) envp.push_back(e.data());
      envp.push_back(nullptr);
      execve(binary, argv.data(), envp.data());
      _exit(127);
    }
    if (pid < 0) {
      ADD_FAILURE() << "forkpty failed";
      return r;
    }
    size_t next = 0;
    for (;;) {
      struct pollfd p {master, POLLIN, 0};
      if (poll(&p, 1, 30000) <= 0) {
        ADD_FAILURE() << "no output for 30 s:\n" << r.output;
        kill(pid, SIGKILL);
        break;
      }
      char buffer[4096];
      ssize_t n = read(master, buffer, sizeof buffer);
      if (n <= 0) break;  // EIO: the child has closed the terminal
      r.output.append(buffer, static_cast<size_t>(n));
      if (next < replies.size() && r.output.find(replies[next].after) != std::string::npos) {
        const std::string line = replies[next].text + "\n";
        if (replies[next].signal != 0) {
          kill(pid, replies[next].signal);
        } else if (write(master, line.data(), line.size()) < 0) {
          ADD_FAILURE() << "cannot answer";
        }
        // The same prompt again must not take the next reply.
        r.output += "\n<replied>\n";
        ++next;
      }
    }
    close(master);
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return r;
  }

  static int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
  // Bars drawn afresh: "\r", erase the line, then the bar's first cell.
  static int Draws(const std::string& text) { return Count(text, "\r\033[K[#") + Count(text, "\r\033[K[."); }
};

TEST_F(TerminalTest, TheProgressLineCoversTheWholeRunAndTheSummaryEndsIt) {
  // Enough to compress for a second or so on one thread: the line is
  // first drawn after a tenth of a second.
  for (int i = 0; i < 400; ++i) WriteAll(C("src/d" + std::to_string(i % 10) + "/f" + std::to_string(i)), TextBytes(20000, i));
  PtyResult r = RunAtTerminal({"backup", C("set/T").string(), C("src").string(), "--threads", "1"});
  ASSERT_EQ(r.status, 0) << r.output;
  // Worked out and drawn at most ten times a second (one more for the
  // first); between draws the same text is only put back below each line.
  const int draws = Draws(r.output);
  EXPECT_GE(draws, 1) << r.output.substr(0, 2000);
  EXPECT_LE(draws, static_cast<int>(r.seconds * 10) + 2) << draws << " draws in " << r.seconds << " s";
  // 400 files in 10 directories below the source.
  // Lines scroll above the bar, which is put back below the latest one.
  EXPECT_GE(Count(r.output, "\r\n[#") + Count(r.output, "\r\n[."), 1);
  EXPECT_NE(r.output.find("/411 entries"), std::string::npos) << "the whole run, not one file";
  EXPECT_NE(r.output.find(" MiB/7.6 MiB "), std::string::npos);
  if (r.seconds > 2) { EXPECT_NE(r.output.find(" left"), std::string::npos); }
  EXPECT_NE(r.output.find("tlbx: 411 entries, 7.6 MiB read, "), std::string::npos)
      << r.output.substr(r.output.size() - 400);
  EXPECT_NE(r.output.find("compressed "), std::string::npos);
  // The cache note stands on the progress line, never as a line of its own.
  const std::string note = "キャッシュされたデータをメディアへ書き込んでいます";
  EXPECT_GE(Count(r.output, note), 1);
  EXPECT_EQ(Count(r.output, note + "。しばらくお待ちください\r\n"), 0);

  // On a narrow terminal the line is cut to fit, so "\r" takes it back.
  PtyResult narrow = RunAtTerminal({"backup", C("set/N").string(), C("src").string(), "--threads", "1"}, {}, 40);
  EXPECT_EQ(narrow.status, 0);
  EXPECT_GE(Draws(narrow.output), 1);
  for (size_t at = narrow.output.find("\r\033[K["); at != std::string::npos;
       at = narrow.output.find("\r\033[K[", at + 1)) {
    const size_t end = narrow.output.find_first_of("\r\n", at + 1);
    EXPECT_LE(end - at - 4, 39u) << narrow.output.substr(at, end - at);
  }

  PtyResult quiet = RunAtTerminal({"--quiet", "test", C("set/T").string()});
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(Draws(quiet.output), 0);
  EXPECT_EQ(Count(quiet.output, "\033[K"), 0);
  EXPECT_EQ(Count(quiet.output, " entries, "), 0);
}

TEST_F(TerminalTest, AFixedDriveIsNotWaitedForUnlessAsked) {
  WriteAll(C("src/a.txt"), "a");
  PtyResult plain = RunAtTerminal({"backup", C("set/F").string(), C("src").string()});
  EXPECT_EQ(plain.status, 0) << plain.output;
  EXPECT_EQ(Count(plain.output, "(Enter: continue"), 0) << plain.output;

  PtyResult asked = RunAtTerminal({"backup", C("set/G").string(), C("src").string(), "--wait-first"},
                                  {{"(Enter: continue", ""}});
  EXPECT_EQ(asked.status, 0) << asked.output;
  EXPECT_EQ(Count(asked.output, "(Enter: continue"), 1) << asked.output;
}

TEST_F(TerminalTest, TheMediaPromptNamesAnUnmountedFolderAndTakesAHostPath) {
  WriteAll(C("src/a.txt"), "a");
  fs::create_directories(Root() / "stick");
  fs::create_directories(Root() / "other");
  SetDrive("A", (Root() / "stick").string() + ",removable");
  const std::string prompt = "(Enter: continue";
  PtyResult r = RunAtTerminal({"backup", "A:\\SET", C("src").string()},
                              {{prompt, (Root() / "other").string()}});
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find((Root() / "stick").string() + " はマウントされていません"), std::string::npos)
      << r.output;
  EXPECT_TRUE(fs::exists(Root() / "other" / "SET.001")) << r.output;
  EXPECT_FALSE(fs::exists(Root() / "stick" / "SET.001"));
}

// 'q' at the request for a missing volume 2 ends the run: volume 3 is
// never asked for, the run fails and names the volume.
TEST_F(TerminalTest, QuittingTheRequestForAMissingVolumeEndsTheRun) {
  support::SaveSetBytes set;
  set.Header().Dir("C:\\D");
  set.Stored("C:\\D\\A", std::string(300, 'a')).Stored("C:\\D\\B", std::string(300, 'b'));
  set.Stored("C:\\D\\C", "ccc").End();
  const std::string stream = set.String();
  // Volume 1 ends inside B's FileInfo; volume 3 begins with C's block.
  WriteAll(C("set/S.001"), stream.substr(0, 400));
  WriteAll(C("set/S.003"), stream.substr(723));
  PtyResult r = RunAtTerminal({"view", C("set/S").string()}, {{"(Enter: continue", "q"}});
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find("No.2"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("No.3"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("C:\\D\\C"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("ボリュームファイル C:\\set\\S.002 が見つからないか開けない"), std::string::npos)
      << r.output;
}

// TERM and HUP (a closed terminal, a service stopped) end the run as a stop
// answered yes: here at the request for volume 2, in the middle of a file
// whose first half is written. Nothing is left beside the destination.
TEST_F(TerminalTest, TermAndHupAtAMediaRequestEndTheRunAsAStop) {
  support::SaveSetBytes set;
  set.Header().Dir("C:\\D").Stored("C:\\D\\A", "first");
  set.Stored("C:\\D\\BIG", RandomBytes(1 << 20, 3)).Stored("C:\\D\\C", "after").End();
  const std::string stream = set.String();
  WriteAll(C("set/S.001"), stream.substr(0, 600000));
  WriteAll(C("set/S.002"), stream.substr(600000));
  extraIni_ = "[Logfile]\r\nAction=2\r\nLogName=C:\\run.log\r\n";
  WriteIni();
  fs::remove(C("set/S.002"));
  const std::string stopped = "ユーザー要求またはエラーなどの理由で処理は中止されました";
  for (int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    fs::remove_all(C("dest"));
    fs::remove(C("run.log"));
    PtyResult r = RunAtTerminal({"restore", C("set/S").string(), C("dest").string()},
                                {{"(Enter: continue", "", signal}});
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("No.2"), std::string::npos) << r.output;
    EXPECT_EQ(ReadAll(C("dest/D/A")), "first");
    for (const auto& e : fs::recursive_directory_iterator(C("dest"))) {
      EXPECT_EQ(e.path().filename().string().find(".TLBX"), std::string::npos) << e.path();
    }
    EXPECT_FALSE(fs::exists(C("dest/D/BIG")));
    EXPECT_FALSE(fs::exists(C("dest/D/C")));
    // The run's last line, in the log too when the terminal is gone.
    EXPECT_NE(r.output.find(stopped), std::string::npos) << r.output;
    EXPECT_NE(ReadAll(C("run.log")).find(Utf8ToAnsiLossy(stopped) + "\r\n"), std::string::npos);
  }
}

// TERM while a question waits at the terminal: it is not taken as yes,
// and at its next stop check the run stops as at a stop answered yes,
// asking nothing more.
TEST_F(TerminalTest, TermAtAQuestionStopsTheRunAtItsNextCheckWithoutAsking) {
  support::SaveSetBytes set;
  set.Header().Dir("C:\\D").Stored("C:\\D\\A", "new a").Stored("C:\\D\\BIG", RandomBytes(1 << 20, 4)).End();
  WriteAll(C("set/Q.001"), set.String());
  WriteAll(C("dest/D/A"), "old a");
  PtyResult r = RunAtTerminal({"restore", C("set/Q").string(), C("dest").string(), "--confirm-overwrite"},
                              {{"[y/n]", "", SIGTERM}});
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_EQ(Count(r.output, "[y/n]"), 1) << r.output;
  EXPECT_NE(r.output.find("ユーザー要求またはエラーなどの理由で処理は中止されました"), std::string::npos) << r.output;
  EXPECT_EQ(ReadAll(C("dest/D/A")), "old a");
  for (const auto& e : fs::recursive_directory_iterator(C("dest"))) {
    EXPECT_TRUE(e.path().filename() == "D" || e.path().filename() == "A") << e.path();
  }
}

// Stored names with control characters reach the terminal as ^X: no
// window title set, no forged line. A pipe gets the bytes as stored.
TEST_F(TerminalTest, ControlCharactersOfNamesAreShownEscaped) {
  support::SaveSetBytes set;
  set.Header().Dir("C:\\D");
  set.Stored("C:\\D\\a\x1b]0;pwned\x07" "b", "1").Stored("C:\\D\\x\nforged\x7f", "2").End();
  WriteAll(C("set/CTL.001"), set.String());
  const PtyResult r = RunAtTerminal({"view", C("set/CTL").string()});
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("C:\\D\\a^[]0;pwned^Gb"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("C:\\D\\x^Jforged^?"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("\x1b]0;"), std::string::npos);
  EXPECT_EQ(r.output.find("\x07"), std::string::npos);
  EXPECT_EQ(r.output.find("\nforged"), std::string::npos);

  const RunResult piped = Run({"view", C("set/CTL").string()});
  EXPECT_NE(piped.out.find("C:\\D\\a\x1b]0;pwned\x07" "b"), std::string::npos);
}

}  // namespace
}  // namespace e2e
