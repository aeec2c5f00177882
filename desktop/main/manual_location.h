// Where the bundled manual (doc/manual/ in the sources) is found: beside
// an installed program in <prefix>/share/doc/tallybox/manual; and, for a
// program run from the build tree it was built in, in the source tree
// (an installed program never looks there, whatever the build machine had).
#pragma once
#include <QString>

// The folder holding index.html, or an empty string when none is found.
QString ManualFolder();
// Where an installed program keeps its manual (whether or not it is there).
QString InstalledManualFolder();
// ManualFolder for a program in programDir, built in buildTree with the
// sources' manual in sourceManual.
QString ManualFolderFor(const QString& programDir, const QString& buildTree, const QString& sourceManual);
