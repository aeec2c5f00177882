// The fifteen toolbar bitmaps, drawn at start: for button b (203 to 207)
// normal b + 1000, pressed b + 1005, disabled b + 1010. Each is 80 x 48
// pixels in the sixteen colours: a grey button face with the English
// caption and the button's picture (Backup: an arrow into a disk; Restore:
// an arrow out of a disk; View: a dashed arrow to a disk; Test: two disks;
// Exit: an arrow into a door). Needs a QGuiApplication (fonts).
#pragma once
#include <QImage>

constexpr int kToolbarBitmapWidth = 80;
constexpr int kToolbarBitmapHeight = 48;

// Bitmap 1203 to 1217; a null image for any other id.
QImage ToolbarBitmap(int id);
