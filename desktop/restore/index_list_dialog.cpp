/*
 * Shows the in-memory index list as sorted text lines and lets the user flip the mark on its
 * entries. Each list item carries its line's ANSI text and a pointer to its entry, so a toggle or
 * the detail labels get from a row back to the entry without searching. A mark lives in the entry,
 * while a highlight belongs only to the list widget; Run counts marks and ignores highlights.
 * Changes to all marks rebuild the whole list, single toggles replace items in place.
 */
#include "desktop/restore/index_list_dialog.h"

#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <memory>
#include <vector>

#include "desktop/common/dialog_template.h"
#include "inspect/index_list.h"
#include "restore/index_selection.h"
#include "shell/message_ids.h"
#include "shell/run_services.h"
#include "ui_index_list_dialog.h"

namespace {

// An item's two hidden values: the entry pointer and the line's original bytes. The bytes are kept
// so that LineOf need not convert the displayed text back to ANSI.
constexpr int kEntryRole = Qt::UserRole;
constexpr int kAnsiRole = Qt::UserRole + 1;

class IndexListDialog : public QDialog {
 public:
  explicit IndexListDialog(QWidget* owner) : QDialog(owner) {
    ui_->setupUi(this);
    ApplyDialogUnits(this);
    list_ = ui_->id_791;
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setUniformItemSizes(true);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The scroll extent of 290 average characters: every line is that wide.
    lineSize_ = QSize(kIndexLineMaxBytes * list_->fontMetrics().averageCharWidth(),
                      list_->fontMetrics().height() + 2);
    // lineSize_ must be set by now, because MakeItem gives it to every item. Uniform item sizes
    // also rely on all hints being equal.
    Fill();
    // Two signals lead to the details because the current row and the highlight can change
    // separately, for instance when a row is made current with NoUpdate.
    connect(list_, &QListWidget::currentRowChanged, this, [this] { ShowDetails(); });
    connect(list_, &QListWidget::itemSelectionChanged, this, [this] { ShowDetails(); });
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { ToggleFocused(); });
    connect(ui_->id_794, &QPushButton::clicked, this, [this] { ToggleHighlighted(); });
    connect(ui_->id_792, &QPushButton::clicked, this, [this] {
      IndexListSelectAll();
      Fill();
    });
    connect(ui_->id_793, &QPushButton::clicked, this, [this] {
      IndexListSelectNone();
      Fill();
    });
    connect(ui_->id_1, &QPushButton::clicked, this, [this] { Run(); });
    connect(ui_->id_2, &QPushButton::clicked, this, [this] { done(IDCANCEL); });
    ShowDetails();
  }

  void reject() override { done(IDCANCEL); }

 private:
  // Builds every item anew from the sorted lines, so after all marks changed the order fits the
  // new marks. Old items are deleted by clear; no item pointer may be kept across this call.
  void Fill() {
    waiton(this, msg(kMsgCreatingIndex));
    list_->clear();
    for (IndexLine& line : IndexLinesSorted(TheIndexList)) list_->addItem(MakeItem(line));
    waitoff();
  }

  QListWidgetItem* MakeItem(const IndexLine& line) const {
    auto* item = new QListWidgetItem(FromAnsi(line.text));
    // The item borrows the entry and does not own it, so the index list must keep its entries
    // alive while the items exist.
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
    // takeItem only detaches the item from the widget, so it has to be deleted here. Inserting at
    // the same row keeps all other row numbers valid.
    delete list_->takeItem(row);
    list_->insertItem(row, MakeItem(line));
  }

  void ToggleFocused() {
    const int row = list_->currentRow();
    if (row < 0) return;
    ToggleRow(row);
    QListWidgetItem* item = list_->item(row);
    // Taking out the current item moved the current row to a neighbour, so the new item is made
    // current again, without touching the highlight.
    list_->setCurrentItem(item, QItemSelectionModel::NoUpdate);
    list_->scrollToItem(item);
    item->setSelected(true);
    item->setSelected(false);
  }

  void ToggleHighlighted() {
    // The rows are collected before the first toggle, because ToggleRow replaces items and the new
    // ones carry no highlight. With rows 2 and 5 highlighted, replacing 2 leaves 5 where it was.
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
    // The current item is null on an empty list and can be null while Fill clears it; the labels
    // then keep their last texts.
    if (list_->count() == 0 || item == nullptr) return;
    const IndexEntryDetails details = IndexEntryDetailTexts(*LineOf(item).entry);
    ui_->id_797->setText(FromAnsi(details.lastWrite));
    ui_->id_798->setText(FromAnsi(details.name));
    ui_->id_796->setText(FromAnsi(details.size));
    ui_->id_795->setText(FromAnsi(details.attributes));
  }

  void Run() {
    uint32_t selected = 0;
    for (const IndexEntry* e = IndexListFirst(); e != nullptr; e = e->next.get()) {
      // Marks are counted in the entries themselves, so lines that are merely highlighted do not
      // satisfy the check.
      if (e->selected == 1) ++selected;
    }
    if (selected == 0) {
      msgbox(this, msg(kMsgNothingSelected), kBoxTitle, MB_ICONEXCLAMATION);
      return;
    }
    done(IDOK);
  }

  const std::unique_ptr<Ui::indexlist> ui_ = std::make_unique<Ui::indexlist>();
  QListWidget* list_;
  QSize lineSize_;
};

}  // namespace

int ChooseIndexEntries(QWidget* owner) {
  IndexListDialog dialog(owner);
  return dialog.exec();
}
