#include "desktop/common/window_location.h"

#include <QGuiApplication>
#include <QScreen>

#include "settings/config_file.h"

namespace {
// Wayland lets no client place its windows.
bool CanPlaceWindows() { return !QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }
}  // namespace

void LoadLocation(QWidget* window, const char* key) {
  int x = 0;
  int y = 0;
  if (!LoadLocationValue(key, &x, &y)) return;
  if (CanPlaceWindows()) window->move(x, y);
  window->raise();
}

void SaveLocation(QWidget* window, const char* key) {
  const QPoint corner = window->pos();
  SaveLocationValue(key, corner.x(), corner.y());
}

void CenterWindow(QWidget* window) {
  QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  if (!screen || !CanPlaceWindows()) return;
  const QRect desktop = screen->geometry();
  const QSize size = window->frameGeometry().size();
  const int x = std::max(0, desktop.x() + (desktop.width() - size.width()) / 2);
  const int y = std::max(0, desktop.y() + (desktop.height() - size.height()) / 2);
  window->move(x, y);
}
