/*
 * Fills the drive, directory and file lists and connects them to the navigation. Each entry is
 * shown converted but keeps its original bytes under Qt::UserRole, and those bytes are what
 * navigation gets back. A choice changes the current drive or directory first and refills
 * afterwards, since the lists are read from that state.
 */
#include "desktop/common/ref_lists.h"

#include "desktop/common/dialog_template.h"
#include "desktop/common/message_box_dialog.h"
#include "shell/message_ids.h"
#include "shell/ref_navigation.h"
#include "shell/run_services.h"

namespace {

void Fill(QListWidget* list, const std::vector<std::string>& entries) {
  // Clearing a list with a selected item would otherwise signal a selection change and start
  // navigation again.
  const QSignalBlocker quiet(list);
  list->clear();
  for (const std::string& e : entries) {
    auto* item = new QListWidgetItem(FromAnsi(e), list);
    item->setData(Qt::UserRole, QByteArray::fromStdString(e));
  }
}

}  // namespace

void FillDriveList(QComboBox* drives) {
  const QSignalBlocker quiet(drives);
  drives->clear();
  for (const std::string& e : RefDriveEntries())
    drives->addItem(FromAnsi(e), QByteArray::fromStdString(e));
  SelectCurrentDrive(drives);
}

void SelectCurrentDrive(QComboBox* drives) {
  const QSignalBlocker quiet(drives);
  const int found = drives->findData(QByteArray::fromStdString(RefCurrentDriveEntry()));
  // findData gives -1 when the current drive is not listed; the first entry is selected then.
  drives->setCurrentIndex(found >= 0 ? found : 0);
}

void ConnectRefNavigation(QDialog* dialog, QComboBox* drives, QListWidget* directories,
                          const std::function<void()>& refill) {
  FillDriveList(drives);
  refill();
  QObject::connect(drives, &QComboBox::activated, dialog, [drives, refill](int index) {
    RefChangeDrive(ItemAnsi(drives, index));
    // Selects the drive that is current now, which need not be the one picked if the change did
    // not succeed.
    SelectCurrentDrive(drives);
    refill();
  });
  // Queued because refill deletes the list's items, which must not happen while the list is still
  // handling the click. By the time the slot runs an earlier refill may have removed the
  // selection, hence the null check.
  QObject::connect(directories, &QListWidget::itemSelectionChanged, dialog, [directories, refill] {
    const QListWidgetItem* chosen = SelectedItem(directories);
    if (chosen == nullptr) return;
    RefChangeDirectory(ItemAnsi(chosen));
    refill();
  }, Qt::QueuedConnection);
}

void FillDirectoryList(QListWidget* list) { Fill(list, RefDirectoryEntries()); }

void FillFileList(QListWidget* list, const char* mask) { Fill(list, RefFileEntries(mask)); }

std::string ItemAnsi(const QListWidgetItem* item) {
  return item ? item->data(Qt::UserRole).toByteArray().toStdString() : std::string();
}

std::string ItemAnsi(const QComboBox* box, int index) {
  return box->itemData(index).toByteArray().toStdString();
}

// Shows the message for an empty or too long answer and returns false, so that the caller keeps
// its dialog open; other values pass.
bool AcceptAnswer(QWidget* owner, int refAnswer) {
  if (refAnswer == kRefAnswerEmpty) {
    ShowMessageBox(owner, msg(kMsgNoFileName), kBoxTitle, MB_ICONEXCLAMATION);
    return false;
  }
  if (refAnswer == kRefAnswerTooLong) {
    ShowMessageBox(owner, msg(kMsgRefPathTooLong), kBoxTitle, MB_ICONEXCLAMATION);
    return false;
  }
  return true;
}

QListWidgetItem* SelectedItem(const QListWidget* list) {
  const QList<QListWidgetItem*> chosen = list->selectedItems();
  return chosen.isEmpty() ? nullptr : chosen.first();
}
