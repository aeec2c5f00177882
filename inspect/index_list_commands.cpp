/*
 * Carries out the index-list commands and turns their results into message boxes. Creation runs in
 * order: the replace question clears an old list, then the preparation fills the shared run record
 * and opens the progress display. Export, save and load share one reporter, which shows the
 * outcome and passes the result code through.
 */
#include "inspect/index_list_commands.h"

#include <cstdio>
#include <cstring>

#include "platform/code_page.h"

#include "inspect/index_list.h"
#include "shell/message_ids.h"
#include "shell/stat_fields.h"

int ConfirmIndexListReplace(Window owner) {
  if (!IndexListExists()) return 1;
  if (msgbox(owner, msg(kMsgAskReplaceIndex), kBoxTitle, MB_YESNO | MB_ICONQUESTION) != IDYES) return 0;
  IndexListClear();
  return 1;
}

void PrepareCreateIndexRun(Window owner, ViewTestJob& job) {
  // The commands stay off until CreateIndexWorker sends the same message with 1, so the worker has
  // to run after this.
  SendMessageToMain(owner, UM_ENABLECOMMANDS, 0);
  TheViewTestRunRecord.owner = owner;
  TheViewTestRunRecord.job = &job;
  TheViewTestRunRecord.mismatches = 0;
  VtStatOpen(owner);
  VtStatText(kVtStatTitle, msg(kMsgTitleIndexCreate));
}

int IndexListCommandAvailable(Window owner, int command) {
  const bool needsList =
      command == kCmdIndexExport || command == kCmdIndexEditLink || command == kCmdIndexSave;
  if (needsList && !IndexListExists()) {
    msgbox(owner, msg(kMsgNoIndexList), kBoxTitle, MB_ICONHAND);
    return 0;
  }
  return 1;
}

int IndexListCommandTitle(int command) {
  switch (command) {
    case kCmdIndexExport: return 72;
    case kCmdIndexEditLink: return 75;
    case kCmdIndexSave: return 70;
    case kCmdIndexLoad: return 71;
    default: return 0;
  }
}

namespace {

int Report(Window owner, int result) {
  if (result == 0)
    msgbox(owner, msg(kMsgRunDone), kBoxTitle, MB_ICONINFORMATION);
  else
    msgbox(owner, msg(kMsgDataWriteFailed), kBoxTitle, MB_ICONHAND);
  return result;
}

void SetLinkedName(const char* saveSetName) {
  std::snprintf(TheIndexList.header.linkedSaveSetName, kMaxPath, "%s", saveSetName);
}

}  // namespace

int IndexListExportCommand(Window owner, const char* path) {
  return Report(owner, IndexListExportText(path));
}

int IndexListSaveCommand(Window owner, const char* path) {
  return Report(owner, IndexListSave(path));
}

int IndexListLoadCommand(Window owner, const char* path) {
  return Report(owner, IndexListLoad(path));
}

void IndexListEditLinkCommand(const char* saveSetName) {
  char name[kMaxPath];
  // Works on a copy because the extension is cut in place; a name over 259 bytes is shortened
  // before the cut.
  std::snprintf(name, sizeof name, "%s", saveSetName);
  StripVolumeExtension(name);
  SetLinkedName(name);
}

void StripVolumeExtension(char* name) {
  const char* slash = FindLastChar(name, '\\');
  // Only the part after the last backslash is searched, so a dot in a folder name does not count:
  // C:\A.001\SET stays as it is. Going through the offset turns the const result into a writable
  // pointer.
  char* base = slash ? name + (slash - name) + 1 : name;
  const char* dot = FindLastChar(base, '.');
  if (dot == nullptr) return;
  char* at = base + (dot - base);
  // Four characters are the dot and three digits, so SET.001 becomes SET while SET.01 and SET.0001
  // stay. The check also guarantees that the loop reads existing characters.
  if (std::strlen(at) != 4) return;
  for (int i = 1; i <= 3; ++i) {
    if (at[i] < '0' || at[i] > '9') return;
  }
  *at = '\0';
}

void LinkIndexListToSaveSet(const char* saveSetName) { SetLinkedName(saveSetName); }
