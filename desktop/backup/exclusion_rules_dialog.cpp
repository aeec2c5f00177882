#include "desktop/backup/exclusion_rules_dialog.h"

#include <QCheckBox>
#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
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

constexpr int kText = 747;
constexpr int kReference = 746;
constexpr int kSubtree = 740;
constexpr int kRules = 745;
constexpr int kAdd = 741;
constexpr int kDelete = 742;
constexpr int kListLabel = 743;
constexpr int kTextLabel = 744;
constexpr int kUpper = 750;
constexpr int kLower = 751;
// What the rule field and a size field accept, in bytes.
constexpr int kRuleFieldLimit = kMaxPath - 1;
constexpr int kSizeFieldLimit = 39;
// The list entry's stored text (the code page's bytes).
constexpr int kEntryRole = Qt::UserRole;

bool IsPathKind(uint16_t kind) { return kind == XR_SAVE_PATH || kind == XR_COMPRESS_PATH; }

class ExclusionRulesDialog : public QDialog {
 public:
  ExclusionRulesDialog(QWidget* owner, uint16_t kind) : QDialog(owner), kind_(kind) {
    Ui::xpath().setupUi(this);
    ApplyDialogUnits(this);
    text_ = Control<QLineEdit>(this, kText);
    rules_ = Control<QListWidget>(this, kRules);
    LimitAnsiBytes(text_, kRuleFieldLimit);
    Control<QCheckBox>(this, kSubtree)->setChecked(false);
    setWindowTitle(Msg(MessageId{ExclusionDialogTitleMessage(kind)}));
    if (!IsPathKind(kind)) {
      Control<QLabel>(this, kTextLabel)->setText(Msg(kMsgLabelExtensionToSet));
      Control<QLabel>(this, kListLabel)->setText(Msg(kMsgLabelExtensionsSet));
      Control<QWidget>(this, kSubtree)->setEnabled(false);
      Control<QWidget>(this, kReference)->setEnabled(false);
    }
    Control<QWidget>(this, kDelete)->setEnabled(false);
    Fill();
    rules_->installEventFilter(this);
    connect(Control<QPushButton>(this, kReference), &QPushButton::clicked, this, [this] { Reference(); });
    connect(Control<QPushButton>(this, kAdd), &QPushButton::clicked, this, [this] { Add(); });
    connect(Control<QPushButton>(this, kDelete), &QPushButton::clicked, this, [this] { Delete(); });
    connect(Control<QPushButton>(this, 1), &QPushButton::clicked, this, [this] { done(1); });
  }

  void reject() override { done(2); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == rules_ && event->type() == QEvent::FocusIn && rules_->count() > 0)
      Control<QWidget>(this, kDelete)->setEnabled(true);
    return QDialog::eventFilter(watched, event);
  }

 private:
  void Fill() {
    rules_->clear();
    for (const std::string& entry : ExclusionRuleEntries(kind_)) {
      auto* item = new QListWidgetItem(FromAnsi(entry));
      item->setData(kEntryRole, QByteArray::fromStdString(entry));
      rules_->addItem(item);
    }
  }

  void Reference() {
    char result[kMaxPath] = {};
    RefRequest request;
    request.result = result;
    if (PtRef(this, request) == kRefConfirmed) text_->setText(FromAnsi(result));
  }

  void Add() {
    std::string typed;
    const bool taken = IsPathKind(kind_) ? TakeTypedPath(this, text_->text(), &typed)
                                         : TakeTypedText(this, text_->text(), &typed);
    if (!taken) return;
    const uint32_t subtree = Control<QCheckBox>(this, kSubtree)->isChecked() ? 1 : 0;
    if (AddExclusionRuleFromText(this, kind_, typed.c_str(), subtree) == 0) Fill();
  }

  void Delete() {
    QListWidgetItem* item = rules_->currentItem();
    if (item == nullptr || !item->isSelected()) return;
    RemoveExclusionRuleEntry(item->data(kEntryRole).toByteArray().toStdString().c_str());
    Fill();
    if (rules_->count() == 0) Control<QWidget>(this, kDelete)->setEnabled(false);
  }

  uint16_t kind_;
  QLineEdit* text_;
  QListWidget* rules_;
};

class CompressSizeDialog : public QDialog {
 public:
  explicit CompressSizeDialog(QWidget* owner) : QDialog(owner) {
    Ui::xsize().setupUi(this);
    ApplyDialogUnits(this);
    upper_ = Control<QLineEdit>(this, kUpper);
    lower_ = Control<QLineEdit>(this, kLower);
    LimitAnsiBytes(upper_, kSizeFieldLimit);
    LimitAnsiBytes(lower_, kSizeFieldLimit);
    upper_->setText(QString::number(CompressSizeUpper));
    lower_->setText(QString::number(CompressSizeLower));
    upper_->setFocus();
    upper_->selectAll();
    connect(Control<QPushButton>(this, 1), &QPushButton::clicked, this, [this] { Set(); });
    connect(Control<QPushButton>(this, 2), &QPushButton::clicked, this, [this] { done(2); });
  }

  void reject() override { done(2); }

 private:
  void Set() {
    std::string upper, lower;
    for (auto [edit, text] : {std::pair{upper_, &upper}, std::pair{lower_, &lower}}) {
      if (!TakeTypedText(this, edit->text(), text)) {
        edit->setFocus();
        return;
      }
    }
    StoreCompressSizeTexts(upper.c_str(), lower.c_str());
    done(1);
  }

  QLineEdit* upper_;
  QLineEdit* lower_;
};

}  // namespace

void EditExclusionRules(QWidget* owner, uint16_t kind) {
  ExclusionRulesDialog dialog(owner, kind);
  dialog.exec();
}

int EditCompressSizes(QWidget* owner) {
  CompressSizeDialog dialog(owner);
  return dialog.exec();
}
