// LOGOPTION: whether and where the log file is written. OK stores the
// choice (and, unless none is chosen, both paths) and writes the
// configuration file; an empty path for the chosen kind of log keeps the
// dialog open with the focus on it. An Action read from the file outside
// 0 to 2 is shown as the automatic log and kept as it was unless the user
// picks a choice. Modal; 1 or 2.
#pragma once
#include <QWidget>

int LogOptionDialog(QWidget* owner);
