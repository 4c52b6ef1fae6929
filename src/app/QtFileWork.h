#pragma once

#include "core/FileWork.h"

namespace vorn {

class FileWorkPanel;
class InputQueue;

// Runs each file operation on a worker thread, so that neither a long copy nor a slow
// disk's flush holds up the window. One that ends within a few milliseconds (a move on
// one file system) is simply waited for; a longer one lets the window go on
// painting while the user's input waits in the queue, and after half a second shows
// the panel with its progress and a cancel button (Escape cancels too).
class QtFileWork final : public FileWork {
public:
    QtFileWork(InputQueue& input, FileWorkPanel& panel);

    FileOpResult Run(const QString& fileName, const Work& work) override;

    static constexpr int kPanelAfterMs = 500;

private:
    InputQueue& input_;
    FileWorkPanel& panel_;
};

} // namespace vorn
