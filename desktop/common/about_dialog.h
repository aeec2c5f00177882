// The About box (command 116): icon ABOUTICON, the product line, the
// version (string resource 1 in control 700) and the button 了解 (1).
// Modal, owned by the main window; ends with 0.
#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class about;
}

class AboutDialog : public QDialog {
  Q_OBJECT
 public:
  explicit AboutDialog(QWidget* owner);
  ~AboutDialog() override;

 private:
  const std::unique_ptr<Ui::about> ui_;
};

int ShowAboutBox(QWidget* owner);
