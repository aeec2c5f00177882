#include "desktop/main/toolbar_button.h"

#include <QMouseEvent>
#include <QPainter>

#include "desktop/common/control_id.h"
#include "desktop/main/toolbar_bitmaps.h"

ToolbarButton::ToolbarButton(int id, QWidget* parent)
    : QAbstractButton(parent),
      id_(id),
      normal_(ToolbarBitmap(id + 1000)),
      pressed_(ToolbarBitmap(id + 1005)),
      disabled_(ToolbarBitmap(id + 1010)) {
  setObjectName(ControlName("id", id));
  setMouseTracking(true);
  setFocusPolicy(Qt::NoFocus);
  setFixedSize(normal_.size());
}

QSize ToolbarButton::sizeHint() const { return normal_.size(); }

int ToolbarButton::ShownBitmap() const {
  if (!isEnabled()) return id_ + 1010;
  return isDown() ? id_ + 1005 : id_ + 1000;
}

void ToolbarButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  // The bitmap goes into the item rectangle less its last row and column.
  const QRect target(0, 0, width() - 1, height() - 1);
  p.fillRect(rect(), palette().color(QPalette::Button));
  const QImage& face = isDown() ? pressed_ : normal_;
  p.drawImage(target, isEnabled() ? face : disabled_);
}

void ToolbarButton::mouseMoveEvent(QMouseEvent* event) {
  emit Hovered(id_);
  QAbstractButton::mouseMoveEvent(event);
  // The move belongs to the button: passed on, the client area would take
  // it for a move outside the buttons.
  event->accept();
}
