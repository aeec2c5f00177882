// Window positions under [Location] of TLBX32.INI, centring, and keeping
// windows on the screens. Positions are the top-left corner of the
// window's frame in device pixels (screen pixels, whatever the scale
// factor), read and written the same way, so a position round-trips
// unchanged; where the window system places windows itself (Wayland), a
// saved position is not applied. A saved position that would put the
// window (or part of it) off the available screens is moved onto the
// nearest one.
#pragma once
#include <QList>
#include <QPoint>
#include <QRect>
#include <QWidget>

constexpr const char* kMainLocation = "MainLocation";
constexpr const char* kSaveStatLocation = "SaveStatLocation";
constexpr const char* kLoadStatLocation = "LoadStatLocation";
constexpr const char* kVtStatLocation = "VtStatLocation";
constexpr const char* kBackLogLocation = "BackLogLocation";

// Moves the window to the saved corner when the key holds "%d,%d".
void LoadLocation(QWidget* window, const char* key);
// Writes the window's corner under the key.
void SaveLocation(QWidget* window, const char* key);
// Centres the window on its screen, keeping its size; negative coordinates
// are raised to 0.
void CenterWindow(QWidget* window);

// The top-left corner that keeps a window frame (logical pixels) wholly on
// the given areas: the frame's own when every part of it shows on one of
// them, else the frame moved into the area it overlaps most (or, when it
// overlaps none, the area nearest to its centre), its top-left corner
// first where the frame is larger than the area.
QPoint KeepOnScreen(const QRect& frame, const QList<QRect>& areas);
// The same on the available geometry of the screens.
QPoint KeepOnScreen(const QRect& frame);

// A point between logical pixels (what QWidget::move takes) and device
// pixels (what [Location] holds), by the scale of the screen it falls on
// (or the nearest one).
QPoint ToDevicePixels(const QPoint& logical);
QPoint FromDevicePixels(const QPoint& device);
