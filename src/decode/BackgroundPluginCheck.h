#pragma once

#include "ImagePlugins.h"

#include <QObject>
#include <QString>

#include <mutex>
#include <optional>

class QThread;

namespace vorn {

// Tries the plug-ins of a folder (ImagePlugins::Check) on a thread of its own, so that
// the window is built and shown while the helper processes load them and answer.
class BackgroundPluginCheck final : public QObject {
    Q_OBJECT

public:
    BackgroundPluginCheck(const QString& folder, const QString& checker);
    ~BackgroundPluginCheck() override;

    // True once every plug-in has answered or been given up on.
    bool IsDone();
    // What they answered, waiting for it if need be. Only the first call gets it.
    PluginChecks Take();

Q_SIGNALS:
    // On the thread that started the check, once it is done.
    void Finished();

private:
    std::mutex mutex_;
    std::optional<PluginChecks> checks_;
    QThread* thread_ = nullptr;
};

} // namespace vorn
