/*
 * Paints toolbar button images in code instead of loading them. ToolbarBitmap splits an id into a
 * button and a face, paints the face, then lays over it the picture and caption that Content draws
 * on a transparent layer of their own. The separate layer lets the pressed face shift the content
 * and lets Etched find its shapes by their alpha. The finished image is reduced to the palette at
 * the end, so drawing happens in 32-bit colour.
 */
#include "desktop/main/toolbar_bitmaps.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

#include "desktop/common/vga_palette.h"

namespace {

enum class Face { kNormal, kPressed, kDisabled };

// In the order of the button numbers: Caption indexes this with button - 203, so 205 gives entry
// 2, "View".
const char* const kCaptions[] = {"Backup", "Restore", "View", "Test", "Exit"};

// A 3.5" disk with its top-left corner at (x, y), 18 pixels square.
void Disk(QPainter& p, int x, int y) {
  p.setPen(vga::kBlack);
  p.setBrush(vga::kDarkBlue);
  p.drawPolygon(QPolygon({QPoint(x, y), QPoint(x + 16, y), QPoint(x + 18, y + 2),
                          QPoint(x + 18, y + 18), QPoint(x, y + 18)}));
  p.setBrush(vga::kGrey);
  p.drawRect(x + 4, y, 9, 6);
  p.setBrush(vga::kDarkBlue);
  p.drawRect(x + 9, y + 1, 2, 4);
  p.setBrush(vga::kWhite);
  p.drawRect(x + 3, y + 10, 12, 8);
  p.setPen(vga::kDarkGrey);
  p.drawLine(x + 5, y + 13, x + 13, y + 13);
  p.drawLine(x + 5, y + 15, x + 13, y + 15);
}

// A right-pointing arrow from x0 to x1 at height y.
void Arrow(QPainter& p, int x0, int x1, int y, const QColor& colour) {
  // The tip is at x1 and the head takes the last 7 pixels: from 14 to 40 the shaft runs to 33 and
  // the head from there to 40.
  p.setPen(vga::kBlack);
  p.setBrush(colour);
  p.drawPolygon(QPolygon({QPoint(x0, y - 3), QPoint(x1 - 7, y - 3), QPoint(x1 - 7, y - 7),
                          QPoint(x1, y), QPoint(x1 - 7, y + 7), QPoint(x1 - 7, y + 3),
                          QPoint(x0, y + 3)}));
}

void DashedArrow(QPainter& p, int x0, int x1, int y, const QColor& colour) {
  p.setPen(vga::kBlack);
  p.setBrush(colour);
  // Dashes start every 6 pixels and stop short of the head: for 12 to 42 they start at 12, 18, 24
  // and 30, the last one ends at 33, and the head begins at 34.
  for (int x = x0; x < x1 - 10; x += 6) p.drawRect(x, y - 2, 3, 4);
  p.drawPolygon(QPolygon({QPoint(x1 - 8, y - 7), QPoint(x1, y), QPoint(x1 - 8, y + 7)}));
}

void Door(QPainter& p, int x, int y) {
  p.setPen(vga::kBlack);
  p.setBrush(vga::kDarkGrey);
  p.drawRect(x, y, 16, 22);
  p.setBrush(vga::kDarkYellow);
  // The open leaf hangs 3 pixels below the frame; drawn at y 3 it ends on row 28, just above the
  // caption's first row, 29.
  p.drawPolygon(QPolygon({QPoint(x + 1, y + 1), QPoint(x + 10, y + 4), QPoint(x + 10, y + 25),
                          QPoint(x + 1, y + 22)}));
  p.setBrush(vga::kYellow);
  p.drawRect(x + 7, y + 13, 1, 2);
}

void Picture(QPainter& p, int button) {
  switch (button) {
    case 203:  // an arrow into a disk
      Arrow(p, 14, 40, 15, vga::kRed);
      Disk(p, 44, 5);
      break;
    case 204:  // an arrow out of a disk
      Disk(p, 16, 5);
      Arrow(p, 38, 64, 15, vga::kGreen);
      break;
    case 205:  // a dashed arrow to a disk
      DashedArrow(p, 12, 42, 15, vga::kCyan);
      Disk(p, 46, 5);
      break;
    case 206:  // two disks
      Disk(p, 20, 4);
      Disk(p, 38, 8);
      break;
    case 207:  // an arrow into a door
      Arrow(p, 14, 42, 16, vga::kRed);
      Door(p, 46, 3);
      break;
  }
}

// The button must be 203 to 207, as the table lookup has no check of its own; ToolbarBitmap's
// range test ensures it.
void Caption(QPainter& p, int button) {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(11);
  font.setBold(true);
  // Smoothed glyphs would have partly transparent rims, which Etched would count as part of the
  // letters.
  font.setStyleStrategy(QFont::NoAntialias);
  p.setFont(font);
  p.setPen(vga::kBlack);
  p.drawText(QRect(0, 29, kToolbarBitmapWidth, 15), Qt::AlignCenter,
             QString::fromLatin1(kCaptions[button - 203]));
}

// Caption and picture on a transparent layer.
QImage Content(int button) {
  QImage layer(kToolbarBitmapWidth, kToolbarBitmapHeight, QImage::Format_ARGB32);
  layer.fill(Qt::transparent);
  QPainter p(&layer);
  Picture(p, button);
  Caption(p, button);
  return layer;
}

// The layer's shapes as grey outlines with a lit edge below and right.
QImage Etched(const QImage& layer) {
  QImage out(layer.size(), QImage::Format_ARGB32);
  out.fill(Qt::transparent);
  // Tests the source layer, not the output, so pixels already written do not change what counts as
  // an edge. Points outside the image count as empty, which makes shapes touching the border get
  // an outline there.
  auto inside = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < layer.width() && y < layer.height() &&
           qAlpha(layer.pixel(x, y)) > 0;
  };
  for (int y = 0; y < layer.height(); ++y) {
    for (int x = 0; x < layer.width(); ++x) {
      if (!inside(x, y)) continue;
      const bool edge = !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) ||
                        !inside(x, y + 1);
      if (!edge) continue;
      // The white goes down first and a later grey may cover it, since the scan reaches (x + 1, y
      // + 1) after (x, y). In a 3 x 3 block at (0, 0) the centre stays white, (2, 1) turns grey
      // again, and (3, 3) is lit outside the block.
      if (x + 1 < out.width() && y + 1 < out.height() && qAlpha(out.pixel(x + 1, y + 1)) == 0)
        out.setPixel(x + 1, y + 1, vga::kWhite.rgb());
      out.setPixel(x, y, vga::kDarkGrey.rgb());
    }
  }
  return out;
}

void ButtonFace(QPainter& p, Face face) {
  const int w = kToolbarBitmapWidth, h = kToolbarBitmapHeight;
  p.fillRect(0, 0, w, h, vga::kGrey);
  if (face == Face::kPressed) {
    p.setPen(vga::kBlack);
    p.drawRect(0, 0, w - 1, h - 1);
    p.setPen(vga::kDarkGrey);
    p.drawLine(1, 1, w - 2, 1);
    p.drawLine(1, 1, 1, h - 2);
    return;
  }
  // The white lines stop one pixel early, leaving the last row and column to the black edge.
  p.setPen(vga::kWhite);
  p.drawLine(0, 0, w - 2, 0);
  p.drawLine(0, 0, 0, h - 2);
  p.setPen(vga::kBlack);
  p.drawLine(0, h - 1, w - 1, h - 1);
  p.drawLine(w - 1, 0, w - 1, h - 1);
  p.setPen(vga::kDarkGrey);
  p.drawLine(1, h - 2, w - 2, h - 2);
  p.drawLine(w - 2, 1, w - 2, h - 2);
}

}  // namespace

QImage ToolbarBitmap(int id) {
  if (id < 1203 || id > 1217) return {};
  // Ids run in three groups of five: 1211 gives 203 + 8 % 5 = 206, and lying between 1208 and 1212
  // it is the pressed face.
  const int button = 203 + (id - 1203) % 5;
  const Face face = id < 1208 ? Face::kNormal : id < 1213 ? Face::kPressed : Face::kDisabled;
  QImage image(kToolbarBitmapWidth, kToolbarBitmapHeight, QImage::Format_ARGB32);
  QPainter p(&image);
  ButtonFace(p, face);
  const QImage content = Content(button);
  if (face == Face::kDisabled) {
    p.drawImage(0, 0, Etched(content));
  } else if (face == Face::kPressed) {
    // One pixel right and down, so the content seems to move with the button.
    p.drawImage(1, 1, content);
  } else {
    p.drawImage(0, 0, content);
  }
  p.end();
  return image.convertToFormat(QImage::Format_Indexed8, vga::ColorTable(), Qt::ThresholdDither);
}
