/*
 * Asks for a file name and, for output files, keeps asking while the name belongs to a volume of a
 * save set. FileRef first takes an answer from RefDialogAnswers if there is one, and opens the
 * window only otherwise. The dialog writes to request.result only when the user confirms an
 * accepted name. FileRefForOutput calls FileRef in a loop and changes request.initialName between
 * the rounds.
 */
#include "desktop/common/fileref_dialog.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cstdio>
#include <memory>

#include "desktop/common/dialog_template.h"
#include "desktop/common/message_box_dialog.h"
#include "desktop/common/ref_dialog_answers.h"
#include "desktop/common/ref_lists.h"
#include "desktop/common/ssref_dialog.h"
#include "desktop/common/typed_text.h"
#include "savesets/volume_name.h"
#include "shell/message_ids.h"
#include "shell/ref_navigation.h"
#include "shell/shorten_path.h"
#include "ui_fileref_dialog.h"

namespace {

class FilerefDialog : public QDialog {
 public:
  FilerefDialog(QWidget* owner, RefRequest& request) : QDialog(owner), request_(request) {
    ui_->setupUi(this);
    ApplyDialogUnits(this);
    name_ = ui_->id_801;
    if (request.title) setWindowTitle(FromAnsi(request.title));
    if (request.initialName) name_->setText(FromAnsi(request.initialName));
    ui_->id_802->setText(FromAnsi(ShortenPath(RefCurrentDirectory().c_str(), 46)));
    connect(ui_->id_800, &QPushButton::clicked, this, [this] { Browse(); });
    connect(ui_->id_1, &QPushButton::clicked, this, [this] { Confirm(); });
    connect(ui_->id_2, &QPushButton::clicked, this, [this] { done(kRefCancelled); });
  }

  // Escape and the close button give the same result as Cancel, not QDialog's 0.
  void reject() override { done(kRefCancelled); }

 private:
  // Browsing uses a request and buffer of its own, with the caller's mode and mask, so the
  // caller's result stays untouched until Confirm.
  void Browse() {
    char result[kMaxPath] = "";
    RefRequest browse;
    browse.mode = request_.mode;
    browse.mask = request_.mask;
    browse.result = result;
    if (SsRef(this, browse) == kRefConfirmed) name_->setText(FromAnsi(result));
  }

  void Confirm() {
    std::string text;
    if (!TakeTypedText(this, name_->text(), &text)) return;
    std::string answer;
    // When the answer is not accepted, the dialog stays open with the typed text in place.
    if (!AcceptAnswer(this, FilerefAnswer(text, request_.mode, &answer))) return;
    // The caller's buffer must hold kMaxPath bytes; a longer answer is cut to fit.
    std::snprintf(request_.result, kMaxPath, "%s", answer.c_str());
    done(kRefConfirmed);
  }

  RefRequest& request_;
  const std::unique_ptr<Ui::fileref> ui_ = std::make_unique<Ui::fileref>();
  QLineEdit* name_;
};

}  // namespace

int FileRef(QWidget* owner, RefRequest& request) {
  int result = 0;
  if (RefDialogAnswers::Take(request, &result)) return result;
  FilerefDialog dialog(owner, request);
  return dialog.exec();
}

int FileRefForOutput(QWidget* owner, RefRequest& request, const std::vector<std::string>& saveSets) {
  // Put back before returning, as the loop points request.initialName at a local string that ends
  // with this function.
  const char* const initialName = request.initialName;
  std::string typed;
  for (;;) {
    const int answer = FileRef(owner, request);
    // Null asks about an existing volume of any set; the loop below then tries each given set
    // until one matches. After a cancel both are skipped, and the function returns at once.
    bool volume = answer == kRefConfirmed && NamesSaveSetVolume(request.result, nullptr);
    for (size_t i = 0; i < saveSets.size() && answer == kRefConfirmed && !volume; ++i)
      volume = NamesSaveSetVolume(request.result, saveSets[i].c_str());
    if (!volume) {
      request.initialName = initialName;
      return answer;
    }
    char text[kMaxPath + 512];
    std::snprintf(text, sizeof text, msg(kMsgOutputIsVolume), request.result);
    ShowMessageBox(owner, text, kBoxTitle, MB_ICONEXCLAMATION);
    // Copied because the next round may overwrite request.result while the name still serves as
    // the initial text. The string is declared outside the loop so that the pointer stays valid
    // into that round.
    typed = request.result;
    request.initialName = typed.c_str();
  }
}
