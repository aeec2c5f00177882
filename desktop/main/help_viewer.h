// Shows a local file (the manual) in the desktop's viewer through
// xdg-open. QDesktopServices::openUrl reports success as soon as xdg-open
// has started, which it does with no viewer at all; xdg-open's own exit
// status says whether it found one (0, or still running: a viewer shows
// the file).
#pragma once
#include <QObject>
#include <QString>
#include <functional>

// Starts xdg-open on the file; failed runs on context's thread when
// xdg-open cannot be started or ends with a status other than 0. Returns
// at once.
void ShowInViewer(const QString& file, QObject* context, std::function<void()> failed);
