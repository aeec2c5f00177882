/*
 * Checks that the run's service functions pass their calls to the installed host, and that a
 * built-in host answers when none is given. RecordingHost turns each call into one short string,
 * so a whole sequence can be compared in order with a list. The fixture installs it before a test
 * and puts the former host back afterwards, since the installed host and the three abort flags are
 * shared by the whole process.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "savesets/media_request.h"
#include "shell/run_services.h"

namespace {

class RecordingHost final : public RunHost {
 public:
  std::vector<std::string> calls;
  int answer = IDYES;
  // -1 is neither flag value used here, so a StatOpen that never came cannot pass for a cleared
  // flag.
  int32_t abortSeenAtOpen = -1;

  int MessageBox(Window, const char* text, const char* title, uint32_t style) override {
    calls.push_back(std::string("box:") + text + "|" + title + "|" + std::to_string(style));
    return answer;
  }
  int WaitOn(Window, const char* text) override {
    calls.push_back(std::string("waiton:") + text);
    return 0;
  }
  void WaitOff() override { calls.push_back("waitoff"); }
  void InfoOpen(Window) override { calls.push_back("infoopen"); }
  void InfoClose() override { calls.push_back("infoclose"); }
  void InfoClear() override { calls.push_back("infoclear"); }
  void InfoLine(const char* text) override { calls.push_back(std::string("line:") + text); }
  void InfoEnableClose(int flag) override { calls.push_back("enableclose:" + std::to_string(flag)); }
  void InfoLogOpen() override { calls.push_back("logopen"); }
  void InfoLogClose() override { calls.push_back("logclose"); }
  void StatOpen(StatDialog which, Window) override {
    // The flag is read while the dialog is opening: if it were cleared only after this call, a
    // cancel pressed in the meantime would be lost, and the test would see 1.
    abortSeenAtOpen = which == StatDialog::kSave ? SaveAbortRequest.load()
                      : which == StatDialog::kLoad ? LoadAbortRequest.load()
                                                   : VtAbortRequest.load();
    calls.push_back("open:" + std::to_string(static_cast<int>(which)));
  }
  void StatClose(StatDialog which) override { calls.push_back("close:" + std::to_string(static_cast<int>(which))); }
  void StatText(StatDialog which, int field, const char* text) override {
    calls.push_back("text:" + std::to_string(static_cast<int>(which)) + ":" + std::to_string(field) + ":" + text);
  }
  void StatProgress(StatDialog which, int32_t done, int32_t total) override {
    calls.push_back("progress:" + std::to_string(static_cast<int>(which)) + ":" + std::to_string(done) + "/" +
                    std::to_string(total));
  }
  void StatEnableCancel(StatDialog which, int flag) override {
    calls.push_back("cancel:" + std::to_string(static_cast<int>(which)) + ":" + std::to_string(flag));
  }
  void MediaRequest(Window, SaveSet& s) override {
    calls.push_back("media");
    // Status 1 gives the test something to find in its own SaveSet, which shows that the set
    // itself reaches the host and not a copy.
    s.status = 1;
  }
  void SendToMain(Window, uint32_t message, uintptr_t wparam, intptr_t) override {
    calls.push_back("send:" + std::to_string(message) + ":" + std::to_string(wparam));
  }
  void PostToMain(Window, uint32_t message, uintptr_t wparam, intptr_t) override {
    calls.push_back("post:" + std::to_string(message) + ":" + std::to_string(wparam));
  }
};

class RunServicesTest : public ::testing::Test {
 protected:
  // InstallRunHost returns the host it replaces, which TearDown needs to undo the change before
  // host_ is destroyed.
  void SetUp() override { previous_ = InstallRunHost(&host_); }
  void TearDown() override { InstallRunHost(previous_); }
  RecordingHost host_;
  RunHost* previous_ = nullptr;
};

TEST_F(RunServicesTest, EveryServiceReachesTheHost) {
  EXPECT_EQ(CurrentRunHost(), &host_);
  EXPECT_EQ(msgbox(nullptr, "t", kBoxTitle, MB_YESNO | MB_ICONQUESTION), IDYES);
  waiton(nullptr, "w");
  waitoff();
  InfoOpen(nullptr);
  InfoClear();
  InfoLine("a line");
  InfoEnableClose(1);
  InfoLogOpen();
  InfoLogClose();
  InfoClose();
  SaveStatText(606, "s");
  LoadStatProgress(5, 10);
  VtStatEnableCancel(0);
  SaveStatClose();
  SaveSet s{};
  SendMediaRequest(nullptr, s);
  SendMessageToMain(nullptr, UM_ENABLECOMMANDS, 0);
  PostMessageToMain(nullptr, UM_BACKUPEND, 1);
  // The strings follow the order of the calls above. 36 is MB_YESNO (4) plus MB_ICONQUESTION (32),
  // and the dialogs appear as 0 for save, 1 for load and 2 for Vt.
  const std::vector<std::string> expected = {
      "box:t|Tallybox for Win32|36", "waiton:w", "waitoff", "infoopen", "infoclear", "line:a line",
      "enableclose:1", "logopen", "logclose", "infoclose", "text:0:606:s", "progress:1:5/10", "cancel:2:0",
      "close:0", "media", "send:1624:0", "post:1524:1"};
  EXPECT_EQ(host_.calls, expected);
  EXPECT_EQ(s.status, 1u);
}

TEST_F(RunServicesTest, OpeningAStatusDialogClearsItsFlagOnly) {
  struct Case {
    void (*open)(Window);
    std::atomic<int32_t>* flag;
  };
  const Case cases[] = {{SaveStatOpen, &SaveAbortRequest}, {LoadStatOpen, &LoadAbortRequest},
                        {VtStatOpen, &VtAbortRequest}};
  for (const Case& c : cases) {
    // All three flags are set again in each round, so the sum below is 2 just when one alone was
    // cleared.
    SaveAbortRequest = 1;
    LoadAbortRequest = 1;
    VtAbortRequest = 1;
    c.open(nullptr);
    EXPECT_EQ(host_.abortSeenAtOpen, 0);
    EXPECT_EQ(c.flag->load(), 0);
    int stillSet = SaveAbortRequest + LoadAbortRequest + VtAbortRequest;
    EXPECT_EQ(stillSet, 2);
  }
  // The flags outlive the test, so they go back to 0 for later ones.
  SaveAbortRequest = LoadAbortRequest = VtAbortRequest = 0;
}

TEST(QuietHostTest, AnswersLikeEscAndCancelsMedia) {
  // Null selects the built-in host, so CurrentRunHost still returns one.
  RunHost* previous = InstallRunHost(nullptr);
  EXPECT_NE(CurrentRunHost(), nullptr);
  EXPECT_EQ(msgbox(nullptr, "q", kBoxTitle, MB_YESNO | MB_ICONQUESTION), IDNO);
  EXPECT_EQ(msgbox(nullptr, "e", kBoxTitle, MB_OK | MB_ICONHAND), IDOK);
  EXPECT_EQ(waiton(nullptr, "w"), 0);
  SaveSet s{};
  // Starting from 1 proves that the 2 comes from the host's answer.
  s.status = 1;
  SendMediaRequest(nullptr, s);
  EXPECT_EQ(s.status, 2u);
  InfoLine("nothing happens");
  InstallRunHost(previous);
}

}  // namespace
