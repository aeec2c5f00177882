// The stop question every run asks when its status dialog's Cancel button
// has raised the dialog's AbortRequest flag.
#pragma once

#include "platform/types.h"
#include "shell/run_services.h"

// With the dialog's flag clear: false at once (one flag test). Otherwise
// message `question` as a Yes/No box: Yes gives true (the run stops); No
// clears the flag, enables the dialog's Cancel button again and gives
// false.
bool UserStops(StatDialog which, Window owner, int question);
