/*
 * Gives a run its lock on a save set, or tells the user that the set is in use.
 */
#include "savesets/save_set_in_use.h"

#include <cstdio>

#include "shell/message_ids.h"

bool HoldSaveSetForRun(SaveSetLock& lock, Window owner, SaveSet& s, const char* saveSetName, SaveSetUse use) {
  if (lock.Acquire(saveSetName, use) != SaveSetLock::Result::kInUse) return true;
  // An earlier run on this SaveSet may have left both fields set.
  s.unopenedVolume = 0;
  s.unopenedAtReadStart = 0;
  char text[1024];
  std::snprintf(text, sizeof text, msg(kMsgSaveSetInUse), saveSetName);
  msgbox(owner, text, kBoxTitle, MB_ICONHAND);
  return false;
}
