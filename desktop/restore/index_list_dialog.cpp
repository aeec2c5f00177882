#include "desktop/restore/index_list_dialog.h"

#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <vector>

#include "desktop/common/dialog_template.h"
#include "inspect/index_list.h"
#include "restore/index_selection.h"
#include "shell/message_ids.h"
#include "shell/run_services.h"
#include "ui_index_list_dialog.h"

namespace {

constexpr int kList = 791;
constexpr int kToggle = 794;
constexpr int kSelectAll = 792;
constexpr int kSelectNone = 793;
constexpr int kName = 798;
constexpr int kLastWrite = 797;
constexpr int kSize = 796;
constexpr int kAttributes = 795;

constexpr int kEntryRole = Qt::UserRole;
constexpr int kAnsiRole = Qt::UserRole + 1;

class IndexListDialog : public QDialog {
 public:
  explicit IndexListDialog(QWidget* owner) : QDialog(owner) {
    Ui::indexlist().setupUi(this);
    ApplyDialogUnits(this);
    list_ = Control<QListWidget>(this, kList);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setUniformItemSizes(true);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The scroll extent of 290 average characters: every line is that wide.
    lineSize_ = QSize(kIndexLineMaxBytes * list_->fontMetrics().averageCharWidth(),
                      list_->fontMetrics().height() + 2);
    Fill();
    connect(list_, &QListWidget::currentRowChanged, this, [this] { ShowDetails(); });
    connect(list_, &QListWidget::itemSelectionChanged, this, [this] { ShowDetails(); });
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { ToggleFocused(); });
    connect(Control<QPushButton>(this, kToggle), &QPushButton::clicked, this, [this] { ToggleHighlighted(); });
    connect(Control<QPushButton>(this, kSelectAll), &QPushButton::clicked, this, [this] {
      IndexListSelectAll();
      Fill();
    });
    connect(Control<QPushButton>(this, kSelectNone), &QPushButton::clicked, this, [this] {
      IndexListSelectNone();
      Fill();
    });
    connect(Control<QPushButton>(this, 1), &QPushButton::clicked, this, [this] { Run(); });
    connect(Control<QPushButton>(this, 2), &QPushButton::clicked, this, [this] { done(2); });
    ShowDetails();
  }

  void reject() override { done(2); }

 private:
  void Fill() {
    waiton(this, msg(kMsgCreatingIndex));
    list_->clear();
    for (IndexLine& line : IndexLinesSorted(TheIndexList)) list_->addItem(MakeItem(line));
    waitoff();
  }

  QListWidgetItem* MakeItem(const IndexLine& line) const {
    auto* item = new QListWidgetItem(FromAnsi(line.text));
    item->setData(kEntryRole, QVariant::fromValue(static_cast<void*>(line.entry)));
    item->setData(kAnsiRole, QByteArray::fromStdString(line.text));
    item->setSizeHint(lineSize_);
    return item;
  }

  static IndexLine LineOf(const QListWidgetItem* item) {
    return IndexLine{item->data(kAnsiRole).toByteArray().toStdString(),
                     static_cast<IndexEntry*>(item->data(kEntryRole).value<void*>())};
  }

  // The line at row gets the other mark; it is put back at the same row,
  // however its new mark would sort.
  void ToggleRow(int row) {
    IndexLine line = LineOf(list_->item(row));
    ToggleIndexLine(line);
    delete list_->takeItem(row);
    list_->insertItem(row, MakeItem(line));
  }

  void ToggleFocused() {
    const int row = list_->currentRow();
    if (row < 0) return;
    ToggleRow(row);
    QListWidgetItem* item = list_->item(row);
    list_->setCurrentItem(item, QItemSelectionModel::NoUpdate);
    list_->scrollToItem(item);
    item->setSelected(true);
    item->setSelected(false);
  }

  void ToggleHighlighted() {
    std::vector<int> rows;
    for (int row = 0; row < list_->count(); ++row) {
      if (list_->item(row)->isSelected()) rows.push_back(row);
    }
    if (rows.empty()) return;
    const int current = list_->currentRow();
    for (int row : rows) ToggleRow(row);
    if (current >= 0) list_->setCurrentRow(current, QItemSelectionModel::NoUpdate);
    list_->clearSelection();
  }

  void ShowDetails() {
    QListWidgetItem* item = list_->currentItem();
    if (list_->count() == 0 || item == nullptr) return;
    const IndexEntryDetails details = IndexEntryDetailTexts(*LineOf(item).entry);
    Control<QLabel>(this, kLastWrite)->setText(FromAnsi(details.lastWrite));
    Control<QLabel>(this, kName)->setText(FromAnsi(details.name));
    Control<QLabel>(this, kSize)->setText(FromAnsi(details.size));
    Control<QLabel>(this, kAttributes)->setText(FromAnsi(details.attributes));
  }

  void Run() {
    uint32_t selected = 0;
    for (const IndexEntry* e = IndexListFirst(); e != nullptr; e = e->next.get()) {
      if (e->selected == 1) ++selected;
    }
    if (selected == 0) {
      msgbox(this, msg(kMsgNothingSelected), kBoxTitle, MB_ICONEXCLAMATION);
      return;
    }
    done(1);
  }

  QListWidget* list_;
  QSize lineSize_;
};

}  // namespace

int ChooseIndexEntries(QWidget* owner) {
  IndexListDialog dialog(owner);
  return dialog.exec();
}
