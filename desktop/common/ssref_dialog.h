// SSREF: pick an existing file matching the request's mask. Modal; 1 with
// the answer in request.result, or 2.
#pragma once
#include <QWidget>

#include "shell/ref_request.h"

int SsRef(QWidget* owner, RefRequest& request);
