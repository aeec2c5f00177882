// Shared pieces of the window tests: a temporary settings folder with a
// drive table, the engine started as the application starts it, the GUI
// host installed, a driver that answers modal dialogs as they open (so no
// test ever hangs on one), and tlbx for making fixtures.
#pragma once
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QtTest>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "compression/check_code.h"
#include "desktop/common/info_window.h"
#include "desktop/common/message_box_dialog.h"
#include "desktop/common/ref_dialog_answers.h"
#include "desktop/main/gui_host.h"
#include "platform/code_page.h"
#include "platform/path.h"
#include "platform/system.h"
#include "settings/settings.h"
#include "shell/message_ids.h"
#include "shell/message_table.h"
#include "shell/run_services.h"

namespace ui_test {

// A temporary TALLYBOX_HOME whose TLBX32.INI holds the given [Drives]
// lines ("{root}" stands for the temporary folder), the platform started
// on it, the message table loaded and the GUI host installed.
class Environment {
 public:
  explicit Environment(const std::vector<std::string>& driveLines = {}) {
    QVERIFY(dir_.isValid());
    home_ = dir_.path() + QStringLiteral("/home");
    QDir().mkpath(home_);
    qputenv("TALLYBOX_HOME", home_.toLocal8Bit());
    QFile ini(home_ + QStringLiteral("/TLBX32.INI"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[Drives]\r\n");
    for (const std::string& line : driveLines) {
      QString text = QString::fromStdString(line);
      text.replace(QStringLiteral("{root}"), dir_.path());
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

  QString Root() const { return dir_.path(); }
  QString Home() const { return home_; }
  GuiHost& Host() { return host_; }

 private:
  QTemporaryDir dir_;
  QString home_;
  GuiHost host_;
  RunHost* previous_ = nullptr;
};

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

}  // namespace ui_test
