/*
 * Routes the engine's free-function services to the installed RunHost and holds the three abort
 * flags that the status dialogs and the runs share. A service looks the host up through Host() at
 * each call, so a newly installed host takes effect from the next call, even in mid-run. The Save,
 * Load and Vt families end in the same host methods, told apart by their StatDialog argument.
 */
#include "shell/run_services.h"

#include <string>

#include "platform/code_page.h"

std::atomic<int32_t> SaveAbortRequest{0};
std::atomic<int32_t> LoadAbortRequest{0};
std::atomic<int32_t> VtAbortRequest{0};

namespace {

// Shows nothing: every service keeps its quiet default.
class QuietHost final : public RunHost {};

QuietHost quietHost;
std::atomic<RunHost*> installedHost{nullptr};

// Never gives null, so CurrentRunHost may return the quiet host. InstallRunHost returns the raw
// previous pointer instead, which is null when none was installed; passing it back restores the
// earlier state. The pointer is not owned here: a host has to outlive its installation and the
// calls still running in it.
RunHost& Host() {
  RunHost* h = installedHost.load(std::memory_order_acquire);
  return h ? *h : static_cast<RunHost&>(quietHost);
}

std::atomic<int32_t>& AbortFlag(StatDialog which) {
  switch (which) {
    case StatDialog::kSave: return SaveAbortRequest;
    case StatDialog::kLoad: return LoadAbortRequest;
    case StatDialog::kVt: break;
  }
  return VtAbortRequest;
}

void StatOpen(StatDialog which, Window owner) {
  // Cleared before the host opens the dialog: a request left from an earlier run must not stop
  // this one, and a Cancel pressed once the dialog is up must not be wiped.
  AbortFlag(which).store(0);
  Host().StatOpen(which, owner);
}

}  // namespace

int RunHost::MessageBox(Window, const char*, const char*, uint32_t style) {
  // MB_YESNO | MB_ICONQUESTION is 0x24, which has bit 0x04 set and gives IDNO; MB_ICONHAND alone
  // is 0x10 and gives IDOK.
  return (style & MB_YESNO) ? IDNO : IDOK;
}

// InfoLine is virtual, so a host that overrides only that one receives these lines too. The
// converted text is a temporary that ends with this call, so an override has to copy what it wants
// to keep.
void RunHost::InfoLineUtf8(const char* utf8) { InfoLine(Utf8ToAnsiEscaped(utf8).c_str()); }

// The request stays as SendMediaRequest (savesets/) prepared it: cancelled.
void RunHost::MediaRequest(Window, SaveSet&) {}

RunHost* InstallRunHost(RunHost* host) { return installedHost.exchange(host); }
RunHost* CurrentRunHost() { return &Host(); }

int msgbox(Window owner, const char* text, const char* title, uint32_t style) {
  return Host().MessageBox(owner, text, title, style);
}
int waiton(Window owner, const char* text) { return Host().WaitOn(owner, text); }
void waitoff() { Host().WaitOff(); }

void InfoOpen(Window owner) { Host().InfoOpen(owner); }
void InfoClose() { Host().InfoClose(); }
void InfoClear() { Host().InfoClear(); }
void InfoLine(const char* text) { Host().InfoLine(text); }
void InfoLineUtf8(const char* utf8) { Host().InfoLineUtf8(utf8); }
void InfoEnableClose(int flag) { Host().InfoEnableClose(flag); }
void InfoLogOpen() { Host().InfoLogOpen(); }
void InfoLogClose() { Host().InfoLogClose(); }
void EntryLinesBegin() { Host().EntryLinesBegin(); }
void EntryLinesEnd(const EntryRecord& entry) { Host().EntryLinesEnd(entry); }

void SaveStatOpen(Window owner) { StatOpen(StatDialog::kSave, owner); }
void SaveStatClose() { Host().StatClose(StatDialog::kSave); }
void SaveStatText(int field, const char* text) { Host().StatText(StatDialog::kSave, field, text); }
void SaveStatProgress(int32_t done, int32_t total) { Host().StatProgress(StatDialog::kSave, done, total); }
void SaveStatEnableCancel(int flag) { Host().StatEnableCancel(StatDialog::kSave, flag); }

void LoadStatOpen(Window owner) { StatOpen(StatDialog::kLoad, owner); }
void LoadStatClose() { Host().StatClose(StatDialog::kLoad); }
void LoadStatText(int field, const char* text) { Host().StatText(StatDialog::kLoad, field, text); }
void LoadStatProgress(int32_t done, int32_t total) { Host().StatProgress(StatDialog::kLoad, done, total); }
void LoadStatEnableCancel(int flag) { Host().StatEnableCancel(StatDialog::kLoad, flag); }

void VtStatOpen(Window owner) { StatOpen(StatDialog::kVt, owner); }
void VtStatClose() { Host().StatClose(StatDialog::kVt); }
void VtStatText(int field, const char* text) { Host().StatText(StatDialog::kVt, field, text); }
void VtStatProgress(int32_t done, int32_t total) { Host().StatProgress(StatDialog::kVt, done, total); }
void VtStatEnableCancel(int flag) { Host().StatEnableCancel(StatDialog::kVt, flag); }

void SendMessageToMain(Window owner, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  Host().SendToMain(owner, message, wparam, lparam);
}
void PostMessageToMain(Window owner, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  Host().PostToMain(owner, message, wparam, lparam);
}
