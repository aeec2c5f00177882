// A window's picture with a caption drawn from its title, as a window
// manager would frame it: screenshots are taken under Xvfb, which has none.
#pragma once
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include "desktop/common/dialog_template.h"

inline QImage Framed(QWidget* w) {
  const QPixmap body = w->grab();
  QFont captionFont = DialogFont();
  captionFont.setBold(true);
  const int caption = QFontMetrics(captionFont).height() + 8;
  QImage image(body.width() + 6, body.height() + caption + 6, QImage::Format_RGB32);
  image.fill(QColor(0xC0, 0xC0, 0xC0));
  QPainter p(&image);
  p.fillRect(3, 3, body.width(), caption - 2, QColor(0x00, 0x00, 0x80));
  p.setPen(Qt::white);
  p.setFont(captionFont);
  p.drawText(QRect(8, 3, body.width() - 10, caption - 2), Qt::AlignVCenter | Qt::AlignLeft, w->windowTitle());
  p.drawPixmap(3, 3 + caption, body);
  p.setPen(QColor(0x80, 0x80, 0x80));
  p.drawRect(0, 0, image.width() - 1, image.height() - 1);
  return image;
}
