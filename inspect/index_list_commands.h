// What the index-list menu commands do once their dialog has answered,
// without any window: the GUI's command handlers and the terminal front
// end call these. Every message box is owned by owner and titled
// "Tallybox for Win32".
#pragma once

#include "inspect/view_test_job.h"
#include "shell/run_services.h"

constexpr int kCmdIndexExport = 105;
constexpr int kCmdIndexEditLink = 106;
constexpr int kCmdIndexSave = 107;
constexpr int kCmdIndexLoad = 108;
constexpr int kCmdIndexCreate = 125;

// Create, first step: 1 when the creation goes on (no list, or message
// 2067 answered Yes, and the list is cleared), 0 when it ends here and the
// old list stays.
int ConfirmIndexListReplace(Window owner);
// Create, after the save set was chosen: commands off, the run record
// filled ({owner, job}), VTSTAT opened with the title 2065. The caller
// then runs CreateIndexWorker(&TheViewTestRunRecord) on a thread.
void PrepareCreateIndexRun(Window owner, ViewTestJob& job);

// Save as text, edit link and save need a list: without one, message 2069
// (MB_ICONHAND) and 0; otherwise 1. Load and create always 1.
int IndexListCommandAvailable(Window owner, int command);
// The message number of the file dialog's title for the command (2072,
// 2075, 2070, 2071 as msg numbers 72, 75, 70, 71), 0 for others.
int IndexListCommandTitle(int command);

// The file commands after the file dialog: the operation's result, shown
// as message 2038 (MB_ICONINFORMATION) for 0 and 2033 (MB_ICONHAND) for
// any failure. A failed load leaves the list as it was.
int IndexListExportCommand(Window owner, const char* path);
int IndexListSaveCommand(Window owner, const char* path);
int IndexListLoadCommand(Window owner, const char* path);
// Edit link: the chosen name becomes the linked save-set name, without a
// volume extension (a chosen MONDAY.001 links MONDAY, which the media
// layer opens as MONDAY.001).
void IndexListEditLinkCommand(const char* saveSetName);
// Drops a final ".NNN" (three digits) from the name part, in place.
void StripVolumeExtension(char* name);

// A confirmed index restore: the restore's save-set name becomes the
// list's linked name.
void LinkIndexListToSaveSet(const char* saveSetName);
