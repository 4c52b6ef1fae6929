#pragma once

#include "FilmstripModel.h"
#include "ThumbnailMaker.h"

#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QSet>
#include <QTimer>

namespace vorn {

class Browser;
class Navigation;
struct ProgramContext;

// What the strip's logic asks of the widget that shows it.
class FilmstripView {
public:
    virtual ~FilmstripView() = default;
    // How many cells fit across, an odd number (at least one).
    virtual int Slots() const = 0;
    // The model's first row goes after `leadingEmpty` empty cells; row `current` is
    // highlighted.
    virtual void Place(int leadingEmpty, int current) = 0;
    // The device pixels a point on the screen the strip is on.
    virtual qreal DeviceRatio() const = 0;
};

// The filmstrip's logic: which entries its cells show around the current one, their
// thumbnails (kept ready to paint for the entries seen lately), and what a click on
// one does. A step paints only thumbnails at hand; those missing are asked for once
// the picture on show has been drawn, so that making them never holds back a step.
class Filmstrip final : public QObject {
    Q_OBJECT

public:
    Filmstrip(ProgramContext& context, Browser& browser, Navigation& navigation,
        ThumbnailCache cache, FilmstripView& view);

    // Fills the cells again from the list and its current entry (after a step, a
    // change of the list or of the strip's size). Hidden, it asks for nothing.
    void Refresh(bool shown);

    FilmstripModel& Model() { return model_; }
    // A click on the thumbnail of a row: that entry is shown.
    void Clicked(int row);
    // The side of a thumbnail's square on screen, in points.
    static constexpr int kThumbnailBox = 96;
    ThumbnailMaker& Maker() { return maker_; }

    // Thumbnails kept ready to paint, at most.
    static constexpr int kKeptThumbnails = 400;

private:
    void AskForMissing();
    void OnReady(const QString& path, const QImage& thumbnail);

    ProgramContext& context_;
    Browser& browser_;
    Navigation& navigation_;
    FilmstripView& view_;
    FilmstripModel model_;
    ThumbnailMaker maker_;
    int first_ = 0; // the entry in the model's first row
    bool shown_ = false;
    qreal ratio_ = 1; // the device pixels a point the thumbnails are made for
    QHash<QString, QPixmap> ready_;
    QStringList readyOrder_; // oldest first
    QSet<QString> failed_;
    QTimer ask_; // asks for missing thumbnails once the picture is drawn
};

} // namespace vorn
