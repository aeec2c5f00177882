/*
 * Runs two modal dialogs, one for the rules of a single kind and one for the two compression size
 * limits. The rule dialog holds no rules of its own: Add and Delete change them at once and Fill
 * reads the list again, so Close has nothing to store and cancelling takes nothing back. The size
 * dialog works the other way round and stores both texts together, only when the user presses Set.
 */
#include "desktop/backup/exclusion_rules_dialog.h"

#include <QCheckBox>
#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <memory>
#include <string>
#include <utility>

#include "backup/exclusion_edit.h"
#include "backup/exclusion_rules.h"
#include "desktop/common/ansi_limit.h"
#include "desktop/common/dialog_template.h"
#include "desktop/common/ptref_dialog.h"
#include "desktop/common/typed_text.h"
#include "shell/message_ids.h"
#include "shell/ref_request.h"
#include "ui_xpath.h"
#include "ui_xsize.h"

namespace {

// What the rule field and a size field accept, in bytes.
constexpr int kRuleFieldLimit = kMaxPath - 1;
constexpr int kSizeFieldLimit = 39;
// The list entry's stored text (the code page's bytes).
constexpr int kEntryRole = Qt::UserRole;

// The dialog serves path kinds and extension kinds alike; this decides its labels, which controls
// are enabled and how Add reads the typed text.
bool IsPathKind(uint16_t kind) { return kind == XR_SAVE_PATH || kind == XR_COMPRESS_PATH; }

// XPATH's controls: 747 the rule text and 744 its label, 746 Reference,
// 740 the whole subtree, 745 the rules and 743 their label, 741 Add,
// 742 Delete, 1 Close.
class ExclusionRulesDialog : public QDialog {
 public:
  ExclusionRulesDialog(QWidget* owner, uint16_t kind) : QDialog(owner), kind_(kind) {
    ui_->setupUi(this);
    ApplyDialogUnits(this);
    text_ = ui_->id_747;
    rules_ = ui_->id_745;
    LimitAnsiBytes(text_, kRuleFieldLimit);
    // Cleared here and disabled below for the extension kinds, so Add passes a subtree value of 0
    // for them.
    ui_->id_740->setChecked(false);
    setWindowTitle(Msg(MessageId{ExclusionDialogTitleMessage(kind)}));
    if (!IsPathKind(kind)) {
      ui_->id_744->setText(Msg(kMsgLabelExtensionToSet));
      ui_->id_743->setText(Msg(kMsgLabelExtensionsSet));
      ui_->id_740->setEnabled(false);
      ui_->id_746->setEnabled(false);
    }
    ui_->id_742->setEnabled(false);
    Fill();
    rules_->installEventFilter(this);
    connect(ui_->id_746, &QPushButton::clicked, this, [this] { Reference(); });
    connect(ui_->id_741, &QPushButton::clicked, this, [this] { Add(); });
    connect(ui_->id_742, &QPushButton::clicked, this, [this] { Delete(); });
    connect(ui_->id_1, &QPushButton::clicked, this, [this] { done(IDOK); });
  }

  // Gives Escape and the close button the result IDCANCEL instead of QDialog's 0. Rules already
  // added or deleted stay so.
  void reject() override { done(IDCANCEL); }

 protected:
  // Delete is enabled when the list takes the focus with at least one entry in it, and stays
  // enabled until a delete empties the list. The event is only watched and goes on to the list as
  // usual.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == rules_ && event->type() == QEvent::FocusIn && rules_->count() > 0)
      ui_->id_742->setEnabled(true);
    return QDialog::eventFilter(watched, event);
  }

 private:
  void Fill() {
    rules_->clear();
    for (const std::string& entry : ExclusionRuleEntries(kind_)) {
      auto* item = new QListWidgetItem(FromAnsi(entry));
      // The stored bytes are kept beside the shown text, as the conversion for display replaces
      // invalid bytes. Delete needs the exact entry to name the rule.
      item->setData(kEntryRole, QByteArray::fromStdString(entry));
      rules_->addItem(item);
    }
  }

  void Reference() {
    char result[kMaxPath] = {};
    RefRequest request;
    request.result = result;
    // Only fills the text field; the rule is not made until the user presses Add.
    if (PtRef(this, request) == kRefConfirmed) text_->setText(FromAnsi(result));
  }

  void Add() {
    std::string typed;
    const bool taken = IsPathKind(kind_) ? TakeTypedPath(this, text_->text(), &typed)
                                         : TakeTypedText(this, text_->text(), &typed);
    if (!taken) return;
    const uint32_t subtree = ui_->id_740->isChecked() ? 1 : 0;
    // The list is read again only on the answer 0. The typed text stays in the field either way.
    if (AddExclusionRuleFromText(this, kind_, typed.c_str(), subtree) == 0) Fill();
  }

  void Delete() {
    QListWidgetItem* item = rules_->currentItem();
    // Both are asked because an item can be current without being selected: Qt may make one
    // current when the list merely takes the focus.
    if (item == nullptr || !item->isSelected()) return;
    RemoveExclusionRuleEntry(item->data(kEntryRole).toByteArray().toStdString().c_str());
    // Clears the list and so deletes the item, which must not be used after this call.
    Fill();
    // Once disabled, the button comes back only when a list with entries takes the focus again.
    if (rules_->count() == 0) ui_->id_742->setEnabled(false);
  }

  uint16_t kind_;
  const std::unique_ptr<Ui::xpath> ui_ = std::make_unique<Ui::xpath>();
  QLineEdit* text_;
  QListWidget* rules_;
};

// XSIZE's controls: 750 the upper and 751 the lower size, 1 Set, 2 Cancel.
class CompressSizeDialog : public QDialog {
 public:
  explicit CompressSizeDialog(QWidget* owner) : QDialog(owner) {
    ui_->setupUi(this);
    ApplyDialogUnits(this);
    upper_ = ui_->id_750;
    lower_ = ui_->id_751;
    LimitAnsiBytes(upper_, kSizeFieldLimit);
    LimitAnsiBytes(lower_, kSizeFieldLimit);
    upper_->setText(QString::number(CompressSizeUpper));
    lower_->setText(QString::number(CompressSizeLower));
    upper_->setFocus();
    upper_->selectAll();
    connect(ui_->id_1, &QPushButton::clicked, this, [this] { Set(); });
    connect(ui_->id_2, &QPushButton::clicked, this, [this] { done(IDCANCEL); });
  }

  void reject() override { done(IDCANCEL); }

 private:
  void Set() {
    std::string upper, lower;
    // Each field is paired with the string it fills, the upper size first. A refused text returns
    // before the store below, so neither size changes unless both were taken.
    for (auto [edit, text] : {std::pair{upper_, &upper}, std::pair{lower_, &lower}}) {
      if (!TakeTypedText(this, edit->text(), text)) {
        edit->setFocus();
        return;
      }
    }
    StoreCompressSizeTexts(upper.c_str(), lower.c_str());
    done(IDOK);
  }

  const std::unique_ptr<Ui::xsize> ui_ = std::make_unique<Ui::xsize>();
  QLineEdit* upper_;
  QLineEdit* lower_;
};

}  // namespace

// The dialog's result is dropped, since the rules have already been changed by the time it ends.
void EditExclusionRules(QWidget* owner, uint16_t kind) {
  ExclusionRulesDialog dialog(owner, kind);
  dialog.exec();
}

int EditCompressSizes(QWidget* owner) {
  CompressSizeDialog dialog(owner);
  return dialog.exec();
}
