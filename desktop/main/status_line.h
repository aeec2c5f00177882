// The status line at the bottom of the main window (control 11, 34 pixels
// high): a sunken inner box on the button face holding one line of text,
// the hint of the toolbar button under the mouse.
#pragma once
#include <QString>
#include <QWidget>

constexpr int kStatusLineId = 11;
constexpr int kStatusLineHeight = 34;

class StatusLine : public QWidget {
  Q_OBJECT
 public:
  explicit StatusLine(QWidget* parent);
  // WM_SETTEXT: keeps a copy and repaints the whole line.
  void SetText(const QString& text);
  // WM_GETTEXT.
  QString Text() const { return text_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
};
