/*
 * Draws one line of text in a sunken box, with SetText storing the text and requesting a repaint,
 * and paintEvent drawing everything anew from it.
 */
#include "desktop/main/status_line.h"

#include <QPainter>

#include "desktop/common/control_id.h"

StatusLine::StatusLine(QWidget* parent) : QWidget(parent) {
  setObjectName(ControlName("id", kStatusLineId));
  // Qt does not clear the background for this widget, so paintEvent has to cover every pixel; its
  // first filled rectangle does.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void StatusLine::SetText(const QString& text) {
  text_ = text;
  update();
}

void StatusLine::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Client rectangle as right and bottom edges that lie outside it.
  const int l = 0, t = 0, r = width(), b = height();
  p.setBrush(palette().color(QPalette::Button));
  p.setPen(palette().color(QPalette::Dark));
  p.drawRect(l, t, r - l - 1, b - t - 1);
  // The one-pixel pen adds a pixel to each size, hence the - 1: at height 34 this frame covers
  // rows 4 to 29, and the white edge follows on row 30.
  p.drawRect(l + 8, t + 4, (r - 8) - (l + 8) - 1, (b - 4) - (t + 4) - 1);
  p.setPen(Qt::white);
  p.drawLine(l + 8, b - 4, r - 8, b - 4);
  p.drawLine(r - 8, b - 4, r - 8, t + 4);
  p.drawLine(l, t + 1, r - 1, t + 1);
  if (!text_.isEmpty()) {
    p.setPen(palette().color(QPalette::ButtonText));
    p.drawText(QRect(QPoint(l + 12, t + 6), QPoint(r - 12 - 1, b - 5 - 1)),
               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text_);
  }
}
