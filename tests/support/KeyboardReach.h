#pragma once

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QMap>
#include <QStringList>
#include <QTest>
#include <QWidget>

namespace vorn::test {

// What a keyboard user meets in a dialog: the controls Tab visits, in order, each by
// its name. (On Linux Qt gives a combo box's value as its accessible name and its label
// through a relation, so the name set on the widget is what is compared.)
inline QStringList TabStops(QWidget& dialog)
{
    QStringList stops;
    QWidget* first = dialog.nextInFocusChain();
    for (QWidget* w = first;; w = w->nextInFocusChain()) {
        if (w->isVisibleTo(&dialog) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) != 0
            && w->window() == &dialog) {
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
            if (!w->accessibleName().isEmpty())
                stops << w->accessibleName();
            else
                stops << (face != nullptr ? face->text(QAccessible::Name) : w->objectName());
        }
        if (w->nextInFocusChain() == first)
            break;
    }
    return stops;
}

// The access keys shown in the dialog's captions, each with the widget it reaches: a
// button itself, a label's buddy, a group box's first field. Two captions with one key
// are a fault.
inline QMap<QChar, QWidget*> AccessKeys(QWidget& dialog, QStringList* clashes)
{
    QMap<QChar, QWidget*> keys;
    auto add = [&](const QString& caption, QWidget* target) {
        const qsizetype amp = caption.indexOf(u'&');
        if (amp < 0 || amp + 1 >= caption.size() || target == nullptr)
            return;
        const QChar key = caption[amp + 1].toUpper();
        if (keys.contains(key))
            *clashes << caption;
        keys.insert(key, target);
    };
    for (QAbstractButton* b : dialog.findChildren<QAbstractButton*>())
        if (b->isVisibleTo(&dialog))
            add(b->text(), b);
    for (QLabel* l : dialog.findChildren<QLabel*>())
        if (l->isVisibleTo(&dialog))
            add(l->text(), l->buddy());
    for (QGroupBox* g : dialog.findChildren<QGroupBox*>()) {
        QWidget* firstField = nullptr;
        for (QWidget* w : g->findChildren<QWidget*>())
            if (firstField == nullptr && (w->focusPolicy() & Qt::TabFocus) != 0)
                firstField = w;
        add(g->title(), firstField);
    }
    return keys;
}

// Alt plus each access key of a field moves the focus there, through real key events
// on the shown dialog; every control Tab visits has a key. Buttons are only counted,
// since pressing them acts.
inline void CheckAccessKeys(QWidget& dialog, int expectedKeys)
{
    QStringList clashes;
    const QMap<QChar, QWidget*> keys = AccessKeys(dialog, &clashes);
    QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join(u' ')));
    QCOMPARE(keys.size(), expectedKeys);
    for (auto it = keys.begin(); it != keys.end(); ++it) {
        if (qobject_cast<QAbstractButton*>(it.value()) != nullptr)
            continue;
        QTest::keyClick(QApplication::focusWidget(), it.key().toLatin1(), Qt::AltModifier);
        QVERIFY2(QApplication::focusWidget() == it.value(), qPrintable(QString(it.key())));
    }
}

} // namespace vorn::test
