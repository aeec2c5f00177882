/*
 * Gives the media request logic a Qt window. MediaDialogInit, MediaDialogContinue and
 * MediaDialogCancel make the decisions on the SaveSet and get this object as their view, through
 * which they set texts, read the directory and switch the controls. Start has to come before exec,
 * because it may settle the request with no dialog at all. busy_ marks the time Continue is at
 * work and blocks a second Continue or a Cancel meanwhile.
 */
#include "desktop/savesets/mediaset_dialog.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <cstring>

#include "desktop/common/dialog_template.h"
#include "desktop/common/icons.h"
#include "desktop/common/typed_text.h"
#include "desktop/common/window_location.h"
#include "ui_mediaset_dialog.h"

MediaSetDialog::MediaSetDialog(QWidget* owner, SaveSet& s)
    : QDialog(owner), ui_(std::make_unique<Ui::mediaset>()), s_(s) {
  ui_->setupUi(this);
  ApplyDialogUnits(this);
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  // The controls: 732 the icon, 730 the request (IDC_MEDIA_REQUEST), 731 the
  // directory (IDC_MEDIA_DIRECTORY), 1 Continue, 2 Cancel.
  QLabel* icon = ui_->id_732;
  // The smaller side of the label, so that the square icon fits: a label of 40 by 32 gets an icon
  // of 32.
  const int size = std::min(icon->width(), icon->height());
  icon->setPixmap(QPixmap::fromImage(IconImage(IconId::kXMedia, size)));
  // Without this the label guesses the format, and a text that looks like markup would be rendered
  // instead of shown as written.
  ui_->id_730->setTextFormat(Qt::PlainText);
  ui_->id_731->setMaxLength(kMediaDirectoryLimit);
  connect(ui_->id_1, &QPushButton::clicked, this, &MediaSetDialog::ContinuePressed);
  connect(ui_->id_2, &QPushButton::clicked, this, [this] {
    if (!busy_) done(MediaDialogCancel(*this, s_));
  });
}

// Defined here because the header only declares Ui::mediaset; unique_ptr needs the complete type
// to delete it.
MediaSetDialog::~MediaSetDialog() = default;

bool MediaSetDialog::Start() { return MediaDialogInit(*this, s_) == 0; }

Window MediaSetDialog::Handle() { return static_cast<QWidget*>(this); }

void MediaSetDialog::SetText(int id, const char* text) {
  if (id == IDC_MEDIA_DIRECTORY) {
    ui_->id_731->setText(FromAnsi(text));
  } else if (id == IDC_MEDIA_REQUEST) {
    ui_->id_730->setText(FromAnsi(text));
  }
}

uint32_t MediaSetDialog::GetText(int id, char* out, uint32_t size) {
  // A size of 0 leaves no room even for the terminator, so out is not touched.
  if (size == 0) return 0;
  out[0] = '\0';
  QString text;
  if (id == IDC_MEDIA_DIRECTORY) text = ui_->id_731->text();
  else if (id == IDC_MEDIA_REQUEST) text = ui_->id_730->text();
  std::string ansi;
  // ContinuePressed has already refused a text the code page cannot hold.
  if (!TakeTypedText(this, text, &ansi)) return 0;
  // Cuts to what fits with the NUL: 12 bytes into a size of 10 copy 9, put the NUL at out[9] and
  // return 9.
  const size_t n = std::min<size_t>(ansi.size(), size - 1);
  std::memcpy(out, ansi.data(), n);
  out[n] = '\0';
  return static_cast<uint32_t>(n);
}

void MediaSetDialog::Enable(bool enabled) {
  // The controls, not the window: a box over this dialog must stay usable.
  const bool on = enabled && !busy_;
  for (QWidget* control : {static_cast<QWidget*>(ui_->id_731), static_cast<QWidget*>(ui_->id_1),
                           static_cast<QWidget*>(ui_->id_2)})
    control->setEnabled(on);
}

void MediaSetDialog::FocusDirectory() {
  QLineEdit* edit = ui_->id_731;
  edit->setFocus();
  edit->selectAll();
}

void MediaSetDialog::Beep() { QApplication::beep(); }

void MediaSetDialog::Present() {
  CenterWindow(this);
  raise();
  activateWindow();
}

void MediaSetDialog::reject() {
  // The window itself stays enabled, so Esc or the close box can still arrive during Continue;
  // they are ignored until it returns.
  if (!busy_) done(MediaDialogCancel(*this, s_));
}

void MediaSetDialog::ContinuePressed() {
  if (busy_) return;
  std::string typed;
  if (!TakeTypedText(this, ui_->id_731->text(), &typed)) {
    FocusDirectory();
    return;
  }
  busy_ = true;
  Enable(false);
  const int accepted = MediaDialogContinue(*this, s_);
  // Clicks and keys that arrived while the drive was awaited meet the
  // disabled controls here and are dropped: Continue is not pressed twice.
  QApplication::processEvents();
  // Cleared only after the waiting events are handled, and before Enable(true), which would
  // otherwise leave the controls off.
  busy_ = false;
  Enable(true);
  if (accepted == 1) {
    done(IDOK);
    return;
  }
  FocusDirectory();
}

void RunMediaSetDialog(QWidget* owner, SaveSet& s) {
  // Set before Start, so 2 is the answer unless the request logic stores another one.
  s.status = 2;
  MediaSetDialog dialog(owner, s);
  if (!dialog.Start()) return;
  dialog.exec();
}
