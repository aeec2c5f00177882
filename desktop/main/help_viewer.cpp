#include "desktop/main/help_viewer.h"

#include <QProcess>

void ShowInViewer(const QString& file, QObject* context, std::function<void()> failed) {
  // Without a parent: xdg-open may wait for a viewer it runs, and a
  // QProcess that goes kills its child, so neither the window nor the
  // application ending takes the viewer along. It goes when xdg-open ends.
  auto* process = new QProcess;
  process->setProgram(QStringLiteral("xdg-open"));
  process->setArguments({file});
  process->setStandardInputFile(QProcess::nullDevice());
  process->setStandardOutputFile(QProcess::nullDevice());
  process->setStandardErrorFile(QProcess::nullDevice());
  QObject::connect(process, &QProcess::errorOccurred, context, [process, failed](QProcess::ProcessError error) {
    if (error != QProcess::FailedToStart) return;
    failed();
    process->deleteLater();
  });
  QObject::connect(process, &QProcess::finished, context, [failed](int code, QProcess::ExitStatus status) {
    if (status != QProcess::NormalExit || code != 0) failed();
  });
  QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
  process->start();
}
