// INDEXLIST: the user marks the entries of the index list in memory that
// an index restore writes back. Marks go straight into the entries'
// selected fields, so they stay when the dialog is cancelled. Modal; 1
// (run the restore, at least one entry selected) or 2.
#pragma once
#include <QWidget>

int ChooseIndexEntries(QWidget* owner);
