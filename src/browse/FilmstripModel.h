#pragma once

#include <QAbstractListModel>
#include <QPixmap>
#include <QString>
#include <QStringList>

namespace vorn {

// Which entries of the list a strip of `slots` cells shows around the current one
// (1-based, of `count`): the current in the middle cell, as many neighbours as fit on
// each side, and cells left empty where the list ends before the strip does.
struct FilmstripSpan {
    int First = 0; // 1-based; 0 when nothing is shown
    int Last = -1;
    int LeadingEmpty = 0; // empty cells before the first

    int Count() const { return Last - First + 1; }
    bool operator==(const FilmstripSpan&) const = default;
};
FilmstripSpan SpanAround(int current, int count, int slots);

// The entries a filmstrip shows, one row each: no text of its own on screen, the
// entry's file name as a screen reader reads it (and as the tooltip), its thumbnail
// when one is at hand.
class FilmstripModel final : public QAbstractListModel {
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    // `paths`, the names shown for them and their thumbnails at hand (null where
    // none is), row by row.
    void SetEntries(
        const QStringList& paths, const QStringList& names, const QList<QPixmap>& thumbnails);
    void SetThumbnail(const QString& path, const QPixmap& thumbnail);
    const QStringList& Paths() const { return paths_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QStringList paths_;
    QStringList names_;
    QList<QPixmap> thumbnails_;
};

} // namespace vorn
