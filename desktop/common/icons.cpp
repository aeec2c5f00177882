/*
 * Draws four icons as vector shapes on a 32-unit grid, so one set of coordinates serves each size.
 * IconImage prepares a transparent image, sets the scale and picks the drawing helper;
 * ResourceIcon calls it once per size and collects the results. The helpers share one painter and
 * leave their last pen and brush set, and later shapes cover earlier ones, so the order of the
 * drawing calls matters.
 */
#include "desktop/common/icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QPixmap>

#include "desktop/common/vga_palette.h"

namespace {

// Everything is drawn in a 32 x 32 grid and scaled.
void Disk(QPainter& p, qreal x, qreal y, qreal s) {
  // x and y are the top left corner and s is the side; the parts are fractions of s. With s = 10
  // the white label is 6.8 wide and starts 5.5 below the top.
  p.setPen(QPen(vga::kBlack, 1.0));
  p.setBrush(vga::kDarkBlue);
  QPainterPath body;
  body.moveTo(x, y);
  body.lineTo(x + s * 0.88, y);
  body.lineTo(x + s, y + s * 0.12);
  body.lineTo(x + s, y + s);
  body.lineTo(x, y + s);
  body.closeSubpath();
  p.drawPath(body);
  p.setBrush(vga::kGrey);
  p.drawRect(QRectF(x + s * 0.22, y, s * 0.5, s * 0.34));
  p.setBrush(vga::kDarkBlue);
  p.drawRect(QRectF(x + s * 0.5, y + s * 0.05, s * 0.12, s * 0.24));
  p.setBrush(vga::kWhite);
  p.drawRect(QRectF(x + s * 0.16, y + s * 0.55, s * 0.68, s * 0.45));
}

// The flag changes only the colours of the front and top faces. The disk covers y 1 to 11 and the
// top face y 7 to 13, so the disk has to be painted after the face to stand in front of it.
void TallyBox(QPainter& p, bool about) {
  // The box: front and top faces.
  p.setPen(QPen(vga::kBlack, 1.0));
  p.setBrush(about ? vga::kDarkCyan : vga::kDarkYellow);
  p.drawRect(QRectF(3, 13, 22, 16));
  p.setBrush(about ? vga::kCyan : vga::kYellow);
  QPainterPath top;
  top.moveTo(3, 13);
  top.lineTo(9, 7);
  top.lineTo(31, 7);
  top.lineTo(25, 13);
  top.closeSubpath();
  p.drawPath(top);
  p.setBrush(vga::kDarkGrey);
  QPainterPath side;
  side.moveTo(25, 13);
  side.lineTo(31, 7);
  side.lineTo(31, 23);
  side.lineTo(25, 29);
  side.closeSubpath();
  p.drawPath(side);
  // A disk standing in the box.
  Disk(p, 12, 1, 10);
  // Tally marks on the front: four strokes and the crossing one.
  p.setPen(QPen(vga::kWhite, 1.6, Qt::SolidLine, Qt::RoundCap));
  for (int i = 0; i < 4; ++i) p.drawLine(QPointF(7 + i * 3.5, 16), QPointF(7 + i * 3.5, 26));
  p.setPen(QPen(vga::kRed, 1.8, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(5, 25), QPointF(20, 17));
}

void Memo(QPainter& p) {
  p.setPen(QPen(vga::kBlack, 1.0));
  p.setBrush(vga::kYellow);
  QPainterPath sheet;
  sheet.moveTo(5, 3);
  sheet.lineTo(22, 3);
  sheet.lineTo(27, 8);
  sheet.lineTo(27, 29);
  sheet.lineTo(5, 29);
  sheet.closeSubpath();
  p.drawPath(sheet);
  p.setBrush(vga::kDarkYellow);
  QPainterPath fold;
  fold.moveTo(22, 3);
  fold.lineTo(22, 8);
  fold.lineTo(27, 8);
  fold.closeSubpath();
  p.drawPath(fold);
  p.setPen(QPen(vga::kDarkBlue, 1.2));
  // The five lines lie at y = 11, 14.6, 18.2, 21.8 and 25.4, inside the sheet that ends at 29.
  for (int i = 0; i < 5; ++i) p.drawLine(QPointF(8, 11 + i * 3.6), QPointF(24, 11 + i * 3.6));
}

void XMedia(QPainter& p) {
  Disk(p, 8, 7, 17);
  p.setPen(QPen(vga::kBlack, 1.0));
  // A medium goes in at the left and comes out at the right.
  p.setBrush(vga::kGreen);
  p.drawPolygon(QPolygonF({QPointF(2.5, 1), QPointF(5.5, 1), QPointF(5.5, 8), QPointF(8, 8),
                           QPointF(4, 13), QPointF(0, 8), QPointF(2.5, 8)}));
  p.setBrush(vga::kRed);
  p.drawPolygon(QPolygonF({QPointF(26.5, 31), QPointF(29.5, 31), QPointF(29.5, 24), QPointF(31.5, 24),
                           QPointF(28, 19), QPointF(24.5, 24), QPointF(26.5, 24)}));
}

}  // namespace

QImage IconImage(IconId id, int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  // A new QImage has undefined pixels, so it must be filled before anything is drawn.
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, size > 16);
  p.scale(size / 32.0, size / 32.0);
  switch (id) {
    case IconId::kTlbxIcon: TallyBox(p, false); break;
    case IconId::kAboutIcon: TallyBox(p, true); break;
    case IconId::kMemo: Memo(p); break;
    case IconId::kXMedia: XMedia(p); break;
  }
  // Painting has to end before the image is handed out, as the painter still refers to it.
  p.end();
  return image;
}

QIcon ResourceIcon(IconId id) {
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64, 128, 256}) icon.addPixmap(QPixmap::fromImage(IconImage(id, size)));
  return icon;
}
