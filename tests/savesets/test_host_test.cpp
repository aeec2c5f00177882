#include "tests/support/test_host.h"

#include "savesets/media_dialog.h"
#include "savesets/save_set_writer.h"
#include "tests/savesets/save_set_fixture.h"

namespace {

class TestHostTest : public SaveSetFixture {};

TEST_F(TestHostTest, AbortFlagRisesAtTheChosenCall) {
  TestHost host;
  LoadAbortRequest = 0;
  VtAbortRequest = 0;
  host.RaiseAbortAt(StatDialog::kLoad, 2, TestHost::Call::kInfoLine);
  // Without a call kind, info lines and progress calls both count: "one", the progress call and
  // "two" make three, so this flag rises at the same InfoLine as the other.
  host.RaiseAbortAt(StatDialog::kVt, 3);
  InfoLine("one");
  LoadStatProgress(1, 2);
  EXPECT_EQ(LoadAbortRequest.load(), 0);
  EXPECT_EQ(VtAbortRequest.load(), 0);
  InfoLine("two");
  EXPECT_EQ(LoadAbortRequest.load(), 1);
  EXPECT_EQ(VtAbortRequest.load(), 1);
  EXPECT_EQ(host.InfoLines(), (std::vector<std::string>{"one", "two"}));
  ASSERT_EQ(host.Progress().size(), 1u);
  EXPECT_EQ(host.Progress()[0].which, StatDialog::kLoad);
  LoadAbortRequest = 0;
  VtAbortRequest = 0;
}

TEST_F(TestHostTest, QuestionsTakeQueuedAnswersOthersAreOk) {
  TestHost host;
  host.QueueBoxAnswer(IDNO);
  host.SetDefaultBoxAnswer(IDYES);
  // An OK box must leave the queued IDNO in place for the first MB_YESNO box; the default serves
  // only once the queue is empty.
  EXPECT_EQ(msgbox(nullptr, "note", kBoxTitle, MB_ICONHAND), IDOK);
  EXPECT_EQ(msgbox(nullptr, "q1", kBoxTitle, MB_YESNO | MB_ICONQUESTION), IDNO);
  EXPECT_EQ(msgbox(nullptr, "q2", kBoxTitle, MB_YESNO | MB_ICONQUESTION), IDYES);
  EXPECT_EQ(host.BoxTexts(), (std::vector<std::string>{"note", "q1", "q2"}));
}

// The flag raised during a volume change is seen by the next write, which
// asks the backup's question.
TEST_F(TestHostTest, StopRaisedAtTheMediaRequest) {
  TestHost host;
  host.RaiseAbortAt(StatDialog::kSave, 2, TestHost::Call::kMediaRequest);
  host.PressContinue();
  host.PressContinue();
  host.QueueBoxAnswer(IDYES);
  OpenBackupVolume1(host);
  // Two bytes fit on volume 1, so "abcd" is split and the request for volume 2, the second after
  // the opening one, raises the flag.
  s_.remaining = 2;
  ASSERT_EQ(SaveSetWrite("abcd", 4, writer_, s_), 1);
  EXPECT_EQ(SaveAbortRequest.load(), 1);
  EXPECT_EQ(SaveSetWrite("ef", 2, writer_, s_), 2);
  EXPECT_EQ(host.CountBoxes(2035), 1);
  FileClose(s_.file);
  s_.file = kInvalidFile;
  EXPECT_EQ(ReadHostFile(OnC("BK/NAME.002")), Text("cd", false));
  SaveAbortRequest = 0;
}

TEST_F(TestHostTest, TypedDirectoryIsLimitedLikeTheEditField) {
  TestHost host;
  // 303 bytes go in, and 250 + 1 + 8 = 259 end up in the file name.
  host.TypeDirectory("A:\\" + std::string(300, 'x'));
  EXPECT_EQ(OpenVolume(nullptr, s_, job_.flags, 1, kPurposeBackup, job_.saveSetName), 2u);
  const auto calls = host.MediaCalls();
  ASSERT_EQ(calls.size(), 1u);
  // 250 bytes typed + "\" + "NAME.001" fit; the folder does not exist.
  EXPECT_TRUE(calls[0].errorTexts.empty());
  EXPECT_EQ(calls[0].status, 1u);
  EXPECT_EQ(std::strlen(s_.fileName), 250u + 1 + 8);
}

}  // namespace
