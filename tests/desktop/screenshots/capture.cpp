/*
 * Draws widgets into framed pictures and writes them to ScreenshotFolder, which has to be set
 * before the first save. For a modal dialog, ShootNextModal must be called before the blocking
 * call that opens it: its timer then fires inside the dialog's own event loop, saves the picture
 * and ends the dialog, so that the blocked call returns.
 */
#include "capture.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <cstdio>

#include "desktop/common/dialog_template.h"

QString ScreenshotFolder;

QImage Framed(QWidget* w) {
  const QPixmap body = w->grab();
  QFont captionFont = DialogFont();
  captionFont.setBold(true);
  const int caption = QFontMetrics(captionFont).height() + 8;
  // The frame is 3 pixels on each side. With a body 200 high and a caption of 24, the image is 230
  // high and the body starts at 27.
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

void Settle() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

void Save(const QImage& image, const char* name) {
  const QString path = ScreenshotFolder + QLatin1Char('/') + QLatin1String(name);
  image.save(path);
  std::printf("wrote %s\n", qPrintable(path));
}

void Save(QWidget* w, const char* name) {
  Settle();
  Save(Framed(w), name);
}

void ShootNextModal(const char* name, std::function<void(QWidget*)> prepare,
                    std::function<void(QWidget*)> finish) {
  auto* timer = new QTimer;
  timer->setInterval(20);
  QObject::connect(timer, &QTimer::timeout, [timer, name, prepare, finish] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible()) return;
    // Stopped first, because saving processes events and the timer could fire again.
    timer->stop();
    timer->deleteLater();
    if (prepare) prepare(modal);
    Save(modal, name);
    if (finish) {
      finish(modal);
    } else {
      static_cast<QDialog*>(modal)->reject();
    }
  });
  timer->start();
}
