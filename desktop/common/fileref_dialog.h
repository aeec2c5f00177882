// FILEREF: ask for a file name to write to, with SSREF behind its browse
// button. Modal; 1 with the answer in request.result, or 2.
#pragma once
#include <QWidget>
#include <string>
#include <vector>

#include "shell/ref_request.h"

int FileRef(QWidget* owner, RefRequest& request);
// FILEREF for a file to be written over no volume: while the name confirmed
// names one (NamesSaveSetVolume against each of saveSets, or an existing
// volume of any set), message 2125 names it and FILEREF opens again with
// that name typed. 1 with a name that names none, or 2.
int FileRefForOutput(QWidget* owner, RefRequest& request, const std::vector<std::string>& saveSets);
