#include "desktop/common/info_window.h"

#include <QAbstractListModel>
#include <QCloseEvent>
#include <QFont>
#include <QFontMetrics>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <deque>

#include "desktop/common/dialog_template.h"
#include "desktop/common/fileref_dialog.h"
#include "savesets/save_set.h"
#include "desktop/common/message_box_dialog.h"
#include "desktop/common/window_location.h"
#include "platform/code_page.h"
#include "platform/file.h"
#include "settings/log_file.h"
#include "shell/current_directory.h"
#include "shell/run_services.h"
#include "ui_info_window.h"

namespace {

constexpr int kLineCap = 5000;  // more than this many and the oldest goes

QPointer<InfoWindow> window;

}  // namespace

// The lines as the engine's bytes; shown converted, row by row as painted.
class InfoLineModel : public QAbstractListModel {
 public:
  explicit InfoLineModel(QSize rowSize) : rowSize_(rowSize) {}

  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : static_cast<int>(lines_.size());
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    if (role == Qt::DisplayRole) return Shown(index.row());
    if (role == Qt::SizeHintRole) return rowSize_;
    return {};
  }

  Qt::ItemFlags flags(const QModelIndex& index) const override {
    return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
  }

  void Append(const std::vector<std::string>& batch) {
    if (batch.empty()) return;
    const size_t n = lines_.size();
    const size_t k = batch.size();
    const size_t cap = kLineCap + 1;
    // As one line at a time would leave it: the last cap lines of all.
    const size_t dropOld = n + k > cap ? std::min(n, n + k - cap) : 0;
    const size_t skipNew = k > cap ? k - cap : 0;
    if (dropOld > 0) {
      beginRemoveRows(QModelIndex(), 0, static_cast<int>(dropOld) - 1);
      lines_.erase(lines_.begin(), lines_.begin() + static_cast<std::ptrdiff_t>(dropOld));
      endRemoveRows();
    }
    const int first = static_cast<int>(lines_.size());
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(k - skipNew) - 1);
    for (size_t i = skipNew; i < k; ++i) {
      const std::string& line = batch[i];
      if (!line.empty() && line[0] == '\0') {
        const std::string utf8 = line.substr(1);
        lines_.push_back(Row{Utf8ToAnsiEscaped(utf8), utf8});
      } else {
        lines_.push_back(Row{line, {}});
      }
    }
    endInsertRows();
  }

  void Clear() {
    beginResetModel();
    lines_.clear();
    endResetModel();
  }

  const std::string& Line(int i) const { return lines_[static_cast<size_t>(i)].ansi; }
  QString Shown(int i) const {
    const Row& row = lines_[static_cast<size_t>(i)];
    return row.utf8.empty() ? FromAnsi(row.ansi) : QString::fromUtf8(row.utf8.data(), static_cast<qsizetype>(row.utf8.size()));
  }

 private:
  // utf8: the line's own text when it names a host file by its host name.
  struct Row {
    std::string ansi;
    std::string utf8;
  };
  std::deque<Row> lines_;
  QSize rowSize_;
};

InfoWindow::InfoWindow(QWidget* owner) : QDialog(owner), ui_(std::make_unique<Ui::view>()) {
  ui_->setupUi(this);
  ApplyDialogUnits(this);
  setModal(false);
  // A caption without a system menu: Close is the only way to close it.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  list_ = ui_->id_651;
  // The view's columns are padded with blanks: a fixed pitch keeps them
  // under each other, a double-byte character as wide as two others.
  QFont lines(QStringLiteral("Noto Sans Mono CJK JP"), list_->font().pointSize());
  lines.setStyleHint(QFont::Monospace);
  lines.setFixedPitch(true);
  list_->setFont(lines);
  const QFontMetrics fm(list_->font());
  model_ = std::make_unique<InfoLineModel>(QSize(520 * fm.averageCharWidth(), fm.height()));
  list_->setUniformItemSizes(true);
  list_->setSelectionMode(QAbstractItemView::NoSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  list_->setModel(model_.get());
  // The user moving the vertical scroll bar (not the code) starts
  // back-scroll mode.
  connect(list_->verticalScrollBar(), &QScrollBar::actionTriggered, this,
          [this](int) { EnterBackScroll(); });
  // 1 Close, 2 the end of back-scroll mode.
  connect(ui_->id_1, &QPushButton::clicked, this, [] { InfoWindowClose(); });
  connect(ui_->id_2, &QPushButton::clicked, this, &InfoWindow::EndBackScroll);
  ui_->id_1->setEnabled(false);
  ui_->id_2->setEnabled(false);
  LoadLocation(this, kBackLogLocation);
}

InfoWindow::~InfoWindow() {
  list_->setModel(nullptr);
  if (closing_) return;
  Closing();
}

void InfoWindow::Closing() {
  if (closing_) return;
  closing_ = true;
  SaveLocation(this, kBackLogLocation);
  // While a run is going (Close disabled) the log is the run's: it gets
  // every line up to the run's end, whatever happens to the window.
  if (ui_->id_1->isEnabled()) LogFileClose();
}

void InfoWindow::AddLine(const char* text) { AddLines({text ? text : ""}); }

void InfoWindow::AddLines(const std::vector<std::string>& lines) {
  model_->Append(lines);
  if (backScroll_ || scrollPending_) return;
  // Scrolling lays the list out again: once for all lines added before the
  // window next gets to its events, not once per line.
  scrollPending_ = true;
  QMetaObject::invokeMethod(this, [this] {
    scrollPending_ = false;
    if (!backScroll_) ScrollToEnd();
  }, Qt::QueuedConnection);
}

void InfoWindow::Clear() { model_->Clear(); }

void InfoWindow::EnableClose(bool enabled) {
  ui_->id_1->setEnabled(enabled);
}

int InfoWindow::LineCount() const { return model_->rowCount(); }

const std::string& InfoWindow::Line(int index) const { return model_->Line(index); }

QString InfoWindow::Shown(int index) const { return model_->Shown(index); }

std::string InfoWindow::Utf8Line(const char* utf8) { return std::string(1, '\0') + (utf8 ? utf8 : ""); }

void InfoWindow::ScrollToEnd() { list_->scrollToBottom(); }

void InfoWindow::EnterBackScroll() {
  if (backScroll_) return;
  ui_->id_2->setEnabled(true);
  setWindowTitle(Msg(kMsgTitleInfoScrolling));
  backScroll_ = true;
}

void InfoWindow::EndBackScroll() {
  ScrollToEnd();
  setWindowTitle(Msg(kMsgTitleInfo));
  ui_->id_2->setEnabled(false);
  backScroll_ = false;
}

void InfoWindow::SaveBackLog() {
  SaveCurrentDirectory();
  char result[kMaxPath] = "";
  RefRequest request;
  request.mode = 0;
  request.mask = "*.*";
  request.result = result;
  request.title = msg(kMsgTitleBacklogSave);
  // Never over a volume: of the sets the runs use, or any set's.
  std::vector<std::string> saveSets;
  for (const SaveSet* s : {&BackupSaveSet, &RestoreSaveSet, &InspectSaveSet}) {
    if (s->baseName[0] != '\0') saveSets.push_back(std::string(s->directory) + s->baseName);
  }
  if (FileRefForOutput(this, request, saveSets) == kRefConfirmed) {
    bool saved = false;
    FileHandle f = FileOpen(result, GENERIC_WRITE, 0, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL);
    if (IsOpenFile(f)) {
      saved = true;
      for (int i = 0; i < LineCount() && saved; ++i) {
        std::string line = Line(i) + "\r\n";
        const int32_t n = static_cast<int32_t>(line.size());
        saved = FileWrite(f, line.data(), static_cast<uint32_t>(n)) == n;
      }
      // A file that does not close whole is not saved.
      if (FileClose(f) != 0) saved = false;
    }
    ShowMessageBox(this, msg(saved ? kMsgRunDone : kMsgBacklogSaveFailed), kBoxTitle, saved ? MB_ICONINFORMATION : MB_ICONHAND);
  }
  RestoreCurrentDirectory();
}

void InfoWindow::reject() {}

void InfoWindow::closeEvent(QCloseEvent* event) { event->ignore(); }

int InfoWindowOpen(QWidget* owner) {
  if (!window) {
    window = new InfoWindow(owner);
    window->show();
  }
  // Every run opens the window as it starts: one left open by an earlier
  // run cannot be closed until this one has ended.
  window->EnableClose(false);
  return 0;
}

void InfoWindowClose() {
  if (!window) return;
  InfoWindow* closing = window.data();
  window = nullptr;
  closing->Closing();
  closing->hide();
  // Close may be the window's own button: it goes when the slot has returned.
  closing->deleteLater();
}

InfoWindow* CurrentInfoWindow() { return window.data(); }
