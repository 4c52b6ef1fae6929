#include "QtFileWork.h"

#include "FileWorkPanel.h"
#include "InputQueue.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace vorn {

namespace {

constexpr auto kWaitedFor = std::chrono::milliseconds(20);
constexpr int kLookEveryMs = 15;

} // namespace

QtFileWork::QtFileWork(InputQueue& input, FileWorkPanel& panel)
    : input_(input)
    , panel_(panel)
{
}

FileOpResult QtFileWork::Run(const QString& fileName, const Work& work)
{
    CopyProgress progress;
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    FileOpResult result;
    // Made before the worker starts, so that the worker can end the wait the moment it
    // is done instead of at the next look: a move and its journal's flush often take
    // just past the first wait, and the user's next picture should not wait a look more.
    QEventLoop loop;
    std::jthread worker([&] {
        FileOpResult outcome = work(progress);
        {
            const std::lock_guard<std::mutex> lock(mutex);
            result = std::move(outcome);
            done = true;
            ended.notify_all();
        }
        // Delivered only inside the loop below; one that finds no loop running (the work
        // ended within the first wait) goes with the loop, after the join.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    {
        std::unique_lock<std::mutex> lock(mutex);
        if (ended.wait_for(lock, kWaitedFor, [&] { return done; })) {
            lock.unlock();
            worker.join();
            return result;
        }
    }

    // The user may look on meanwhile; what sorts waits its turn.
    input_.Hold(InputQueue::Looking::GoesOn);
    input_.PassTo(&panel_);
    input_.SetEscapeHandler([&] { progress.Cancel = true; });
    const QMetaObject::Connection cancel = QObject::connect(
        &panel_, &FileWorkPanel::CancelRequested, [&] { progress.Cancel = true; });
    QElapsedTimer clock;
    clock.start();
    QTimer look;
    look.setInterval(kLookEveryMs);
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        bool finished = false;
        {
            const std::lock_guard<std::mutex> lock(mutex);
            finished = done;
        }
        if (finished) {
            loop.quit();
            return;
        }
        if (clock.elapsed() >= kPanelAfterMs) {
            if (!panel_.isVisible())
                panel_.Start(fileName);
            panel_.ShowProgress(progress.Done, progress.Total);
        }
    });
    look.start();
    loop.exec();
    worker.join();
    QObject::disconnect(cancel);
    panel_.hide();
    input_.SetEscapeHandler({});
    input_.PassTo(nullptr);
    input_.Release();
    return result;
}

} // namespace vorn
