#include "InputQueue.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace vorn {

namespace {

// What the user does: keys, shortcuts, clicks, the wheel, and closing the window.
bool IsInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::Close: return true;
    default: return false;
    }
}

constexpr qint64 kClockSlackMs = 3;

// A key by its hardware code, or by Qt's code for keys that have none (those made up
// by another program or a test), kept apart by the top bit.
quint32 KeyIdentity(const QKeyEvent& event)
{
    if (event.nativeScanCode() != 0)
        return event.nativeScanCode();
    return quint32(event.key()) | 0x80000000U;
}

} // namespace

InputQueue::InputQueue(QObject* parent)
    : QObject(parent)
{
    QCoreApplication::instance()->installEventFilter(this);
    clock_.start();
    // Keys let go while another program has the keyboard are never seen released.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
        [this](Qt::ApplicationState state) {
            if (state != Qt::ApplicationActive)
                keyOwners_.Forget();
        });
}

InputQueue::~InputQueue()
{
    if (QCoreApplication::instance() != nullptr)
        QCoreApplication::instance()->removeEventFilter(this);
}

void InputQueue::Hold(Looking looking)
{
    holds_.push_back(looking);
}

void InputQueue::Release()
{
    if (!holds_.empty())
        holds_.pop_back();
    if (holds_.empty()) {
        // A looking key let go elsewhere is not waited for into the next busy stretch.
        lookingDown_.clear();
        ScheduleDelivery();
    }
}

bool InputQueue::IsPassed(QObject* watched, QEvent* event) const
{
    if (passed_ == nullptr || !passed_->isVisible())
        return false;
    auto* window = qobject_cast<QWindow*>(watched);
    if (window == nullptr || passed_->window()->windowHandle() != window)
        return false;
    if (!event->isPointerEvent())
        return false;
    const QPointF at = static_cast<QSinglePointEvent*>(event)->position();
    return passed_->rect().contains(passed_->mapFrom(passed_->window(), at.toPoint()));
}

bool InputQueue::GoesOnLooking(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    // A release goes where its press went: on at once, or into the queue behind it.
    if (event->type() == QEvent::KeyRelease)
        return key->isAutoRepeat() ? lookingDown_.contains(KeyIdentity(*key))
                                   : lookingDown_.remove(KeyIdentity(*key));
    if (!held_.empty() || !isLooking_ || holds_.empty())
        return false;
    if (!std::all_of(holds_.begin(), holds_.end(),
            [](Looking looking) { return looking == Looking::GoesOn; }))
        return false;
    if (!isLooking_(*key))
        return false;
    lookingDown_.insert(KeyIdentity(*key));
    return true;
}

bool InputQueue::IsForDialog(QObject* watched)
{
    // Qt keeps input from the windows a dialog blocks; only the dialog's own arrives.
    const QWidget* dialog = QApplication::activeModalWidget();
    if (dialog == nullptr)
        return false;
    if (watched->isWindowType())
        return dialog->windowHandle() == watched;
    return watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == dialog;
}

void InputQueue::WatchDialogs(QObject* window, QEvent* event)
{
    if (event->type() == QEvent::Hide) {
        dialogShownAt_.remove(window);
        return;
    }
    // The first exposure of a modal window is when it is on screen for the user.
    if (event->type() == QEvent::Expose && static_cast<QWindow*>(window)->modality() != Qt::NonModal
        && !dialogShownAt_.contains(window))
        dialogShownAt_.insert(window, clock_.elapsed());
}

bool InputQueue::PressedBeforeShown(QObject* window, const QKeyEvent& event) const
{
    const auto shown = dialogShownAt_.constFind(window);
    if (shown == dialogShownAt_.cend())
        return false;
    const std::optional<qint64> pressed = eventClock_.ToLocal(event.timestamp());
    // Both clocks count whole milliseconds: what lies that close is not told apart.
    return pressed && *pressed + kClockSlackMs < *shown;
}

bool InputQueue::TakeForeignOrMisread(QObject* window, QKeyEvent* event)
{
    const bool press = event->type() == QEvent::KeyPress;
    const quint32 key = KeyIdentity(*event);
    eventClock_.Observe(event->timestamp(), clock_.elapsed());
    if (press && PressedBeforeShown(window, *event)) {
        // Its repeats and its release are nobody's either.
        keyOwners_.Press(key, nullptr, event->isAutoRepeat(), quint32(event->timestamp()));
        return true;
    }
    const KeyOwners::Verdict verdict = press
        ? keyOwners_.Press(key, window, event->isAutoRepeat(), quint32(event->timestamp()))
        : keyOwners_.Release(key, window, event->isAutoRepeat(), quint32(event->timestamp()));
    if (!verdict.deliver)
        return true;
    if (!verdict.repeat || event->isAutoRepeat())
        return false;
    QKeyEvent repeat(event->type(), event->key(), event->modifiers(), event->nativeScanCode(),
        event->nativeVirtualKey(), event->nativeModifiers(), event->text(), true,
        quint16(event->count()), event->device());
    repeat.setTimestamp(event->timestamp());
    correcting_ = &repeat;
    QCoreApplication::sendEvent(window, &repeat);
    correcting_ = nullptr;
    return true;
}

bool InputQueue::eventFilter(QObject* watched, QEvent* event)
{
    if ((event->type() == QEvent::Expose || event->type() == QEvent::Hide)
        && watched->isWindowType())
        WatchDialogs(watched, event);
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
        && watched->isWindowType() && event != delivering_ && event != correcting_
        && TakeForeignOrMisread(watched, static_cast<QKeyEvent*>(event)))
        return true;
    // A drag with a button down is held back like a click; hovering is not input.
    const bool drag = event->type() == QEvent::MouseMove
        && static_cast<QMouseEvent*>(event)->buttons() != Qt::NoButton;
    if (event == delivering_ || !(IsInput(event->type()) || drag))
        return false;
    if (closing_ && event->type() == QEvent::Close)
        return false;
    if (holds_.empty() && held_.empty())
        return false;
    // Input reaches the program twice: at its window, which hands it to a widget, and
    // then at that widget. Held back at the window, it finds its widget when it is
    // handed on, as the program is then. Shortcuts go straight to their actions.
    const bool atWindow = watched->isWindowType();
    const bool shortcut = event->type() == QEvent::Shortcut;
    const bool closing = event->type() == QEvent::Close && watched->isWidgetType()
        && static_cast<QWidget*>(watched)->isWindow();
    if (!atWindow && !shortcut && !closing)
        return false;
    if (IsPassed(watched, event) || IsForDialog(watched) || GoesOnLooking(event))
        return false;
    if (!holds_.empty() && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && onEscape_) {
        onEscape_();
        return true;
    }
    held_.push_back({ watched, std::unique_ptr<QEvent>(event->clone()) });
    if (closing)
        event->ignore();
    return true;
}

void InputQueue::ScheduleDelivery()
{
    if (scheduled_ || held_.empty())
        return;
    scheduled_ = true;
    // From the event loop, so the command that was busy has finished first.
    QTimer::singleShot(0, this, &InputQueue::DeliverNext);
}

void InputQueue::DeliverNext()
{
    scheduled_ = false;
    if (!holds_.empty() || held_.empty())
        return;
    Held next = std::move(held_.front());
    held_.pop_front();
    if (next.receiver != nullptr) {
        if (next.event->type() == QEvent::Close && next.receiver->isWidgetType()) {
            // close() sends a close event of its own, which must go through.
            closing_ = true;
            static_cast<QWidget*>(next.receiver.data())->close();
            closing_ = false;
        } else {
            delivering_ = next.event.get();
            QCoreApplication::sendEvent(next.receiver, next.event.get());
            delivering_ = nullptr;
        }
    }
    ScheduleDelivery();
}

} // namespace vorn
