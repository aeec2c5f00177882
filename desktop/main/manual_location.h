// Where the bundled manual (doc/manual/ in the sources) is found: beside
// an installed program in <prefix>/share/doc/tallybox/manual, else in the
// source tree the program was built from.
#pragma once
#include <QString>

// The folder holding index.html, or an empty string when none is found.
QString ManualFolder();
