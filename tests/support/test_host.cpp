/*
 * Implements a run host that records what the engine tells it and plays the user's part from
 * queues filled beforehand. Where a call leaves a record, it is stored under one mutex before
 * Count runs, which may then set an abort flag. Test callbacks and the media dialog's logic run
 * with the mutex released, because they can call back into this host and the mutex is not
 * recursive. A media request links its local record to the host through pointers, so boxes shown
 * during it land there as well.
 */
#include "tests/support/test_host.h"

#include <cstring>

#include "savesets/media_dialog.h"
#include "savesets/media_dialog_text_view.h"

namespace {

std::atomic<int32_t>& AbortFlagOf(StatDialog which) {
  switch (which) {
    case StatDialog::kSave: return SaveAbortRequest;
    case StatDialog::kLoad: return LoadAbortRequest;
    case StatDialog::kVt: break;
  }
  // kVt leaves the switch to end here, so a value outside the enum also gets a flag.
  return VtAbortRequest;
}

}  // namespace

TestHost::TestHost() : previous_(InstallRunHost(this)) {}

TestHost::~TestHost() { InstallRunHost(previous_); }

void TestHost::QueueBoxAnswer(int answer) {
  std::lock_guard<std::mutex> lock(mu_);
  boxAnswers_.push_back(answer);
}

void TestHost::SetDefaultBoxAnswer(int answer) {
  std::lock_guard<std::mutex> lock(mu_);
  defaultAnswer_ = answer;
}

void TestHost::TypeDirectory(const std::string& directory) {
  std::lock_guard<std::mutex> lock(mu_);
  // The text is later put straight into the dialog's directory, so the edit field's length limit
  // has to be applied here.
  mediaActions_.push_back({MediaAction::kType, directory.substr(0, kMediaDirectoryLimit)});
}

void TestHost::PressContinue() {
  std::lock_guard<std::mutex> lock(mu_);
  mediaActions_.push_back({MediaAction::kContinue, {}});
}

void TestHost::PressCancel() {
  std::lock_guard<std::mutex> lock(mu_);
  mediaActions_.push_back({MediaAction::kCancel, {}});
}

size_t TestHost::PendingMediaActions() const {
  std::lock_guard<std::mutex> lock(mu_);
  return mediaActions_.size();
}

void TestHost::RaiseAbortAt(StatDialog which, int callNumber, Call kind) {
  std::lock_guard<std::mutex> lock(mu_);
  triggers_.push_back({which, callNumber, kind});
}

// A call raises its own counter and the one for kAny, unless it is already kAny. A trigger fires
// when the counter it watches reaches its number, and several may fire on one call.
void TestHost::Count(Call kind) {
  ++counts_[static_cast<int>(kind)];
  if (kind != Call::kAny) ++counts_[static_cast<int>(Call::kAny)];
  for (const AbortTrigger& t : triggers_) {
    // The kind test matters because a counter keeps its value between calls: with a trigger for
    // the third kInfoLine, a later kStatText call would still find 3 there and raise the flag
    // again.
    if (counts_[static_cast<int>(t.kind)] == t.callNumber &&
        (t.kind == kind || t.kind == Call::kAny))
      AbortFlagOf(t.which).store(1);
  }
}

std::vector<std::string> TestHost::InfoLines() const {
  std::lock_guard<std::mutex> lock(mu_);
  return infoLines_;
}
std::vector<TestHost::Box> TestHost::Boxes() const {
  std::lock_guard<std::mutex> lock(mu_);
  return boxes_;
}
std::vector<std::string> TestHost::BoxTexts() const {
  std::lock_guard<std::mutex> lock(mu_);
  std::vector<std::string> texts;
  for (const Box& b : boxes_) texts.push_back(b.text);
  return texts;
}
std::vector<TestHost::StatTextCall> TestHost::StatTexts() const {
  std::lock_guard<std::mutex> lock(mu_);
  return statTexts_;
}
std::vector<TestHost::ProgressCall> TestHost::Progress() const {
  std::lock_guard<std::mutex> lock(mu_);
  return progress_;
}
std::vector<std::string> TestHost::WaitTexts() const {
  std::lock_guard<std::mutex> lock(mu_);
  return waitTexts_;
}
std::vector<TestHost::MediaCall> TestHost::MediaCalls() const {
  std::lock_guard<std::mutex> lock(mu_);
  return mediaCalls_;
}
std::vector<TestHost::MainMessage> TestHost::MainMessages() const {
  std::lock_guard<std::mutex> lock(mu_);
  return mainMessages_;
}
std::vector<std::pair<StatDialog, int>> TestHost::EnableCancelCalls() const {
  std::lock_guard<std::mutex> lock(mu_);
  return enableCancel_;
}
int TestHost::CallCount(Call kind) const {
  std::lock_guard<std::mutex> lock(mu_);
  return counts_[static_cast<int>(kind)];
}
int TestHost::CountBoxes(int messageNumber) const {
  // Full message numbers are 2000 above the number msg takes, so 2049 looks up msg(49).
  const std::string text = msg(messageNumber - 2000);
  std::lock_guard<std::mutex> lock(mu_);
  int n = 0;
  for (const Box& b : boxes_) n += b.text == text ? 1 : 0;
  return n;
}
std::string TestHost::FieldText(StatDialog which, int field) const {
  std::lock_guard<std::mutex> lock(mu_);
  // Walks from the newest entry back, so the first match is the text set last.
  for (auto it = statTexts_.rbegin(); it != statTexts_.rend(); ++it)
    if (it->which == which && it->field == field) return it->text;
  return {};
}
void TestHost::ClearRecords() {
  std::lock_guard<std::mutex> lock(mu_);
  infoLines_.clear();
  boxes_.clear();
  statTexts_.clear();
  progress_.clear();
  waitTexts_.clear();
  mediaCalls_.clear();
  mainMessages_.clear();
  enableCancel_.clear();
  // Triggers stay in place and their counters start from zero again, so one that has fired can
  // fire a second time.
  for (int& c : counts_) c = 0;
}

int TestHost::MessageBox(Window owner, const char* text, const char* title, uint32_t style) {
  std::function<void(const std::string&)> callback;
  {
    std::lock_guard<std::mutex> lock(mu_);
    // Copied under the lock and called without it, so the callback may use this host or even
    // replace itself.
    callback = onBox_;
  }
  if (callback) callback(text ? text : "");
  std::lock_guard<std::mutex> lock(mu_);
  // A box without a question can only be closed with OK; queued answers
  // are kept for the questions.
  int answer = IDOK;
  if (style & MB_YESNO) {
    answer = defaultAnswer_;
    if (!boxAnswers_.empty()) {
      answer = boxAnswers_.front();
      boxAnswers_.pop_front();
    }
  }
  // True only if the box belongs to the open media dialog; the enabled flag is read through the
  // pointer, so it is the state at this moment.
  const bool overDisabled = openDialog_ && owner == openDialog_ && !*openDialogEnabled_;
  boxes_.push_back({owner, text ? text : "", title ? title : "", style, answer, overDisabled});
  if (openDialogErrors_) openDialogErrors_->push_back(text ? text : "");
  Count(Call::kMessageBox);
  return answer;
}

int TestHost::WaitOn(Window owner, const char* text) {
  std::lock_guard<std::mutex> lock(mu_);
  waitTexts_.push_back(text ? text : "");
  Count(Call::kWaitOn);
  return 0;
}
void TestHost::WaitOff() {
  std::lock_guard<std::mutex> lock(mu_);
  Count(Call::kWaitOff);
}
void TestHost::InfoOpen(Window) {
  std::lock_guard<std::mutex> lock(mu_);
  Count(Call::kOther);
}
void TestHost::InfoClose() {
  std::lock_guard<std::mutex> lock(mu_);
  Count(Call::kOther);
}
void TestHost::InfoClear() {
  std::lock_guard<std::mutex> lock(mu_);
  Count(Call::kOther);
}
void TestHost::InfoLine(const char* text) {
  std::function<void(const std::string&)> callback;
  {
    std::lock_guard<std::mutex> lock(mu_);
    infoLines_.push_back(text ? text : "");
    // Counted before the callback runs, so a flag due at this line is already set when the test's
    // code sees it.
    Count(Call::kInfoLine);
    callback = onInfoLine_;
  }
  if (callback) callback(text ? text : "");
}

void TestHost::OnInfoLine(std::function<void(const std::string&)> callback) {
  std::lock_guard<std::mutex> lock(mu_);
  onInfoLine_ = std::move(callback);
}
void TestHost::OnBox(std::function<void(const std::string&)> callback) {
  std::lock_guard<std::mutex> lock(mu_);
  onBox_ = std::move(callback);
}
void TestHost::InfoEnableClose(int) {
  std::lock_guard<std::mutex> lock(mu_);
  Count(Call::kOther);
}
void TestHost::InfoLogOpen() {
  std::lock_guard<std::mutex> lock(mu_);
  Count(Call::kOther);
}
void TestHost::InfoLogClose() {
  std::lock_guard<std::mutex> lock(mu_);
  Count(Call::kOther);
}
void TestHost::StatOpen(StatDialog, Window) {
  std::lock_guard<std::mutex> lock(mu_);
  Count(Call::kOther);
}
void TestHost::StatClose(StatDialog) {
  std::lock_guard<std::mutex> lock(mu_);
  Count(Call::kOther);
}
void TestHost::StatText(StatDialog which, int field, const char* text) {
  std::lock_guard<std::mutex> lock(mu_);
  statTexts_.push_back({which, field, text ? text : ""});
  Count(Call::kStatText);
}
void TestHost::StatProgress(StatDialog which, int32_t done, int32_t total) {
  std::lock_guard<std::mutex> lock(mu_);
  progress_.push_back({which, done, total});
  Count(Call::kStatProgress);
}
void TestHost::StatEnableCancel(StatDialog which, int flag) {
  std::lock_guard<std::mutex> lock(mu_);
  enableCancel_.push_back({which, flag});
  Count(Call::kStatEnableCancel);
}

void TestHost::MediaRequest(Window, SaveSet& s) {
  MediaDialogTextView dialog;  // the MEDIASET dialog as the test user sees it
  MediaCall call{};
  call.volumeNumber = s.volumeNumber;
  call.purpose = s.purpose;
  {
    std::lock_guard<std::mutex> lock(mu_);
    // These point at locals of this function, so they must be cleared before it returns.
    openDialogErrors_ = &call.errorTexts;
    openDialog_ = dialog.Handle();
    openDialogEnabled_ = &dialog.enabled;
  }
  // The dialog logic calls msgbox and waiton, which come back here: the
  // lock is not held while it runs.
  int end = MediaDialogInit(dialog, s);
  call.requestText = dialog.request;
  call.offeredDirectory = dialog.directory;
  call.shown = end == 0;
  while (end == 0) {
    // Cancel is the default, so an empty queue ends the request instead of looping on.
    MediaAction action{MediaAction::kCancel, {}};
    {
      std::lock_guard<std::mutex> lock(mu_);
      if (!mediaActions_.empty()) {
        action = mediaActions_.front();
        mediaActions_.pop_front();
      }
    }
    if (action.kind == MediaAction::kCancel) {
      end = MediaDialogCancel(dialog, s);
      break;
    }
    // Typing goes on to Continue. If that returns 0, the dialog stays open and the next action is
    // taken: a refused folder followed by an empty queue therefore ends in a cancel.
    if (action.kind == MediaAction::kType) dialog.directory = action.text;
    end = MediaDialogContinue(dialog, s);
  }
  call.beeps = dialog.beeps;
  call.status = s.status;
  if (s.status == 1) call.fileName = s.fileName;
  // Taken once the dialog logic is done: the pointers are dropped and the finished record is
  // copied under the same lock, so no later box can reach the local one.
  std::lock_guard<std::mutex> lock(mu_);
  openDialogErrors_ = nullptr;
  openDialog_ = nullptr;
  openDialogEnabled_ = nullptr;
  mediaCalls_.push_back(call);
  Count(Call::kMediaRequest);
}

void TestHost::SendToMain(Window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  std::lock_guard<std::mutex> lock(mu_);
  mainMessages_.push_back({message, wparam, lparam, false});
  Count(Call::kOther);
}
void TestHost::PostToMain(Window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  std::lock_guard<std::mutex> lock(mu_);
  mainMessages_.push_back({message, wparam, lparam, true});
  Count(Call::kOther);
}
