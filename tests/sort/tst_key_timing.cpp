#include "sort/EventClock.h"
#include "sort/KeyOwners.h"

#include <QTest>

using namespace vorn;

namespace {

// One key event of a sequence and what must come of it: "P" a press, "p" a press the
// toolkit marked as a repeat, "R" a release, "r" the release half of a toolkit repeat;
// at window 1 or 2, at a time in ms; delivered to that window, and as a repeat.
struct Step {
    char kind;
    int window;
    quint32 time;
    bool deliver;
    bool repeat;
};

} // namespace

Q_DECLARE_METATYPE(std::vector<Step>)

// A held key is one press, in the window it went down in, however the system
// reports the holding; and when a key was pressed, on the program's clock.
class KeyTimingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sequences_data()
    {
        QTest::addColumn<std::vector<Step>>("steps");
        QTest::newRow("a tap") << std::vector<Step> { { 'P', 1, 0, true, false },
            { 'R', 1, 90, true, false } };
        // The X server's detectable auto-repeat: presses while held, one release.
        QTest::newRow("held, presses only") << std::vector<Step> { { 'P', 1, 0, true, false },
            { 'P', 1, 660, true, true }, { 'P', 1, 700, true, true }, { 'R', 1, 900, true, false },
            { 'P', 1, 1500, true, false } };
        // Release-press pairs the toolkit read as repeats, and a press it did not mark:
        // the key was never let go, so that press is a repeat too.
        QTest::newRow("held, toolkit repeats") << std::vector<Step> { { 'P', 1, 0, true, false },
            { 'r', 1, 660, true, true }, { 'p', 1, 660, true, true }, { 'r', 1, 700, true, true },
            { 'P', 1, 700, true, true }, { 'R', 1, 800, true, false } };
        // A dialog opened while a key was held takes none of it; its own keys it takes.
        QTest::newRow("held into a dialog") << std::vector<Step> { { 'P', 1, 0, true, false },
            { 'P', 2, 660, false, true }, { 'R', 2, 800, false, false },
            { 'P', 2, 1200, true, false }, { 'R', 2, 1300, true, false } };
        // The dialog closed on a press whose release was never seen: the key's repeats
        // stay the dialog's, and the next press long after is the window's.
        QTest::newRow("release lost")
            << std::vector<Step> { { 'P', 2, 0, true, false }, { 'P', 1, 660, false, true },
                   { 'P', 1, 3000, true, false }, { 'R', 1, 3100, true, false } };
        QTest::newRow("the clock wraps")
            << std::vector<Step> { { 'P', 1, 0xFFFFFF00U, true, false },
                   { 'P', 1, 0x00000100U, true, true }, { 'P', 1, 0x00010000U, true, false } };
        // A repeat of a key that went down in another program is no press here.
        QTest::newRow("never seen going down") << std::vector<Step> { { 'p', 1, 0, false, true },
            { 'r', 1, 40, false, true }, { 'R', 1, 80, true, false } };
    }
    void sequences()
    {
        QFETCH(std::vector<Step>, steps);
        KeyOwners owners;
        owners.SetLongestRepeatGap(800);
        const int windows[3] = {};
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const Step& step = steps[i];
            const KeyOwners::WindowId window = &windows[step.window];
            const bool toolkitRepeat = step.kind == 'p' || step.kind == 'r';
            const KeyOwners::Verdict verdict = step.kind == 'P' || step.kind == 'p'
                ? owners.Press(7, window, toolkitRepeat, step.time)
                : owners.Release(7, window, toolkitRepeat, step.time);
            QVERIFY2(verdict.deliver == step.deliver, qPrintable(QString::number(i)));
            QVERIFY2(verdict.repeat == step.repeat, qPrintable(QString::number(i)));
        }
    }

    void otherKeysAndForgetting()
    {
        KeyOwners owners;
        const int one = 0;
        const int two = 0;
        QVERIFY(!owners.Press(1, &one, false, 0).repeat);
        QVERIFY(!owners.Press(2, &two, false, 10).repeat); // another key, another window
        QVERIFY(owners.Press(2, &two, false, 20).repeat);
        QVERIFY(!owners.Press(1, &two, false, 30).deliver);
        // The keyboard went to another program: a press is new, wherever it lands.
        owners.Forget();
        const KeyOwners::Verdict fresh = owners.Press(1, &two, false, 40);
        QVERIFY(fresh.deliver && !fresh.repeat);
    }

    // The closest an event's arrival came to its time stamp sets the clocks apart; a
    // clock that starts again is followed.
    void eventTimesOnTheProgramsClock()
    {
        EventClock clock;
        QCOMPARE(clock.ToLocal(500), std::nullopt);
        clock.Observe(1000, 5030); // 30 ms late
        clock.Observe(1100, 5105); // 5 ms late: the better estimate
        clock.Observe(1200, 5400); // a busy moment changes nothing
        QCOMPARE(clock.ToLocal(1300), std::optional<qint64>(5305));
        clock.Observe(10, 90000); // the X server's clock began again
        QCOMPARE(clock.ToLocal(20), std::optional<qint64>(90010));
    }
};

QTEST_GUILESS_MAIN(KeyTimingTest)
#include "tst_key_timing.moc"
