#include "BackgroundPluginCheck.h"

#include <QThread>

namespace vorn {

BackgroundPluginCheck::BackgroundPluginCheck(const QString& folder, const QString& checker)
{
    // A QThread rather than a bare one: the helper processes are QProcesses, which
    // want an event dispatcher in the thread that runs them.
    thread_ = QThread::create([this, folder, checker] {
        PluginChecks checks = ImagePlugins::Check(folder, checker);
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            checks_ = std::move(checks);
        }
        QMetaObject::invokeMethod(this, &BackgroundPluginCheck::Finished, Qt::QueuedConnection);
    });
    thread_->start();
}

BackgroundPluginCheck::~BackgroundPluginCheck()
{
    thread_->wait();
    delete thread_;
}

bool BackgroundPluginCheck::IsDone()
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return checks_.has_value();
}

PluginChecks BackgroundPluginCheck::Take()
{
    thread_->wait();
    const std::lock_guard<std::mutex> lock(mutex_);
    PluginChecks checks = checks_ ? std::move(*checks_) : PluginChecks {};
    checks_ = PluginChecks {};
    return checks;
}

} // namespace vorn
