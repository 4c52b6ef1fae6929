#pragma once

#include <QWidget>

#include <functional>
#include <optional>

namespace vorn {

class PictureView;

// Shows the view's image as it is, and hands mouse actions to its owner (the main
// window sizes the image when it lays the window out). Positions are in the image's (device)
// pixels; buttons and modifiers as masks (1 left, 2 right, 4 middle; 1 Shift, 2 Ctrl, 4 Alt).
class PictureViewWidget final : public QWidget {
    Q_OBJECT

public:
    PictureViewWidget(const PictureView& view, QWidget* parent = nullptr);

    std::function<void(int buttons, int shift, QPointF position)> OnMousePress;
    std::function<void(int buttons, int shift, QPointF position)> OnMouseMove;
    std::function<void(int button, int shift, QPointF position)> OnMouseRelease;
    // The wheel turned by `steps` notches (positive away from the user), with the
    // modifiers held; a wheel that turns finely reports once its turns add up to one.
    std::function<void(int steps, int shift, QPointF position)> OnWheel;

    // Where the pointer is over the view, as the last move over it said; nothing once
    // it has left.
    std::optional<QPointF> PointerPosition() const { return pointer_; }

    // A few words of guidance shown in the middle while no folder is open; empty text
    // takes them down.
    void SetHint(const QString& hint);
    const QString& Hint() const { return hint_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QPointF DevicePosition(const QMouseEvent* event) const;

    const PictureView& view_;
    QString hint_;
    std::optional<QPointF> pointer_; // device pixels
    int wheelTurn_ = 0; // eighths of a degree not yet reported
};

} // namespace vorn
