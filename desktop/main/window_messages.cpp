/*
 * Turns a message number and two integer parameters into a call on the information window or a
 * status dialog. Both functions look up the target first and return 0 without acting when there is
 * none. Pointers travel in lparam and are cast back by message number, so the sender must pass the
 * matching type and keep the object alive during the call.
 */
#include "desktop/main/window_messages.h"

#include <vector>

#include "desktop/common/info_window.h"
#include "desktop/common/status_dialog.h"
#include "settings/log_file.h"

intptr_t InfoWindowMessage(uint32_t message, uintptr_t wparam, intptr_t lparam) {
  InfoWindow* window = CurrentInfoWindow();
  if (window == nullptr) return 0;
  switch (message) {
    case UM_INFOLINE:
      if (wparam == 0) {
        window->AddLine(reinterpret_cast<const char*>(lparam));
      } else {
        // Any non-zero wparam selects this reading, so a plain text must come with 0.
        window->AddLines(*reinterpret_cast<const std::vector<std::string>*>(lparam));
      }
      return 0;
    case UM_LOGOPEN:
      // A repeated open leaves the log that is already open alone.
      if (!LogFileIsOpen()) LogFileOpen();
      return 0;
    case UM_LOGCLOSE:
      if (LogFileIsOpen()) LogFileClose();
      return 0;
    case UM_SAVEBACKLOG:
      window->SaveBackLog();
      return 0;
    case UM_ENABLECLOSE:
      window->EnableClose(wparam != 0);
      return 0;
    default:
      return 0;
  }
}

intptr_t StatusDialogMessage(StatDialog which, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  StatusDialog* dialog = StatusDialogFor(which);
  if (dialog == nullptr) return 0;
  switch (message) {
    case UM_SETFIELD:
      dialog->SetField(static_cast<int>(wparam), reinterpret_cast<const char*>(lparam));
      return 0;
    case UM_PROGRESS: {
      const auto* pair = reinterpret_cast<const ProgressPair*>(lparam);
      dialog->Progress(pair->done, pair->total);
      return 0;
    }
    case UM_ENABLECANCEL:
      dialog->EnableCancel(wparam != 0);
      return 0;
    default:
      return 0;
  }
}
