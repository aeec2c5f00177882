// What the dialog tests share: a temporary TALLYBOX_HOME and drive folders,
// a run host that shows boxes and wait notes with the real windows (as the
// GUI host does on its own thread), and acting on the next modal window.
#pragma once
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "desktop/common/message_box_dialog.h"
#include "desktop/common/ref_dialog_answers.h"
#include "desktop/common/wait_note_dialog.h"
#include "platform/code_page.h"
#include "platform/drives.h"
#include "platform/path.h"
#include "shell/run_services.h"

class WindowHost : public RunHost {
 public:
  WindowHost() { previous_ = InstallRunHost(this); }
  ~WindowHost() override { InstallRunHost(previous_); }
  int MessageBox(Window owner, const char* text, const char* title, uint32_t style) override {
    return ShowMessageBox(static_cast<QWidget*>(owner), text, title, style);
  }
  int WaitOn(Window owner, const char* text) override {
    return WaitNoteOn(static_cast<QWidget*>(owner), text);
  }
  void WaitOff() override { WaitNoteOff(); }

 private:
  RunHost* previous_ = nullptr;
};

// A temporary root: TALLYBOX_HOME is <root>/home; Folder() makes host
// folders below the root.
class TempRoot {
 public:
  TempRoot() {
    qputenv("TALLYBOX_HOME", (dir_.path() + "/home").toUtf8());
    QDir(dir_.path()).mkpath("home");
    SetCodePage(932);
    ResetCurrentDirectories();
  }
  ~TempRoot() {
    SetDriveTable({});
    ResetCurrentDirectories();
  }
  std::string Folder(const QString& relative) const {
    QDir(dir_.path()).mkpath(relative);
    return (dir_.path() + "/" + relative).toStdString();
  }
  QString Path(const QString& relative) const { return dir_.path() + "/" + relative; }

 private:
  QTemporaryDir dir_;
};

// Runs act on the modal window that opens next (polling until one is up),
// then returns; tests call it before the call that blocks in exec().
inline void OnNextModal(std::function<void(QWidget*)> act, QWidget* notThis = nullptr) {
  auto* timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, act, notThis] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == notThis || !modal->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    act(modal);
  });
  timer->start();
}

inline QString Utf8(const char* text) { return QString::fromUtf8(text); }
inline QString AnsiAsQt(const char* ansi) { return QString::fromStdString(AnsiToUtf8Lossy(ansi)); }
