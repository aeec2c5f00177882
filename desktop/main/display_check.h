// Whether the window system can be reached, asked before Qt is: Qt ends the
// process with an abort when it finds no display, which tells a user of a
// terminal nothing about what to use instead.
#pragma once
#include <string>

// True when the platform Qt will use needs no display (QT_QPA_PLATFORM
// names offscreen, minimal, vnc and the like), or when the X server of
// $DISPLAY accepts a connection, or when QT_QPA_PLATFORM asks for Wayland
// and the compositor's socket is there.
bool DisplayReachable();

// The lines said on stderr when there is none: Japanese when the messages
// locale (LC_ALL, LC_MESSAGES, LANG) is Japanese, English otherwise.
std::string NoDisplayMessage();
