#pragma once

#include "TextLineFile.h"

#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <thread>

namespace vorn {

// Text files read on a thread ahead of their use. Start-up reads the settings, pages
// and slots (thousands of lines with every page registered, decoded from code page
// 932) while the window is built, instead of after it.
class TextLinesAhead {
public:
    explicit TextLinesAhead(const QStringList& paths);
    TextLinesAhead(const TextLinesAhead&) = delete;
    TextLinesAhead& operator=(const TextLinesAhead&) = delete;
    ~TextLinesAhead();

    // The lines of `path` as read ahead, once; any other path, or the same one again,
    // is read now.
    std::optional<QStringList> Take(const QString& path);

    // Take, for a caller that reads through a TextLinesReader.
    TextLinesReader Reader();

private:
    std::map<QString, std::optional<QStringList>> lines_;
    std::thread thread_;
};

} // namespace vorn
