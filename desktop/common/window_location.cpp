/*
 * Converts window corners between Qt's logical pixels and the device pixels kept in the settings,
 * and corrects positions that would fall off the screens. Loading converts the saved corner first
 * and then fits the frame, since the fitting works in logical pixels. Saving does the reverse
 * conversion on the current corner. Both conversions pick a screen by nearest rectangle, so points
 * outside all screens still convert.
 */
#include "desktop/common/window_location.h"

#include <QGuiApplication>
#include <QRegion>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <limits>

#include "settings/config_file.h"

namespace {

// Wayland lets no client place its windows.
bool CanPlaceWindows() { return !QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

// Squared distance from a point to a rectangle (0 inside).
double DistanceSquared(const QPoint& p, const QRect& r) {
  // QRect's right() is left + width - 1. For a 100 by 100 area at the origin, the point (110, 50)
  // gives dx = 110 - 99 = 11, dy = 0 and the result 121.
  const double dx = p.x() < r.left() ? r.left() - p.x() : p.x() > r.right() ? p.x() - r.right() : 0;
  const double dy = p.y() < r.top() ? r.top() - p.y() : p.y() > r.bottom() ? p.y() - r.bottom() : 0;
  return dx * dx + dy * dy;
}

// The index of the area nearest to the point, or -1 when there is none.
int NearestArea(const QPoint& p, const QList<QRect>& areas) {
  int best = -1;
  double bestDistance = std::numeric_limits<double>::max();
  for (int i = 0; i < areas.size(); ++i) {
    const double d = DistanceSquared(p, areas[i]);
    // The strict comparison lets the first area win a tie.
    if (d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

// A screen's rectangle in device pixels. Qt keeps a screen's origin in
// device pixels and scales only its size (and what lies within it).
QRect DeviceGeometry(const QScreen* screen) {
  // A 1280 by 720 screen at (1920, 0) with ratio 1.5 becomes 1920 by 1080, still at (1920, 0).
  const QRect g = screen->geometry();
  const qreal ratio = screen->devicePixelRatio();
  return QRect(g.topLeft(), QSize(qRound(g.width() * ratio), qRound(g.height() * ratio)));
}

}  // namespace

QPoint KeepOnScreen(const QRect& frame, const QList<QRect>& areas) {
  if (areas.isEmpty() || frame.isEmpty()) return frame.topLeft();
  QRegion shown;
  for (const QRect& area : areas) shown += area;
  // Testing against the union lets a window that straddles two adjoining screens stay where it is.
  if (QRegion(frame).subtracted(shown).isEmpty()) return frame.topLeft();
  int target = -1;
  qint64 mostOverlap = 0;
  for (int i = 0; i < areas.size(); ++i) {
    const QRect overlap = frame.intersected(areas[i]);
    const qint64 size = overlap.isEmpty() ? 0 : qint64(overlap.width()) * overlap.height();
    if (size > mostOverlap) {
      mostOverlap = size;
      target = i;
    }
  }
  // No overlap at all leaves target at -1; areas is not empty here, so an index is found.
  if (target < 0) target = NearestArea(frame.center(), areas);
  const QRect& area = areas[target];
  // With an area from 0 of width 1920, a frame 400 wide at 1800 moves to min(1800, 1520) = 1520. A
  // frame 2000 wide gives -80, which max raises to 0 so the left edge shows.
  const int x = std::max(area.left(), std::min(frame.left(), area.left() + area.width() - frame.width()));
  const int y = std::max(area.top(), std::min(frame.top(), area.top() + area.height() - frame.height()));
  return QPoint(x, y);
}

QPoint KeepOnScreen(const QRect& frame) {
  QList<QRect> areas;
  for (const QScreen* screen : QGuiApplication::screens()) areas << screen->availableGeometry();
  return KeepOnScreen(frame, areas);
}

QPoint ToDevicePixels(const QPoint& logical) {
  const QList<QScreen*> screens = QGuiApplication::screens();
  QList<QRect> areas;
  for (const QScreen* screen : screens) areas << screen->geometry();
  const int i = NearestArea(logical, areas);
  if (i < 0) return logical;
  const QPoint origin = areas[i].topLeft();
  const qreal ratio = screens[i]->devicePixelRatio();
  // Only the offset from the screen's origin is scaled: at origin 1920 and ratio 1.5, x 2020
  // becomes 1920 + 150 = 2070.
  return origin + QPoint(qRound((logical.x() - origin.x()) * ratio), qRound((logical.y() - origin.y()) * ratio));
}

QPoint FromDevicePixels(const QPoint& device) {
  const QList<QScreen*> screens = QGuiApplication::screens();
  QList<QRect> areas;
  // The point is in device pixels, so the screens must be measured in them too; logical sizes
  // could select the wrong screen.
  for (const QScreen* screen : screens) areas << DeviceGeometry(screen);
  const int i = NearestArea(device, areas);
  if (i < 0) return device;
  const QPoint origin = areas[i].topLeft();
  const qreal ratio = screens[i]->devicePixelRatio();
  return origin + QPoint(qRound((device.x() - origin.x()) / ratio), qRound((device.y() - origin.y()) / ratio));
}

void LoadLocation(QWidget* window, const char* key) {
  int x = 0;
  int y = 0;
  // Without a saved value the window is neither moved nor raised.
  if (!LoadLocationValue(key, &x, &y)) return;
  if (CanPlaceWindows()) {
    const QPoint corner = FromDevicePixels(QPoint(x, y));
    window->move(KeepOnScreen(QRect(corner, window->frameGeometry().size())));
  }
  window->raise();
}

void SaveLocation(QWidget* window, const char* key) {
  // pos() is the frame's corner, the same point move() sets, so repeated saving and loading does
  // not shift the window by its border.
  const QPoint corner = ToDevicePixels(window->pos());
  SaveLocationValue(key, corner.x(), corner.y());
}

void CenterWindow(QWidget* window) {
  QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  if (!screen || !CanPlaceWindows()) return;
  // Centres on the full screen, not the part left free by panels: 1920 wide with a 400 wide window
  // gives x = 760.
  const QRect desktop = screen->geometry();
  const QSize size = window->frameGeometry().size();
  const int x = std::max(0, desktop.x() + (desktop.width() - size.width()) / 2);
  const int y = std::max(0, desktop.y() + (desktop.height() - size.height()) / 2);
  window->move(x, y);
}
