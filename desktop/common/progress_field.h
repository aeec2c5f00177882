// The progress field of a status dialog: a sunken read-only field that
// never takes the focus, used as the canvas of DrawProgress.
#pragma once
#include <QFrame>
#include <QString>

class ProgressField : public QFrame {
  Q_OBJECT
 public:
  explicit ProgressField(QWidget* parent = nullptr);
  // The drawn bar: its right edge in the field's contents rectangle
  // (-1: nothing drawn) and its text.
  int BarRight() const { return barRight_; }
  QString BarText() const { return barText_; }
  void SetBar(int right, const QString& text);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int barRight_ = -1;
  QString barText_;
};

// Redraws the bar when its right edge moved since the last bar drawn in
// any of the three dialogs: filled in the colour (0x80, 0xFF, 0xFF) from
// the left edge, the percentage centred over the whole field.
void DrawProgress(ProgressField* field, int32_t total, int32_t done);
