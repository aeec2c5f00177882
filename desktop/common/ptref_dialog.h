// PTREF: pick a directory. Modal; 1 with the answer (a full path with a
// trailing backslash) in request.result, or 2.
#pragma once
#include <QWidget>

#include "shell/ref_request.h"

int PtRef(QWidget* owner, RefRequest& request);
