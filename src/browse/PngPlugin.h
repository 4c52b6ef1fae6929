#pragma once

#include "DecodeOutcome.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>

namespace vorn {

class BackBuffer;

// The PNG plug-in (dll/ifPNG.spi), loaded the first time a PNG is decoded and kept
// until the program ends. A file that is not a loadable library, or that lacks the
// GetPicture entry point, makes every PNG fail to load; nothing crashes.
class PngPlugin {
public:
    explicit PngPlugin(QString libraryPath);
    ~PngPlugin();
    PngPlugin(const PngPlugin&) = delete;
    PngPlugin& operator=(const PngPlugin&) = delete;

    // Decodes the PNG at `path` into the buffer. 0 on success, otherwise the plug-in's
    // result, or a non-zero code of our own when the plug-in cannot be used or its
    // bitmap cannot be read.
    // Any thread may call it; calls take turns, the highest `priority` first. An
    // `abandon` flag that is set stops the decode between rows with kAbandoned. An
    // urgent call (kUrgent: the picture the user is waiting for) does not wait for one
    // that is not: that one stops with kAbandoned too, and is decoded again later.
    int LoadPng(const QString& path, BackBuffer& buffer, const AbandonFlag* abandon = nullptr,
        int priority = kUrgent);

    static constexpr int kUrgent = 1 << 30;

    static constexpr int kAbandoned = -103;

private:
    bool EnsureLoaded();

    QString libraryPath_;
    void TakeTurn(int priority);
    void EndTurn();

    std::mutex mutex_; // guards the fields below
    std::condition_variable turnEnded_;
    bool busy_ = false;
    std::multiset<int> waiting_; // the priorities of the calls waiting for their turn
    std::atomic<int> urgentWaiting_ { 0 };
    bool tried_ = false;
    void* library_ = nullptr;
    void* getPicture_ = nullptr;
};

} // namespace vorn
