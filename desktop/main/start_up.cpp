#include "desktop/main/start_up.h"

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QMessageBox>
#include <clocale>
#include <cstdio>
#include <cstring>

#include "backup/exclusion_settings_file.h"
#include "compression/check_code.h"
#include "desktop/main/display_check.h"
#include "desktop/main/end_signals.h"
#include "desktop/main/gui_host.h"
#include "desktop/main/main_window.h"
#include "desktop/main/qt_translation.h"
#include "desktop/main/single_instance.h"
#include "desktop/main/worker_thread.h"
#include "inspect/index_list.h"
#include "platform/code_page.h"
#include "platform/path.h"
#include "platform/system.h"
#include "platform/types.h"
#include "settings/config_file.h"
#include "settings/log_file.h"
#include "shell/drive_table_check.h"
#include "shell/message_ids.h"
#include "shell/message_table.h"
#include "shell/skip_blanks.h"

namespace {

bool HasDriveLetter(const std::string& word) {
  return word.size() >= 2 && ((word[0] >= 'A' && word[0] <= 'Z') || (word[0] >= 'a' && word[0] <= 'z')) &&
         word[1] == ':';
}

std::string AbsoluteHostPath(const std::string& word) {
  if (!word.empty() && word[0] == '/') return word;
  char cwd[4096];
  if (getcwd(cwd, sizeof cwd) == nullptr) return word;
  return std::string(cwd) + "/" + word;
}

// A drive path typed on the command line: every piece between backslashes
// converts exactly (a backslash is the same byte in both code pages).
bool ExactAnsiPath(const std::string& utf8, std::string* ansi) {
  ansi->clear();
  size_t start = 0;
  for (;;) {
    const size_t end = utf8.find('\\', start);
    std::string piece;
    if (!HostToAnsi(utf8.substr(start, end == std::string::npos ? end : end - start), &piece)) return false;
    *ansi += piece;
    if (end == std::string::npos) return true;
    *ansi += '\\';
    start = end + 1;
  }
}

void SayWhenSettingsAreNotSaved(Window owner) {
  const std::string folder = SettingsFolderHost();
  if (SettingsFolderWritable(folder)) return;
  char text[1024];
  std::snprintf(text, sizeof text, msg(kMsgSettingsNotSaved), Utf8ToAnsiLossy(folder).c_str());
  msgbox(owner, text, kBoxTitle, MB_ICONEXCLAMATION);
}

void BringToFront(MainWindow& window) {
  window.showNormal();
  window.raise();
  window.activateWindow();
}

}  // namespace

bool ProcedureArgument(const std::string& word, char* out, std::string* why) {
  std::string ansi;
  if (HasDriveLetter(word)) {
    if (!ExactAnsiPath(word, &ansi)) {
      *why = "the name cannot be written in the code page";
      return false;
    }
  } else {
    char windows[kMaxPath];
    const std::string host = AbsoluteHostPath(word);
    if (!HostToAnsi(host, &ansi)) {
      *why = "the name cannot be written in the code page";
      return false;
    }
    if (!FromHostPath(host, windows, sizeof windows)) {
      *why = "no drive of the drive table holds it, or the name is too long";
      return false;
    }
    ansi = windows;
  }
  if (ansi.size() >= static_cast<size_t>(kMaxPath)) {
    *why = "the name is too long";
    return false;
  }
  std::memcpy(out, ansi.c_str(), ansi.size() + 1);
  return true;
}

bool SettingsFolderWritable(const std::string& folder) {
  // As this process may, whatever its real user: a process without the
  // right to override permissions cannot write where its user may not.
  return ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

int RunTallybox(int argc, char** argv) {
  if (argc > 2) {
    std::fprintf(stderr, "usage: %s [PROCEDURE-FILE]\n", argv[0]);
    return 2;
  }
  // Only blanks after the program's name start nothing, as no argument.
  if (argc == 2 && *SkipBlanks(argv[1]) == '\0') argc = 1;
  // Qt sees no argument of ours: a procedure file named like a Qt option
  // stays a procedure file.
  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  if (!DisplayReachable()) {
    std::fputs(NoDisplayMessage().c_str(), stderr);
    return kNoDisplayStatus;
  }
  QApplication app(qtArgc, qtArgv);
  // TERM and HUP are caught from here on; one that comes before the window
  // exists ends it as soon as it does.
  EndSignals endSignals([] {
    if (MainWindow* window = TheMainWindow()) window->EndOnSignal();
  });
  InstallQtTranslation(app);
  // The engine's "%6.2f" and "%4.1f" texts go into files.
  std::setlocale(LC_NUMERIC, "C");
  PlatformStart();

  SingleInstance instance;
  if (instance.Claim() == SingleInstance::Outcome::kOtherRunning) {
    if (argc == 2) {
      std::fprintf(stderr, "tallybox: already running; the procedure %s was not run\n", argv[1]);
      return 1;
    }
    return 0;
  }
  if (LoadMessageTable() != 0) {
    QMessageBox::critical(nullptr, QString::fromUtf8(kBoxTitle),
                          QStringLiteral("Not enough memory for string table initialization."));
    return 0;
  }
  BuildCheckCodeTable();

  GuiHost host;
  InstallRunHost(&host);
  int status = 0;
  {
    MainWindow window;
    QObject::connect(&instance, &SingleInstance::Activated, &window, [&window] { BringToFront(window); });
    QObject::connect(&window, &MainWindow::Destroyed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    window.show();
    LoadExclusionSettings(window.Handle());
    LoadSettings();
    SayWhenSettingsAreNotSaved(window.Handle());
    for (const std::string& text : RefusedDriveLineTexts()) msgbox(window.Handle(), text.c_str(), kBoxTitle, MB_ICONEXCLAMATION);
    if (argc == 2) {
      char path[kMaxPath];
      std::string why;
      if (ProcedureArgument(argv[1], path, &why)) {
        window.RunProcedureFile(path);
      } else {
        std::fprintf(stderr, "tallybox: %s: %s\n", argv[1], why.c_str());
        msgbox(window.Handle(), msg(kMsgProcedureLoadFailed), kBoxTitle, MB_ICONHAND);
      }
    }
    if (EndSignalReceived()) window.EndOnSignal();
    status = app.exec();
    window.Worker().WaitIdle();
    // Ended by TERM or HUP: as a stopped run.
    if (EndSignalReceived()) status = 1;
  }
  InstallRunHost(nullptr);
  LogFileClose();
  IndexListClear();
  FreeMessageTable();
  return status;
}
