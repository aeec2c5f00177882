// One of the five owner-drawn picture buttons of the main window (ids 203
// to 207), drawn from its bitmaps: the normal one, the pressed one while
// held down, the disabled one while disabled. Reports mouse moves over it
// (the hint, UM_BUTTONHOVER).
#pragma once
#include <QAbstractButton>
#include <QImage>

class ToolbarButton : public QAbstractButton {
  Q_OBJECT
 public:
  ToolbarButton(int id, QWidget* parent);
  int Id() const { return id_; }
  // The bitmap the button shows now (1203 to 1217).
  int ShownBitmap() const;

 signals:
  void Hovered(int id);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  QSize sizeHint() const override;

 private:
  int id_;
  QImage normal_, pressed_, disabled_;
};
