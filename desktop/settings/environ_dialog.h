// ENVIRON: the seven switches of the configuration file. OK copies the
// boxes into the settings and writes the file; Cancel changes nothing.
// Modal; 1 or 2.
#pragma once
#include <QWidget>

int EnvironDialog(QWidget* owner);
