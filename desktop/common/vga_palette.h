// The sixteen colours of the toolbar bitmaps and icons, in the order of
// the classic 16-colour palette.
#pragma once
#include <QColor>
#include <QList>
#include <QRgb>

namespace vga {
inline const QColor kBlack{0, 0, 0};
inline const QColor kDarkRed{128, 0, 0};
inline const QColor kDarkGreen{0, 128, 0};
inline const QColor kDarkYellow{128, 128, 0};
inline const QColor kDarkBlue{0, 0, 128};
inline const QColor kDarkMagenta{128, 0, 128};
inline const QColor kDarkCyan{0, 128, 128};
// The lighter of the two greys: 192 per channel, against 128 for kDarkGrey.
inline const QColor kGrey{192, 192, 192};
inline const QColor kDarkGrey{128, 128, 128};
inline const QColor kRed{255, 0, 0};
inline const QColor kGreen{0, 255, 0};
inline const QColor kYellow{255, 255, 0};
inline const QColor kBlue{0, 0, 255};
inline const QColor kMagenta{255, 0, 255};
inline const QColor kCyan{0, 255, 255};
inline const QColor kWhite{255, 255, 255};

// A colour's position here is its pixel index in an indexed image: kBlack is 0, kRed 9 and kWhite
// 15. Reordering the list would recolour images that use the table.
inline QList<QRgb> ColorTable() {
  QList<QRgb> table;
  for (const QColor& c : {kBlack, kDarkRed, kDarkGreen, kDarkYellow, kDarkBlue, kDarkMagenta,
                          kDarkCyan, kGrey, kDarkGrey, kRed, kGreen, kYellow, kBlue, kMagenta,
                          kCyan, kWhite}) {
    // rgb() yields an opaque 0xAARRGGBB value, so kDarkRed becomes 0xFF800000.
    table << c.rgb();
  }
  return table;
}
}  // namespace vga
