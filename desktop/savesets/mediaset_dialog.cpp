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

namespace {
constexpr int kContinue = 1;
constexpr int kCancel = 2;
}  // namespace

MediaSetDialog::MediaSetDialog(QWidget* owner, SaveSet& s) : QDialog(owner), s_(s) {
  Ui::mediaset().setupUi(this);
  ApplyDialogUnits(this);
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  if (QLabel* icon = Control<QLabel>(this, IDC_MEDIA_ICON)) {
    const int size = std::min(icon->width(), icon->height());
    icon->setPixmap(QPixmap::fromImage(IconImage(IconId::kXMedia, size)));
  }
  Control<QLabel>(this, IDC_MEDIA_REQUEST)->setTextFormat(Qt::PlainText);
  Control<QLineEdit>(this, IDC_MEDIA_DIRECTORY)->setMaxLength(kMediaDirectoryLimit);
  connect(Control<QPushButton>(this, kContinue), &QPushButton::clicked, this,
          &MediaSetDialog::ContinuePressed);
  connect(Control<QPushButton>(this, kCancel), &QPushButton::clicked, this, [this] {
    if (!busy_) done(MediaDialogCancel(*this, s_));
  });
}

bool MediaSetDialog::Start() { return MediaDialogInit(*this, s_) == 0; }

Window MediaSetDialog::Handle() { return static_cast<QWidget*>(this); }

void MediaSetDialog::SetText(int id, const char* text) {
  if (id == IDC_MEDIA_DIRECTORY) {
    Control<QLineEdit>(this, id)->setText(FromAnsi(text));
  } else if (QLabel* label = Control<QLabel>(this, id)) {
    label->setText(FromAnsi(text));
  }
}

uint32_t MediaSetDialog::GetText(int id, char* out, uint32_t size) {
  if (size == 0) return 0;
  out[0] = '\0';
  QString text;
  if (id == IDC_MEDIA_DIRECTORY) text = Control<QLineEdit>(this, id)->text();
  else if (QLabel* label = Control<QLabel>(this, id)) text = label->text();
  std::string ansi;
  // ContinuePressed has already refused a text the code page cannot hold.
  if (!TakeTypedText(this, text, &ansi)) return 0;
  const size_t n = std::min<size_t>(ansi.size(), size - 1);
  std::memcpy(out, ansi.data(), n);
  out[n] = '\0';
  return static_cast<uint32_t>(n);
}

void MediaSetDialog::Enable(bool enabled) {
  // The controls, not the window: a box over this dialog must stay usable.
  const bool on = enabled && !busy_;
  for (int id : {IDC_MEDIA_DIRECTORY, kContinue, kCancel})
    if (QWidget* control = FindControl(this, id)) control->setEnabled(on);
}

void MediaSetDialog::FocusDirectory() {
  QLineEdit* edit = Control<QLineEdit>(this, IDC_MEDIA_DIRECTORY);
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
  if (!busy_) done(MediaDialogCancel(*this, s_));
}

void MediaSetDialog::ContinuePressed() {
  if (busy_) return;
  std::string typed;
  if (!TakeTypedText(this, Control<QLineEdit>(this, IDC_MEDIA_DIRECTORY)->text(), &typed)) {
    FocusDirectory();
    return;
  }
  busy_ = true;
  Enable(false);
  const int accepted = MediaDialogContinue(*this, s_);
  // Clicks and keys that arrived while the drive was awaited meet the
  // disabled controls here and are dropped: Continue is not pressed twice.
  QApplication::processEvents();
  busy_ = false;
  Enable(true);
  if (accepted == 1) {
    done(1);
    return;
  }
  FocusDirectory();
}

void RunMediaSetDialog(QWidget* owner, SaveSet& s) {
  s.status = 2;
  MediaSetDialog dialog(owner, s);
  if (!dialog.Start()) return;
  dialog.exec();
}
