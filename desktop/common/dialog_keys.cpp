#include "desktop/common/dialog_keys.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace {

// Selects the text of the edit that takes the first focus after the dialog
// is shown (the focus comes with the window's activation, after the show);
// a click into the edit places the caret instead.
class FirstFocusSelection : public QObject {
 public:
  explicit FirstFocusSelection(QWidget* dialog) : QObject(dialog), dialog_(dialog) {
    dialog->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
      if (!armed_ || now == nullptr || now->window() != dialog_) return;
      if (QGuiApplication::mouseButtons() == Qt::NoButton) FirstFocus(now);
      armed_ = false;
    });
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == dialog_ && event->type() == QEvent::Show) {
      armed_ = true;
      // The focus may be there already when the window was active before.
      if (QWidget* focus = dialog_->focusWidget(); focus && focus->hasFocus()) {
        armed_ = false;
        FirstFocus(focus);
      }
    }
    return false;
  }

 private:
  // Once the focus change has been handled, as the edit's own focus-in
  // may place the caret.
  void FirstFocus(QWidget* widget) {
    QPointer<QLineEdit> edit = qobject_cast<QLineEdit*>(widget);
    if (!edit) return;
    QTimer::singleShot(0, this, [edit] {
      if (edit && edit->hasFocus()) edit->selectAll();
    });
  }

  QWidget* dialog_;
  bool armed_ = false;
};

}  // namespace

void UseDialogKeys(QWidget* dialog) {
  // An auto-default button becomes the default while it has the focus and
  // gives the role back to the template's default button when it loses it.
  for (QPushButton* button : dialog->findChildren<QPushButton*>()) button->setAutoDefault(true);
  new FirstFocusSelection(dialog);
}
