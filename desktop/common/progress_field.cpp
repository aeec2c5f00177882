/*
 * DrawProgress computes the bar for a field and stores it there through SetBar; the painting
 * itself follows later in paintEvent, from the stored edge and text.
 */
#include "desktop/common/progress_field.h"

#include <QPainter>

#include "shell/progress_bar.h"

ProgressField::ProgressField(QWidget* parent) : QFrame(parent) {
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setFocusPolicy(Qt::NoFocus);
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Base);
}

void ProgressField::SetBar(int right, const QString& text) {
  barRight_ = right;
  barText_ = text;
  update();
}

void ProgressField::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  if (barRight_ < 0) return;
  QPainter p(this);
  const QRect area = contentsRect();
  p.setPen(Qt::black);
  p.setBrush(QColor(0x80, 0xFF, 0xFF));
  // An outline one pixel wide reaches one pixel past its rectangle at the right and bottom, hence
  // the adjustment. A bar of no width is skipped, but its text is still drawn.
  if (barRight_ > area.left()) p.drawRect(QRect(area.left(), area.top(), barRight_ - area.left(), area.height()).adjusted(0, 0, -1, -1));
  p.setPen(palette().color(QPalette::Text));
  p.drawText(area, Qt::AlignCenter, barText_);
}

void DrawProgress(ProgressField* field, int32_t total, int32_t done) {
  if (!field) return;
  const QRect area = field->contentsRect();
  // One past the last pixel column, unlike QRect::right().
  const int32_t r = area.left() + area.width();
  const ProgressBar bar = ComputeProgressBar(area.left(), r, total, done);
  if (bar.right == LastProgressEdge()) return;
  field->SetBar(bar.right, QString::fromStdString(bar.text));
  NoteProgressDrawn(bar.right, r);
}
