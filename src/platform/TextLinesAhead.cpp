#include "TextLinesAhead.h"

#include "TextLineFile.h"

namespace vorn {

TextLinesAhead::TextLinesAhead(const QStringList& paths)
{
    // Every entry exists before the thread starts, so the map's shape never changes
    // while it fills the values.
    for (const QString& path : paths)
        lines_.try_emplace(path);
    thread_ = std::thread([this] {
        for (auto& [path, lines] : lines_)
            lines = ReadTextLines(path);
    });
}

TextLinesAhead::~TextLinesAhead()
{
    if (thread_.joinable())
        thread_.join();
}

std::optional<QStringList> TextLinesAhead::Take(const QString& path)
{
    if (thread_.joinable())
        thread_.join();
    const auto found = lines_.find(path);
    if (found == lines_.end())
        return ReadTextLines(path);
    return std::move(lines_.extract(found).mapped());
}

TextLinesReader TextLinesAhead::Reader()
{
    return [this](const QString& path) { return Take(path); };
}

} // namespace vorn
