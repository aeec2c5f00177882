// The run services: the only way the engine reaches the user. Declared
// once, without any window system, as free functions; each forwards to the
// installed RunHost (GUI, terminal or test host). Callable from the worker
// thread; services that "send" block until the host has handled them.
#pragma once
#include <atomic>
#include <cstdint>

struct SaveSet;

// A file entry's record, for hosts that give entries as records rather
// than as their lines: what a run did with the entry.
enum class EntryResult { kOk, kSkipped, kFailed, kMismatch };
struct EntryRecord {
  const char* name;     // ANSI, as stored
  uint32_t size;        // as a file
  uint32_t stored;      // its data in the save set
  uint16_t method;      // 0 stored, 1 LZSS, 2 dictionary
  uint64_t lastWrite;   // FILETIME
  EntryResult result;
  int message;          // the id of the line that says the result, 0 for none
};

// Stands for a window handle; the engine only passes it through.
using Window = void*;

// Message box styles and answers.
constexpr uint32_t MB_OK = 0x00;
constexpr uint32_t MB_YESNO = 0x04;
constexpr uint32_t MB_ICONHAND = 0x10;
constexpr uint32_t MB_ICONQUESTION = 0x20;
constexpr uint32_t MB_ICONEXCLAMATION = 0x30;
constexpr uint32_t MB_ICONINFORMATION = 0x40;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

constexpr const char* kBoxTitle = "Tallybox for Win32";

// Private window messages (WM_USER = 0x400 plus the offset).
enum PrivateMessage : uint32_t {
  UM_BUTTONHOVER = 0x400 + 300,
  UM_INFOLINE = 0x400 + 400,
  UM_CLOSEINFO = 0x400 + 401,
  UM_LOGOPEN = 0x400 + 402,
  UM_LOGCLOSE = 0x400 + 403,
  UM_SAVEBACKLOG = 0x400 + 404,
  UM_BACKUPEND = 0x400 + 500,
  UM_SETFIELD = 0x400 + 501,
  UM_MEDIAREQUEST = 0x400 + 502,
  UM_PROGRESS = 0x400 + 503,
  UM_RESTOREEND = 0x400 + 504,
  UM_INSPECTEND = 0x400 + 505,
  UM_ENABLECOMMANDS = 0x400 + 600,
  UM_RUNPROCEDURE = 0x400 + 700,
  UM_PROCEDUREEND = 0x400 + 701,
  UM_QUIT = 0x400 + 702,
  UM_DROPVIEW = 0x400 + 710,
  UM_DROPTEST = 0x400 + 713,
  UM_DROPINDEX = 0x400 + 716,
  UM_MESSAGEBOX = 0x400 + 730,
  UM_ENABLECLOSE = 0x400 + 1000,
  UM_ENABLECANCEL = 0x400 + 1001,
};

// The three status dialogs.
enum class StatDialog { kSave, kLoad, kVt };

// What a host provides. Texts are in the ANSI code page. Every service has
// a quiet default: nothing is shown, a question is answered as Esc would
// answer it (IDNO, or IDOK for a single button) and a media request is
// cancelled; a host overrides what it shows.
class RunHost {
 public:
  virtual ~RunHost() = default;
  // IDOK, IDYES or IDNO.
  virtual int MessageBox(Window owner, const char* text, const char* title, uint32_t style);
  virtual int WaitOn(Window owner, const char* text) { return 0; }  // 0, or -1
  virtual void WaitOff() {}

  virtual void InfoOpen(Window owner) {}
  virtual void InfoClose() {}
  virtual void InfoClear() {}
  virtual void InfoLine(const char* text) {}  // the window and the open log file
  // A line in UTF-8 that names a host file by its host name, which the code
  // page may not hold: shown as it is; the log file gets it in the code page
  // with what that cannot hold as "\uXXXX". The default passes that escaped
  // text to InfoLine.
  virtual void InfoLineUtf8(const char* utf8);
  virtual void InfoEnableClose(int flag) {}
  virtual void InfoLogOpen() {}
  virtual void InfoLogClose() {}
  // The lines of one file entry follow, up to EntryLinesEnd with the
  // entry's record.
  virtual void EntryLinesBegin() {}
  virtual void EntryLinesEnd(const EntryRecord& entry) {}

  virtual void StatOpen(StatDialog which, Window owner) {}
  virtual void StatClose(StatDialog which) {}
  virtual void StatText(StatDialog which, int field, const char* text) {}
  virtual void StatProgress(StatDialog which, int32_t done, int32_t total) {}
  virtual void StatEnableCancel(StatDialog which, int flag) {}

  // UM_MEDIAREQUEST: runs the media dialog on the record; the answer is in
  // s.status (and, when accepted, s.directory, s.remaining, s.fileName).
  // Hosts drive the dialog logic of savesets/media_dialog.h; the request
  // is sent by SendMediaRequest (savesets/media_request.h).
  virtual void MediaRequest(Window owner, SaveSet& s);

  // The other private messages a run sends or posts to the main window
  // (UM_ENABLECOMMANDS, UM_CLOSEINFO, the end messages).
  virtual void SendToMain(Window owner, uint32_t message, uintptr_t wparam, intptr_t lparam) {}
  virtual void PostToMain(Window owner, uint32_t message, uintptr_t wparam, intptr_t lparam) {}
};

// Installs the host every service forwards to (null: a quiet host that
// shows nothing, answers a Yes/No box with IDNO and any other box with
// IDOK, and cancels media requests). Returns the previous one.
RunHost* InstallRunHost(RunHost* host);
RunHost* CurrentRunHost();

// The message table: text of string resource 2000 + n; n outside 0..149
// gives the empty text of entry 0.
const char* msg(int n);

int msgbox(Window owner, const char* text, const char* title, uint32_t style);
int waiton(Window owner, const char* text);
void waitoff();

void InfoOpen(Window owner);
void InfoClose();
void InfoClear();
void InfoLine(const char* text);
void InfoLineUtf8(const char* utf8);
void InfoEnableClose(int flag);
void InfoLogOpen();
void InfoLogClose();
void EntryLinesBegin();
void EntryLinesEnd(const EntryRecord& entry);

void SaveStatOpen(Window owner);
void SaveStatClose();
void SaveStatText(int field, const char* text);
void SaveStatProgress(int32_t done, int32_t total);
void SaveStatEnableCancel(int flag);
void LoadStatOpen(Window owner);
void LoadStatClose();
void LoadStatText(int field, const char* text);
void LoadStatProgress(int32_t done, int32_t total);
void LoadStatEnableCancel(int flag);
void VtStatOpen(Window owner);
void VtStatClose();
void VtStatText(int field, const char* text);
void VtStatProgress(int32_t done, int32_t total);
void VtStatEnableCancel(int flag);

void SendMessageToMain(Window owner, uint32_t message, uintptr_t wparam = 0, intptr_t lparam = 0);
void PostMessageToMain(Window owner, uint32_t message, uintptr_t wparam = 0, intptr_t lparam = 0);

// Set to 1 by a status dialog's Cancel button; the *StatOpen services set
// their flag to 0 before the host opens the dialog.
extern std::atomic<int32_t> SaveAbortRequest;
extern std::atomic<int32_t> LoadAbortRequest;
extern std::atomic<int32_t> VtAbortRequest;
