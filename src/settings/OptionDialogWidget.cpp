#include "OptionDialogWidget.h"

#include "OptionDialog.h"
#include "core/AccessKeys.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTreeWidget>

#include <algorithm>

namespace vorn {

OptionDialogWidget::OptionDialogWidget(OptionDialog& dialog, QWidget* parent)
    : QDialog(parent,
        Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
            | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
    , dialog_(dialog)
{
    //: The option dialog's title.
    setWindowTitle(tr("オプション"));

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
        combos_[i]->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    }
    text_ = new QLineEdit(this);
    text_->setObjectName(QStringLiteral("Text1_0"));
    for (std::size_t i = 0; i < checks_.size(); ++i) {
        checks_[i] = new QCheckBox(this);
        checks_[i]->setObjectName(QStringLiteral("Check1_%1").arg(i));
    }

    //: The name screen readers give the option dialog's list of pages.
    tree_->setAccessibleName(tr("設定項目"));
    //: The option dialog's button that applies the options and closes it.
    auto* ok = new QPushButton(tr("決定(&O)"), this);
    ok->setObjectName(QStringLiteral("Command1_0"));
    ok->resize(89, 25); // room for the access keys
    //: The option dialog's button that closes it and forgets every change.
    auto* cancel = new QPushButton(tr("キャンセル(&C)"), this);
    cancel->setObjectName(QStringLiteral("Command1_1"));
    cancel->resize(89, 25);
    ok_ = ok;
    cancel_ = cancel;

    // The page follows the current entry however it changes: a click, the arrow keys,
    // Home and End, or a typed letter.
    connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (item == nullptr)
            return;
        Read();
        dialog_.TreeView1_NodeClick(item->data(0, Qt::UserRole).toString());
        Show(dialog_);
    });
    connect(ok, &QPushButton::clicked, this, [this] {
        Read();
        if (dialog_.Command1_Click(0))
            accept();
    });
    connect(cancel, &QPushButton::clicked, this, &OptionDialogWidget::reject);

    // The dialog keeps one size on every page: the designed one, or as wide as the
    // widest page needs where a caption or an entry would not fit (a larger font, a
    // screen scaled by a fraction).
    int right = 0;
    OptionDialog probe = dialog_;
    for (const auto& [key, caption] : OptionDialog::PageTree()) {
        probe.ShowOptionPage(key);
        Show(probe);
        // Where the texts end: a designed rectangle may reach past the dialog's edge.
        for (QWidget* field : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!field->isVisibleTo(this) || field == heading_ || field == ok_ || field == cancel_)
                continue;
            const QRect at = field->geometry();
            const auto* label = qobject_cast<QLabel*>(field);
            const bool toTheRight = label != nullptr && (label->alignment() & Qt::AlignRight) != 0;
            right = std::max(right,
                toTheRight ? at.right() + 1
                           : at.left() + std::min(at.width(), field->sizeHint().width()));
        }
    }
    constexpr QSize kDesigned(416, 271);
    constexpr int kMargin = 7;
    const int width = std::max(kDesigned.width(), right + kMargin);
    setFixedSize(width, kDesigned.height());
    heading_->setGeometry(160, 8, width - kMargin - 160, 17);
    cancel_->move(width - kMargin - cancel_->width(), 240);
    ok_->move(cancel_->x() - 7 - ok_->width(), 240);

    Show(dialog_);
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
        case OptionPageControl::Check:
            control.selected = checks_[std::size_t(control.index)]->isChecked() ? 1 : 0;
            break;
        case OptionPageControl::Label: break;
        }
    }
}

void OptionDialogWidget::Show(const OptionDialog& page)
{
    heading_->setText(page.Heading);
    for (QLabel* label : labels_) {
        label->hide();
        label->setBuddy(nullptr);
    }
    for (QComboBox* combo : combos_) {
        combo->hide();
        combo->clear();
    }
    text_->hide();
    for (QCheckBox* check : checks_)
        check->hide();
    for (const OptionPageControl& control : page.Controls) {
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
        case OptionPageControl::Check: {
            QCheckBox* check = checks_[std::size_t(control.index)];
            check->setText(control.text);
            check->setChecked(control.selected == 1);
            widget = check;
            break;
        }
        }
        widget->setGeometry(control.geometry);
        widget->show();
    }
    LinkLabelsAndKeys(page);
    FitFieldsToText(page);
}

// A field too narrow for its caption or its longest entry grows to the right.
void OptionDialogWidget::FitFieldsToText(const OptionDialog& page)
{
    for (const OptionPageControl& control : page.Controls) {
        QWidget* field = nullptr;
        int needed = 0;
        if (control.kind == OptionPageControl::Combo) {
            QComboBox* combo = combos_[std::size_t(control.index)];
            QStyleOptionComboBox option;
            option.initFrom(combo);
            const int room = combo->style()
                                 ->subControlRect(QStyle::CC_ComboBox, &option,
                                     QStyle::SC_ComboBoxEditField, combo)
                                 .width();
            int widest = 0;
            for (int i = 0; i < combo->count(); ++i)
                widest
                    = std::max(widest, combo->fontMetrics().horizontalAdvance(combo->itemText(i)));
            field = combo;
            needed = combo->width() + widest - room;
        } else if (control.kind == OptionPageControl::Check) {
            field = checks_[std::size_t(control.index)];
            needed = field->sizeHint().width();
        }
        if (field != nullptr && needed > field->width())
            field->resize(needed, field->height());
    }
}

namespace {

// Whether a caption is written in letters that carry an access key themselves, as
// English is ("&Name"); any other takes the key after it ("名前(&N)").
bool MarksKeyInWord(const QString& caption)
{
    bool letters = false;
    for (const QChar c : caption) {
        if (!c.isLetter())
            continue;
        if (c.script() != QChar::Script_Latin)
            return false;
        letters = true;
    }
    return letters;
}

bool StartsWord(const QString& text, qsizetype at)
{
    return text[at].isLetter() && (at == 0 || !text[at - 1].isLetter());
}

// The access key of a field's caption. One that marks its key in a word takes its first
// letter still free, the first letter of a word before any other; any other caption,
// or one with no letter free, takes `next`.
QChar KeyFor(const QString& caption, QChar next, const QString& taken)
{
    if (!MarksKeyInWord(caption))
        return next;
    for (const bool wordStart : { true, false }) {
        for (qsizetype i = 0; i < caption.size(); ++i) {
            const QChar letter = caption[i].toUpper();
            if (caption[i].isLetter() && (!wordStart || StartsWord(caption, i))
                && !taken.contains(letter))
                return letter;
        }
    }
    return next;
}

// A caption with its access key: marked in the word where the caption marks its key
// there and holds the letter (at the start of a word before inside one), else after
// it, before a closing "：".
QString WithKey(const QString& caption, QChar key)
{
    if (MarksKeyInWord(caption)) {
        qsizetype at = -1;
        for (qsizetype i = 0; i < caption.size() && at < 0; ++i) {
            if (caption[i].toUpper() == key && StartsWord(caption, i))
                at = i;
        }
        if (at < 0)
            at = caption.indexOf(key, 0, Qt::CaseInsensitive);
        if (at >= 0)
            return caption.left(at) + u'&' + caption.mid(at);
    }
    const QString mark = QStringLiteral("(&%1)").arg(key);
    if (caption.endsWith(u'：'))
        return caption.left(caption.size() - 1) + mark + u'：';
    return caption + mark;
}

// A caption as screen readers say it, without the colon that ends it on screen.
QString WithoutColon(QString caption)
{
    if (caption.endsWith(u'：') || caption.endsWith(u':'))
        caption.chop(1);
    return caption.trimmed();
}

} // namespace

// Each field takes the label just before it as its name and its access key; Tab goes
// from the page list through the fields in the order they stand, then to the buttons.
void OptionDialogWidget::LinkLabelsAndKeys(const OptionDialog& page)
{
    // C and O belong to the buttons.
    static constexpr std::u16string_view keys = u"ABDEFGHIJK";
    std::size_t nextKey = 0;
    QString taken = QStringLiteral("CO");
    QWidget* previous = tree_;
    QLabel* label = nullptr;
    for (const OptionPageControl& control : page.Controls) {
        QWidget* field = nullptr;
        switch (control.kind) {
        case OptionPageControl::Label: label = labels_[std::size_t(control.index)]; continue;
        case OptionPageControl::Combo: field = combos_[std::size_t(control.index)]; break;
        case OptionPageControl::Text: field = text_; break;
        case OptionPageControl::Check: field = checks_[std::size_t(control.index)]; break;
        }
        const QChar next = nextKey < keys.size() ? QChar(keys[nextKey++]) : QChar();
        const QChar key
            = KeyFor(control.kind == OptionPageControl::Check || label == nullptr ? control.text
                                                                                  : label->text(),
                next, taken);
        if (!key.isNull())
            taken += key;
        if (control.kind == OptionPageControl::Check) {
            static_cast<QCheckBox*>(field)->setText(
                key.isNull() ? control.text : WithKey(control.text, key));
        } else if (label != nullptr) {
            const QString caption = label->text();
            if (!key.isNull())
                label->setText(WithKey(caption, key));
            label->setBuddy(field);
            // The key takes room: a label grows away from its field.
            QRect room = label->geometry();
            const int needed = label->sizeHint().width();
            if (needed > room.width()) {
                if ((label->alignment() & Qt::AlignRight) != 0)
                    room.setLeft(room.right() + 1 - needed);
                else
                    room.setWidth(needed);
                label->setGeometry(room);
            }
            field->setAccessibleName(WithoutColon(caption));
        }
        label = nullptr;
        setTabOrder(previous, field);
        previous = field;
    }
    setTabOrder(previous, ok_);
    setTabOrder(ok_, cancel_);
}

void OptionDialogWidget::reject()
{
    // "キャンセル" and the close box discard every edit.
    dialog_.Command1_Click(1);
    // The call above changes no options for index 1, so its result needs no test before the window
    // closes.
    QDialog::reject();
}

} // namespace vorn
