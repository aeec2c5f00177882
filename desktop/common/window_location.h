// Window positions under [Location] of TLBX32.INI, and centring. Positions
// are the top-left corner of the window's frame in screen pixels; where
// the window system places windows itself (Wayland), a saved position is
// not applied.
#pragma once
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
