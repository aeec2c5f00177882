// The capture loop every set of screenshots shares: a window's picture
// framed with a caption (Xvfb has no window manager to draw one), saved as
// a PNG file into the output folder, and the next modal dialog caught as
// soon as it is up.
#pragma once
#include <QImage>
#include <QString>
#include <QWidget>
#include <functional>

// The folder the pictures go to (set by main).
extern QString ScreenshotFolder;

// A window's picture with a caption drawn from its title, as a window
// manager would frame it.
QImage Framed(QWidget* w);
// Lets pending layout and paint events through.
void Settle();
// Saves the picture as NAME in the folder and says so on stdout.
void Save(const QImage& image, const char* name);
void Save(QWidget* w, const char* name);
// When the next modal dialog is visible: prepare it, save its framed
// picture as NAME, then finish it (reject() unless given).
void ShootNextModal(const char* name, std::function<void(QWidget*)> prepare = {},
                    std::function<void(QWidget*)> finish = {});
