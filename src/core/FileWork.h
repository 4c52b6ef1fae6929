#pragma once

#include "platform/FileOperations.h"

#include <QString>

#include <functional>

namespace vorn {

// Runs one file operation of a command (a copy, a move, a delete, an undo's way back,
// each with the journal line that records it) and returns once it has ended. The
// program runs it on a worker while the window goes on painting, holds back what the
// user types and clicks until it is over, and shows its progress when it takes a
// while; tests and tools without a window run it right here.
class FileWork {
public:
    using Work = std::function<FileOpResult(CopyProgress& progress)>;

    virtual ~FileWork() = default;

    // `fileName` names the picture in the progress display.
    virtual FileOpResult Run(const QString& fileName, const Work& work) = 0;
};

// Runs the work on the calling thread.
class FileWorkHere final : public FileWork {
public:
    FileOpResult Run(const QString& /*fileName*/, const Work& work) override
    {
        CopyProgress progress;
        return work(progress);
    }
};

} // namespace vorn
