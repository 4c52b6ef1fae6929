#include "StatusLine.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>

#include <mutex>

namespace vorn {

namespace {

// Qt has no status-bar role for a plain widget; this gives the strip one, so that
// Orca's "read the status bar" finds it.
QAccessibleInterface* StatusBarFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String(StatusLine::staticMetaObject.className())
        && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::StatusBar);
    return nullptr;
}

// Light text on black, through the palette: a style sheet would give each label a
// style of its own, which costs the start-up more than the rest of the line.
void ColourOnBlack(QLabel& label, const QColor& text)
{
    label.setAutoFillBackground(true);
    QPalette palette = label.palette();
    palette.setColor(QPalette::Window, Qt::black);
    palette.setColor(QPalette::WindowText, text);
    label.setPalette(palette);
}

} // namespace

StatusLine::StatusLine(QWidget* parent)
    : QWidget(parent)
    , text_(new QLabel(this))
    , lastAction_(new QLabel(this))
{
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(StatusBarFactory); });
    //: What a screen reader calls the status line at the bottom of the window.
    setAccessibleName(tr("状態"));

    // The status line names files, and a file name is text even when it looks like
    // markup. The texts have no names of their own, so a screen reader hears the text
    // itself as the label's name.
    text_->setTextFormat(Qt::PlainText);
    ColourOnBlack(*text_, QColor(255, 224, 192));
    lastAction_->setObjectName(QStringLiteral("LastAction"));
    lastAction_->setTextFormat(Qt::PlainText);
    lastAction_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ColourOnBlack(*lastAction_, QColor(192, 255, 192));
    lastAction_->hide();
}

namespace {

void SetAndReport(QLabel* label, const QString& text)
{
    if (label->text() == text)
        return;
    label->setText(text);
    QAccessibleEvent changed(label, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
}

} // namespace

void StatusLine::SetText(const QString& text)
{
    SetAndReport(text_, text);
}

void StatusLine::ShowLastAction(const QString& text)
{
    SetAndReport(lastAction_, text);
    lastAction_->show();
    lastAction_->raise();
}

void StatusLine::resizeEvent(QResizeEvent* /*event*/)
{
    text_->setGeometry(rect());
    // The last action sits at the right end, over the status text's spare room.
    QRect right = rect();
    right.setLeft(width() / 2);
    lastAction_->setGeometry(right);
}

} // namespace vorn
