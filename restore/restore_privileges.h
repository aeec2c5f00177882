// The privileges a restore asks for.
#pragma once
#include "shell/run_services.h"

// Privileges of a restore: true when both were obtained (then release them
// with ReleaseRestorePrivileges); a failure is shown with message 2115.
bool AcquireRestorePrivileges(Window owner);
void ReleaseRestorePrivileges();
