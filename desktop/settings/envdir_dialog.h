// ENVDIR: the procedure and index-list home directories. OK stores both
// fields (empty ones too) and writes the configuration file. Modal; 1 or 2.
#pragma once
#include <QWidget>

int EnvdirDialog(QWidget* owner);
