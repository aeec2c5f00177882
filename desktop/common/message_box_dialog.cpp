#include "desktop/common/message_box_dialog.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTextBoundaryFinder>
#include <deque>

#include "desktop/common/dialog_template.h"
#include "desktop/common/window_location.h"
#include "settings/settings.h"
#include "shell/run_services.h"
#include "ui_message_box_dialog.h"

namespace {

std::deque<int> nextAnswers;
std::vector<MessageBoxAnswers::Box> asked;

QStyle::StandardPixmap IconFor(uint32_t icon) {
  switch (icon) {
    case MB_ICONHAND: return QStyle::SP_MessageBoxCritical;
    case MB_ICONQUESTION: return QStyle::SP_MessageBoxQuestion;
    case MB_ICONEXCLAMATION: return QStyle::SP_MessageBoxWarning;
    default: return QStyle::SP_MessageBoxInformation;
  }
}

bool HasIcon(uint32_t icon) {
  return icon == MB_ICONHAND || icon == MB_ICONQUESTION || icon == MB_ICONEXCLAMATION ||
         icon == MB_ICONINFORMATION;
}

// The window a box belongs to: the modal window the user is looking at,
// so that a box over MEDIASET stays above it and takes the clicks.
QWidget* BoxOwner(QWidget* owner) {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  return owner;
}

int SystemBox(QWidget* owner, const char* text, const char* title, uint32_t style) {
  const uint32_t icon = style & 0xF0;
  QApplication::beep();
  QMessageBox::Icon kind = QMessageBox::NoIcon;
  switch (icon) {
    case MB_ICONHAND: kind = QMessageBox::Critical; break;
    case MB_ICONQUESTION: kind = QMessageBox::Question; break;
    case MB_ICONEXCLAMATION: kind = QMessageBox::Warning; break;
    case MB_ICONINFORMATION: kind = QMessageBox::Information; break;
    default: break;
  }
  const bool yesNo = (style & MB_YESNO) != 0;
  QMessageBox box(kind, FromAnsi(title), FromAnsi(text),
                  yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, owner);
  box.setTextFormat(Qt::PlainText);
  if (yesNo) box.setEscapeButton(QMessageBox::No);
  box.show();
  box.raise();
  box.activateWindow();
  const int pressed = box.exec();
  if (!yesNo) return IDOK;
  return pressed == QMessageBox::Yes ? IDYES : IDNO;
}

// The text with a break allowed inside every long piece that has no line
// break opportunity of its own (a path, a long file name): the label
// wraps only at those, and such a piece would be cut at the box's right
// edge. Japanese text may break between most characters already.
QString Breakable(const QString& text) {
  constexpr qsizetype kLongPiece = 12;
  QString out;
  out.reserve(text.size() * 2);
  QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
  qsizetype start = 0;
  while (start < text.size()) {
    qsizetype end = breaks.toNextBoundary();
    if (end < 0) end = text.size();
    const QStringView piece = QStringView(text).mid(start, end - start);
    for (qsizetype i = 0; i < piece.size(); ++i) {
      out += piece[i];
      // Not between the halves of a surrogate pair.
      if (piece.size() > kLongPiece && i + 1 < piece.size() && !piece[i].isHighSurrogate()) out += QChar(0x200B);
    }
    start = end;
  }
  return out;
}

}  // namespace

MessageBoxDialog::MessageBoxDialog(QWidget* owner, const char* text, const char* title,
                                   uint32_t style)
    : QDialog(owner), ui_(std::make_unique<Ui::msgbox>()) {
  ui_->setupUi(this);
  ApplyDialogUnits(this);
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  const uint32_t icon = style & 0xF0;
  QLabel* iconControl = ui_->id_720;
  if (HasIcon(icon) && iconControl) {
    const int size = iconControl->height();
    iconControl->setPixmap(QWidget::style()->standardIcon(IconFor(icon)).pixmap(size, size));
  }
  setWindowTitle(FromAnsi(title));
  QLabel* textControl = ui_->id_721;
  textControl->setTextFormat(Qt::PlainText);
  textControl->setText(Breakable(FromAnsi(text)));
  QPushButton* first = ui_->id_722;
  QPushButton* second = ui_->id_723;
  // A text longer than the template's four lines makes the box taller
  // instead of being cut.
  const int needed = textControl->heightForWidth(textControl->width());
  if (needed > textControl->height()) {
    const int extra = needed - textControl->height();
    textControl->resize(textControl->width(), needed);
    for (QPushButton* b : {first, second}) b->move(b->x(), b->y() + extra);
    setFixedSize(width(), height() + extra);
  }
  if (style & MB_YESNO) {
    mode_ = 4;
    first->setText(QString::fromUtf8("はい"));
    second->setText(QString::fromUtf8("いいえ"));
    first->setDefault(true);
    first->setFocus();
  } else {
    mode_ = 0;
    first->hide();
    second->setText(QString::fromUtf8("確認"));
    second->setDefault(true);
    second->setFocus();
  }
  connect(first, &QPushButton::clicked, this, [this] { done(mode_ == 4 ? IDYES : IDOK); });
  connect(second, &QPushButton::clicked, this, [this] { done(mode_ == 4 ? IDNO : IDOK); });
  // Where the template puts it: a little below and right of its owner's
  // corner, moved back onto the screen when its buttons would fall off it.
  if (owner) {
    const QPoint corner = owner->frameGeometry().topLeft() +
                          QPoint(DialogUnitsToPixelsX(font(), 20), DialogUnitsToPixelsY(font(), 20));
    const int titleBar = QWidget::style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
    move(KeepOnScreen(QRect(corner, size() + QSize(0, titleBar))));
  }
  QApplication::beep();
}

MessageBoxDialog::~MessageBoxDialog() = default;

void MessageBoxDialog::reject() { done(mode_ == 4 ? IDNO : IDOK); }

int ShowMessageBox(QWidget* owner, const char* text, const char* title, uint32_t style) {
  MessageBoxAnswers::Box box{text ? text : "", title ? title : "", style, 0};
  if (!nextAnswers.empty()) {
    box.answer = nextAnswers.front();
    nextAnswers.pop_front();
    asked.push_back(box);
    return box.answer;
  }
  QWidget* parent = BoxOwner(owner);
  if (UseSystemMessageBox) {
    box.answer = SystemBox(parent, text, title, style);
  } else {
    MessageBoxDialog dialog(parent, text, title, style);
    box.answer = dialog.exec();
  }
  asked.push_back(box);
  return box.answer;
}

void MessageBoxAnswers::SetNextAnswer(int answer) { nextAnswers.push_back(answer); }

void MessageBoxAnswers::Clear() {
  nextAnswers.clear();
  asked.clear();
}

size_t MessageBoxAnswers::PendingAnswers() { return nextAnswers.size(); }

const std::vector<MessageBoxAnswers::Box>& MessageBoxAnswers::Asked() { return asked; }
