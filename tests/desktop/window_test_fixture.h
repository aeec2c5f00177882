// What the window tests share. A temporary settings folder, either bare
// (TempRoot: for a dialog on its own) or with a drive table, the engine
// started as the application starts it and the GUI host installed
// (Environment); a run host that shows boxes and wait notes with the real
// windows on the test's thread (WindowHost); acting on the next modal
// window (OnNextModal, RunDialog) or answering every modal window as it
// opens, by its template name (ModalDriver), so that no test ever waits
// for a person; clicks by control id as a user makes them; TLBX32.INI read
// back; tlbx for making fixtures.
#pragma once
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QtTest>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "compression/check_code.h"
#include "desktop/common/control_id.h"
#include "desktop/common/dialog_template.h"
#include "desktop/common/info_window.h"
#include "desktop/common/message_box_dialog.h"
#include "desktop/common/ref_dialog_answers.h"
#include "desktop/common/wait_note_dialog.h"
#include "desktop/main/gui_host.h"
#include "platform/code_page.h"
#include "platform/drives.h"
#include "platform/path.h"
#include "platform/profile.h"
#include "platform/system.h"
#include "settings/config_file.h"
#include "settings/settings.h"
#include "shell/message_ids.h"
#include "shell/message_table.h"
#include "shell/run_services.h"

// The control with the id inside dialog, or null: tests drive dialogs by
// the ids their controls' object names carry.
template <class T = QWidget>
T* Control(QWidget* dialog, int id) {
  return qobject_cast<T*>(FindControl(dialog, id));
}

// A temporary root: TALLYBOX_HOME is <root>/home, the code page 932, no
// current directories; Folder() makes host folders below the root. The
// drive table is emptied when it goes.
class TempRoot {
 public:
  TempRoot() {
    QVERIFY(dir_.isValid());
    qputenv("TALLYBOX_HOME", Home().toUtf8());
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
  QString Root() const { return dir_.path(); }
  QString Home() const { return dir_.path() + QStringLiteral("/home"); }

 private:
  QTemporaryDir dir_;
};

// A temporary TALLYBOX_HOME whose TLBX32.INI holds the given [Drives]
// lines ("{root}" stands for the temporary folder), the platform started
// on it, the message table loaded and the GUI host installed.
class Environment : public TempRoot {
 public:
  explicit Environment(const std::vector<std::string>& driveLines = {}) {
    QFile ini(Home() + QStringLiteral("/TLBX32.INI"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[Drives]\r\n");
    for (const std::string& line : driveLines) {
      QString text = QString::fromStdString(line);
      text.replace(QStringLiteral("{root}"), Root());
      ini.write((text + QStringLiteral("\r\n")).toUtf8());
    }
    ini.close();
    PlatformStart();
    ResetCurrentDirectories();
    ResetSettings();
    LoadMessageTable();
    BuildCheckCodeTable();
    MessageBoxAnswers::Clear();
    previous_ = InstallRunHost(&host_);
  }
  ~Environment() { InstallRunHost(previous_); }

  GuiHost& Host() { return host_; }

 private:
  GuiHost host_;
  RunHost* previous_ = nullptr;
};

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

// Opens a dialog with open(), acting on it with act (then Esc if still open).
inline int RunDialog(std::function<int()> open, std::function<void(QWidget*)> act) {
  OnNextModal([act](QWidget* d) {
    act(d);
    if (d->isVisible()) static_cast<QDialog*>(d)->reject();
  });
  return open();
}

// Answers modal dialogs as they open: a handler by the dialog's object
// name (its template name), else Esc. Records the names seen.
class ModalDriver {
 public:
  using Handler = std::function<void(QWidget* dialog)>;
  ModalDriver() {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
    timer_.start();
  }
  void On(const QString& name, Handler handler) { handlers_[name] = std::move(handler); }
  const QStringList& Seen() const { return seen_; }
  // Answers nothing more (a later driver takes over).
  void Stop() { timer_.stop(); }

 private:
  void Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible() || modal == handled_.data()) return;
    handled_ = modal;
    const QString name = modal->objectName();
    seen_ << name;
    auto it = handlers_.find(name);
    if (it != handlers_.end()) {
      it->second(modal);
    } else {
      QMetaObject::invokeMethod(modal, "reject", Qt::QueuedConnection);
    }
  }

  QTimer timer_;
  std::map<QString, Handler> handlers_;
  QStringList seen_;
  QPointer<QWidget> handled_;
};

// A click by control id as a user makes it: on a push button's middle, or
// on the indicator of a check box or radio button (a click far right of a
// check box's text does not toggle it).
inline void ClickId(QWidget* dialog, int id) {
  QAbstractButton* button = Control<QAbstractButton>(dialog, id);
  QVERIFY2(button != nullptr, qPrintable(dialog->objectName() + QString(" has no control %1").arg(id)));
  const bool indicator = qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button);
  QTest::mouseClick(button, Qt::LeftButton, {}, indicator ? QPoint(6, button->height() / 2) : button->rect().center());
}

// A key of TLBX32.INI as written, or "<none>".
inline std::string IniValue(const char* section, const char* key) {
  char ini[260];
  if (!ConfigFilePath(ini)) return "<no path>";
  char value[300];
  GetPrivateProfileString(section, key, "<none>", value, sizeof value, ini);
  return value;
}

// Runs tlbx with the environment's settings folder; its exit status.
inline int Tlbx(const Environment& env, const QStringList& args, QString* output = nullptr) {
  QProcess p;
  QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
  e.insert(QStringLiteral("TALLYBOX_HOME"), env.Home());
  p.setProcessEnvironment(e);
  p.start(QString::fromLocal8Bit(qgetenv("TLBX_BINARY")), QStringList{QStringLiteral("--batch")} + args);
  if (!p.waitForFinished(120000)) return -1;
  if (output) *output = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
  return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// A file of n bytes that do not compress.
inline void WriteRandomFile(const QString& path, int n, uint32_t seed) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  QByteArray data(n, '\0');
  for (int i = 0; i < n; ++i) {
    seed = seed * 1103515245u + 12345u;
    data[i] = static_cast<char>(seed >> 24);
  }
  f.write(data);
}

// Every line of the information window, or nothing when it is closed.
inline QStringList InfoLines() {
  QStringList lines;
  if (InfoWindow* w = CurrentInfoWindow()) {
    for (int i = 0; i < w->LineCount(); ++i) lines << QString::fromStdString(AnsiToUtf8Lossy(w->Line(i)));
  }
  return lines;
}

// The text of message n as the windows show it.
inline QString MsgText(int n) { return QString::fromStdString(AnsiToUtf8Lossy(msg(n))); }
inline QString MsgText(MessageId id) { return QString::fromStdString(AnsiToUtf8Lossy(msg(id))); }

inline QString Utf8(const char* text) { return QString::fromUtf8(text); }
inline QString AnsiAsQt(const char* ansi) { return QString::fromStdString(AnsiToUtf8Lossy(ansi)); }
