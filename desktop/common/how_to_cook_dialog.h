// HOWTOCOOK, the choice for a dropped first volume: view (890), test (891)
// or index-list creation (892). Modal, centred on the desktop. Returns the
// chosen radio button's id, or -1 when cancelled.
#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class howtocook;
}

constexpr int kHowToCookView = 890;
constexpr int kHowToCookTest = 891;
constexpr int kHowToCookIndex = 892;

class HowToCookDialog : public QDialog {
  Q_OBJECT
 public:
  explicit HowToCookDialog(QWidget* owner);
  ~HowToCookDialog() override;

 protected:
  void reject() override;  // Esc and the close box: as ｷｬﾝｾﾙ

 private:
  void Run();

  const std::unique_ptr<Ui::howtocook> ui_;
};

int ShowHowToCook(QWidget* owner);
