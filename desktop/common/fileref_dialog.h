// FILEREF: ask for a file name to write to, with SSREF behind its browse
// button. Modal; 1 with the answer in request.result, or 2.
#pragma once
#include <QWidget>

#include "shell/ref_request.h"

int FileRef(QWidget* owner, RefRequest& request);
