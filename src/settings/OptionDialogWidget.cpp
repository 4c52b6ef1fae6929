#include "OptionDialogWidget.h"

#include "OptionDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace vorn {

OptionDialogWidget::OptionDialogWidget(OptionDialog& dialog, QWidget* parent)
    : QDialog(parent,
        Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
            | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
    , dialog_(dialog)
{
    setWindowTitle(QStringLiteral("オプション"));
    setFixedSize(416, 271);

    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QStringLiteral("TreeView1"));
    tree_->setGeometry(8, 8, 137, 241);
    tree_->setHeaderHidden(true);
    tree_->setRootIsDecorated(false);
    for (const auto& [key, caption] : OptionDialog::PageTree()) {
        auto* item = new QTreeWidgetItem(tree_, { caption });
        item->setData(0, Qt::UserRole, key);
    }

    heading_ = new QLabel(this);
    heading_->setGeometry(160, 8, 249, 17);
    heading_->setStyleSheet(
        QStringLiteral("background: rgb(128, 128, 128); color: rgb(224, 224, 224);"));

    for (std::size_t i = 0; i < labels_.size(); ++i) {
        labels_[i] = new QLabel(this);
        labels_[i]->setObjectName(QStringLiteral("Label1_%1").arg(i));
    }
    for (std::size_t i = 0; i < combos_.size(); ++i) {
        combos_[i] = new QComboBox(this);
        combos_[i]->setObjectName(QStringLiteral("Combo1_%1").arg(i));
    }
    text_ = new QLineEdit(this);
    text_->setObjectName(QStringLiteral("Text1_0"));
    check_ = new QCheckBox(this);
    check_->setObjectName(QStringLiteral("Check1_0"));

    auto* ok = new QPushButton(QStringLiteral("決定"), this);
    ok->setObjectName(QStringLiteral("Command1_0"));
    ok->setGeometry(256, 240, 73, 25);
    auto* cancel = new QPushButton(QStringLiteral("キャンセル"), this);
    cancel->setObjectName(QStringLiteral("Command1_1"));
    cancel->setGeometry(336, 240, 73, 25);

    connect(tree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        Read();
        dialog_.TreeView1_NodeClick(item->data(0, Qt::UserRole).toString());
        Show();
    });
    connect(ok, &QPushButton::clicked, this, [this] {
        Read();
        if (dialog_.Command1_Click(0))
            accept();
    });
    connect(cancel, &QPushButton::clicked, this, &OptionDialogWidget::reject);

    Show();
    tree_->setCurrentItem(tree_->topLevelItem(0));
}

// Copies what the user chose on the shown page into the dialog's controls.
void OptionDialogWidget::Read()
{
    for (OptionPageControl& control : dialog_.Controls) {
        switch (control.kind) {
        case OptionPageControl::Combo:
            control.selected = combos_[std::size_t(control.index)]->currentIndex();
            break;
        case OptionPageControl::Text: control.text = text_->text(); break;
        case OptionPageControl::Check: control.selected = check_->isChecked() ? 1 : 0; break;
        case OptionPageControl::Label: break;
        }
    }
}

void OptionDialogWidget::Show()
{
    heading_->setText(dialog_.Heading);
    for (QLabel* label : labels_)
        label->hide();
    for (QComboBox* combo : combos_) {
        combo->hide();
        combo->clear();
    }
    text_->hide();
    check_->hide();
    for (const OptionPageControl& control : dialog_.Controls) {
        QWidget* widget = nullptr;
        switch (control.kind) {
        case OptionPageControl::Label: {
            QLabel* label = labels_[std::size_t(control.index)];
            label->setText(control.text);
            label->setAlignment(control.rightAligned ? Qt::AlignRight | Qt::AlignVCenter
                                                     : Qt::AlignLeft | Qt::AlignVCenter);
            widget = label;
            break;
        }
        case OptionPageControl::Combo: {
            QComboBox* combo = combos_[std::size_t(control.index)];
            combo->addItems(control.entries);
            combo->setCurrentIndex(control.selected);
            widget = combo;
            break;
        }
        case OptionPageControl::Text:
            text_->setText(control.text);
            widget = text_;
            break;
        case OptionPageControl::Check:
            check_->setText(control.text);
            check_->setChecked(control.selected == 1);
            widget = check_;
            break;
        }
        widget->setGeometry(control.geometry);
        widget->show();
    }
}

void OptionDialogWidget::reject()
{
    // "キャンセル" and the close box discard every edit.
    dialog_.Command1_Click(1);
    QDialog::reject();
}

} // namespace vorn
