/*
 * Obtains the two privileges as a pair or not at all, so only a true result obliges the caller to
 * release them; on Windows 95 it returns false without a message.
 */
#include "restore/restore_privileges.h"

#include "platform/privileges.h"
#include "platform/system.h"
#include "shell/message_ids.h"
#include "shell/run_services.h"

bool AcquireRestorePrivileges(Window owner) {
  if (IsWindows95()) return false;
  bool obtained = EnablePrivilege("SeRestorePrivilege") == 0;
  if (obtained) {
    obtained = EnablePrivilege("SeBackupPrivilege") == 0;
    // A caller told false releases nothing, so the first is given back here.
    if (!obtained) DisablePrivilege("SeRestorePrivilege");
  }
  if (!obtained) msgbox(owner, msg(kMsgNoRestorePrivilege), kBoxTitle, MB_ICONEXCLAMATION);
  return obtained;
}

void ReleaseRestorePrivileges() {
  DisablePrivilege("SeBackupPrivilege");
  DisablePrivilege("SeRestorePrivilege");
}
