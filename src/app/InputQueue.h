#pragma once

#include "sort/EventClock.h"
#include "sort/KeyOwners.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QEvent;
class QKeyEvent;
class QWidget;

namespace vorn {

// While the program is busy with a file, what the user types and clicks waits here and
// is handed on afterwards in the order it came, one event at a time, each once the one
// before has been dealt with: a digit pressed during a long copy acts after it, on the
// picture current then. Painting, timers and the cancel button go on meanwhile. Input
// that arrives while earlier input is still waiting queues behind it; input for a
// dialog open meanwhile (a message at start-up) goes to it.
//
// Every key also belongs to the window it went down in: a held key's repeats and its
// release never reach a dialog that opened meanwhile, and a press of a key already
// down is marked as the repeat it is. A key pressed before a dialog was on screen was
// meant for what was there before it, and never reaches the dialog.
class InputQueue final : public QObject {
    Q_OBJECT

public:
    explicit InputQueue(QObject* parent = nullptr);
    ~InputQueue() override;

    // Starts and ends a busy stretch; they nest. In a stretch that lets the user look
    // on (a long copy), the keys that only look act at once while nothing waits ahead
    // of them; every other key waits, and so does every key behind one that waits.
    enum class Looking { Waits, GoesOn };
    void Hold(Looking looking = Looking::Waits);
    void Release();
    bool IsHolding() const { return !holds_.empty(); }
    bool IsEmpty() const { return held_.empty(); }

    // Which keys only look (step, change the page, fit): the window's key map says.
    void SetLookingKeys(std::function<bool(const QKeyEvent&)> isLooking)
    {
        isLooking_ = std::move(isLooking);
    }

    // Input for this widget and its children goes through while holding.
    void PassTo(QWidget* widget) { passed_ = widget; }

    // The longest a held key goes between repeats (see KeyOwners).
    void SetLongestRepeatGap(quint32 ms) { keyOwners_.SetLongestRepeatGap(ms); }

    // Called instead of holding Escape back, while holding.
    void SetEscapeHandler(std::function<void()> handler) { onEscape_ = std::move(handler); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Held {
        QPointer<QObject> receiver;
        std::unique_ptr<QEvent> event;
    };

    bool IsPassed(QObject* watched, QEvent* event) const;
    // Whether the key is another window's (true: drop it); a press the toolkit did not
    // see was a repeat goes on marked as one.
    bool TakeForeignOrMisread(QObject* window, QKeyEvent* event);
    // Notes when dialogs come on screen and go.
    void WatchDialogs(QObject* window, QEvent* event);
    bool PressedBeforeShown(QObject* window, const QKeyEvent& event) const;
    static bool IsForDialog(QObject* watched);
    bool GoesOnLooking(const QEvent* event);
    void ScheduleDelivery();
    void DeliverNext();

    std::deque<Held> held_;
    std::vector<Looking> holds_; // how each busy stretch under way holds, innermost last
    std::function<bool(const QKeyEvent&)> isLooking_;
    QSet<quint32> lookingDown_; // looking keys whose press went on, so their release does
    QEvent* delivering_ = nullptr; // the held event being handed on
    QEvent* correcting_ = nullptr; // a key handed on again, marked as a repeat
    KeyOwners keyOwners_;
    EventClock eventClock_;
    QElapsedTimer clock_;
    QHash<QObject*, qint64> dialogShownAt_; // on clock_
    bool scheduled_ = false;
    bool closing_ = false; // a held close is being carried out
    QPointer<QWidget> passed_;
    std::function<void()> onEscape_;
};

} // namespace vorn
