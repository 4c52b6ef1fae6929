#include "FilmstripModel.h"

#include <algorithm>

namespace vorn {

FilmstripSpan SpanAround(int current, int count, int slots)
{
    if (current < 1 || current > count || slots < 1)
        return {};
    // An odd number of cells, so that one is the middle.
    const int side = (slots - 1) / 2;
    FilmstripSpan span;
    span.First = std::max(1, current - side);
    span.Last = std::min(count, current + side);
    span.LeadingEmpty = side - (current - span.First);
    return span;
}

void FilmstripModel::SetEntries(
    const QStringList& paths, const QStringList& names, const QList<QPixmap>& thumbnails)
{
    // Rows are added or taken away at the end and the others rewritten, rather than the
    // model reset: whoever holds a row (a screen reader reading the list) keeps it.
    const int before = int(paths_.size());
    const int after = int(paths.size());
    if (after < before) {
        beginRemoveRows({}, after, before - 1);
        paths_.resize(after);
        names_.resize(after);
        thumbnails_.resize(after);
        endRemoveRows();
    } else if (after > before) {
        beginInsertRows({}, before, after - 1);
        paths_.resize(after);
        names_.resize(after);
        thumbnails_.resize(after);
        endInsertRows();
    }
    bool changed = false;
    for (int row = 0; row < after; ++row) {
        const QPixmap thumbnail = row < thumbnails.size() ? thumbnails.at(row) : QPixmap();
        changed = changed || paths_.at(row) != paths.at(row) || names_.at(row) != names.at(row)
            || thumbnails_.at(row).cacheKey() != thumbnail.cacheKey();
        paths_[row] = paths.at(row);
        names_[row] = names.at(row);
        thumbnails_[row] = thumbnail;
    }
    if (changed && after > 0)
        Q_EMIT dataChanged(index(0), index(after - 1));
}

void FilmstripModel::SetThumbnail(const QString& path, const QPixmap& thumbnail)
{
    const qsizetype row = paths_.indexOf(path);
    if (row < 0)
        return;
    thumbnails_[row] = thumbnail;
    const QModelIndex at = index(int(row));
    Q_EMIT dataChanged(at, at, { Qt::DecorationRole });
}

int FilmstripModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(paths_.size());
}

QVariant FilmstripModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= paths_.size())
        return {};
    switch (role) {
    case Qt::AccessibleTextRole:
    case Qt::ToolTipRole: return names_.at(index.row());
    case Qt::DecorationRole:
        return thumbnails_.at(index.row()).isNull() ? QVariant() : thumbnails_.at(index.row());
    default: return {};
    }
}

} // namespace vorn
