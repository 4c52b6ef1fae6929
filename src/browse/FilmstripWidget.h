#pragma once

#include "Filmstrip.h"

#include <QListView>

#include <functional>

namespace vorn {

// The row of thumbnails along the bottom of the view: it shows a FilmstripModel, the
// current entry highlighted in the middle cell, and hands a left click on a thumbnail
// to its owner. It never takes the focus or a key, so the sorting keys act wherever
// the focus is; a screen reader reads it as a list of file names.
class FilmstripWidget final : public QListView, public FilmstripView {
    Q_OBJECT

public:
    explicit FilmstripWidget(QWidget* parent = nullptr);

    // The side of a thumbnail's square, in the widget's points, and the strip's height
    // for it.
    static constexpr int kThumbnailBox = Filmstrip::kThumbnailBox;
    static constexpr int kCellPadding = 4;
    static constexpr int kCell = kThumbnailBox + 2 * kCellPadding;
    static constexpr int kHeight = kCell + 4;

    // Takes the strip's row off the bottom of the view's rectangle and returns it; a
    // view too low for both keeps a third of its height.
    static QRect TakeRow(QRect& view);

    // FilmstripView; the cells are centred as a whole.
    int Slots() const override;
    void Place(int leadingEmpty, int current) override;
    qreal DeviceRatio() const override { return devicePixelRatioF(); }

    // The row clicked (press and release on it, left button).
    std::function<void(int row)> OnClicked;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    int pressedRow_ = -1;
};

} // namespace vorn
